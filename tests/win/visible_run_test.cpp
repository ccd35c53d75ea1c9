// What a release makes visible, at the seam: the message box's rule (user32 from the system
// folder only, and a box only on a window station someone can see), the run with settings of
// the test's own up to a replaced CreateProcessW (which box comes when, what it says, what
// standard error gets), and the runtime's log on real files (folders made, run markers,
// setting aside, the places where no log can be kept), with kernel32's and user32's
// functions handed out by a replaced GetProcAddress where a test needs one of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/system_calls.hpp"
#include "base/unicode.hpp"
#include "base/unique_handle.hpp"
#include "base/win32.hpp"

#include <sddl.h>
#include "platform/executable_path.hpp"
#include "platform/message_box.hpp"
#include "platform/readable_path_win32.hpp"
#include "platform/runtime_log.hpp"
#include "platform/runtime_log_text.hpp"
#include "report/describe.hpp"
#include "report/entry.hpp"
#include "report/report_runtime.hpp"
#include "report/system_message.hpp"
#include "run_sequence.hpp"
#include "pipes.hpp"
#include "scratch_files.hpp"
#include "seam.hpp"
#include "failure_notice.hpp"
#include "visible_run.hpp"

namespace tovarn {
namespace {

using testing::ScopedCall;
using testing::wide;
using testing::temp_folder;
using testing::read_bytes;
using testing::write_bytes;
using testing::remove_tree;

// ---------------------------------------------------------------------------------------
// Functions handed out by name: user32's, for a user32 that is never loaded, and kernel32's
// where a test replaces one

HMODULE const fake_user32 = reinterpret_cast<HMODULE>(0x7ab00000);
// Like the module handle above, a value to be compared with, not a real object.
HWINSTA const fake_station = reinterpret_cast<HWINSTA>(0x7ab00010);

struct Screen {
    bool user32_loads = true;
    bool has_station = true;
    bool flags_readable = true;
    DWORD station_flags = WSF_VISIBLE;
    // Left empty, it equals no name, so every function that the fake knows is found.
    std::optional<std::string> missing_function;  // a user32 export that is not there
    int box_result = IDOK;

    // What was asked.
    int loads = 0;
    std::u16string loaded_name;
    HANDLE loaded_file = nullptr;
    DWORD load_flags = 0;
    struct Shown {
        HWND owner;
        std::u16string text;
        std::u16string title;
        UINT type;
        std::string reported_by_then;  // what standard error held when the box came
    };
    std::vector<Shown> boxes;
    // SetDefaultDllDirectories: its flags at each call, and how often user32 had been loaded
    // by then.
    struct Narrowed {
        DWORD flags;
        int loads_before;
    };
    std::vector<Narrowed> narrowed;
};
// The replaced functions get no context argument, so they reach the current test's state through
// these pointers. ScreenScope sets them; one scope at a time can be in force.
Screen* screen = nullptr;
std::map<std::string, FARPROC>* kernel32_overrides = nullptr;
decltype(system_calls.GetProcAddress) real_lookup = nullptr;
// Set by the fixture that captures standard error; while it is null, a box records an empty
// string.
std::string (*reported_so_far)() = nullptr;

decltype(system_calls.LoadLibraryExW) real_load = nullptr;

HMODULE WINAPI loading(LPCWSTR name, HANDLE file, DWORD flags)
{
    // Only user32 is played; advapi32, for the log's folders, is loaded as it is.
    if (std::u16string_view(reinterpret_cast<const char16_t*>(name)) != u"user32.dll") return real_load(name, file, flags);
    ++screen->loads;
    screen->loaded_name = reinterpret_cast<const char16_t*>(name);
    screen->loaded_file = file;
    screen->load_flags = flags;
    if (!screen->user32_loads) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return fake_user32;
}

HWINSTA WINAPI station_of_process() { return screen->has_station ? fake_station : nullptr; }

// Answers one question, the flags of the pretended station, into a buffer large enough for them.
// Any other object, index or length gets a failure, so code that asked wrongly would see
// unreadable flags and show no box.
BOOL WINAPI object_information(HANDLE object, int index, PVOID information, DWORD length, LPDWORD needed)
{
    if (object != fake_station || index != UOI_FLAGS || length < sizeof(USEROBJECTFLAGS) || !screen->flags_readable) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    USEROBJECTFLAGS flags{};
    flags.dwFlags = screen->station_flags;
    std::memcpy(information, &flags, sizeof flags);
    if (needed != nullptr) *needed = sizeof flags;
    return TRUE;
}

int WINAPI message_box(HWND owner, LPCWSTR text, LPCWSTR title, UINT type)
{
    // What standard error holds is read at this moment, inside the call, which lets a test prove
    // that the report was written before the box and not merely by the end of the run.
    screen->boxes.push_back({owner, reinterpret_cast<const char16_t*>(text), reinterpret_cast<const char16_t*>(title),
                             type, reported_so_far != nullptr ? reported_so_far() : ""});
    return screen->box_result;
}

BOOL WINAPI narrowing(DWORD flags)
{
    screen->narrowed.push_back({flags, screen->loads});
    return TRUE;
}

FARPROC WINAPI lookup(HMODULE module, LPCSTR name)
{
    // The pretended module must be dealt with first, because its handle belongs to no loaded
    // module and must not reach the real lookup. A name it does not know is answered with null, as
    // for a missing export.
    if (module == fake_user32) {
        if (screen->missing_function == name) return nullptr;
        const std::string wanted = name;
        if (wanted == "GetProcessWindowStation") return reinterpret_cast<FARPROC>(&station_of_process);
        if (wanted == "GetUserObjectInformationW") return reinterpret_cast<FARPROC>(&object_information);
        if (wanted == "MessageBoxW") return reinterpret_cast<FARPROC>(&message_box);
        return nullptr;
    }
    // Overrides go by the function's name alone, whatever module is asked. A name without an
    // override goes to the real lookup, so a test replaces just the functions it lists.
    if (kernel32_overrides != nullptr) {
        if (auto found = kernel32_overrides->find(name); found != kernel32_overrides->end()) return found->second;
    }
    return real_lookup(module, name);
}

// A test's screen and its replaced calls, for as long as it lives.
class ScreenScope {
public:
    ScreenScope()
    {
        screen = &screen_;
        kernel32_overrides = &overrides_;
        real_lookup = lookup_.real();
        real_load = load_.real();
        // The test program's own search order stays as it is.
        overrides_["SetDefaultDllDirectories"] = reinterpret_cast<FARPROC>(&narrowing);
    }
    ~ScreenScope()
    {
        screen = nullptr;
        kernel32_overrides = nullptr;
    }
    Screen screen_;
    std::map<std::string, FARPROC> overrides_;

private:
    ScopedCall<decltype(system_calls.LoadLibraryExW)> load_{system_calls.LoadLibraryExW, loading};
    ScopedCall<decltype(system_calls.GetProcAddress)> lookup_{system_calls.GetProcAddress, lookup};
};

// ---------------------------------------------------------------------------------------
// The message box's rule

TEST(MessageBoxRule, ShownOnlyWhereSomeoneCanSeeItAndOnlyWhenItCanBe)
{
    struct Case {
        const char* what;
        Screen screen;
        bool asked;  // MessageBoxW called
        bool shown;
    };
    const Case cases[] = {
        {"a visible station", {}, true, true},
        {"a visible station among other flags", {.station_flags = WSF_VISIBLE | 0x100}, true, true},
        {"a station nobody sees", {.station_flags = 0}, false, false},
        {"other flags but not visible", {.station_flags = 0x100}, false, false},
        {"the station's flags cannot be read", {.flags_readable = false}, false, false},
        {"no station at all", {.has_station = false}, false, false},
        {"user32 not loaded", {.user32_loads = false}, false, false},
        {"no GetProcessWindowStation", {.missing_function = "GetProcessWindowStation"}, false, false},
        {"no GetUserObjectInformationW", {.missing_function = "GetUserObjectInformationW"}, false, false},
        {"no MessageBoxW", {.missing_function = "MessageBoxW"}, false, false},
        {"the box cannot be made", {.box_result = 0}, true, false},
        {"no display (Wine)", {.box_result = -1}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenScope scope;
        scope.screen_ = c.screen;
        EXPECT_EQ(show_message_box(u"Żółw Edytor", u"Coś poszło nie tak.\nLinia druga", false), c.shown);
        // From the system folder, by name, never from the launcher's own.
        EXPECT_EQ(scope.screen_.loads, 1);
        EXPECT_EQ(scope.screen_.loaded_name, u"user32.dll");
        EXPECT_EQ(scope.screen_.loaded_file, nullptr);
        EXPECT_EQ(scope.screen_.load_flags, static_cast<DWORD>(LOAD_LIBRARY_SEARCH_SYSTEM32));
        ASSERT_EQ(scope.screen_.boxes.size(), c.asked ? 1u : 0u);
        if (!c.asked) continue;
        const Screen::Shown& box = scope.screen_.boxes.front();
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.title, u"Żółw Edytor");
        EXPECT_EQ(box.text, u"Coś poszło nie tak.\nLinia druga");
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONERROR | MB_SETFOREGROUND));
    }
}

