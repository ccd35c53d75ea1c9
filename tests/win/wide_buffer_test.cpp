/*
 * Drives fill_wide_buffer with fake calls that follow the Win32 convention of taking a buffer and
 * its size and returning a count. The fakes signal through that count and the thread's last error,
 * and the tests check the resulting string or failure, and in most cases how often or with what
 * sizes the fake was called. Between them they cover a truncated result, a request for a larger
 * size, a count of zero, and a full buffer with no matching error.
 */
#include "base/wide_buffer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/internal_failure.hpp"
#include "base/win32.hpp"
#include "report/fatal.hpp"
#include "seam.hpp"
#include "system_error_codes.hpp"

namespace tovarn {
namespace {

using testing::error_code;
using testing::ScopedCall;

// A call that needs `needed` units and truncates like GetModuleFileNameW when the buffer
// is smaller: it fills the buffer, returns its size and says ERROR_INSUFFICIENT_BUFFER.
struct TruncatingCall {
    std::uint32_t needed;
    std::vector<std::uint32_t> sizes;

    std::uint32_t operator()(char16_t* buffer, std::uint32_t size)
    {
        sizes.push_back(size);
        const std::uint32_t written = std::min(needed, size);
        std::fill_n(buffer, written, u'p');
        // Equality counts as truncation because the terminator needs a unit too: 511 units fit in
        // 512, but 512 units do not.
        if (needed >= size) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return size;
        }
        return needed;
    }
};

TEST(FillWideBuffer, DoublesTheBufferWhileTheCallTruncates)
{
    struct Case {
        std::uint32_t needed;
        std::vector<std::uint32_t> sizes;
    };
    const Case cases[] = {
        {0, {512}},
        {511, {512}},
        {512, {512, 1024}},
        {1023, {512, 1024}},
        {1500, {512, 1024, 2048}},
        {40000, {512, 1024, 2048, 4096, 8192, 16384, 32768, 65536}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needed);
        TruncatingCall call{c.needed, {}};
        // The sizes are read back from `call` afterwards, so the loop must invoke this very
        // object; a copy would leave the list empty.
        Result<std::u16string> units = fill_wide_buffer(call);
        ASSERT_TRUE(units.has_value());
        EXPECT_EQ(*units, std::u16string(c.needed, u'p'));
        EXPECT_EQ(call.sizes, c.sizes);
    }
}

// GetFullPathNameW answers a small buffer with the size it needs, terminator included.
TEST(FillWideBuffer, TakesTheSizeTheCallAsksFor)
{
    std::vector<std::uint32_t> sizes;
    auto call = [&](char16_t* buffer, std::uint32_t size) -> std::uint32_t {
        sizes.push_back(size);
        if (size < 701) return 701;
        std::fill_n(buffer, 700, u'q');
        buffer[700] = 0;
        return 700;
    };
    Result<std::u16string> units = fill_wide_buffer(call);
    ASSERT_TRUE(units.has_value());
    EXPECT_EQ(*units, std::u16string(700, u'q'));
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], 512u);
    // Only a lower bound, so both growing to exactly 701 and doubling to 1024 pass.
    EXPECT_GE(sizes[1], 701u);
}

TEST(FillWideBuffer, ReadsTheLastErrorOfACountOfZero)
{
    struct Case {
        DWORD error;
        std::optional<std::int32_t> failure;
    };
    // Codes above the signed range wrap when held as int32: 0xC0000005 is 3221225477, and
    // subtracting 2^32 gives -1073741819.
    const Case cases[] = {{0, std::nullopt}, {ERROR_ACCESS_DENIED, 5}, {0xC0000005, -1073741819}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        int calls = 0;
        SetLastError(77);  // the loop must clear this before the call
        auto call = [&](char16_t*, std::uint32_t) -> std::uint32_t {
            ++calls;
            // With error 0 the fake leaves the last error alone, so a leftover 77 would turn a
            // valid empty result into a failure.
            if (c.error != 0) SetLastError(c.error);
            return 0;
        };
        Result<std::u16string> units = fill_wide_buffer(call);
        EXPECT_EQ(calls, 1);
        if (c.failure) {
            EXPECT_EQ(error_code(units), c.failure);
        } else {
            ASSERT_TRUE(units.has_value());
            EXPECT_TRUE(units->empty());
        }
    }
}

TEST(FillWideBuffer, AFullBufferWithoutInsufficientBufferIsFatal)
{
    for (DWORD error : {DWORD{0}, DWORD{ERROR_MORE_DATA}}) {
        SCOPED_TRACE(error);
        auto call = [&](char16_t*, std::uint32_t size) -> std::uint32_t {
            if (error != 0) SetLastError(error);
            return size;
        };
        const ScopedCall reporting(internal_failure_handler, report_internal_failure);
        EXPECT_THROW((void)fill_wide_buffer(call), FatalFailure);
    }
}

}  // namespace
}  // namespace tovarn
