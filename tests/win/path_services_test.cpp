#include "base/wide_buffer.hpp"
#include "platform/executable_path.hpp"
#include "platform/file_metadata.hpp"
#include "platform/long_path.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "base/internal_failure.hpp"
#include "base/win32.hpp"
#include "report/fatal.hpp"
#include "seam.hpp"

namespace tovarn {
namespace {

using testing::ScopedCall;

// Bit 0x20000000 of a tag marks a name surrogate, an entry that stands for another one: 0xA000000C
// has it, 0x8000001B does not. The locked-entry cases depend on this difference.
constexpr DWORD symlink_tag = 0xA000000C;     // a name surrogate
constexpr DWORD app_link_tag = 0x8000001B;    // a reparse point that is no name surrogate
// CreateFileW opens a folder only with this flag, so a metadata query has to pass it for every
// path.
constexpr DWORD backup_semantics = 0x02000000;
// With this flag CreateFileW opens a link itself; without it the link is followed. The CreateFileW
// fake tells the two kinds of open apart by it.
constexpr DWORD open_reparse_point = 0x00200000;

// Reads up to the terminator and makes a copy, so a recorded name stays valid after the caller's
// buffer is gone.
std::u16string text(const wchar_t* units) { return std::u16string(from_wide(units, wcslen(units))); }

std::optional<std::int32_t> system_error_of(const Failure& failure)
{
    if (const auto* error = std::get_if<SystemError>(&failure.form)) return error->code;
    return std::nullopt;
}

// Nothing is returned both for a success and for a failure that carries no system code, so a test
// that expects nothing here needs another check to prove success.
template <class T>
std::optional<std::int32_t> error_code(const Result<T>& result)
{
    if (result) return std::nullopt;
    return system_error_of(result.error());
}

// Failures hold the code as a signed number with the same bits, so an expected DWORD is brought to
// that type before comparing.
std::optional<std::int32_t> code(DWORD error) { return static_cast<std::int32_t>(error); }

// ---------------------------------------------------------------------------------------
// fill_wide_buffer

// A call that needs `needed` units and truncates like GetModuleFileNameW when the buffer
// is smaller: it fills the buffer, returns its size and says ERROR_INSUFFICIENT_BUFFER.
struct TruncatingCall {
    // Counted without the terminator, which is why a buffer of exactly this size is still too
    // small.
    std::uint32_t needed;
    std::vector<std::uint32_t> sizes;

