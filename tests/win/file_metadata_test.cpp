/*
 * Checks how query_file_metadata and path_exists answer for file system entries, first against
 * files made in a temporary folder, then with the Windows calls replaced. RealFiles makes the
 * entries and removes them after each test; MetadataSeams builds on it and points the function
 * pointers in system_calls at the fakes in Calls. A fake records what it was handed, then fails as
 * told, forwards to the real call or makes up an answer. The fakes share static state, so a test
 * resets it, sets the answers, runs the query and only then reads the records.
 */
#include "platform/file_metadata.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "base/win32.hpp"
#include "program_paths.hpp"
#include "seam.hpp"
#include "system_error_codes.hpp"

namespace tovarn {
namespace {

using testing::error_code;
using testing::of_length;
using testing::ScopedCall;

constexpr DWORD symlink_tag = 0xA000000C;     // a name surrogate
constexpr DWORD app_link_tag = 0x8000001B;    // a reparse point that is no name surrogate
// CreateFileW opens a folder only with this flag, so the query needs it on each open.
constexpr DWORD backup_semantics = 0x02000000;
// Opens the link itself instead of its target; the create_file fake takes its absence to mean that
// links are followed.
constexpr DWORD open_reparse_point = 0x00200000;

std::u16string text(const wchar_t* units) { return std::u16string(from_wide(units, wcslen(units))); }

// Gives an expected error the type that error_code returns, so that the two compare directly.
std::optional<std::int32_t> code(DWORD error) { return static_cast<std::int32_t>(error); }

// ---------------------------------------------------------------------------------------
// query_file_metadata and path_exists on real files

std::u16string full_path_of(const std::u16string& path)
{
    // The path must resolve to fewer than 4,096 units. For a longer one GetFullPathNameW returns
    // the size it needs instead of the length it wrote, and that length is used below as the count
    // of units to copy.
    wchar_t buffer[4096];
    const DWORD length = ::GetFullPathNameW(as_wide(path), 4096, buffer, nullptr);
    return std::u16string(from_wide(buffer, length));
}

// Gives each test its own folder, root_, and a log of what was made in it. Entries have to be made
// through make_folder and make_file, since TearDown removes only what they logged, and a folder
// that still holds something else stays behind.
class RealFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
        ASSERT_GT(length, 0u);
        // GetTempPathW ends its path with a backslash, so the name follows without one. The
        // process id keeps test processes that run at the same time out of each other's folder.
        root_ = std::u16string(from_wide(temp, length)) + u"tovarn-paths-" +
                number(::GetCurrentProcessId());
        make_folder(root_);
    }

