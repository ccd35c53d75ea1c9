/*
 * Tests the preparation, creation, waiting and release of a child process on Windows. The first
 * tests call the single steps directly: application names, batch-file detection and standard
 * handles. The Creation fixture then replaces entries of system_calls with functions that record
 * their arguments and log handles through two global pointers, and its recorder makes the creation
 * fail on purpose, so spawn_child can be checked without starting anything. The last tests start
 * the real command interpreter and steer its lifetime through a pipe. Standard input, system_calls
 * and the global pointers are shared by the whole process, so these tests cannot overlap in one
 * process, and the helper objects must be gone before the next test relies on that state.
 */
#include "platform/child_process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/win32.hpp"
#include "seam.hpp"

namespace tovarn {
namespace {

using testing::ScopedCall;

std::u16string repeat(char16_t unit, std::size_t count) { return std::u16string(count, unit); }

// A drive path of exactly `units` units that ends in \javaw.exe.
std::u16string drive_path_of_length(std::size_t units)
{
    // The head has 3 units and the tail 10, so a request for 246 is filled with 233 letters. The
    // count is unsigned: a request below 13 would wrap around instead of giving a shorter path.
    const std::u16string head = u"C:\\";
    const std::u16string tail = u"\\javaw.exe";
    return head + repeat(u'a', units - head.size() - tail.size()) + tail;
}

std::u16string unc_path_of_length(std::size_t units)
{
    // Here the head takes 12 units and the tail 10, so 247 units need 225 filler letters and
    // anything below 22 would wrap.
    const std::u16string head = u"\\\\srv\\share\\";
    const std::u16string tail = u"\\javaw.exe";
    return head + repeat(u'a', units - head.size() - tail.size()) + tail;
}

// Checks the limits of the rewriting from both sides. A drive path of 246 units stays as it is,
// 247 and 259 gain the verbatim prefix, and 260 and 1000 stay as they are again. For names that
// already carry the prefix the rule runs the other way: it is taken off only where the plain form
// means the same, so names with a dot component or a trailing dot keep it.
TEST(ApplicationName, FollowsTheLengthAndPrefixRules)
{
    struct Case {
        const char* what;
        std::u16string program;
        std::u16string expected;
    };
    const std::u16string d246 = drive_path_of_length(246);
    const std::u16string d247 = drive_path_of_length(247);
    const std::u16string d259 = drive_path_of_length(259);
    const std::u16string d260 = drive_path_of_length(260);
    const std::u16string d1000 = drive_path_of_length(1000);
    // A share path swaps its two leading backslashes for the 8 units of the verbatim share prefix,
    // hence substr(2) in the expected value: 247 units become 253.
    const std::u16string u247 = unc_path_of_length(247);
    const Case cases[] = {
        {"short drive path", u"C:\\Apps\\Tool\\jre\\bin\\javaw.exe",
         u"C:\\Apps\\Tool\\jre\\bin\\javaw.exe"},
        {"246 units: unchanged", d246, d246},
        {"247 units: verbatim", d247, u"\\\\?\\" + d247},
        {"259 units: verbatim", d259, u"\\\\?\\" + d259},
        {"260 units: unchanged", d260, d260},
        {"1000 units: unchanged", d1000, d1000},
        {"247-unit share path", u247, u"\\\\?\\UNC\\" + u247.substr(2)},
        {"verbatim drive path that is plain", u"\\\\?\\C:\\Tool\\javaw.exe",
         u"C:\\Tool\\javaw.exe"},
        {"verbatim drive path with ..", u"\\\\?\\C:\\Tool\\..\\javaw.exe",
         u"\\\\?\\C:\\Tool\\..\\javaw.exe"},
        {"verbatim drive path with .", u"\\\\?\\C:\\Tool\\.\\javaw.exe",
         u"\\\\?\\C:\\Tool\\.\\javaw.exe"},
        {"verbatim share path that is plain", u"\\\\?\\UNC\\srv\\share\\javaw.exe",
         u"\\\\srv\\share\\javaw.exe"},
        {"verbatim share path with trailing dot", u"\\\\?\\UNC\\srv\\share\\javaw.exe.",
         u"\\\\?\\UNC\\srv\\share\\javaw.exe."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result<std::u16string> name = to_application_name(NativePath{c.program});
        // The value is dereferenced on the next line, so a refusal has to end the test here.
        ASSERT_TRUE(name.has_value());
        EXPECT_EQ(*name, c.expected);
    }
}

TEST(ApplicationName, RefusesANulUnit)
{
    // The length is given because the constructor without one would stop at the NUL and build a
    // harmless 4-unit name. The 6 units are C, colon, backslash, a, NUL and b.
    Result<std::u16string> name = to_application_name(NativePath{std::u16string(u"C:\\a\0b", 6)});
    ASSERT_FALSE(name.has_value());
    // The error holds one of several forms; get_if gives null for any other form, which the
    // following assertion catches before the fields are read.
    const auto* fixed = std::get_if<FixedMessageFailure>(&name.error().form);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->category, ErrorCategory::InvalidInput);
    EXPECT_EQ(fixed->text, "strings passed to WinAPI cannot contain NULs");
}

// Only the last extension counts, whatever its case: run.bat.exe is not a batch file, and neither
// is a file named bat, which has no dot.
TEST(BatchFile, RecognisesBothExtensionsInEitherCase)
{
    EXPECT_TRUE(is_batch_file(u"C:\\x\\run.bat"));
    EXPECT_TRUE(is_batch_file(u"C:\\x\\run.CMD"));
    EXPECT_TRUE(is_batch_file(u"C:\\x\\run.Bat"));
    EXPECT_FALSE(is_batch_file(u"C:\\x\\javaw.exe"));
    EXPECT_FALSE(is_batch_file(u"C:\\x\\bat"));
    EXPECT_FALSE(is_batch_file(u"C:\\x\\run.bat.exe"));
}

// A temporary file opened for reading, installed as the launcher's standard input.
class StandardInputFile {
public:
    StandardInputFile()
    {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        // With 0 as the unique number the system picks a free name and also creates the file,
        // which is why the next call can insist on an existing one.
        GetTempFileNameW(folder, L"tvn", 0, path_);
        // Null security attributes make this handle non-inheritable, so an inheritable result in a
        // test must come from prepare_std_handle. Deleting on close removes the file once the
        // handles on it are closed, so no cleanup by name is needed.
        file_ = CreateFileW(path_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        saved_ = GetStdHandle(STD_INPUT_HANDLE);
        SetStdHandle(STD_INPUT_HANDLE, file_);
    }
    ~StandardInputFile()
    {
        // The former handle goes back before this one is closed, so the standard input slot does
        // not name a closed handle in between.
        SetStdHandle(STD_INPUT_HANDLE, saved_);
        CloseHandle(file_);
    }
    HANDLE handle() const { return file_; }

private:
    wchar_t path_[MAX_PATH] = {};
    HANDLE file_ = INVALID_HANDLE_VALUE;
    HANDLE saved_ = nullptr;
};

bool is_inheritable(HANDLE handle)
{
    DWORD flags = 0;
    // A failed query counts as not inheritable, so flags is only looked at after it has been
    // filled in.
    return GetHandleInformation(handle, &flags) && (flags & HANDLE_FLAG_INHERIT) != 0;
}

// Output and error must each get a handle of their own, since each slot is closed separately. The
// character file type together with a successful one-byte write shows that the handle is a usable
// device opened for writing.
TEST(StandardHandles, NullDeviceHandlesAreInheritableAndSeparate)
{
    Result<UniqueHandle> out = prepare_std_handle(StreamChoice::Null, STD_OUTPUT_HANDLE);
    Result<UniqueHandle> err = prepare_std_handle(StreamChoice::Null, STD_ERROR_HANDLE);
    ASSERT_TRUE(out.has_value() && err.has_value());
    ASSERT_TRUE(out->valid() && err->valid());
    EXPECT_NE(out->get(), err->get());
    EXPECT_TRUE(is_inheritable(out->get()));
    EXPECT_EQ(GetFileType(out->get()), static_cast<DWORD>(FILE_TYPE_CHAR));
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(out->get(), "x", 1, &written, nullptr));
}

// Two handles on one file: same volume and file index.
bool same_file(HANDLE a, HANDLE b)
{
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    // Either query failing makes the answer false, so a bad handle cannot match another one
    // through the zeroed structures.
    return GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

TEST(StandardHandles, InheritDuplicatesAndLeavesTheOwnHandleOpen)
{
    // Installed first, because prepare_std_handle looks up the current standard input when it is
    // called.
    StandardInputFile input;
    {
        Result<UniqueHandle> in = prepare_std_handle(StreamChoice::Inherit, STD_INPUT_HANDLE);
        ASSERT_TRUE(in.has_value());
        ASSERT_TRUE(in->valid());
        EXPECT_NE(in->get(), input.handle());
        EXPECT_TRUE(is_inheritable(in->get()));
        EXPECT_TRUE(same_file(in->get(), input.handle()));
    }
    // The duplicate was closed at the end of the inner scope. If that had closed the launcher's
    // own handle as well, the type would no longer be reported as a disk file.
    EXPECT_EQ(GetFileType(input.handle()), static_cast<DWORD>(FILE_TYPE_DISK));
}

// A process can lack a standard handle in two ways, a null or INVALID_HANDLE_VALUE. Both must
// count as success with an empty slot, not as an error.
TEST(StandardHandles, MissingOwnHandleGivesAnEmptySlot)
{
    for (HANDLE own : {HANDLE(nullptr), INVALID_HANDLE_VALUE}) {
        // Static because the replacement has to convert to a plain function pointer, which rules
        // out captures; a lambda can still use static variables.
        static HANDLE answer;
        answer = own;
        ScopedCall get(system_calls.GetStdHandle, +[](DWORD) -> HANDLE { return answer; });
        Result<UniqueHandle> in = prepare_std_handle(StreamChoice::Inherit, STD_INPUT_HANDLE);
        ASSERT_TRUE(in.has_value());
        EXPECT_FALSE(in->valid());
    }
}

// What CreateProcessW was given, copied while the call was made.
struct CreationRecord {
    int calls = 0;
    std::u16string application_name;
    std::u16string command_line;
    bool inherit_handles = false;
    DWORD flags = 0;
    std::u16string environment;  // the whole block, both final NULs included
    // This flag and the two attribute flags start as true while the tests expect false, so those
    // checks cannot pass unless the recorder has really written them.
    bool has_current_directory = true;
    STARTUPINFOW startup{};
    bool process_attributes = true;
    bool thread_attributes = true;
};

// Handles as they are opened and closed, in order, while a creation runs.
struct HandleLog {
    std::vector<HANDLE> duplicated;
    std::vector<HANDLE> opened;
    std::vector<HANDLE> closed;
};

// The replacements are plain functions with signatures fixed by the system, so they can reach the
// running test's record and log only through globals. The fixture sets both pointers, and they are
// null outside its tests.
CreationRecord* creation = nullptr;
HandleLog* handle_log = nullptr;
DWORD creation_error = ERROR_FILE_NOT_FOUND;

std::u16string copy_block(const void* block)
{
    // Entries end in one NUL and the block in two, so the scan stops at the first pair. For A, =,
    // 1, NUL, NUL it stops at n = 3 and copies 5 units.
    const auto* units = static_cast<const char16_t*>(block);
    std::size_t n = 0;
    while (units[n] != 0 || units[n + 1] != 0) ++n;
    return std::u16string(units, n + 2);
}

// Stands in for the creation and always fails, so no process starts and the unnamed process
// information stays untouched. Strings and the environment are copied here because the caller's
// buffers need not outlive the call.
BOOL WINAPI recording_create_process(LPCWSTR application_name, LPWSTR command_line,
                                     LPSECURITY_ATTRIBUTES process_attributes,
                                     LPSECURITY_ATTRIBUTES thread_attributes,
                                     BOOL inherit_handles, DWORD flags, LPVOID environment,
                                     LPCWSTR current_directory, LPSTARTUPINFOW startup,
                                     LPPROCESS_INFORMATION)
{
    ++creation->calls;
    creation->application_name = reinterpret_cast<const char16_t*>(application_name);
    creation->command_line = reinterpret_cast<const char16_t*>(command_line);
    creation->process_attributes = process_attributes != nullptr;
    creation->thread_attributes = thread_attributes != nullptr;
    creation->inherit_handles = inherit_handles != FALSE;
    creation->flags = flags;
    if (environment != nullptr) creation->environment = copy_block(environment);
    creation->has_current_directory = current_directory != nullptr;
    // A shallow copy: the handle values in it may be closed by the time a test reads them, so they
    // are fit for comparison but not for use.
    creation->startup = *startup;
    // Set as the last step before returning, so that none of the copying above can overwrite the
    // code the caller will read.
    SetLastError(creation_error);
    return FALSE;
}

BOOL WINAPI logging_duplicate_handle(HANDLE source_process, HANDLE source, HANDLE target_process,
                                     LPHANDLE target, DWORD access, BOOL inherit, DWORD options)
{
    BOOL ok = DuplicateHandle(source_process, source, target_process, target, access, inherit,
                              options);
    // Only successful duplicates are logged, since a failed call leaves no handle to be closed
    // later.
    if (ok) handle_log->duplicated.push_back(*target);
    return ok;
}

HANDLE WINAPI logging_create_file(LPCWSTR name, DWORD access, DWORD share,
                                  LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                  HANDLE template_file)
{
    HANDLE file = CreateFileW(name, access, share, security, disposition, flags, template_file);
    // The result is logged whatever it is, in call order; the tests rely on standard output being
    // opened before standard error.
    handle_log->opened.push_back(file);
    return file;
}

BOOL WINAPI logging_close_handle(HANDLE handle)
{
    // Logged before the real close, so the order of closed is the order in which the closes were
    // asked for.
    handle_log->closed.push_back(handle);
    return CloseHandle(handle);
}

// A plan with spaces in the class path but not in the other arguments, which lets a test see that
// quotes are added only where an argument needs them.
LaunchPlan plan_for(std::u16string program)
{
    LaunchPlan plan;
    plan.program = NativePath{std::move(program)};
    plan.runtime_home = NativePath{u"C:\\Program Files\\Demo\\jre"};
    plan.arguments = {u"-cp", u"C:\\Program Files\\Demo\\lib\\*",
                      u"qv.molvex.qv.zavodesktop.Launcher"};
    plan.environment_overrides = {{u"JAVA_HOME", plan.runtime_home.units}};
    return plan;
}

// Members are built before SetUp and destroyed after TearDown, in reverse order, so the replaced
// calls go away before input, log and record do. The temporary file is opened and closed by direct
// system calls, not through system_calls, and so does not show up in the log.
class Creation : public ::testing::Test {
protected:
    void SetUp() override
    {
        creation = &record;
        handle_log = &log;
        // Needed for each test because one of them changes this global and the value would
        // otherwise carry over.
        creation_error = ERROR_FILE_NOT_FOUND;
    }
    void TearDown() override
    {
        creation = nullptr;
        handle_log = nullptr;
    }

    CreationRecord record;
    HandleLog log;
    StandardInputFile input;
    // The template argument is spelled out because a non-static data member cannot have it
    // deduced; the local ScopedCall objects in the tests can.
    ScopedCall<decltype(system_calls.CreateProcessW)> create{system_calls.CreateProcessW,
                                                             recording_create_process};
    ScopedCall<decltype(system_calls.DuplicateHandle)> duplicate{system_calls.DuplicateHandle,
                                                                 logging_duplicate_handle};
    ScopedCall<decltype(system_calls.CreateFileW)> open{system_calls.CreateFileW,
                                                        logging_create_file};
    ScopedCall<decltype(system_calls.CloseHandle)> close{system_calls.CloseHandle,
                                                         logging_close_handle};
};

// The recorder's failure is expected here; what matters is what it was handed before it failed.
TEST_F(Creation, PassesTheDocumentedArguments)
{
    const std::u16string program = u"C:\\Program Files\\Demo\\jre\\bin\\javaw.exe";
    Result<ChildProcess> child = spawn_child(plan_for(program));
    ASSERT_FALSE(child.has_value());

    ASSERT_EQ(record.calls, 1);
    EXPECT_EQ(record.application_name, program);
    EXPECT_EQ(record.command_line,
              u"\"C:\\Program Files\\Demo\\jre\\bin\\javaw.exe\" -cp "
              u"\"C:\\Program Files\\Demo\\lib\\*\" qv.molvex.qv.zavodesktop.Launcher");
    EXPECT_FALSE(record.process_attributes);
    EXPECT_FALSE(record.thread_attributes);
    // Without inheritance the three standard handles named in the startup structure would mean
    // nothing in the child.
    EXPECT_TRUE(record.inherit_handles);
    // Compared as a whole, so any additional creation flag fails the test. This one tells the
    // system that the environment block holds 16-bit units.
    EXPECT_EQ(record.flags, static_cast<DWORD>(CREATE_UNICODE_ENVIRONMENT));
    EXPECT_FALSE(record.has_current_directory);
    // The length is passed because the text starts with a NUL and would otherwise be read as
    // empty, which find reports as present in any block. The leading NUL ties the match to the
    // start of an entry that follows another one.
    EXPECT_NE(record.environment.find(std::u16string(u"\0JAVA_HOME=C:\\Program Files\\Demo\\jre\0", 36)),
              std::u16string::npos);

    const STARTUPINFOW& startup = record.startup;
    // The size of STARTUPINFOW in a 64-bit build.
    EXPECT_EQ(startup.cb, 104u);
    EXPECT_EQ(startup.dwFlags, static_cast<DWORD>(STARTF_USESTDHANDLES));
    // Both counts are asserted before indexing. They also show the sources of the slots: input is
    // a duplicate of the launcher's own handle, while output and error are two separate opens.
    ASSERT_EQ(log.duplicated.size(), 1u);
    ASSERT_EQ(log.opened.size(), 2u);
    EXPECT_EQ(startup.hStdInput, log.duplicated[0]);
    EXPECT_EQ(startup.hStdOutput, log.opened[0]);
    EXPECT_EQ(startup.hStdError, log.opened[1]);
    EXPECT_EQ(startup.lpDesktop, nullptr);
    EXPECT_EQ(startup.lpTitle, nullptr);
    EXPECT_EQ(startup.wShowWindow, 0);
    EXPECT_EQ(startup.cbReserved2, 0);
}

TEST_F(Creation, FailureGivesTheCodeAndClosesEverySlotErrorFirst)
{
    // Differs from the default set in SetUp, so the check proves that the code of this very
    // failure is reported.
    creation_error = ERROR_BAD_EXE_FORMAT;
    Result<ChildProcess> child = spawn_child(plan_for(u"C:\\Demo\\jre\\bin\\javaw.exe"));
    ASSERT_FALSE(child.has_value());
    const auto* error = std::get_if<SystemError>(&child.error().form);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, ERROR_BAD_EXE_FORMAT);

    ASSERT_EQ(log.duplicated.size(), 1u);
    ASSERT_EQ(log.opened.size(), 2u);
    // Reverse order of acquisition: standard error, standard output, then the duplicated standard
    // input. Comparing the whole list also rules out a handle closed twice or left open.
    const std::vector<HANDLE> expected{log.opened[1], log.opened[0], log.duplicated[0]};
    EXPECT_EQ(log.closed, expected);
}

TEST_F(Creation, WithoutStandardInputTheSlotIsNull)
{
    // Hides the file installed by the fixture for standard input only; other requests go to the
    // real function.
    ScopedCall get(system_calls.GetStdHandle, +[](DWORD id) -> HANDLE {
        return id == STD_INPUT_HANDLE ? nullptr : GetStdHandle(id);
    });
    (void)spawn_child(plan_for(u"C:\\Demo\\jre\\bin\\javaw.exe"));
    ASSERT_EQ(record.calls, 1);
    // The flag stays set even with an empty slot, so the child gets an explicit null for input
    // while output and error still get their own handles.
    EXPECT_EQ(record.startup.dwFlags, static_cast<DWORD>(STARTF_USESTDHANDLES));
    EXPECT_EQ(record.startup.hStdInput, nullptr);
    EXPECT_NE(record.startup.hStdOutput, nullptr);
    EXPECT_NE(record.startup.hStdError, nullptr);
    EXPECT_NE(record.startup.hStdOutput, record.startup.hStdError);
}

TEST_F(Creation, LongProgramPathGetsAVerbatimApplicationNameOnly)
{
    // 250 lies within the 247 to 259 range that is rewritten. The command line must still show the
    // plain path, and in quotes although it has no space.
    const std::u16string program = drive_path_of_length(250);
    (void)spawn_child(plan_for(program));
    ASSERT_EQ(record.calls, 1);
    EXPECT_EQ(record.application_name, u"\\\\?\\" + program);
    EXPECT_TRUE(record.command_line.starts_with(u"\"" + program + u"\" -cp "));
}

// Fails each standard handle in turn and expects the earlier ones to be closed, latest first. With
// standard error failing, that is the opened output and then the duplicated input; with standard
// input failing, nothing was acquired and the list is empty.
TEST_F(Creation, FailingStandardHandleClosesTheSlotsBeforeIt)
{
    struct Case {
        const char* what;
        int failing_open;  // which null-device open fails: 0 standard output, 1 standard error
        bool duplicate_fails;
    };
    const Case cases[] = {
        {"standard input", -1, true},
        {"standard output", 0, false},
        {"standard error", 1, false},
    };
    static int opens;
    static int failing;
    static bool fail_duplicate;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigned in place, so the global pointers set in SetUp keep pointing at the same, now
        // empty, objects.
        log = {};
        record = {};
        opens = 0;
        failing = c.failing_open;
        fail_duplicate = c.duplicate_fails;
        // Covers the fixture's own replacement for one round of the loop and passes on to the
        // logging function unless this case wants a failure.
        ScopedCall dup(system_calls.DuplicateHandle,
                       +[](HANDLE sp, HANDLE s, HANDLE tp, LPHANDLE t, DWORD a, BOOL i,
                           DWORD o) -> BOOL {
                           if (fail_duplicate) {
                               SetLastError(ERROR_ACCESS_DENIED);
                               return FALSE;
                           }
                           return logging_duplicate_handle(sp, s, tp, t, a, i, o);
                       });
        ScopedCall create_file(system_calls.CreateFileW,
                               +[](LPCWSTR n, DWORD a, DWORD s, LPSECURITY_ATTRIBUTES sa,
                                   DWORD d, DWORD f, HANDLE t) -> HANDLE {
                                   // The counter is compared before it is raised, so 0 is the
                                   // first open and 1 the second; -1 never matches. A simulated
                                   // failure returns before the logging function, so log.opened
                                   // holds real handles only.
                                   if (opens++ == failing) {
                                       SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                                       return INVALID_HANDLE_VALUE;
                                   }
                                   return logging_create_file(n, a, s, sa, d, f, t);
                               });

        Result<ChildProcess> child = spawn_child(plan_for(u"C:\\Demo\\jre\\bin\\javaw.exe"));
        ASSERT_FALSE(child.has_value());
        const auto* error = std::get_if<SystemError>(&child.error().form);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->code, c.duplicate_fails ? ERROR_ACCESS_DENIED : ERROR_NOT_ENOUGH_MEMORY);
        // The creation must not be attempted with an incomplete set of standard handles.
        EXPECT_EQ(record.calls, 0);