    std::uint32_t operator()(char16_t* buffer, std::uint32_t size)
    {
        sizes.push_back(size);
        const std::uint32_t written = std::min(needed, size);
        std::fill_n(buffer, written, u'p');
        // Equality counts as truncated: 512 units in a buffer of 512 leave no room for a
        // terminator, while 511 fit.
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
    // The expected sizes start at 512 and double until one is larger than the need. For 1500
    // units, 512 and 1024 are full and 2048 is enough; 512 units already take a second call.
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
        Result<std::u16string> units = fill_wide_buffer(call);
        ASSERT_TRUE(units.has_value());
        EXPECT_EQ(*units, std::u16string(c.needed, u'p'));
        // The record is read from the object passed in, so this also requires fill_wide_buffer to
        // call that very object and not a copy.
        EXPECT_EQ(call.sizes, c.sizes);
    }
}

// GetFullPathNameW answers a small buffer with the size it needs, terminator included.
TEST(FillWideBuffer, TakesTheSizeTheCallAsksFor)
{
    std::vector<std::uint32_t> sizes;
    auto call = [&](char16_t* buffer, std::uint32_t size) -> std::uint32_t {
        sizes.push_back(size);
        // A returned count above the buffer size is a request: 700 units and a terminator make
        // 701. Nothing is written and no last error is set in that case.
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
    // The second size may be 701 or more; the test fixes only that one retry is enough.
    EXPECT_GE(sizes[1], 701u);
}

// A count of zero is ambiguous: with last error 0 it is an empty string, with another code a
// failure. The row 0xC0000005 shows that a code above the signed range keeps its bits and comes
// out as -1073741819.
TEST(FillWideBuffer, ReadsTheLastErrorOfACountOfZero)
{
    struct Case {
        DWORD error;
        std::optional<std::int32_t> failure;
    };
    const Case cases[] = {{0, std::nullopt}, {ERROR_ACCESS_DENIED, 5}, {0xC0000005, -1073741819}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        int calls = 0;
        SetLastError(77);  // the loop must clear this before the call
        auto call = [&](char16_t*, std::uint32_t) -> std::uint32_t {
            ++calls;
            // With error 0 the fake leaves the last error alone, so a 77 that was not cleared
            // would turn the empty string into a failure.
            if (c.error != 0) SetLastError(c.error);
            return 0;
        };
        Result<std::u16string> units = fill_wide_buffer(call);
        // A zero count is final in both readings and must not lead to a retry.
        EXPECT_EQ(calls, 1);
        if (c.failure) {
            EXPECT_EQ(error_code(units), c.failure);
        } else {
            ASSERT_TRUE(units.has_value());
            EXPECT_TRUE(units->empty());
        }
    }
}

// A count equal to the buffer size is accepted as truncation only together with
// ERROR_INSUFFICIENT_BUFFER. With another code, or none, the answer contradicts itself, and the
// loop must stop instead of growing.
TEST(FillWideBuffer, AFullBufferWithoutInsufficientBufferIsFatal)
{
    for (DWORD error : {DWORD{0}, DWORD{ERROR_MORE_DATA}}) {
        SCOPED_TRACE(error);
        auto call = [&](char16_t*, std::uint32_t size) -> std::uint32_t {
            if (error != 0) SetLastError(error);
            return size;
        };
        // With this handler installed the internal failure arrives as a FatalFailure exception,
        // which the test can catch.
        const ScopedCall reporting(internal_failure_handler, report_internal_failure);
        EXPECT_THROW((void)fill_wide_buffer(call), FatalFailure);
    }
}

// ---------------------------------------------------------------------------------------
// current_executable_path, to_wide_terminated

TEST(CurrentExecutablePath, IsTheRunningTestProgram)
{
    Result<NativePath> path = current_executable_path();
    ASSERT_TRUE(path.has_value());
    wchar_t expected[MAX_PATH * 4];
    const DWORD length = ::GetModuleFileNameW(nullptr, expected, MAX_PATH * 4);
    // The expected path comes from a direct call with one large buffer, apart from the growing
    // loop under test.
    EXPECT_EQ(path->units, from_wide(expected, length));
    // Ties the test to the file name of the test program; renaming the program means changing this
    // line.
    EXPECT_TRUE(path->units.ends_with(u"tests.exe"));
    EXPECT_TRUE(path_exists(*path));
}

// A table entry is a plain function pointer and cannot carry state, so the path to report and the
// records are static. They outlive a test and have to be set or cleared before use.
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
        // Also true when the path is exactly as long as the buffer, since the terminator needs a
        // unit of its own.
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
    // 3 + 1500 + 10 units make 1513, so the buffers of 512 and 1024 are too small and the one of
    // 2048 holds the path.
    ModuleName::path = u"C:\\" + std::u16string(1500, u'x') + u"\\start.exe";
    ModuleName::sizes.clear();
    ModuleName::modules.clear();
    ScopedCall seam(system_calls.GetModuleFileNameW, &ModuleName::fake);

    Result<NativePath> path = current_executable_path();
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->units, ModuleName::path);
    EXPECT_EQ(ModuleName::sizes, (std::vector<DWORD>{512, 1024, 2048}));
    // A null module means the running program; each retry has to ask for the same one.
    EXPECT_EQ(ModuleName::modules, (std::vector<HMODULE>{nullptr, nullptr, nullptr}));
}

TEST(CurrentExecutablePath, FailsWithTheSystemError)
{
    // The unary plus turns the lambda, which captures nothing, into the plain function pointer
    // that a table entry holds.
    ScopedCall seam(system_calls.GetModuleFileNameW, +[](HMODULE, LPWSTR, DWORD) -> DWORD {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    });
    EXPECT_EQ(error_code(current_executable_path()), ERROR_NOT_ENOUGH_MEMORY);
}

TEST(ToWideTerminated, RefusesANulUnit)
{
    // A lone surrogate is not valid UTF-16 but can occur in a Windows path, so it has to come
    // through unchanged.
    Result<std::u16string> wide = to_wide_terminated(NativePath{u"C:\\a\xD800"});
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(*wide, u"C:\\a\xD800");
    EXPECT_EQ(wide->c_str()[wide->size()], u'\0');

    // The length 6 is given because the literal would otherwise end at the NUL, its fifth unit,
    // and the string would hold nothing to refuse.
    Result<std::u16string> refused = to_wide_terminated(NativePath{std::u16string(u"C:\\a\0b", 6)});
    ASSERT_FALSE(refused.has_value());
    const auto* fixed = std::get_if<FixedMessageFailure>(&refused.error().form);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->category, ErrorCategory::InvalidInput);
    EXPECT_EQ(fixed->text, "strings passed to WinAPI cannot contain NULs");
}

// ---------------------------------------------------------------------------------------
// to_extended_length_form

std::u16string of_length(std::u16string_view head, std::size_t units)
{
    const std::u16string_view tail = u"\\javaw.exe";
    return std::u16string(head) + std::u16string(units - head.size() - tail.size(), u'a') +
           std::u16string(tail);
}