    void TearDown() override
    {
        // Newest first, because RemoveDirectoryW removes only an empty folder: for root_, bin,
        // present.exe the order is present.exe, bin, root_.
        for (auto entry = created_.rbegin(); entry != created_.rend(); ++entry) {
            // The tests make paths longer than MAX_PATH, and those can be deleted only through the
            // verbatim form too.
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
        // The lowest digit comes first and each further one goes in front: 407 grows as 7, 07,
        // 407. Testing at the end of the loop makes 0 give one digit instead of an empty string.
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
        // Logged only once the folder exists, so TearDown leaves alone what this test did not
        // make.
        created_.push_back({path, true});
    }

    void make_file(const std::u16string& path)
    {
        // CREATE_NEW fails on a file that is already there, so a leftover is not taken for the
        // test's own. The handle allows no sharing and is closed at once, or the opens under test
        // would meet a sharing violation.
        HANDLE file = ::CreateFileW(as_wide(u"\\\\?\\" + path), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        ::CloseHandle(file);
        created_.push_back({path, false});
    }

    struct Created {
        std::u16string path;
        // Chooses between RemoveDirectoryW and DeleteFileW in TearDown.
        bool folder;
    };
    std::u16string root_;
    std::vector<Created> created_;
};

TEST_F(RealFiles, AnswersForFilesFoldersAndMissingEntries)
{
    make_folder(root_ + u"\\bin");
    make_file(root_ + u"\\bin\\present.exe");
    // A folder with a program's name: it exists, and only the directory attribute tells it from a
    // file.
    make_folder(root_ + u"\\bin\\javaw.exe");
    make_file(root_ + u"\\bin\\Zażółć ąę.exe");

    struct Case {
        std::u16string path;
        std::optional<std::int32_t> error;
        bool folder;
    };
    // Windows tells the two missing entries apart: ERROR_FILE_NOT_FOUND when only the last part is
    // missing, ERROR_PATH_NOT_FOUND when a folder on the way is.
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
        // Both functions have to agree: an entry exists exactly when the query gives no error.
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
        // Three levels of 101 units each come to 303 before root_ and the file name are added,
        // well past MAX_PATH (260). Each level is made in turn, because CreateDirectoryW makes
        // only the last folder of a path.
        folder += u"\\" + std::u16string(100, letter);
        make_folder(folder);
    }
    const std::u16string program = folder + u"\\javaw.exe";
    make_file(program);
    ASSERT_GT(program.size(), 300u);

    EXPECT_TRUE(path_exists(NativePath{program}));
    EXPECT_TRUE(path_exists(NativePath{u"\\\\?\\" + program}));
    // Shows that a long path is really looked up and not just answered with true.
    EXPECT_FALSE(path_exists(NativePath{folder + u"\\missing.exe"}));
}

// A drive-relative path is resolved against the drive's current folder.
TEST_F(RealFiles, ResolvesADriveRelativePath)
{
    make_file(root_ + u"\\present.exe");
    const std::u16string full_root = full_path_of(root_);
    // The first two units are used as the drive below, which needs a path that starts with a
    // letter and a colon.
    ASSERT_EQ(full_root[1], u':');

    wchar_t saved[MAX_PATH];
    ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, saved), 0u);
    // The current folder belongs to the whole process. The answers are therefore kept in variables
    // and checked after it is restored; while it is root_, TearDown could not remove that folder.
    ASSERT_TRUE(::SetCurrentDirectoryW(as_wide(full_root)));
    const std::u16string drive = full_root.substr(0, 2);
    // No backslash after the colon: C:present.exe means the file in the current folder of C:, not
    // in its root.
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
        // Only whether a pointer was given, since what it points to need not outlive the call.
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

    // Stands for a search that Windows never began, so find_close must keep it from the real
    // FindClose.
    static inline const HANDLE fake_search = reinterpret_cast<HANDLE>(0x5EA7C4);

    // Clears the records and returns the fakes to their defaults. Statics outlive a fixture, so
    // without this a test would see the calls and errors of the one before.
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
        // Recorded before the outcome is chosen, so that failed opens count as well.
        opens.push_back({text(name), access, share, disposition, flags, security != nullptr,
                         template_file != nullptr});
        const bool following = (flags & open_reparse_point) == 0;
        if (open_error != 0 && (following || !fail_only_following)) {
            SetLastError(open_error);
            return INVALID_HANDLE_VALUE;
        }
        return ::CreateFileW(name, access, share, security, disposition, flags, template_file);
    }

    static BOOL WINAPI close_handle(HANDLE handle)
    {
        closed.push_back(handle);
        return ::CloseHandle(handle);
    }

    static HANDLE WINAPI find_first(LPCWSTR name, FINDEX_INFO_LEVELS level, LPVOID data,
                                    FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags)
    {
        ++searches;
        // Looked at before search_attributes, so a set error wins over a made-up listing.
        if (search_error != 0) {
            SetLastError(search_error);
            return INVALID_HANDLE_VALUE;
        }
        if (!search_attributes) return ::FindFirstFileExW(name, level, data, search, filter, flags);
        auto* found = static_cast<WIN32_FIND_DATAW*>(data);
        // Only the attributes and dwReserved0, where Windows puts the reparse tag, are filled in;
        // the rest of the structure stays as the caller left it.
        found->dwFileAttributes = *search_attributes;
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
        // Added to what the real call reported, so a plain file passes for a reparse point and
        // keeps its other attributes.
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
        // Answers only the request for attributes and tag, with the exact size; a query for
        // another class fails here and does not get a made-up answer.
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
        RealFiles::SetUp();
        // Calls::reset has to come before a test sets its answers. The file made next goes
        // straight to ::CreateFileW, not through system_calls, so it leaves no record in opens.
        Calls::reset();
        make_file(root_ + u"\\javaw.exe");
        program_ = NativePath{root_ + u"\\javaw.exe"};
    }

    NativePath program_;

    // The guards are members, so the fakes stay in place as long as the fixture, which gtest
    // builds anew for each test.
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
        EXPECT_EQ(open.access, 0u);
        // Read, write and delete sharing together (1 + 2 + 4), so the query does not get in the
        // way of others using the file.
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
    // A lone surrogate is not valid UTF-16, yet it has to arrive unchanged. The literal is split
    // because the b would otherwise be read as one more hex digit.
    const std::u16string odd = root_ + u"\\a\xD800" u"b\\javaw.exe";
    EXPECT_FALSE(path_exists(NativePath{odd}));
    ASSERT_EQ(Calls::opens.size(), 1u);
    EXPECT_EQ(Calls::opens[0].name, odd);

    const std::u16string long_path = of_length(root_ + u"\\", 300);
    EXPECT_FALSE(path_exists(NativePath{long_path}));
    ASSERT_EQ(Calls::opens.size(), 2u);
    // Past the length limit the path is made absolute and given the verbatim prefix. No reset came
    // between, so this is the second record.
    EXPECT_EQ(Calls::opens[1].name, u"\\\\?\\" + full_path_of(long_path));
}

