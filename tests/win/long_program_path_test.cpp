// Program paths too long for the system to start: the whole run on real folders, with the
// real existence test, up to the call of CreateProcessW, which records what it is given
// and fails. Shorter paths are started for real by the end-to-end tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/win32.hpp"
#include "platform/file_metadata.hpp"
#include "report/entry.hpp"
#include "run_sequence.hpp"
#include "scratch_files.hpp"
#include "seam.hpp"

namespace tovarn {
namespace {

using testing::ScopedCall;
using testing::wide;
using testing::temp_folder;
using testing::make_folders;

constexpr DWORD creation_refused = 1816;  // ERROR_NOT_ENOUGH_QUOTA: not a code Windows gives here

struct Recorded {
    int calls = 0;
    std::u16string application_name;
    std::u16string command_line;
};

Recorded* recorded = nullptr;
HANDLE report_pipe = nullptr;

BOOL WINAPI recording_create_process(LPCWSTR application_name, LPWSTR command_line, LPSECURITY_ATTRIBUTES,
                                     LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCWSTR, LPSTARTUPINFOW,
                                     LPPROCESS_INFORMATION)
{
    ++recorded->calls;
    recorded->application_name = reinterpret_cast<const char16_t*>(application_name);
    recorded->command_line = reinterpret_cast<const char16_t*>(command_line);
    SetLastError(creation_refused);
    return FALSE;
}

HANDLE WINAPI std_handle(DWORD which)
{
    return which == STD_ERROR_HANDLE ? report_pipe : ::GetStdHandle(which);
}

void remove_folders(const std::u16string& top, std::u16string path)
{
    while (path.size() > top.size()) {
        RemoveDirectoryW(wide(u"\\\\?\\" + path));
        path.resize(path.find_last_of(u'\\'));
    }
    RemoveDirectoryW(wide(u"\\\\?\\" + path));
}

// A launcher folder under `top` whose program path has exactly `units` units.
std::u16string folder_for_program_length(const std::u16string& top, std::size_t units)
{
    const std::size_t tail = std::u16string_view(u"\\jre\\bin\\javaw.exe").size();
    std::u16string folder = top;
    while (folder.size() + tail < units) {
        const std::size_t left = units - tail - folder.size();
        std::size_t component = std::min<std::size_t>(left - 1, 100);
        if (left - 1 - component == 1) --component;
        if (component == 0) component = 1;
        folder += u"\\" + std::u16string(component, u'q');
    }
    return folder;
}

TEST(LongProgramPath, ApplicationNameAndCommandLineAfterARealExistenceTest)
{
    struct Case {
        std::size_t units;
        bool verbatim_name;  // the application name carries \\?\ before the program path
    };
    const Case cases[] = {{259, true}, {260, false}, {261, false}, {1200, false}};

    HANDLE read = nullptr;
    SECURITY_ATTRIBUTES plain{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    ASSERT_TRUE(CreatePipe(&read, &report_pipe, &plain, 1 << 16));
    Recorded record;
    recorded = &record;
    ScopedCall create(system_calls.CreateProcessW, recording_create_process);
    ScopedCall std_handles(system_calls.GetStdHandle, std_handle);

    const std::u16string top = temp_folder() + u"tovarn-long";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        const std::u16string folder = folder_for_program_length(top, c.units);
        const std::u16string program = folder + u"\\jre\\bin\\javaw.exe";
        ASSERT_EQ(program.size(), c.units);
        ASSERT_TRUE(make_folders(folder + u"\\jre\\bin"));
        static std::u16string launcher;
        launcher = folder + u"\\TovarnLauncher.exe";
        auto locate = []() -> Result<NativePath> { return NativePath{launcher}; };
        auto exists = [](const NativePath& path) { return path_exists(path); };

        // Without javaw.exe the real existence test answers absent: nothing is started.
        record = {};
        EXPECT_EQ(run_guarded([&] { run_sequence(locate, exists, LaunchSettings{}); }), 0);
        EXPECT_EQ(record.calls, 0);

        // With it, creation is attempted with the documented names.
        HANDLE file = CreateFileW(wide(u"\\\\?\\" + program), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
        EXPECT_EQ(run_guarded([&] { run_sequence(locate, exists, LaunchSettings{}); }), 101);
        ASSERT_EQ(record.calls, 1);
        EXPECT_EQ(record.application_name, c.verbatim_name ? u"\\\\?\\" + program : program);
        EXPECT_EQ(record.command_line, u"\"" + program + u"\" -cp " + folder +
                                           u"\\lib\\* qv.molvex.qv.zavodesktop.Launcher");

        DeleteFileW(wide(u"\\\\?\\" + program));
        remove_folders(top, folder + u"\\jre\\bin");
    }
    // Every failed run wrote its report to the pipe, with the refused creation's code.
    std::string reports(1 << 16, '\0');
    DWORD got = 0;
    DWORD available = 0;
    if (PeekNamedPipe(read, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        ReadFile(read, reports.data(), static_cast<DWORD>(reports.size()), &got, nullptr);
    }
    reports.resize(got);
    std::size_t count = 0;
    const std::string line = "\nNie udało się uruchomić procesu Java: Os { code: 1816, ";
    for (std::size_t at = reports.find(line); at != std::string::npos; at = reports.find(line, at + 1)) ++count;
    EXPECT_EQ(count, std::size(cases));
    CloseHandle(read);
    CloseHandle(report_pipe);
    report_pipe = nullptr;
    recorded = nullptr;
}

}  // namespace
}  // namespace tovarn