struct FullPathName {
    static inline int calls = 0;
    static inline std::optional<std::u16string> answer;  // none: the real call

    static DWORD WINAPI fake(LPCWSTR name, DWORD size, LPWSTR buffer, LPWSTR* file_part)
    {
        ++calls;
        if (!answer) return ::GetFullPathNameW(name, size, buffer, file_part);
        // Answers a buffer without room for the terminator as GetFullPathNameW does, with the size
        // needed, and writes nothing. An answer of 247 units therefore needs a size of at least
        // 248.
        if (size <= answer->size()) return static_cast<DWORD>(answer->size() + 1);
        std::copy(answer->begin(), answer->end(), reinterpret_cast<char16_t*>(buffer));
        buffer[answer->size()] = 0;
        return static_cast<DWORD>(answer->size());
    }
};

TEST(ExtendedLengthForm, LeavesShortAbsoluteAndVerbatimPathsAlone)
{
    const std::u16string inputs[] = {
        u"",
        of_length(u"C:\\", 246),
        of_length(u"C:/", 246),
        of_length(u"\\\\srv\\share\\", 246),
        of_length(u"//srv/share/", 246),
        of_length(u"\\/srv\\share\\", 246),
        u"C:",
        u"1:\\x",
        u"\\\\?\\" + of_length(u"C:\\", 1000),
        u"\\\\?\\C:\\..\\x",
        u"\\??\\" + of_length(u"C:\\", 1000),
    };
    FullPathName::answer.reset();
    ScopedCall seam(system_calls.GetFullPathNameW, &FullPathName::fake);
    for (const std::u16string& input : inputs) {
        for (bool prefer_verbatim : {false, true}) {
            SCOPED_TRACE(::testing::PrintToString(input) + (prefer_verbatim ? " verbatim" : ""));
            FullPathName::calls = 0;
            Result<std::u16string> form = to_extended_length_form(input, prefer_verbatim);
            ASSERT_TRUE(form.has_value());
            EXPECT_EQ(*form, input);
            // Unchanged text is not enough: a path resolved to itself would look the same, so the
            // count proves that Windows was not asked.
            EXPECT_EQ(FullPathName::calls, 0);
        }
    }
}

TEST(ExtendedLengthForm, PrefixesLongFullPaths)
{
    struct Case {
        std::u16string input;
        bool prefer_verbatim;
        std::u16string expected;
    };
    const std::u16string drive247 = of_length(u"C:\\", 247);
    const std::u16string unc247 = of_length(u"\\\\srv\\share\\", 247);
    const std::u16string drive300 = of_length(u"C:\\", 300);
    const Case cases[] = {
        {drive247, false, u"\\\\?\\" + drive247},
        {drive247, true, u"\\\\?\\" + drive247},
        {unc247, false, u"\\\\?\\UNC\\" + unc247.substr(2)},
        {drive300, false, u"\\\\?\\" + drive300},
        {u"C:\\A\\..\\x", true, u"C:\\A\\..\\x"},  // short: never resolved
    };
    FullPathName::answer.reset();
    ScopedCall seam(system_calls.GetFullPathNameW, &FullPathName::fake);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.input));
        FullPathName::calls = 0;
        Result<std::u16string> form = to_extended_length_form(c.input, c.prefer_verbatim);
        ASSERT_TRUE(form.has_value());
        EXPECT_EQ(*form, c.expected);
        // The same limit decides whether the path is resolved at all: one call from 247 units on,
        // none below.
        EXPECT_EQ(FullPathName::calls, c.input.size() >= 247 ? 1 : 0);
    }
}

// What the full path looks like decides the prefix, whatever the input was.
TEST(ExtendedLengthForm, ChoosesThePrefixByTheFullPath)
{
    struct Case {
        std::u16string full;
        bool prefer_verbatim;
        std::u16string expected;
    };
    const std::u16string long_drive = of_length(u"C:\\", 247);
    const std::u16string shorter_drive = of_length(u"C:\\", 246);
    const std::u16string long_relative = of_length(u"x", 247);
    const Case cases[] = {
        {u"C:\\x", true, u"\\\\?\\C:\\x"},
        {u"C:\\x", false, u"C:\\x"},
        {shorter_drive, false, shorter_drive},
        {long_drive, false, u"\\\\?\\" + long_drive},
        {u"\\\\.\\pipe\\x", true, u"\\\\?\\pipe\\x"},
        {u"\\\\?\\C:\\x", true, u"\\\\?\\C:\\x"},
        {u"\\??\\C:\\x", true, u"\\??\\C:\\x"},
        {u"\\?x", true, u"\\?x"},
        {u"\\\\srv\\share\\x", true, u"\\\\?\\UNC\\srv\\share\\x"},
        {u"\\\\srv\\share\\x", false, u"\\\\srv\\share\\x"},
        {u"C:/x", true, u"C:/x"},
        {u"\\x", true, u"\\x"},
        {long_relative, false, long_relative},
    };
    ScopedCall seam(system_calls.GetFullPathNameW, &FullPathName::fake);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.full) + (c.prefer_verbatim ? " verbatim" : ""));
        FullPathName::answer = c.full;
        FullPathName::calls = 0;
        // The input is relative, so it is resolved in every case and the fake's answer alone
        // varies.
        Result<std::u16string> form = to_extended_length_form(u"relative\\x", c.prefer_verbatim);
        ASSERT_TRUE(form.has_value());
        EXPECT_EQ(*form, c.expected);
        EXPECT_EQ(FullPathName::calls, 1);
    }
    // The answer is static; clearing it lets the fake pass on to the real call again.
    FullPathName::answer.reset();
}