        // Builds the expected order from the log itself: opened handles backwards, then the
        // duplicate, which was acquired first.
        std::vector<HANDLE> expected(log.opened.rbegin(), log.opened.rend());
        expected.insert(expected.end(), log.duplicated.begin(), log.duplicated.end());
        EXPECT_EQ(log.closed, expected);
    }
    // The lock was released on every path: another creation goes ahead.
    log = {};
    record = {};
    (void)spawn_child(plan_for(u"C:\\Demo\\jre\\bin\\javaw.exe"));
    EXPECT_EQ(record.calls, 1);
}

// A batch file would be run by the command interpreter, which reads the command line by
// rules of its own: it is refused before any handle is opened or the creation is attempted.
// The test looks at the full path of a plain name (the system drops a trailing dot), and at
// a verbatim name as it is.
TEST_F(Creation, BatchFileIsRefusedBeforeAnythingIsOpened)
{
    // The second name hides its extension behind a trailing dot and mixed case. The third keeps
    // its verbatim prefix because of the dot component, so it is judged as written.
    const char16_t* const programs[] = {
        u"C:\\Demo\\jre\\bin\\run.bat",
        u"C:\\Demo\\jre\\bin\\RUN.Cmd.",
        u"\\\\?\\C:\\Demo\\jre\\bin\\.\\run.cmd",
    };
    for (const char16_t* program : programs) {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(program)));
        log = {};
        record = {};
        Result<ChildProcess> child = spawn_child(plan_for(program));
        ASSERT_FALSE(child.has_value());
        const auto* fixed = std::get_if<FixedMessageFailure>(&child.error().form);
        ASSERT_NE(fixed, nullptr);
        EXPECT_EQ(fixed->category, ErrorCategory::InvalidInput);
        EXPECT_EQ(fixed->text, "batch files are not started by the launcher");
        EXPECT_EQ(record.calls, 0);
        EXPECT_TRUE(log.duplicated.empty());
        EXPECT_TRUE(log.opened.empty());
    }
}