TEST(MessageBoxRule, ATextThatReadsFromRightToLeftIsShownThatWay)
{
    for (const bool right_to_left : {false, true}) {
        SCOPED_TRACE(right_to_left ? "right to left" : "left to right");
        ScreenScope scope;
        EXPECT_TRUE(show_message_box(u"Żółw Edytor", u"התקן מחדש את Żółw Edytor.", right_to_left));
        ASSERT_EQ(scope.screen_.boxes.size(), 1u);
        const UINT reading = right_to_left ? MB_RTLREADING | MB_RIGHT : 0;
        EXPECT_EQ(scope.screen_.boxes.front().type, static_cast<UINT>(MB_OK | MB_ICONERROR | MB_SETFOREGROUND | reading));
    }
}

TEST(RuntimeLogPath, TheTemplateExpandedWhenItGivesAnAbsolutePath)
{
    const NativePath launcher{u"C:\\Apps\\Żółw\\Zolw.exe"};
    // Stands in for the environment. UNSET is not listed and so has no value at all, while EMPTY
    // has one of no characters; both have to end without a path.
    const auto variables = [](std::u16string_view name) -> std::optional<std::u16string> {
        if (name == u"LOCALAPPDATA") return u"C:\\Users\\Łukasz\\AppData\\Local";
        if (name == u"EMPTY") return u"";
        if (name == u"RELATIVE") return u"Local";
        if (name == u"SHARE") return u"\\\\srv\\logs";
        return std::nullopt;
    };
    struct Case {
        std::u16string_view log_template;
        std::optional<std::u16string> path;
    };
    // An empty variable leaves "\zolw.log", which names no drive, and the relative one leaves
    // "Local\zolw.log"; neither is absolute, so there is no log. A share name counts as absolute.
    // Doubled braces stand for single ones, so "{{x}}" becomes "{x}".
    const Case cases[] = {
        {u"{app}\\logs\\zolw.log", u"C:\\Apps\\Żółw\\logs\\zolw.log"},
        {u"{env:LOCALAPPDATA}\\Zolw\\zolw.log", u"C:\\Users\\Łukasz\\AppData\\Local\\Zolw\\zolw.log"},
        {u"{env:SHARE}\\{{x}}.log", u"\\\\srv\\logs\\{x}.log"},
        {u"{env:UNSET}\\zolw.log", std::nullopt},
        {u"{env:EMPTY}\\zolw.log", std::nullopt},
        {u"{env:RELATIVE}\\zolw.log", std::nullopt},
        {u"D:\\logs\\zolw.log", u"D:\\logs\\zolw.log"},
    };
    for (const Case& c : cases) {
        // Copying unit by unit into a narrow string loses nothing here because the templates are
        // plain ASCII.
        SCOPED_TRACE(std::string(c.log_template.begin(), c.log_template.end()));
        const std::optional<NativePath> path = runtime_log_path(c.log_template, launcher, variables);
        ASSERT_EQ(path.has_value(), c.path.has_value());
        if (path) EXPECT_EQ(path->units, *c.path);
    }
    // With no folder in the launcher's path there is nothing that {app} could stand for.
    EXPECT_EQ(runtime_log_path(u"{app}\\x.log", NativePath{u"Zolw.exe"}, variables), std::nullopt)
        << "a launcher path without a folder";
}

// ---------------------------------------------------------------------------------------
// The runtime's log on real files

class LogFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        top_ = temp_folder() + u"tovarn-log-seam";
        // A run that was cut short can leave the folder behind, and CreateDirectoryW fails on a
        // folder that exists.
        remove_tree(top_);
        ASSERT_TRUE(CreateDirectoryW(wide(top_), nullptr));
    }
    void TearDown() override { remove_tree(top_); }

    std::u16string top_;
};

// The clock, at a fixed moment: 13:07:09 UTC, 14:07:09 local time, an hour east of UTC.
void WINAPI fixed_system_time(LPSYSTEMTIME time)
{
    *time = SYSTEMTIME{};
    time->wYear = 2026;
    time->wMonth = 3;
    time->wDay = 5;
    time->wHour = 13;
    time->wMinute = 7;
    time->wSecond = 9;
}

BOOL WINAPI an_hour_east(const TIME_ZONE_INFORMATION*, const SYSTEMTIME* utc, LPSYSTEMTIME local)
{
    *local = *utc;
    ++local->wHour;
    return TRUE;
}

constexpr LocalTime fixed_time{2026, 3, 5, 14, 7, 9, 60};

void use_fixed_clock(std::map<std::string, FARPROC>& overrides)
{
    overrides["GetSystemTime"] = reinterpret_cast<FARPROC>(&fixed_system_time);
    overrides["SystemTimeToTzSpecificLocalTime"] = reinterpret_cast<FARPROC>(&an_hour_east);
}

std::string fixed_marker() { return run_marker(fixed_time, GetCurrentProcessId()); }