TEST(ExtendedLengthForm, PassesOnTheErrorOfGetFullPathName)
{
    ScopedCall seam(system_calls.GetFullPathNameW, +[](LPCWSTR, DWORD, LPWSTR, LPWSTR*) -> DWORD {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    });
    EXPECT_EQ(error_code(to_extended_length_form(u"x", true)), ERROR_INVALID_NAME);
}

// ---------------------------------------------------------------------------------------
// query_file_metadata and path_exists on real files

std::u16string full_path_of(const std::u16string& path)
{
    // Calls Windows directly and not through the table, so it works the same while a fake is
    // installed and leaves no trace in its records.
    wchar_t buffer[4096];
    const DWORD length = ::GetFullPathNameW(as_wide(path), 4096, buffer, nullptr);
    return std::u16string(from_wide(buffer, length));
}

// Gives each test a folder of its own and remembers what was created in it, so that TearDown can
// remove exactly that.
class RealFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
        ASSERT_GT(length, 0u);
        // The process id in the name keeps test programs that run at the same time out of each
        // other's folders.
        root_ = std::u16string(from_wide(temp, length)) + u"tovarn-paths-" +
                number(::GetCurrentProcessId());
        make_folder(root_);
    }

    void TearDown() override
    {
        // Goes backwards, so that the contents of a folder are removed before the folder, which
        // has to be empty by then.
        for (auto entry = created_.rbegin(); entry != created_.rend(); ++entry) {
            const std::u16string verbatim = u"\\\\?\\" + entry->path;
            if (entry->folder) {
                ::RemoveDirectoryW(as_wide(verbatim));
            } else {
                ::DeleteFileW(as_wide(verbatim));
            }
        }
    }

    static std::u16string number(DWORD value)
    {
        std::u16string digits;
        // Tests the value after the first digit, so that 0 gives one digit. Digits go in at the
        // front: 407 grows from 7 to 07 to 407.
        do {
            digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
            value /= 10;
        } while (value != 0);
        return digits;
    }

    // Created through the verbatim form, so that any length works.
    void make_folder(const std::u16string& path)
    {
        ASSERT_TRUE(::CreateDirectoryW(as_wide(u"\\\\?\\" + path), nullptr)) << GetLastError();
        // Noted only after the creation succeeded, so TearDown does not touch an entry this test
        // did not make.
        created_.push_back({path, true});
    }

    void make_file(const std::u16string& path)
    {
        // CREATE_NEW fails when the file already exists, so a leftover shows up here instead of
        // being taken for the test's own file.
        HANDLE file = ::CreateFileW(as_wide(u"\\\\?\\" + path), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        ::CloseHandle(file);
        created_.push_back({path, false});
    }

    struct Created {
        std::u16string path;
        bool folder;
    };
    std::u16string root_;
    std::vector<Created> created_;
};

TEST_F(RealFiles, AnswersForFilesFoldersAndMissingEntries)
{
    make_folder(root_ + u"\\bin");
    make_file(root_ + u"\\bin\\present.exe");
    // A folder with the program's name: existence alone is asked, so path_exists answers true for
    // it as well.
    make_folder(root_ + u"\\bin\\javaw.exe");
    make_file(root_ + u"\\bin\\Zażółć ąę.exe");

    struct Case {
        std::u16string path;
        std::optional<std::int32_t> error;
        bool folder;
    };
    // A missing file and a missing parent folder give different codes, and both must reach the
    // caller unchanged while path_exists turns them into false.
    const Case cases[] = {
        {root_ + u"\\bin\\present.exe", std::nullopt, false},
        {root_ + u"/bin/present.exe", std::nullopt, false},
        {root_ + u"\\bin\\javaw.exe", std::nullopt, true},
        {root_ + u"\\bin\\Zażółć ąę.exe", std::nullopt, false},
        {u"\\\\?\\" + root_ + u"\\bin\\present.exe", std::nullopt, false},
        {root_ + u"\\bin\\missing.exe", ERROR_FILE_NOT_FOUND, false},
        {root_ + u"\\missing\\javaw.exe", ERROR_PATH_NOT_FOUND, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.path));
        Result<FileMetadata> metadata = query_file_metadata(NativePath{c.path}, true);
        EXPECT_EQ(error_code(metadata), c.error);
        EXPECT_EQ(path_exists(NativePath{c.path}), !c.error.has_value());
        if (metadata) {
            EXPECT_EQ((metadata->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0, c.folder);
            EXPECT_EQ(metadata->reparse_tag, 0u);
        }
    }
}

