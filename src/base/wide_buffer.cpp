#include "base/wide_buffer.hpp"

#include <algorithm>
#include <vector>

#include "base/internal_failure.hpp"
#include "base/last_error.hpp"
#include "base/win32.hpp"

namespace tovarn {

namespace {

// A call that fills the buffer exactly without saying that it was too small, with the
// position that its report has always named.
constexpr InternalFailure full_buffer_unexplained{"internal error: entered unreachable code",
                                                  std::nullopt,
                                                  {"src\\platform\\path_services", 169, 95}};

constexpr std::uint32_t largest_buffer = 0xFFFFFFFF;

}  // namespace

Result<std::u16string> fill_wide_buffer(WideBufferCall call, std::uint32_t first_size)
{
    char16_t stack_buffer[first_wide_buffer_size];
    std::vector<char16_t> heap_buffer;
    std::uint64_t n = first_size;

    for (;;) {
        char16_t* buffer = stack_buffer;
        std::uint32_t size = static_cast<std::uint32_t>(n);
        if (n > first_wide_buffer_size) {
            heap_buffer.resize(static_cast<std::size_t>(n));
            // A buffer that came out larger than asked for is offered whole.
            heap_buffer.resize(std::min<std::size_t>(heap_buffer.capacity(), largest_buffer));
            buffer = heap_buffer.data();
            size = static_cast<std::uint32_t>(heap_buffer.size());
        }

        // Success leaves the last error alone, so a count of 0 is an empty result only
        // when the last error is still the 0 set here.
        SetLastError(0);
        const std::uint32_t k = call(buffer, size);
        if (k == 0) {
            const DWORD error = GetLastError();
            if (error != 0) return error_from(error);
        }
        if (k == size) {
            // A call that truncates returns the size and says ERROR_INSUFFICIENT_BUFFER.
            if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) fail_internal(full_buffer_unexplained);
            n = std::min<std::uint64_t>(2 * std::uint64_t{size}, largest_buffer);
            continue;
        }
        if (k > size) {
            // The call has said how many units it needs.
            n = k;
            continue;
        }
        return std::u16string(buffer, k);
    }
}

}  // namespace tovarn