TEST_F(MetadataSeams, RefusesANulUnitBeforeAnyCall)
{
    // Windows would stop reading at the NUL and find program_, which exists, so the query has to
    // refuse the path itself.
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
    // When the open is denied or meets a sharing violation, the folder's listing may answer
    // instead. If the search fails too, the error of the open is reported, not that of the search.
    // A followed symbolic link keeps the open error, because the listing describes the link and
    // not its target. A tag counts only together with the reparse point attribute, hence 0 in the
    // last case.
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
        // A search that succeeded is closed once; a failed one gave no handle to close.
        EXPECT_EQ(Calls::searches_closed.size(), c.search_error == 0 ? 1u : 0u);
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
        // With links not followed, even ERROR_CANT_ACCESS_FILE is final; followed, it would bring
        // a second open, as the next test shows.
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
    // The first open follows links and fails; the second opens the entry itself. A plain entry is
    // then the answer, but a name surrogate means that the target is out of reach, so the first
    // error stands.
    const Case cases[] = {
        {"plain entry", false, false, std::nullopt},
        {"link that leads nowhere", false, true, ERROR_CANT_ACCESS_FILE},
        {"second open fails too", true, false, ERROR_CANT_ACCESS_FILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calls::reset();
        Calls::open_error = ERROR_CANT_ACCESS_FILE;
        Calls::fail_only_following = !c.second_fails;
        Calls::info_reparse_point = c.name_surrogate;
        Calls::tag_attributes = FILE_ATTRIBUTE_REPARSE_POINT;
        Calls::tag = symlink_tag;

        Result<FileMetadata> metadata = query_file_metadata(program_, true);
        EXPECT_EQ(error_code(metadata), c.error);
        ASSERT_EQ(Calls::opens.size(), 2u);
        EXPECT_EQ(Calls::opens[0].flags, backup_semantics);
        EXPECT_EQ(Calls::opens[1].flags, backup_semantics | open_reparse_point);
        // The handle of the second open is closed even when the answer is an error.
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
    // The first case fails on the file information; the second gets past it, is told of a reparse
    // point and fails on the tag. Either error is the answer, and the open handle is closed once.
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
    // In the second case the two calls disagree: the file information shows a reparse point, the
    // tag call does not. The tag is then reported as 0, although the fake still hands out
    // app_link_tag.
    const Case cases[] = {{FILE_ATTRIBUTE_REPARSE_POINT, app_link_tag}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag_attributes);
        Calls::reset();
        Calls::info_reparse_point = true;
        Calls::tag_attributes = c.tag_attributes;
        Calls::tag = app_link_tag;
        Result<FileMetadata> metadata = query_file_metadata(program_, true);
        ASSERT_TRUE(metadata.has_value());
        EXPECT_NE(metadata->attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
        EXPECT_EQ(metadata->reparse_tag, c.expected_tag);
        EXPECT_EQ(Calls::closed.size(), 1u);
    }
}

}  // namespace
}  // namespace tovarn