TEST_F(RealFiles, ReachesPathsPastMaxPath)
{
    std::u16string folder = root_;
    for (char16_t letter : {u'a', u'b', u'c'}) {
        // Three components of 100 units with their separators add 303 units to the root, which
        // passes MAX_PATH while each component stays within the 255 units a file system allows.
        folder += u"\\" + std::u16string(100, letter);
        make_folder(folder);
    }
    const std::u16string program = folder + u"\\javaw.exe";
    make_file(program);
    ASSERT_GT(program.size(), 300u);

    // The path is passed without a prefix, so it is found only if the query brings it into the
    // verbatim form itself.
    EXPECT_TRUE(path_exists(NativePath{program}));
    EXPECT_TRUE(path_exists(NativePath{u"\\\\?\\" + program}));
    EXPECT_FALSE(path_exists(NativePath{folder + u"\\missing.exe"}));
}

// A drive-relative path is resolved against the drive's current folder.
TEST_F(RealFiles, ResolvesADriveRelativePath)
{
    make_file(root_ + u"\\present.exe");
    const std::u16string full_root = full_path_of(root_);
    // The test needs a root on a drive letter; a network path has no drive-relative form.
    ASSERT_EQ(full_root[1], u':');

    wchar_t saved[MAX_PATH];
    ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, saved), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryW(as_wide(full_root)));
    const std::u16string drive = full_root.substr(0, 2);
    // The drive is two units, so this asks for something like C:present.exe, without a backslash.
    // The answers are kept in variables and checked after the current folder has been put back.
    const bool present = path_exists(NativePath{drive + u"present.exe"});
    const bool missing = path_exists(NativePath{drive + u"missing.exe"});
    ::SetCurrentDirectoryW(saved);
    EXPECT_TRUE(present);
    EXPECT_FALSE(missing);
}

// ---------------------------------------------------------------------------------------
// query_file_metadata at the seams

// What the seams saw and what they answer, shared by the fakes below.
struct Calls {
    struct Open {
        std::u16string name;
        DWORD access, share, disposition, flags;
        // Whether the pointer and the handle were given at all; their values are not kept.
        bool security, template_file;
    };
    static inline std::vector<Open> opens;
    static inline std::vector<HANDLE> closed;
    static inline std::vector<HANDLE> searches_closed;
    static inline int searches = 0;

    // CreateFileW: fail with `open_error` (0: the real call); with `fail_only_following`
    // it fails only when links are followed.
    static inline DWORD open_error = 0;
    static inline bool fail_only_following = false;
    // FindFirstFileExW: the real call, or a search handle with these attributes, or
    // INVALID_HANDLE_VALUE with `search_error`.
    static inline std::optional<DWORD> search_attributes;
    static inline DWORD search_tag = 0;
    static inline DWORD search_error = 0;
    // GetFileInformationByHandle(Ex): fail with the error, or report a reparse point.
    static inline DWORD info_error = 0;
    static inline bool info_reparse_point = false;
    static inline DWORD tag_error = 0;
    static inline DWORD tag_attributes = 0;
    static inline DWORD tag = 0;

    // A made-up value, not a real search, so it must not reach the real FindClose.
    static inline const HANDLE fake_search = reinterpret_cast<HANDLE>(0x5EA7C4);

    // The members are static and survive from case to case and test to test. Every setting and
    // record is cleared here, and a new one has to be added, or it leaks into the next case.
    static void reset()
    {
        opens.clear();
        closed.clear();
        searches_closed.clear();
        searches = 0;
        open_error = 0;
        fail_only_following = false;
        search_attributes.reset();
        search_tag = 0;
        search_error = 0;
        info_error = 0;
        info_reparse_point = false;
        tag_error = 0;
        tag_attributes = 0;
        tag = 0;
    }