// The real thing: a child that Wine can start, whose exit code comes back unchanged.
LaunchPlan interpreter_plan(std::vector<std::u16string> arguments)
{
    const std::wstring interpreter = testing::command_interpreter();
    LaunchPlan plan;
    // An owning copy, because the local string it is taken from ends with this function.
    plan.program = NativePath{std::u16string(from_wide(interpreter.data(), interpreter.size()))};
    plan.arguments = std::move(arguments);
    plan.environment_overrides = {{u"JAVA_HOME", u"C:\\nowhere"}};
    return plan;
}

// Uses the real system calls from creation to release. The code 7 is distinct from the usual 0 and
// 1, so a default or generic failure value cannot pass for it.
TEST(Child, WaitReturnsTheExitCodeUnchanged)
{
    Result<ChildProcess> child = spawn_child(interpreter_plan({u"/c", u"exit", u"7"}));
    ASSERT_TRUE(child.has_value());
    Result<std::uint32_t> code = wait_child(*child);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 7u);
    // Release comes after the wait, which needs the process handle, and must leave both handles of
    // the child empty.
    release_child(*child);
    EXPECT_FALSE(child->process.valid());
    EXPECT_FALSE(child->main_thread.valid());
}

// A pipe installed as the launcher's standard input: a child reading it blocks until the
// write end is closed, which gives a child that runs exactly as long as a test wants.
class BlockingInput {
public:
    BlockingInput()
    {
        // Neither end is inheritable. The child gets a duplicate of the read end only; if it also
        // held the write end, closing the launcher's copy would not bring end of file and the
        // child would block on its own pipe.
        SECURITY_ATTRIBUTES plain{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
        CreatePipe(&read_, &write_, &plain, 0);
        saved_ = GetStdHandle(STD_INPUT_HANDLE);
        SetStdHandle(STD_INPUT_HANDLE, read_);
    }
    ~BlockingInput()
    {
        SetStdHandle(STD_INPUT_HANDLE, saved_);
        CloseHandle(read_);
        // Also runs when an assertion leaves the test early, so a child still reading gets end of
        // file and is not left blocked.
        finish();
    }
    void finish()
    {
        if (write_ != nullptr) CloseHandle(write_);
        // Cleared so that a second call does nothing; the destructor calls this again after a test
        // has already done so.
        write_ = nullptr;
    }

private:
    HANDLE read_ = nullptr;
    HANDLE write_ = nullptr;
    HANDLE saved_ = nullptr;
};

// Breaks one step of wait_child at a time. In the first case the write end stays open, so the
// child is certainly still running when the wait fails; in the second the child may finish, so
// that the real wait succeeds and the exit code query is reached.
TEST(Child, FailedWaitOrExitCodeGivesTheSystemErrorAndLeavesTheChildRunning)
{
    struct Case {
        const char* what;
        bool wait_fails;
    };
    for (const Case& c : {Case{"wait", true}, Case{"exit code", false}}) {
        SCOPED_TRACE(c.what);
        BlockingInput input;
        Result<ChildProcess> child = spawn_child(interpreter_plan({u"/c", u"set", u"/p", u"x="}));
        ASSERT_TRUE(child.has_value());
        HANDLE watcher = nullptr;
        // A second handle on the same process, because release_child closes the child's own and
        // the test still has to observe the process afterwards.
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), child->process.get(),
                                    GetCurrentProcess(), &watcher, 0, FALSE,
                                    DUPLICATE_SAME_ACCESS));

        // Optional, since only one case replaces the wait, yet the replacement has to outlive the
        // if block to be in force during wait_child.
        std::optional<ScopedCall<decltype(system_calls.WaitForSingleObject)>> wait;
        if (c.wait_fails) {
            wait.emplace(system_calls.WaitForSingleObject, +[](HANDLE, DWORD) -> DWORD {
                SetLastError(ERROR_INVALID_HANDLE);
                return WAIT_FAILED;
            });
        } else {
            input.finish();  // the real wait returns once the child has read end of file
        }
        // Replaced in both cases with a different error code, so a failed wait that went on to ask
        // for the exit code would show up as the wrong error.
        ScopedCall exit_code(system_calls.GetExitCodeProcess, +[](HANDLE, LPDWORD) -> BOOL {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        });
        Result<std::uint32_t> code = wait_child(*child);
        ASSERT_FALSE(code.has_value());
        const auto* error = std::get_if<SystemError>(&code.error().form);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->code, c.wait_fails ? ERROR_INVALID_HANDLE : ERROR_ACCESS_DENIED);

        release_child(*child);
        if (c.wait_fails) {
            // A direct system call, so the replacement above does not affect it. A zero timeout
            // only polls: a timeout result means the process has not ended.
            EXPECT_EQ(WaitForSingleObject(watcher, 0), static_cast<DWORD>(WAIT_TIMEOUT))
                << "the child must outlive a failed wait";
            input.finish();
            // Once the input is closed the child reads end of file and ends by itself; the limit
            // of 60 seconds keeps a stuck child from hanging the test run.
            EXPECT_EQ(WaitForSingleObject(watcher, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
        }
        CloseHandle(watcher);
    }
}

}  // namespace
}  // namespace tovarn
