/*
 * Checks current_executable_path first against the real GetModuleFileNameW, then against
 * replacements put into system_calls, which let a test choose the path's length or the error. The
 * fake for long paths keeps its state in static members, since a plain function pointer carries
 * none; its test sets them before the call and reads them afterwards.
 */
#include "platform/executable_path.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/win32.hpp"
#include "platform/file_metadata.hpp"
#include "seam.hpp"
#include "system_error_codes.hpp"

namespace tovarn {
namespace {

using testing::error_code;
using testing::ScopedCall;

TEST(CurrentExecutablePath, IsTheRunningTestProgram)
{
    Result<NativePath> path = current_executable_path();
    ASSERT_TRUE(path.has_value());
    wchar_t expected[MAX_PATH * 4];
    const DWORD length = ::GetModuleFileNameW(nullptr, expected, MAX_PATH * 4);
    EXPECT_EQ(path->units, from_wide(expected, length));
    EXPECT_TRUE(path->units.ends_with(u"tests.exe"));
    EXPECT_TRUE(path_exists(*path));
}

struct ModuleName {
    static inline std::u16string path;
    static inline std::vector<DWORD> sizes;
    static inline std::vector<HMODULE> modules;

    static DWORD WINAPI fake(HMODULE module, LPWSTR buffer, DWORD size)
    {
        modules.push_back(module);
        sizes.push_back(size);
        const std::size_t written = std::min<std::size_t>(path.size(), size);
        std::copy_n(path.data(), written, reinterpret_cast<char16_t*>(buffer));
        // Equality already counts as truncation, because the terminator needs a unit too: a path
        // of 512 units does not fit a buffer of 512.
        if (written == size) {
            buffer[size - 1] = 0;  // truncated, as Windows does it
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return size;
        }
        buffer[written] = 0;
        return static_cast<DWORD>(written);
    }
};

TEST(CurrentExecutablePath, ReadsALongPathWithLargerBuffers)
{
    ModuleName::path = u"C:\\" + std::u16string(1500, u'x') + u"\\start.exe";
    // Static members outlive a test, so records of an earlier run would otherwise add to these.
    ModuleName::sizes.clear();
    ModuleName::modules.clear();
    ScopedCall seam(system_calls.GetModuleFileNameW, &ModuleName::fake);

    Result<NativePath> path = current_executable_path();
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->units, ModuleName::path);
    // The path has 3 + 1500 + 10 = 1513 units, so 512 and 1024 are too small and 2048 holds it.
    EXPECT_EQ(ModuleName::sizes, (std::vector<DWORD>{512, 1024, 2048}));
    EXPECT_EQ(ModuleName::modules, (std::vector<HMODULE>{nullptr, nullptr, nullptr}));
}

TEST(CurrentExecutablePath, FailsWithTheSystemError)
{
    // The unary plus turns the captureless lambda into a function pointer.
    ScopedCall seam(system_calls.GetModuleFileNameW, +[](HMODULE, LPWSTR, DWORD) -> DWORD {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    });
    EXPECT_EQ(error_code(current_executable_path()), ERROR_NOT_ENOUGH_MEMORY);
}

}  // namespace
}  // namespace tovarn