TEST_F(LogFiles, MissingFoldersAreMadeAndEachRunAppendsItsMarker)
{
    ScreenScope scope;
    use_fixed_clock(scope.overrides_);
    // Past MAX_PATH: the folders and the file are made through the verbatim form.
    std::u16string deep = top_ + u"\\Dane aplikacji\\Żółw";
    while (deep.size() < 300) deep += u"\\" + std::u16string(40, u'g');
    const std::u16string log = deep + u"\\zolw.log";
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        UniqueFileHandle handle = open_runtime_log(NativePath{log}, 1 << 20);
        ASSERT_TRUE(handle) << "error " << GetLastError();
        mark_runtime_start(handle.get());
        append_to_log(handle.get(), "run " + std::to_string(run) + "\r\n");
        mark_runtime_end(handle.get(), 0, RunFollowUp::End);
        // The launcher's own handle: the runtime gets copies made for it.
        DWORD flags = 0;
        ASSERT_TRUE(GetHandleInformation(handle.get(), &flags));
        EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);
    }
    const std::string end = run_end_line(fixed_time, GetCurrentProcessId(), 0, RunFollowUp::End);
    EXPECT_EQ(read_bytes(log), fixed_marker() + "run 1\r\n" + end + fixed_marker() + "run 2\r\n" + end);
}

// What NtCreateFile and NtSetInformationFile do for the log, replaced where a test needs to
// see or change it.
using NtCreateFileCall = decltype(&::NtCreateFile);
using NtSetInformationFileCall = decltype(&::NtSetInformationFile);
NtCreateFileCall real_create_file()
{
    return reinterpret_cast<NtCreateFileCall>(
        reinterpret_cast<void*>(real_lookup(GetModuleHandleW(L"ntdll.dll"), "NtCreateFile")));
}
NtSetInformationFileCall real_set_information()
{
    return reinterpret_cast<NtSetInformationFileCall>(
        reinterpret_cast<void*>(real_lookup(GetModuleHandleW(L"ntdll.dll"), "NtSetInformationFile")));
}

// The one rename the log makes: its file, renamed through the handle that measured it.
std::u16string* racing_log = nullptr;

// Another launcher sets the log aside first and starts a new one: before this one opens the
// name to rename what it measured, or between that and its rename.
enum class Overtaken { Not, BeforeTheOpen, BeforeTheRename };
Overtaken overtaken = Overtaken::Not;

// After this move, a handle opened earlier still refers to the old log, now named .1, while the
// path leads to the new file. That difference is what the two race cases turn on.
void other_launcher_sets_it_aside()
{
    MoveFileExW(wide(*racing_log), wide(*racing_log + u".1"), MOVEFILE_REPLACE_EXISTING);
    write_bytes(*racing_log, "the other launcher's new log\n");
}

NTSTATUS NTAPI overtaken_rename(HANDLE file, PIO_STATUS_BLOCK io, PVOID information, ULONG size,
                                FILE_INFORMATION_CLASS kind)
{
    if (overtaken == Overtaken::BeforeTheRename && kind == FileRenameInformation) other_launcher_sets_it_aside();
    return real_set_information()(file, io, information, size, kind);
}

NTSTATUS NTAPI overtaken_open(PHANDLE file, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes, PIO_STATUS_BLOCK io,
                              PLARGE_INTEGER allocation, ULONG file_attributes, ULONG share, ULONG disposition,
                              ULONG options, PVOID ea, ULONG ea_length)
{
    if (overtaken == Overtaken::BeforeTheOpen && (access & DELETE) != 0) other_launcher_sets_it_aside();
    return real_create_file()(file, access, attributes, io, allocation, file_attributes, share, disposition, options,
                              ea, ea_length);
}