    static HANDLE WINAPI create_file(LPCWSTR name, DWORD access, DWORD share,
                                     LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                     DWORD flags, HANDLE template_file)
    {
        // Recorded before the decision to fail, so refused opens are counted as well.
        opens.push_back({text(name), access, share, disposition, flags, security != nullptr,
                         template_file != nullptr});
        const bool following = (flags & open_reparse_point) == 0;
        // With fail_only_following an open that carries the reparse point flag goes on to the real
        // call. This lets a first open fail and a second one, on the link itself, succeed.
        if (open_error != 0 && (following || !fail_only_following)) {
            SetLastError(open_error);
            return INVALID_HANDLE_VALUE;
        }
        return ::CreateFileW(name, access, share, security, disposition, flags, template_file);
    }

    static BOOL WINAPI close_handle(HANDLE handle)
    {
        closed.push_back(handle);
        // The handles come from the real CreateFileW, so they are closed for real after being
        // recorded.
        return ::CloseHandle(handle);
    }

    static HANDLE WINAPI find_first(LPCWSTR name, FINDEX_INFO_LEVELS level, LPVOID data,
                                    FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags)
    {
        ++searches;
        // Checked first, so an error wins over attributes set for the same case.
        if (search_error != 0) {
            SetLastError(search_error);
            return INVALID_HANDLE_VALUE;
        }
        if (!search_attributes) return ::FindFirstFileExW(name, level, data, search, filter, flags);
        auto* found = static_cast<WIN32_FIND_DATAW*>(data);
        found->dwFileAttributes = *search_attributes;
        // A directory listing carries the reparse tag in this field. The fake fills it whatever
        // the attributes say, which lets a case offer a tag without the attribute.
        found->dwReserved0 = search_tag;
        return fake_search;
    }

    static BOOL WINAPI find_close(HANDLE search)
    {
        searches_closed.push_back(search);
        return search == fake_search ? TRUE : ::FindClose(search);
    }

    static BOOL WINAPI information(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info)
    {
        if (info_error != 0) {
            SetLastError(info_error);
            return FALSE;
        }
        const BOOL ok = ::GetFileInformationByHandle(file, info);
        // The test file is an ordinary one, so the bit is added on top of its real attributes to
        // make it look like a reparse point.
        if (ok && info_reparse_point) info->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        return ok;
    }

    static BOOL WINAPI information_ex(HANDLE, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID data,
                                      DWORD size)
    {
        if (tag_error != 0) {
            SetLastError(tag_error);
            return FALSE;
        }
        // This fake does not pass on to Windows, so it checks the kind and size of the question
        // itself; a wrong one fails instead of getting a made-up tag.
        if (kind != FileAttributeTagInfo || size != sizeof(FILE_ATTRIBUTE_TAG_INFO)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        auto* info = static_cast<FILE_ATTRIBUTE_TAG_INFO*>(data);
        info->FileAttributes = tag_attributes;
        info->ReparseTag = tag;
        return TRUE;
    }
};

class MetadataSeams : public RealFiles {
protected:
    void SetUp() override
    {
        // The base comes first because it sets root_. The fakes are members and already installed
        // by now, but the fixture's helpers call Windows directly and leave no records.
        RealFiles::SetUp();
        Calls::reset();
        make_file(root_ + u"\\javaw.exe");
        program_ = NativePath{root_ + u"\\javaw.exe"};
    }

    NativePath program_;

