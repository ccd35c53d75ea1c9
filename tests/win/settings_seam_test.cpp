// The settings' templates at the seam: variables read with GetEnvironmentVariableW, options
// files told from folders by the metadata query, and the whole run with settings of the
// test's own, the launcher's path as a replaced GetModuleFileNameW reports it, up to a
// replaced CreateProcessW that records its command line and current folder. Folders that
// Wine cannot start a program from (longer than MAX_PATH, on a share) are tested here.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/win32.hpp"
#include "platform/environment_variable.hpp"
#include "platform/executable_path.hpp"
#include "platform/file_metadata.hpp"
#include "report/entry.hpp"
#include "report/system_message.hpp"
#include "run_sequence.hpp"
#include "pipes.hpp"
#include "scratch_files.hpp"
#include "seam.hpp"

namespace tovarn {
namespace {

using testing::ScopedCall;
using testing::command_interpreter;
using testing::wide;
using testing::temp_folder;
using testing::make_folders;
using testing::make_file;

// A folder of exactly `units` units under `top`.
std::u16string folder_of_length(const std::u16string& top, std::size_t units)
{
    std::u16string folder = top;
    while (folder.size() < units) {
        folder += u"\\" + std::u16string(std::min<std::size_t>(100, units - folder.size() - 1), u'w');
    }
    return folder;
}

// ---------------------------------------------------------------------------------------
// Reading a variable

TEST(EnvironmentVariable, ReadsAValueOfAnyLength)
{
    const std::u16string name = u"TOVARN_SEAM_VALUE";
    // Around the first buffer of 512 units and its doublings, where a value that fits
    // exactly and one that does not are told apart by the count returned.
    for (std::size_t length : {1u, 2u, 510u, 511u, 512u, 513u, 1023u, 1024u, 1025u, 2047u, 2048u, 32766u}) {
        SCOPED_TRACE(length);
        std::u16string value;
        while (value.size() < length) value += u"Łódź\\x ";
        value.resize(length);
        ASSERT_TRUE(SetEnvironmentVariableW(wide(name), wide(value)));
        EXPECT_EQ(environment_variable(name), value);
        // Names are looked up as Windows compares them, whatever their letter case.
        EXPECT_EQ(environment_variable(u"tovarn_seam_value"), value);
    }
    ASSERT_TRUE(SetEnvironmentVariableW(wide(name), L""));
    EXPECT_EQ(environment_variable(name), std::u16string());
    ASSERT_TRUE(SetEnvironmentVariableW(wide(name), nullptr));
    EXPECT_EQ(environment_variable(name), std::nullopt);
    // A name that cannot be one is not asked for: the part before the NUL is set.
    ASSERT_TRUE(SetEnvironmentVariableW(L"TOVARN_SEAM", L"set"));
    EXPECT_EQ(environment_variable(std::u16string(u"TOVARN_SEAM\0X", 13)), std::nullopt);
    SetEnvironmentVariableW(L"TOVARN_SEAM", nullptr);
}

// ---------------------------------------------------------------------------------------
// Telling an options file from a folder

TEST(PathIsFile, OnlyFilesNotFoldersNorMissingEntries)
{
    const std::u16string top = temp_folder() + u"tovarn-is-file";
    const std::u16string deep = folder_of_length(top, 300);
    ASSERT_TRUE(make_folders(deep + u"\\folder.options"));
    ASSERT_TRUE(make_file(top + u"\\app.options"));
    ASSERT_TRUE(make_file(deep + u"\\app.options"));
    struct Case {
        const char* what;
        std::u16string path;
        bool is_file;
    };
    const Case cases[] = {
        {"a file", top + u"\\app.options", true},
        {"a file longer than MAX_PATH", deep + u"\\app.options", true},
        {"the same through its verbatim form", u"\\\\?\\" + deep + u"\\app.options", true},
        {"a folder", top, false},
        {"a folder of an options file's name", deep + u"\\folder.options", false},
        {"nothing there", top + u"\\missing.options", false},
        {"nothing there, in a folder that is not there", top + u"\\none\\x.options", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(path_is_file(NativePath{c.path}), c.is_file);
    }
    DeleteFileW(wide(u"\\\\?\\" + deep + u"\\app.options"));
    DeleteFileW(wide(u"\\\\?\\" + top + u"\\app.options"));
    for (std::u16string folder = deep + u"\\folder.options"; folder.size() >= top.size();
         folder.resize(folder.find_last_of(u'\\'))) {
        RemoveDirectoryW(wide(u"\\\\?\\" + folder));
    }
}

// ---------------------------------------------------------------------------------------
// The run with the settings' templates

struct Created {
    int calls = 0;
    std::u16string command_line;
    std::optional<std::u16string> current_folder;
};

Created* created = nullptr;
std::u16string* module_path = nullptr;
HANDLE report_pipe = nullptr;
// Whether the recording CreateProcessW starts a real child (the command interpreter, with
// everything the launcher chose) or refuses with `refusal`.
bool start_for_real = false;
DWORD refusal = 0;
constexpr DWORD test_refusal = 1816;  // ERROR_NOT_ENOUGH_QUOTA: not a code a creation gives here

DWORD WINAPI reported_module_path(HMODULE, LPWSTR buffer, DWORD size)
{
    return testing::report_module_path(*module_path, buffer, size);
}

BOOL WINAPI recording_create_process(LPCWSTR, LPWSTR command_line, LPSECURITY_ATTRIBUTES process_attributes,
                                     LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit, DWORD flags,
                                     LPVOID environment, LPCWSTR current_folder, LPSTARTUPINFOW startup,
                                     LPPROCESS_INFORMATION information)
{
    ++created->calls;
    created->command_line = reinterpret_cast<const char16_t*>(command_line);
    if (current_folder != nullptr) created->current_folder = reinterpret_cast<const char16_t*>(current_folder);
    if (!start_for_real) {
        SetLastError(refusal);
        return FALSE;
    }
    const std::wstring program = command_interpreter();
    std::wstring line = L"cmd.exe /c exit 0";
    return ::CreateProcessW(program.c_str(), line.data(), process_attributes, thread_attributes, inherit, flags,
                            environment, current_folder, startup, information);
}

HANDLE WINAPI std_handle(DWORD which)
{
    return which == STD_ERROR_HANDLE ? report_pipe : ::GetStdHandle(which);
}

class SettingsSeam : public ::testing::Test {
protected:
    void SetUp() override
    {
        SECURITY_ATTRIBUTES plain{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
        ASSERT_TRUE(CreatePipe(&report_read_, &report_pipe, &plain, 1 << 16));
        created = &record_;
        module_path = &module_path_;
        start_for_real = false;
        refusal = test_refusal;
    }
    void TearDown() override
    {
        created = nullptr;
        module_path = nullptr;
        CloseHandle(report_pipe);
        CloseHandle(report_read_);
        report_pipe = nullptr;
    }

    // Runs the launcher as if it lay at `launcher`, with the runtime present.
    int run(const std::u16string& launcher, const LaunchSettings& settings)
    {
        record_ = {};
        module_path_ = launcher;
        return run_guarded([&] {
            run_sequence(current_executable_path, [](const NativePath&) { return true; }, settings);
        });
    }

    // What the runs wrote to standard error since the last call.
    std::string reports() { return testing::read_available(report_read_); }

    Created record_;
    std::u16string module_path_;
    HANDLE report_read_ = nullptr;
    ScopedCall<decltype(system_calls.GetModuleFileNameW)> locate_{system_calls.GetModuleFileNameW,
                                                                  reported_module_path};
    ScopedCall<decltype(system_calls.CreateProcessW)> create_{system_calls.CreateProcessW,
                                                              recording_create_process};
    ScopedCall<decltype(system_calls.GetStdHandle)> std_handles_{system_calls.GetStdHandle, std_handle};
};

TEST_F(SettingsSeam, TemplatesReachTheRuntimeWhateverTheFolderHolds)
{
    const std::u16string long_folder = folder_of_length(temp_folder() + u"tovarn-seam-long", 250);
    ASSERT_TRUE(make_folders(long_folder));
    ASSERT_TRUE(make_file(long_folder + u"\\app.options"));
    ASSERT_TRUE(SetEnvironmentVariableW(L"TOVARN_SEAM_LANGUAGE", L"pl"));

    struct Case {
        const char* what;
        std::u16string folder;
        std::u16string quoted_splash;  // the -splash option as the command line writes it
        std::u16string options_file;   // the @ argument as written, or empty
    };
    const std::u16string polish = temp_folder() + u"tovarn-seam Zażółć gęślą jaźń";
    ASSERT_TRUE(make_folders(polish));
    const Case cases[] = {
        {"spaces and Polish letters", polish, u"\"-splash:" + polish + u"\\splash.png\"", u""},
        {"a folder of 250 units, with its options file", long_folder,
         u"-splash:" + long_folder + u"\\splash.png", u"@" + long_folder + u"\\app.options"},
        {"a share", u"\\\\srv\\share\\Tool", u"-splash:\\\\srv\\share\\Tool\\splash.png", u""},
        {"a share's root", u"\\\\srv\\share\\", u"-splash:\\\\srv\\share\\splash.png", u""},
        {"a verbatim folder", u"\\\\?\\Q:\\Tool", u"-splash:\\\\?\\Q:\\Tool\\splash.png", u""},
        {"a verbatim share", u"\\\\?\\UNC\\srv\\share\\Tool",
         u"-splash:\\\\?\\UNC\\srv\\share\\Tool\\splash.png", u""},
        {"a drive root", u"Q:\\", u"-splash:Q:\\splash.png", u""},
    };
    const std::u16string_view options[] = {u"-splash:{app}\\splash.png", u"-Dlang={env:TOVARN_SEAM_LANGUAGE}",
                                           u"-Dmissing={env:TOVARN_SEAM_MISSING}"};
    const std::u16string_view files[] = {u"{app}\\app.options"};
    const LaunchSettings settings{.main_class = u"org.example.zolw.Main",
                                  .runtime_options = options,
                                  .user_options_files = files,
                                  .working_folder = u"{app}"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string launcher = c.folder;
        if (launcher.back() != u'\\') launcher += u'\\';
        const std::u16string before_name = launcher;
        launcher += u"Zolw.exe";
        EXPECT_EQ(run(launcher, settings), 101);
        ASSERT_EQ(record_.calls, 1);
        std::u16string class_path = before_name + u"lib\\*";
        if (class_path.find(u' ') != std::u16string::npos) class_path = u"\"" + class_path + u"\"";
        EXPECT_EQ(record_.command_line,
                  u"\"" + before_name + u"jre\\bin\\javaw.exe\" " + c.quoted_splash + u" -Dlang=pl " +
                      (c.options_file.empty() ? u"" : c.options_file + u" ") + u"-cp " + class_path +
                      u" org.example.zolw.Main");
        EXPECT_EQ(record_.current_folder, c.folder);
    }
    const std::string written = reports();
    EXPECT_NE(written.find("Nie udało się uruchomić procesu Java: " + error_detail(SystemError{test_refusal})),
              std::string::npos)
        << written;

    SetEnvironmentVariableW(L"TOVARN_SEAM_LANGUAGE", nullptr);
    DeleteFileW(wide(u"\\\\?\\" + long_folder + u"\\app.options"));
    for (std::u16string folder = long_folder; folder.find(u"tovarn-seam-long") != std::u16string::npos;
         folder.resize(folder.find_last_of(u'\\'))) {
        RemoveDirectoryW(wide(u"\\\\?\\" + folder));
    }
    RemoveDirectoryW(wide(polish));
}

// The error that CreateProcessW gives for the command interpreter started in `folder`, or
// nothing when it starts there.
std::optional<DWORD> creation_error_in(const std::u16string& folder)
{
    const std::wstring program = command_interpreter();
    std::wstring line = L"cmd.exe /c exit 0";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION information{};
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, wide(folder), &startup,
                          &information)) {
        return GetLastError();
    }
    WaitForSingleObject(information.hProcess, INFINITE);
    CloseHandle(information.hThread);
    CloseHandle(information.hProcess);
    return std::nullopt;
}

TEST_F(SettingsSeam, AWorkingFolderWindowsRefusesFailsTheCreationWithItsError)
{
    const std::u16string top = temp_folder() + u"tovarn-seam-work";
    const std::u16string too_long = folder_of_length(top + u"\\long", 300);
    ASSERT_TRUE(make_folders(too_long));
    ASSERT_TRUE(make_folders(top + u"\\app"));
    ASSERT_TRUE(make_file(top + u"\\a file"));

    struct Case {
        const char* what;
        std::u16string folder;
        // Given by the replaced call instead of the real one: Wine's CreateProcessW corrupts
        // its own heap for a current folder of more than 260 units (it ends the process with
        // "malloc(): corrupted top size"), where Windows refuses the folder. The launcher hands
        // the folder over whole and reports whatever code the call gives.
        std::optional<DWORD> windows_refusal;
    };
    const Case cases[] = {
        {"a folder that does not exist", top + u"\\nowhere", std::nullopt},
        {"a file, not a folder", top + u"\\a file", std::nullopt},
        {"a folder longer than a current folder may be", too_long, ERROR_FILENAME_EXCED_RANGE},
    };
    const LaunchSettings settings{.working_folder = u"{env:TOVARN_SEAM_WORK}"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<DWORD> error = c.windows_refusal;
        if (!error) {
            error = creation_error_in(c.folder);
            ASSERT_TRUE(error.has_value()) << "the system starts a program in it";
        }
        start_for_real = !c.windows_refusal;
        refusal = error.value_or(0);
        ASSERT_TRUE(SetEnvironmentVariableW(L"TOVARN_SEAM_WORK", wide(c.folder)));
        EXPECT_EQ(run(top + u"\\app\\Zolw.exe", settings), 101);
        ASSERT_EQ(record_.calls, 1);
        EXPECT_EQ(record_.current_folder, c.folder);
        const std::string written = reports();
        const std::string expected = "Nie udało się uruchomić procesu Java: " +
                                     error_detail(SystemError{static_cast<std::int32_t>(*error)});
        EXPECT_NE(written.find("\n" + expected + "\n"), std::string::npos) << written;
    }

    // A folder the system takes: the runtime is started there, and the run ends as usual.
    start_for_real = true;
    ASSERT_FALSE(creation_error_in(top + u"\\app").has_value());
    ASSERT_TRUE(SetEnvironmentVariableW(L"TOVARN_SEAM_WORK", wide(top + u"\\app")));
    EXPECT_EQ(run(top + u"\\app\\Zolw.exe", settings), 0);
    EXPECT_EQ(record_.current_folder, top + u"\\app");
    EXPECT_EQ(reports(), "");
    // Unset: the launcher's own current folder, which CreateProcessW is given as NULL.
    SetEnvironmentVariableW(L"TOVARN_SEAM_WORK", nullptr);
    EXPECT_EQ(run(top + u"\\app\\Zolw.exe", settings), 0);
    EXPECT_EQ(record_.current_folder, std::nullopt);

    DeleteFileW(wide(top + u"\\a file"));
    RemoveDirectoryW(wide(top + u"\\app"));
    for (std::u16string folder = too_long; folder.size() >= top.size(); folder.resize(folder.find_last_of(u'\\'))) {
        RemoveDirectoryW(wide(u"\\\\?\\" + folder));
    }
}

}  // namespace
}  // namespace tovarn