TEST_F(LogFiles, ALogLargerThanTheLimitIsSetAsideWhole)
{
    ScreenScope scope;
    use_fixed_clock(scope.overrides_);
    const std::u16string log = top_ + u"\\zolw.log";
    const std::u16string older = log + u".1";
    const std::string big = "0123456789\n";  // 11 bytes
    struct Case {
        const char* what;
        std::uint64_t limit;
        bool older_there;
        bool older_held;
        Overtaken overtaken;
        std::string log_after;
        std::string older_after;
    };
    const std::string others = "the other launcher's new log\n";
    const Case cases[] = {
        {"over the limit", 10, false, false, Overtaken::Not, fixed_marker(), big},
        {"at the limit", 11, false, false, Overtaken::Not, big + fixed_marker(), "<none>"},
        {"over it, replacing an older one", 10, true, false, Overtaken::Not, fixed_marker(), big},
        // The older one is open in a runtime that is still running: it cannot be replaced, and
        // the log is appended to as it is.
        {"over it, the older one held", 10, true, true, Overtaken::Not, big + fixed_marker(), "older\n"},
        // Renamed by name, the other launcher's new log would replace the old log in .1.
        {"overtaken before the rename", 10, false, false, Overtaken::BeforeTheRename, others + fixed_marker(), big},
        {"overtaken before the open for it", 10, false, false, Overtaken::BeforeTheOpen, others + fixed_marker(), big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(wide(older));
        write_bytes(log, big);
        if (c.older_there) write_bytes(older, "older\n");
        HANDLE holder = INVALID_HANDLE_VALUE;
        if (c.older_held) {
            holder = CreateFileW(wide(older), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        }
        std::u16string race = log;
        racing_log = &race;
        overtaken = c.overtaken;
        scope.overrides_["NtSetInformationFile"] = reinterpret_cast<FARPROC>(&overtaken_rename);
        scope.overrides_["NtCreateFile"] = reinterpret_cast<FARPROC>(&overtaken_open);
        {
            UniqueFileHandle handle = open_runtime_log(NativePath{log}, c.limit);
            ASSERT_TRUE(handle);
            mark_runtime_start(handle.get());
        }
        overtaken = Overtaken::Not;
        racing_log = nullptr;
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
        EXPECT_EQ(read_bytes(log), c.log_after);
        EXPECT_EQ(read_bytes(older), c.older_after);
    }
}

// Makes an ordinary file look like a character device, so the check of the opened handle's type
// can be tested apart from the checks of the name.
DWORD WINAPI character_file(HANDLE) { return FILE_TYPE_CHAR; }

constexpr NTSTATUS status_access_denied = static_cast<NTSTATUS>(0xC0000022);

NTSTATUS NTAPI no_folder_made(PHANDLE file, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes, PIO_STATUS_BLOCK io,
                              PLARGE_INTEGER allocation, ULONG file_attributes, ULONG share, ULONG disposition,
                              ULONG options, PVOID ea, ULONG ea_length)
{
    if ((options & FILE_DIRECTORY_FILE) != 0 && disposition == FILE_CREATE) return status_access_denied;
    return real_create_file()(file, access, attributes, io, allocation, file_attributes, share, disposition, options,
                              ea, ea_length);
}

NTSTATUS NTAPI write_denied(PHANDLE file, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes, PIO_STATUS_BLOCK io,
                            PLARGE_INTEGER allocation, ULONG file_attributes, ULONG share, ULONG disposition,
                            ULONG options, PVOID ea, ULONG ea_length)
{
    if ((access & FILE_APPEND_DATA) != 0) return status_access_denied;
    return real_create_file()(file, access, attributes, io, allocation, file_attributes, share, disposition, options,
                              ea, ea_length);
}

TEST_F(LogFiles, NoHandleWhereNoLogCanBeKept)
{
    ScreenScope scope;
    const std::u16string folder = top_ + u"\\logs";
    ASSERT_TRUE(CreateDirectoryW(wide(folder), nullptr));
    write_bytes(top_ + u"\\a file", "x");
    struct Case {
        const char* what;
        std::u16string path;
        const char* replaced = nullptr;  // a function found at run time, handed out in its place
        FARPROC replacement = nullptr;
    };
    const Case cases[] = {
        {"a folder of that name", folder},
        {"a folder under a file", top_ + u"\\a file\\logs\\zolw.log"},
        {"the null device", u"\\\\.\\NUL"},
        {"a console by its name", folder + u"\\CON"},
        {"a device with an extension", folder + u"\\nul.log"},
        {"a device on the way", top_ + u"\\aux\\zolw.log"},
        {"longer than any path", folder + u"\\" + std::u16string(33000, u'x') + u".log"},
        {"a file that is no disk file", folder + u"\\zolw.log", "GetFileType", reinterpret_cast<FARPROC>(&character_file)},
        {"folders that cannot be made", folder + u"\\new\\zolw.log", "NtCreateFile",
         reinterpret_cast<FARPROC>(&no_folder_made)},
        {"no right to write", folder + u"\\zolw.log", "NtCreateFile", reinterpret_cast<FARPROC>(&write_denied)},
        {"folders that cannot be made private", folder + u"\\new\\zolw.log", "ConvertStringSecurityDescriptorToSecurityDescriptorW",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scope.overrides_.clear();
        if (c.replaced != nullptr) scope.overrides_[c.replaced] = c.replacement;
        EXPECT_FALSE(open_runtime_log(NativePath{c.path}, 1 << 20));
    }
    EXPECT_EQ(GetFileAttributesW(wide(folder + u"\\new")), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(wide(u"\\\\?\\" + top_ + u"\\aux")), INVALID_FILE_ATTRIBUTES);
}

// What Windows shows of links that Wine cannot make or report, played at the seam: the
// handles that the log opens are real, on real files, and what GetFinalPathNameByHandleW and
// GetFileInformationByHandle say of them is changed for the one file or folder that a case
// plants something at.
struct Planted {
    std::u16string at;                        // the real final name of the file or folder
    std::optional<std::u16string> final_name;  // the name Windows would give it instead
    DWORD attributes = 0;                      // attributes it would have besides its own
    // Every final name under the first prefix is given under the second one instead.
    std::optional<std::pair<std::u16string, std::u16string>> renamed_root;
};
const Planted* planted = nullptr;

using FinalPathCall = decltype(&::GetFinalPathNameByHandleW);
FinalPathCall real_final_path()
{
    return reinterpret_cast<FinalPathCall>(
        reinterpret_cast<void*>(real_lookup(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
}

std::u16string real_final_name(HANDLE file)
{
    wchar_t buffer[4096];
    const DWORD n = real_final_path()(file, buffer, 4096, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    return n > 0 && n < 4096 ? std::u16string(reinterpret_cast<const char16_t*>(buffer), n) : u"";
}

DWORD WINAPI planted_final_path(HANDLE file, LPWSTR buffer, DWORD size, DWORD flags)
{
    std::u16string name = real_final_name(file);
    if (planted->final_name && name == planted->at) name = *planted->final_name;
    if (planted->renamed_root && name.starts_with(planted->renamed_root->first)) {
        name = planted->renamed_root->second + name.substr(planted->renamed_root->first.size());
    }
    if (flags != (FILE_NAME_NORMALIZED | VOLUME_NAME_DOS)) return 0;
    if (name.size() + 1 > size) return static_cast<DWORD>(name.size() + 1);
    std::copy(name.begin(), name.end(), reinterpret_cast<char16_t*>(buffer));
    buffer[name.size()] = L'\0';
    return static_cast<DWORD>(name.size());
}

BOOL WINAPI planted_information(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information)
{
    if (!::GetFileInformationByHandle(file, information)) return FALSE;
    if (real_final_name(file) == planted->at) information->dwFileAttributes |= planted->attributes;
    return TRUE;
}

// The links that Wine cannot make or report: each would lead the log elsewhere, where the
// real file at the log's place stands for another's. That file is larger than the limit, and
// stays as it is, byte for byte, with nothing set aside.
TEST_F(LogFiles, LinksThatWineCannotShowLeaveEveryOtherFileAsItIs)
{
    ScreenScope scope;
    const std::u16string folder = top_ + u"\\logs";
    const std::u16string log = folder + u"\\zolw.log";
    const std::string someone_elses = "someone else's file, larger than the limit\r\n";
    const std::u16string folder_final = u"\\\\?\\" + folder;
    const std::u16string log_final = u"\\\\?\\" + log;
    struct Case {
        const char* what;
        Planted planted;
    };
    const Case cases[] = {
        {"a symbolic link at the log's name", {log_final, std::nullopt, FILE_ATTRIBUTE_REPARSE_POINT}},
        {"a junction at the log's name", {log_final, std::nullopt, FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY}},
        {"a mount point at the log's name, another volume's root",
         {log_final, u"\\\\?\\D:\\", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY}},
        {"an object-manager link at the log's name, to a file of the system", {log_final, u"\\\\?\\C:\\Windows\\win.ini"}},
        {"a junction in place of the log's folder", {folder_final, u"\\\\?\\C:\\Windows\\System32"}},
        {"a mount point in place of the log's folder", {folder_final, u"\\\\?\\D:\\"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        remove_tree(folder);
        ASSERT_TRUE(CreateDirectoryW(wide(folder), nullptr));
        write_bytes(log, someone_elses);
        planted = &c.planted;
        scope.overrides_["GetFinalPathNameByHandleW"] = reinterpret_cast<FARPROC>(&planted_final_path);
        {
            const ScopedCall<decltype(system_calls.GetFileInformationByHandle)> information{
                system_calls.GetFileInformationByHandle, planted_information};
            UniqueFileHandle handle = open_runtime_log(NativePath{log}, 16);
            EXPECT_FALSE(handle);
            if (handle) mark_runtime_start(handle.get());
        }
        planted = nullptr;
        EXPECT_EQ(read_bytes(log), someone_elses);
        EXPECT_EQ(read_bytes(log + u".1"), "<none>");
    }

    // A junction above the log's folder, which is not there yet: nothing is made through it.
    const Planted junction{folder_final, u"\\\\?\\C:\\ProgramData"};
    planted = &junction;
    {
        const ScopedCall<decltype(system_calls.GetFileInformationByHandle)> information{
            system_calls.GetFileInformationByHandle, planted_information};
        EXPECT_FALSE(open_runtime_log(NativePath{folder + u"\\Zolw\\logs\\zolw.log"}, 16));
    }
    planted = nullptr;
    EXPECT_EQ(GetFileAttributesW(wide(folder + u"\\Zolw")), INVALID_FILE_ATTRIBUTES);
}

// The name that Windows gives the open file and the log's path name the same file, compared
// with care: letter case aside, and a drive that stands for a folder or a share (a substituted
// or mapped drive) read as what it stands for, its root and everything under it alike.
TEST_F(LogFiles, TheNameWindowsGivesTheFileIsComparedWithCare)
{
    ScreenScope scope;
    use_fixed_clock(scope.overrides_);
    const std::u16string log = top_ + u"\\Logs\\zolw.log";
    const std::u16string drive = log.substr(0, 3);  // C:\, where the temporary folder is
    std::u16string in_capitals = u"\\\\?\\" + log;
    CharUpperBuffW(reinterpret_cast<wchar_t*>(in_capitals.data()), static_cast<DWORD>(in_capitals.size()));
    struct Case {
        const char* what;
        Planted planted;
    };
    const Case cases[] = {
        {"in other letter case", {u"\\\\?\\" + log, in_capitals}},
        {"on a drive that stands for a folder", {u"", std::nullopt, 0, std::pair(u"\\\\?\\" + drive, u"\\\\?\\E:\\Dane\\")}},
        {"on a drive that stands for a share",
         {u"", std::nullopt, 0, std::pair(u"\\\\?\\" + drive, u"\\\\?\\UNC\\srv\\home\\")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        remove_tree(top_ + u"\\Logs");
        planted = &c.planted;
        scope.overrides_["GetFinalPathNameByHandleW"] = reinterpret_cast<FARPROC>(&planted_final_path);
        {
            UniqueFileHandle handle = open_runtime_log(NativePath{log}, 1 << 20);
            ASSERT_TRUE(handle);
            mark_runtime_start(handle.get());
        }
        planted = nullptr;
        EXPECT_EQ(read_bytes(log), fixed_marker());
    }
}

// The security descriptor of each folder that the log's creation makes, as SDDL; "" for one
// created without.
std::vector<std::pair<std::u16string, std::u16string>>* made = nullptr;

NTSTATUS NTAPI recording_create(PHANDLE file, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes, PIO_STATUS_BLOCK io,
                                PLARGE_INTEGER allocation, ULONG file_attributes, ULONG share, ULONG disposition,
                                ULONG options, PVOID ea, ULONG ea_length)
{
    const NTSTATUS status = real_create_file()(file, access, attributes, io, allocation, file_attributes, share,
                                               disposition, options, ea, ea_length);
    if (status >= 0 && disposition == FILE_CREATE) {
        std::u16string security;
        LPWSTR text = nullptr;
        if (attributes->SecurityDescriptor != nullptr &&
            ConvertSecurityDescriptorToStringSecurityDescriptorW(attributes->SecurityDescriptor, SDDL_REVISION_1,
                                                                 DACL_SECURITY_INFORMATION, &text, nullptr)) {
            security = reinterpret_cast<const char16_t*>(text);
            LocalFree(text);
        }
        const UNICODE_STRING& name = *attributes->ObjectName;
        made->emplace_back(std::u16string(reinterpret_cast<const char16_t*>(name.Buffer), name.Length / 2), security);
    }
    return status;
}

// The user who runs the test, as a SID in text.
std::u16string own_sid()
{
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    alignas(void*) unsigned char buffer[256];
    DWORD size = 0;
    EXPECT_TRUE(GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size));
    CloseHandle(token);
    LPWSTR text = nullptr;
    EXPECT_TRUE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text));
    std::u16string sid = reinterpret_cast<const char16_t*>(text);
    LocalFree(text);
    return sid;
}

// Each folder that the launcher makes for the log: the user, SYSTEM and the Administrators,
// nobody else, nothing inherited from above, all of it passed on to what is made inside. The
// log's file, and a folder that is there already, get nothing of their own.
TEST_F(LogFiles, FoldersMadeForTheLogArePrivateToTheUser)
{
    ScreenScope scope;
    std::vector<std::pair<std::u16string, std::u16string>> created;
    made = &created;
    scope.overrides_["NtCreateFile"] = reinterpret_cast<FARPROC>(&recording_create);
    ASSERT_TRUE(CreateDirectoryW(wide(top_ + u"\\Dane"), nullptr));
    EXPECT_TRUE(open_runtime_log(NativePath{top_ + u"\\Dane\\Żółw Edytor\\logs\\zolw.log"}, 1 << 20));
    made = nullptr;
    const std::u16string private_folder =
        u"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + own_sid() + u")";
    const std::vector<std::pair<std::u16string, std::u16string>> expected = {
        {u"Żółw Edytor", private_folder}, {u"logs", private_folder}, {u"zolw.log", u""}};
    EXPECT_EQ(created, expected);
}

constexpr std::string_view seam_report = "\nthread 'main' (7) failed at src\\main:40:10:\nNie udało się\n";

// The launcher's lines start on lines of their own: after a line feed, when the log's last
// byte is none.
TEST_F(LogFiles, TheLaunchersLinesStartOnLinesOfTheirOwn)
{
    ScreenScope scope;
    use_fixed_clock(scope.overrides_);
    const std::u16string log = top_ + u"\\zolw.log";
    const std::string marker = fixed_marker();
    const std::string end = run_end_line(fixed_time, GetCurrentProcessId(), 75, RunFollowUp::Restart);
    struct Case {
        const char* what;
        std::string before;
        void (*append)(HANDLE log);
        std::string after;
        bool last_byte_unreadable = false;
    };
    const Case cases[] = {
        {"a marker in an empty log", "", mark_runtime_start, marker},
        {"a marker after a whole line", "x\n", mark_runtime_start, "x\n" + marker},
        {"a marker after output cut short", "xxxx", mark_runtime_start, "xxxx\n" + marker},
        {"an end line after output cut short", "xxxx", [](HANDLE h) { mark_runtime_end(h, 75, RunFollowUp::Restart); },
         "xxxx\n" + end},
        {"an end line after a line ended by CR LF", "x\r\n", [](HANDLE h) { mark_runtime_end(h, 75, RunFollowUp::Restart); },
         "x\r\n" + end},
        {"the report after output cut short", "xxxx", [](HANDLE h) { append_to_log(h, seam_report); },
         "xxxx\n" + std::string(seam_report)},
        {"a line ending in a lone CR is no line's end", "x\r", mark_runtime_start, "x\r\n" + marker},
        {"the last byte cannot be read: a line feed to be sure", "x\n", mark_runtime_start, "x\n\n" + marker, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(wide(log));
        write_bytes(log, c.before);
        if (c.last_byte_unreadable) scope.overrides_["ReOpenFile"] = nullptr;
        else scope.overrides_.erase("ReOpenFile");
        {
            UniqueFileHandle handle = open_runtime_log(NativePath{log}, 1 << 20);
            ASSERT_TRUE(handle);
            c.append(handle.get());
        }
        EXPECT_EQ(read_bytes(log), c.after);
    }
}

// ---------------------------------------------------------------------------------------
// The run with the release's additions

struct Created {
    // Filled in by the replaced CreateProcessW. The files behind the handles are identified during
    // the call, because the launcher may close its copies before the test looks; afterwards the
    // handle values serve just for comparison.
    int calls = 0;
    DWORD flags = 0;
    HANDLE output = nullptr;
    HANDLE error = nullptr;
    BY_HANDLE_FILE_INFORMATION output_file{};
    BY_HANDLE_FILE_INFORMATION error_file{};
    DWORD output_type = 0;
    bool copies_inheritable = false;
};
Created* created = nullptr;
std::u16string* module_path = nullptr;
// The write end, given out as standard error; report_reader is the end from which the test takes
// the bytes.
HANDLE report_pipe = nullptr;
HANDLE report_reader = nullptr;
constexpr DWORD test_refusal = 1816;  // ERROR_NOT_ENOUGH_QUOTA, not a code a creation gives here

// How the replaced CreateProcessW ends: refused with this error, or a "runtime" made of
// copies of the test's own process and thread handles, for a wait that a test makes fail.
struct CreationOutcome {
    DWORD refusal = test_refusal;
    bool starts = false;
};
CreationOutcome creation_outcome;

// Nonzero: the launcher's own path cannot be had, with this error.
DWORD module_path_error = 0;

DWORD WINAPI reported_module_path(HMODULE, LPWSTR buffer, DWORD size)
{
    if (module_path_error != 0) {
        SetLastError(module_path_error);
        return 0;
    }
    if (module_path->size() >= size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::copy(module_path->begin(), module_path->end(), reinterpret_cast<char16_t*>(buffer));
    buffer[module_path->size()] = L'\0';
    return static_cast<DWORD>(module_path->size());
}

BOOL WINAPI refusing_create_process(LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                                    LPVOID, LPCWSTR, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION information)
{
    ++created->calls;
    created->flags = startup->dwFlags;
    created->output = startup->hStdOutput;
    created->error = startup->hStdError;
    GetFileInformationByHandle(startup->hStdOutput, &created->output_file);
    GetFileInformationByHandle(startup->hStdError, &created->error_file);
    created->output_type = GetFileType(startup->hStdOutput);
    DWORD out_flags = 0, err_flags = 0;
    created->copies_inheritable = GetHandleInformation(startup->hStdOutput, &out_flags) &&
                                  GetHandleInformation(startup->hStdError, &err_flags) &&
                                  (out_flags & err_flags & HANDLE_FLAG_INHERIT) != 0;
    if (creation_outcome.starts) {
        const HANDLE self = GetCurrentProcess();
        DuplicateHandle(self, self, self, &information->hProcess, 0, FALSE, DUPLICATE_SAME_ACCESS);
        DuplicateHandle(self, GetCurrentThread(), self, &information->hThread, 0, FALSE, DUPLICATE_SAME_ACCESS);
        return TRUE;
    }
    SetLastError(creation_outcome.refusal);
    return FALSE;
}

DWORD WINAPI failing_wait(HANDLE, DWORD)
{
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

// Standard input and output stay the real ones; just the error stream is diverted into the pipe.
HANDLE WINAPI std_handle(DWORD which) { return which == STD_ERROR_HANDLE ? report_pipe : ::GetStdHandle(which); }

// Standard error as far as the runs have written it, kept as it is read.
std::string* reported = nullptr;
// Reading takes the bytes out of the pipe, so they are added to what was read before. A call while
// the box is up and another after the run therefore both give the report from its beginning.
std::string written_so_far()
{
    *reported += testing::read_available(report_reader);
    return *reported;
}

class VisibleRunSeam : public ::testing::Test {
protected:
    void SetUp() override
    {
        SECURITY_ATTRIBUTES plain{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
        ASSERT_TRUE(CreatePipe(&report_reader, &report_pipe, &plain, 1 << 16));
        created = &created_;
        creation_outcome = {};
        module_path_error = 0;
        module_path = &module_path_;
        reported = &reported_;
        reported_so_far = written_so_far;
        top_ = temp_folder() + u"tovarn-visible-seam";
        remove_tree(top_);
        ASSERT_TRUE(CreateDirectoryW(wide(top_), nullptr));
        module_path_ = top_ + u"\\Zolw.exe";
        use_fixed_clock(scope_.overrides_);
    }
    void TearDown() override
    {
        reported_so_far = nullptr;
        created = nullptr;
        module_path = nullptr;
        reported = nullptr;
        CloseHandle(report_pipe);
        CloseHandle(report_reader);
        report_pipe = report_reader = nullptr;
        remove_tree(top_);
    }

    // Runs the launcher with the runtime present (or not), and gives its exit status; what
    // standard error got is in reports().
    int run(const LaunchSettings& settings, bool runtime_present = true)
    {
        created_ = {};
        // Clears what was already read, not what still lies in the pipe. A test that compares
        // reports must read each run's report before it starts the next run.
        reported_.clear();
        // The plus turns each lambda into a function pointer; without it the two branches would
        // have different types.
        const auto exists = runtime_present ? +[](const NativePath&) { return true; }
                                            : +[](const NativePath&) { return false; };
        // A run that fails comes back as a status, 101 in these tests, so a test can go on and
        // look at the report.
        return run_guarded([&] { run_sequence(current_executable_path, exists, settings); });
    }
    std::string reports() { return written_so_far(); }

    // The report as a box shows it: without the note line, when no backtrace is written.
    static std::string without_note(std::string report)
    {
        // A report that does not end in the note passes unchanged, so this can be used on a first
        // report and on later ones alike.
        if (current_backtrace_mode() == BacktraceMode::Off && report.ends_with(backtrace_note)) {
            report.resize(report.size() - backtrace_note.size());
        }
        return report;
    }

    Created created_;
    std::u16string module_path_;
    std::string reported_;
    std::u16string top_;
    // Declared after the data that the fakes use and destroyed before it, as are the three
    // replaced calls below.
    ScreenScope scope_;
    ScopedCall<decltype(system_calls.GetModuleFileNameW)> locate_{system_calls.GetModuleFileNameW,
                                                                  reported_module_path};
    ScopedCall<decltype(system_calls.CreateProcessW)> create_{system_calls.CreateProcessW, refusing_create_process};
    ScopedCall<decltype(system_calls.GetStdHandle)> std_handles_{system_calls.GetStdHandle, std_handle};
};

// It has no text for a missing runtime, so with these settings a missing runtime shows no box.
// LaunchSettings keeps its address, so it must outlive the runs that use it.
constexpr VisibleSettings failure_box{.product_name = u"Żółw Edytor",
                                      .failure_dialog = true,
                                      .failure_text = u"Zainstaluj ponownie z example.org.",
                                      .run = &visible_run};

// The line as the system words it: its text for the code, with the path in place of %1
// where it has one, or beside it.
std::u16string expected_line(std::u16string_view what, const std::u16string& path, DWORD code)
{
    std::u16string text = utf8_to_utf16_lossy(system_message(static_cast<std::int32_t>(code)));
    if (const std::size_t insert = text.find(u"%1"); insert != std::u16string::npos) {
        return std::u16string(what) + u": " + text.replace(insert, 2, path);
    }
    return std::u16string(what) + u" (" + path + u"): " + text;
}

TEST_F(VisibleRunSeam, TheFailureBoxComesAfterTheReportAndStandardErrorStaysAsItIs)
{
    const LaunchSettings plain{};
    const LaunchSettings with_box{.visible = &failure_box};
    struct Case {
        const char* what;
        Screen screen;
        bool asked;  // MessageBoxW called
    };
    const Case cases[] = {
        {"someone sees the station", {}, true},
        {"nobody sees it", {.station_flags = 0}, false},
        {"the box cannot be shown", {.box_result = -1}, true},
    };
    // Without the additions first: the bytes that standard error must get with them too.
    EXPECT_EQ(run(plain), 101);
    std::string expected_report = reports();
    ASSERT_NE(expected_report.find(error_detail(SystemError{test_refusal})), std::string::npos) << expected_report;
    EXPECT_EQ(scope_.screen_.loads, 0);
    // The note line comes with a process's first report only.
    if (expected_report.ends_with(backtrace_note)) expected_report.resize(expected_report.size() - backtrace_note.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scope_.screen_ = c.screen;
        EXPECT_EQ(run(with_box), 101);
        EXPECT_EQ(reports(), expected_report);
        ASSERT_EQ(scope_.screen_.boxes.size(), c.asked ? 1u : 0u);
        if (scope_.screen_.boxes.empty()) continue;
        const Screen::Shown& box = scope_.screen_.boxes.front();
        // The report was whole on standard error before the box came.
        EXPECT_EQ(box.reported_by_then, expected_report);
        EXPECT_EQ(box.title, u"Żółw Edytor");
        const std::u16string line =
            expected_line(u"Nie udało się uruchomić procesu Java", top_ + u"\\jre\\bin\\javaw.exe", test_refusal);
        EXPECT_EQ(box.text, failure_notice_text(failure_box.failure_text, line, without_note(expected_report)));
    }
}

TEST_F(VisibleRunSeam, TheFailureBoxSaysWhatFailedAndThePathItConcerns)
{
    constexpr std::u16string_view spawn = u"Nie udało się uruchomić procesu Java";
    constexpr std::u16string_view wait = u"Błąd podczas działania aplikacji";
    const std::u16string program = top_ + u"\\jre\\bin\\javaw.exe";
    const std::u16string folder = top_ + u"\\Praca";
    struct Case {
        const char* what;
        CreationOutcome creation;
        bool wait_fails;
        bool working_folder;
        std::u16string line;
        DWORD module_path_error = 0;
        std::u16string_view program_file_name = windowed_program_file_name;
    };
    const Case cases[] = {
        {"not a program: its path in the system's text", {.refusal = ERROR_BAD_EXE_FORMAT}, false, false,
         expected_line(spawn, program, ERROR_BAD_EXE_FORMAT)},
        {"no such file", {.refusal = ERROR_FILE_NOT_FOUND}, false, false,
         expected_line(spawn, program, ERROR_FILE_NOT_FOUND)},
        {"a working folder that is not there", {.refusal = ERROR_DIRECTORY}, false, true,
         expected_line(spawn, folder, ERROR_DIRECTORY)},
        {"the same error with no working folder", {.refusal = ERROR_DIRECTORY}, false, false,
         expected_line(spawn, program, ERROR_DIRECTORY)},
        {"any other error with a working folder", {.refusal = ERROR_ACCESS_DENIED}, false, true,
         expected_line(spawn, program, ERROR_ACCESS_DENIED)},
        {"the wait", {.starts = true}, true, false, expected_line(wait, program, ERROR_INVALID_HANDLE)},
        // Refused before the system is asked: the launcher's own text, the path beside it.
        {"a batch file", {}, false, false,
         std::u16string(spawn) + u" (" + top_ + u"\\jre\\bin\\javaw.bat): batch files are not started by the launcher",
         0, u"javaw.bat"},
        // Before the plan, no path is known.
        {"the launcher's own path", {}, false, false,
         u"Nie udało się pobrać ścieżki pliku wykonywalnego: " +
             utf8_to_utf16_lossy(system_message(ERROR_NOT_ENOUGH_MEMORY)),
         ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        creation_outcome = c.creation;
        module_path_error = c.module_path_error;
        const LaunchSettings launch{.working_folder = c.working_folder ? u"{app}\\Praca" : u"",
                                    .program_file_name = c.program_file_name,
                                    .visible = &failure_box};
        scope_.screen_ = {};
        std::optional<ScopedCall<decltype(system_calls.WaitForSingleObject)>> wait_call;
        if (c.wait_fails) wait_call.emplace(system_calls.WaitForSingleObject, failing_wait);
        EXPECT_EQ(run(launch), 101);
        const std::string report = reports();
        ASSERT_EQ(scope_.screen_.boxes.size(), 1u) << report;
        EXPECT_EQ(scope_.screen_.boxes.front().text,
                  failure_notice_text(failure_box.failure_text, c.line, without_note(report)));
    }

    // With short paths, the program the runtime was started as: in a folder that the runtime
    // cannot read (a ; in its name, whatever the code page), the folder's short form.
    const std::u16string unreadable = top_ + u"\\Zolw;App";
    ASSERT_TRUE(CreateDirectoryW(wide(unreadable), nullptr));
    const std::optional<NativePath> short_folder = short_path_form(NativePath{unreadable});
    ASSERT_TRUE(short_folder.has_value());
    ASSERT_NE(short_folder->units, unreadable);
    module_path_ = unreadable + u"\\Zolw.exe";
    creation_outcome = {.refusal = ERROR_BAD_EXE_FORMAT};
    module_path_error = 0;
    scope_.screen_ = {};
    EXPECT_EQ(run({.short_paths = true, .visible = &failure_box}), 101);
    const std::string report = reports();
    ASSERT_EQ(scope_.screen_.boxes.size(), 1u) << report;
    EXPECT_EQ(scope_.screen_.boxes.front().text,
              failure_notice_text(failure_box.failure_text,
                                  expected_line(spawn, short_folder->units + u"\\jre\\bin\\javaw.exe",
                                                ERROR_BAD_EXE_FORMAT),
                                  without_note(report)));
}

TEST_F(VisibleRunSeam, EachBoxReadsAsItsTextDoes)
{
    struct Case {
        const char* what;
        bool failure_right_to_left;
        bool missing_right_to_left;
    };
    const Case cases[] = {{"both left to right", false, false}, {"the failure box", true, false},
                          {"the runtime-missing box", false, true}, {"both", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VisibleSettings box = failure_box;
        box.runtime_missing_text = u"חסרה סביבת Java.";
        box.failure_text_right_to_left = c.failure_right_to_left;
        box.runtime_missing_text_right_to_left = c.missing_right_to_left;
        const LaunchSettings settings{.visible = &box};
        for (const bool present : {true, false}) {
            scope_.screen_ = {};
            EXPECT_EQ(run(settings, present), present ? 101 : 0);
            ASSERT_EQ(scope_.screen_.boxes.size(), 1u);
            const bool right_to_left = present ? c.failure_right_to_left : c.missing_right_to_left;
            EXPECT_EQ(scope_.screen_.boxes.front().type & (MB_RTLREADING | MB_RIGHT),
                      right_to_left ? static_cast<UINT>(MB_RTLREADING | MB_RIGHT) : 0u)
                << (present ? "the failure box" : "the runtime-missing box");
        }
    }
}

// Before the run goes on, and so before user32 is loaded for a box or the symbol library for a
// backtrace, the search for DLLs is narrowed to the system folder; a launcher without the
// boxes and the log leaves it alone, and a system without the function still shows the box.
TEST_F(VisibleRunSeam, TheDllSearchIsNarrowedBeforeAnyBoxIsShown)
{
    EXPECT_EQ(run(LaunchSettings{}), 101);
    EXPECT_TRUE(scope_.screen_.narrowed.empty());

    const LaunchSettings with_box{.visible = &failure_box};
    EXPECT_EQ(run(with_box), 101);
    ASSERT_EQ(scope_.screen_.narrowed.size(), 1u);
    EXPECT_EQ(scope_.screen_.narrowed.front().flags, static_cast<DWORD>(LOAD_LIBRARY_SEARCH_SYSTEM32));
    EXPECT_EQ(scope_.screen_.narrowed.front().loads_before, 0);
    EXPECT_EQ(scope_.screen_.loads, 1);
    EXPECT_EQ(scope_.screen_.boxes.size(), 1u);

    scope_.screen_ = {};
    scope_.overrides_["SetDefaultDllDirectories"] = nullptr;
    EXPECT_EQ(run(with_box), 101);
    EXPECT_TRUE(scope_.screen_.narrowed.empty());
    EXPECT_EQ(scope_.screen_.boxes.size(), 1u);
}

TEST_F(VisibleRunSeam, User32IsLoadedOnlyForABoxThatIsShown)
{
    // The counterpart of failure_box: a text for the missing runtime and no failure dialog.
    constexpr VisibleSettings missing_text{.product_name = u"Żółw Edytor",
                                           .runtime_missing_text = u"Brak środowiska Java.",
                                           .run = &visible_run};
    const LaunchSettings with_box{.visible = &failure_box};
    const LaunchSettings with_missing_text{.visible = &missing_text};
    struct Case {
        const char* what;
        const LaunchSettings* settings;
        bool runtime_present;
        bool refused;  // CreateProcessW fails
        int status;
        std::optional<std::u16string> box;  // the text of the one box, or none shown
    };
    // A missing runtime is an orderly end with status 0, with or without a text, while a refused
    // creation gives 101. The last two cases each lack the setting for the box that would fit, so
    // user32 must not be loaded at all.
    const Case cases[] = {
        {"runtime absent, with a text", &with_missing_text, false, false, 0, u"Brak środowiska Java."},
        {"runtime absent, no text", &with_box, false, false, 0, std::nullopt},
        {"a failure, no failure box", &with_missing_text, true, true, 101, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scope_.screen_ = {};
        EXPECT_EQ(run(*c.settings, c.runtime_present), c.status);
        EXPECT_EQ(scope_.screen_.loads, c.box ? 1 : 0) << "user32 loaded with no box to show";
        ASSERT_EQ(scope_.screen_.boxes.size(), c.box ? 1u : 0u);
        if (!c.box) continue;
        EXPECT_EQ(scope_.screen_.boxes.front().title, u"Żółw Edytor");
        EXPECT_EQ(scope_.screen_.boxes.front().text, *c.box);
        // The notice about a missing runtime goes to the box alone; standard error stays empty.
        EXPECT_EQ(reports(), "");
    }
}

TEST_F(VisibleRunSeam, TheRuntimeWritesToCopiesOfTheLogAndTheReportFollowsItsMarker)
{
    // {app} becomes the folder of the pretended launcher, so the log lands in a Dzienniki folder
    // that does not exist yet and has to be made by the run.
    constexpr VisibleSettings log_only{.runtime_log = u"{app}\\Dzienniki\\zolw.log", .run = &visible_run};
    const LaunchSettings settings{.runtime_stdout = StreamChoice::Log,
                                  .runtime_stderr = StreamChoice::Log,
                                  .visible = &log_only};
    EXPECT_EQ(run(settings), 101);
    ASSERT_EQ(created_.calls, 1);
    const std::string report = reports();
    const std::u16string log = top_ + u"\\Dzienniki\\zolw.log";
    // The marker is written before the creation is tried, and the failure report is then added to
    // the log with the same bytes that standard error got.
    EXPECT_EQ(read_bytes(log), fixed_marker() + report);
    EXPECT_EQ(scope_.screen_.loads, 0);

    // Two copies of their own, inheritable, both of the log's file.
    EXPECT_EQ(created_.flags, static_cast<DWORD>(STARTF_USESTDHANDLES));
    // Different handle values show that each stream has a copy of its own, so closing one leaves
    // the other usable.
    EXPECT_NE(created_.output, created_.error);
    EXPECT_TRUE(created_.copies_inheritable);
    EXPECT_EQ(created_.output_type, static_cast<DWORD>(FILE_TYPE_DISK));
    // Access 0 is enough to ask for a file's identity, and the full sharing keeps this open from
    // clashing with a handle still held on the log.
    HANDLE file = CreateFileW(wide(log), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION info{};
    ASSERT_TRUE(GetFileInformationByHandle(file, &info));
    CloseHandle(file);
    // The two index halves together identify a file on its volume. Equal halves show that both
    // streams lead to the log itself and not to another file of the same content.
    for (const BY_HANDLE_FILE_INFORMATION* stream : {&created_.output_file, &created_.error_file}) {
        EXPECT_EQ(stream->nFileIndexLow, info.nFileIndexLow);
        EXPECT_EQ(stream->nFileIndexHigh, info.nFileIndexHigh);
    }

    // A template that is unresolved here: the null device, and no file anywhere.
    constexpr VisibleSettings unresolved{.runtime_log = u"{env:TOVARN_SEAM_UNSET}\\zolw.log", .run = &visible_run};
    // A log that cannot be placed does not stop the run: it still gets as far as the creation and
    // ends with the same status 101.
    EXPECT_EQ(run({.runtime_stdout = StreamChoice::Log,
                   .runtime_stderr = StreamChoice::Log,
                   .visible = &unresolved}),
              101);
    // The null device reports itself as a character device, which tells it from the disk file of
    // the first run.
    EXPECT_EQ(created_.output_type, static_cast<DWORD>(FILE_TYPE_CHAR));
}

}  // namespace
}  // namespace tovarn