    // The template argument is written out because it cannot be deduced for a non-static data
    // member.
    ScopedCall<decltype(system_calls.CreateFileW)> create_file_{system_calls.CreateFileW,
                                                                &Calls::create_file};
    ScopedCall<decltype(system_calls.CloseHandle)> close_handle_{system_calls.CloseHandle,
                                                                 &Calls::close_handle};
    ScopedCall<decltype(system_calls.FindFirstFileExW)> find_first_{system_calls.FindFirstFileExW,
                                                                    &Calls::find_first};
    ScopedCall<decltype(system_calls.FindClose)> find_close_{system_calls.FindClose,
                                                             &Calls::find_close};
    ScopedCall<decltype(system_calls.GetFileInformationByHandle)> information_{
        system_calls.GetFileInformationByHandle, &Calls::information};
    ScopedCall<decltype(system_calls.GetFileInformationByHandleEx)> information_ex_{
        system_calls.GetFileInformationByHandleEx, &Calls::information_ex};
};

TEST_F(MetadataSeams, OpensWithoutAccessRightsAndFullSharing)
{
    for (bool follow_links : {true, false}) {
        SCOPED_TRACE(follow_links);
        Calls::reset();
        ASSERT_TRUE(query_file_metadata(program_, follow_links).has_value());
        ASSERT_EQ(Calls::opens.size(), 1u);
        const Calls::Open& open = Calls::opens[0];
        EXPECT_EQ(open.name, program_.units);  // short and absolute: passed as it is
        // No access right is needed to read attributes, so the query can also work on a file whose
        // contents may not be read.
        EXPECT_EQ(open.access, 0u);
        // 7 is read, write and delete sharing together (1 + 2 + 4), so the open does not clash
        // with programs that already use the file.
        EXPECT_EQ(open.share, 7u);
        EXPECT_EQ(open.disposition, OPEN_EXISTING);
        EXPECT_EQ(open.flags, follow_links ? backup_semantics : backup_semantics | open_reparse_point);
        EXPECT_FALSE(open.security);
        EXPECT_FALSE(open.template_file);
        EXPECT_EQ(Calls::closed.size(), 1u);
        EXPECT_EQ(Calls::searches, 0);
    }
}

TEST_F(MetadataSeams, HandsWindowsTheUnitsAsTheyAre)
{
    // The literal is split because b is a hexadecimal digit and would otherwise be taken into the
    // escape before it.
    const std::u16string odd = root_ + u"\\a\xD800" u"b\\javaw.exe";
    EXPECT_FALSE(path_exists(NativePath{odd}));
    ASSERT_EQ(Calls::opens.size(), 1u);
    EXPECT_EQ(Calls::opens[0].name, odd);

    const std::u16string long_path = of_length(root_ + u"\\", 300);
    EXPECT_FALSE(path_exists(NativePath{long_path}));
    ASSERT_EQ(Calls::opens.size(), 2u);
    // 300 units are past the limit of 246, so the name opened is the resolved path with the
    // prefix. The records are not reset in between, hence index 1.
    EXPECT_EQ(Calls::opens[1].name, u"\\\\?\\" + full_path_of(long_path));
}

TEST_F(MetadataSeams, RefusesANulUnitBeforeAnyCall)
{
    // Windows would end the name at the NUL and answer for javaw.exe, which exists, so the path
    // has to be refused before any open.
    Result<FileMetadata> metadata =
        query_file_metadata(NativePath{program_.units + std::u16string(1, u'\0')}, true);
    ASSERT_FALSE(metadata.has_value());
    EXPECT_NE(std::get_if<FixedMessageFailure>(&metadata.error().form), nullptr);
    EXPECT_TRUE(Calls::opens.empty());
}

TEST_F(MetadataSeams, LooksAtTheListingOfALockedEntry)
{
    struct Case {
        const char* what;
        DWORD open_error;
        bool follow_links;
        std::optional<DWORD> attributes;  // none: the real listing
        DWORD tag;
        DWORD search_error;
        std::optional<std::int32_t> error;
        DWORD expected_tag;
    };
    // When the open is denied or hits a sharing violation, the folder listing answers instead. It
    // describes a link and not its target, so a symbolic link that should be followed keeps the
    // open's error, while one not followed is accepted with its tag. A reparse point that is no
    // name surrogate is accepted either way. A failed search also leaves the open's error, and a
    // tag counts only with the reparse point attribute.
    const Case cases[] = {
        {"access denied", ERROR_ACCESS_DENIED, true, std::nullopt, 0, 0, std::nullopt, 0},
        {"sharing violation", ERROR_SHARING_VIOLATION, true, std::nullopt, 0, 0, std::nullopt, 0},
        {"not listed either", ERROR_SHARING_VIOLATION, true, std::nullopt, 0, ERROR_FILE_NOT_FOUND,
         ERROR_SHARING_VIOLATION, 0},
        {"symbolic link, followed", ERROR_ACCESS_DENIED, true, FILE_ATTRIBUTE_REPARSE_POINT,
         symlink_tag, 0, ERROR_ACCESS_DENIED, 0},
        {"symbolic link, not followed", ERROR_ACCESS_DENIED, false, FILE_ATTRIBUTE_REPARSE_POINT,
         symlink_tag, 0, std::nullopt, symlink_tag},
        {"other reparse point", ERROR_SHARING_VIOLATION, true, FILE_ATTRIBUTE_REPARSE_POINT,
         app_link_tag, 0, std::nullopt, app_link_tag},
        {"tag without the attribute", ERROR_ACCESS_DENIED, true, FILE_ATTRIBUTE_ARCHIVE,
         symlink_tag, 0, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calls::reset();
        Calls::open_error = c.open_error;
        Calls::search_attributes = c.attributes;
        Calls::search_tag = c.tag;
        Calls::search_error = c.search_error;

        Result<FileMetadata> metadata = query_file_metadata(program_, c.follow_links);
        EXPECT_EQ(error_code(metadata), c.error);
        EXPECT_EQ(Calls::searches, 1);
        // A search that failed gave no handle, so there is nothing to close.
        EXPECT_EQ(Calls::searches_closed.size(), c.search_error == 0 ? 1u : 0u);
        // Each open failed in these cases, and INVALID_HANDLE_VALUE must not be passed to
        // CloseHandle.
        EXPECT_TRUE(Calls::closed.empty());
        if (metadata) {
            EXPECT_EQ(metadata->reparse_tag, c.expected_tag);
            if (c.attributes) EXPECT_EQ(metadata->attributes, *c.attributes);
        }
    }
}

TEST_F(MetadataSeams, OtherOpenErrorsAreTheAnswer)
{
    for (DWORD error : {DWORD{ERROR_FILE_NOT_FOUND}, DWORD{ERROR_INVALID_NAME},
                        DWORD{ERROR_CANT_ACCESS_FILE}}) {
        SCOPED_TRACE(error);
        Calls::reset();
        Calls::open_error = error;
        // Links are not followed here, because ERROR_CANT_ACCESS_FILE on a following open leads to
        // a second open.
        EXPECT_EQ(error_code(query_file_metadata(program_, /*follow_links=*/false)), code(error));
        EXPECT_EQ(Calls::opens.size(), 1u);
        EXPECT_EQ(Calls::searches, 0);
    }
}

TEST_F(MetadataSeams, RetriesAnEntryThatCannotBeFollowed)
{
    struct Case {
        const char* what;
        bool second_fails;
        bool name_surrogate;
        std::optional<std::int32_t> error;
    };
    // After ERROR_CANT_ACCESS_FILE the entry is opened again without following. A plain entry is
    // then the answer; a name surrogate, or a second failure, gives back the first error.
    const Case cases[] = {
        {"plain entry", false, false, std::nullopt},
        {"link that leads nowhere", false, true, ERROR_CANT_ACCESS_FILE},
        {"second open fails too", true, false, ERROR_CANT_ACCESS_FILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calls::reset();
        Calls::open_error = ERROR_CANT_ACCESS_FILE;
        // When the second open is to fail as well, the fake refuses every open and not just the
        // following one.
        Calls::fail_only_following = !c.second_fails;
        Calls::info_reparse_point = c.name_surrogate;
        Calls::tag_attributes = FILE_ATTRIBUTE_REPARSE_POINT;
        // Set for every case, but it matters only where the file information reports a reparse
        // point; the plain entry succeeds in spite of it.
        Calls::tag = symlink_tag;

        Result<FileMetadata> metadata = query_file_metadata(program_, true);
        EXPECT_EQ(error_code(metadata), c.error);
        ASSERT_EQ(Calls::opens.size(), 2u);
        EXPECT_EQ(Calls::opens[0].flags, backup_semantics);
        EXPECT_EQ(Calls::opens[1].flags, backup_semantics | open_reparse_point);
        // The second handle is closed even when its entry turns out to be a link and the result is
        // an error.
        EXPECT_EQ(Calls::closed.size(), c.second_fails ? 0u : 1u);
    }
}

TEST_F(MetadataSeams, ClosesTheHandleWhenAnInformationCallFails)
{
    struct Case {
        const char* what;
        DWORD info_error;
        bool reparse_point;
        DWORD tag_error;
        std::int32_t error;
    };
    // The second row sets the reparse point bit because the tag is asked for only then; without
    // the bit its error would never be met.
    const Case cases[] = {
        {"file information", ERROR_INVALID_FUNCTION, false, 0, ERROR_INVALID_FUNCTION},
        {"reparse tag", 0, true, ERROR_NOT_SUPPORTED, ERROR_NOT_SUPPORTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calls::reset();
        Calls::info_error = c.info_error;
        Calls::info_reparse_point = c.reparse_point;
        Calls::tag_error = c.tag_error;
        EXPECT_EQ(error_code(query_file_metadata(program_, false)), c.error);
        EXPECT_EQ(Calls::closed.size(), 1u);
    }
}

TEST_F(MetadataSeams, ReadsTheReparseTagOfAReparsePoint)
{
    struct Case {
        DWORD tag_attributes;
        DWORD expected_tag;
    };
    // The second row has the tag query answer without the reparse point attribute although the
    // first query reported it. The tag then counts as 0 in spite of the value in the answer.
    const Case cases[] = {{FILE_ATTRIBUTE_REPARSE_POINT, app_link_tag}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag_attributes);
        Calls::reset();
        Calls::info_reparse_point = true;
        Calls::tag_attributes = c.tag_attributes;
        Calls::tag = app_link_tag;
        Result<FileMetadata> metadata = query_file_metadata(program_, true);
        ASSERT_TRUE(metadata.has_value());
        // The attributes come from the first query, so the bit stays set even in the row where the
        // tag query denies it.
        EXPECT_NE(metadata->attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
        EXPECT_EQ(metadata->reparse_tag, c.expected_tag);
        EXPECT_EQ(Calls::closed.size(), 1u);
    }
}

}  // namespace
}  // namespace tovarn
