// The creation of a child leaves the launcher holding the two handles of the ChildProcess
// and nothing else, whether it succeeds or fails; releasing the child gives them back.
//
// Handles are counted in the system's handle list, filtered by this process's id: under
// Wine GetProcessHandleCount succeeds but always reports 0, while the extended handle
// list (SystemExtendedHandleInformation) lists every handle of the process.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/win32.hpp"
#include "platform/child_process.hpp"
#include "scratch_files.hpp"

#include <winternl.h>

namespace tovarn {
namespace {

using testing::temp_folder;

constexpr auto extended_handle_information = static_cast<SYSTEM_INFORMATION_CLASS>(64);
// This status alone makes the reading loop grow its buffer and ask again; any other status ends
// the loop.
constexpr NTSTATUS info_length_mismatch = static_cast<NTSTATUS>(0xC0000004);

// The system writes this layout straight into the buffer that is read through a cast, so field
// order and widths must stay as they are. In a 64-bit build an entry takes 40 bytes; one wrong
// width would shift process_id in every entry after the first.
struct HandleEntry {
    PVOID object;
    ULONG_PTR process_id;
    ULONG_PTR handle_value;
    ULONG granted_access;
    USHORT creator_back_trace_index;
    USHORT object_type_index;
    ULONG handle_attributes;
    ULONG reserved;
};

// The system writes count entries back to back after the two header words. The array is declared
// with one element only to give the position of the first.
struct HandleList {
    ULONG_PTR count;
    ULONG_PTR reserved;
    HandleEntry entries[1];
};

// The number of handles this process holds, or nothing when the list cannot be read.
std::optional<std::size_t> handle_count()
{
    // Elements of pointer size keep the buffer aligned for the structs laid over it. In a 64-bit
    // build the first attempt offers 65,536 * 8 bytes, 512 KiB.
    std::vector<ULONG_PTR> buffer(1 << 16);
    NTSTATUS status = 0;
    for (;;) {
        ULONG needed = 0;
        const auto bytes = static_cast<ULONG>(buffer.size() * sizeof(ULONG_PTR));
        status = NtQuerySystemInformation(extended_handle_information, buffer.data(), bytes, &needed);
        if (status != info_length_mismatch) break;
        // The list covers the whole system and can grow between two calls, so the size is doubled
        // instead of relying on the reported need.
        buffer.resize(buffer.size() * 2);
    }
    // An NTSTATUS with its top bit set is negative and stands for a warning or an error.
    if (status < 0) return std::nullopt;
    const auto* list = reinterpret_cast<const HandleList*>(buffer.data());
    const ULONG_PTR self = GetCurrentProcessId();
    std::size_t count = 0;
    for (ULONG_PTR i = 0; i < list->count; ++i) {
        if (list->entries[i].process_id == self) ++count;
    }
    return count;
}

std::u16string system_program(std::u16string_view name)
{
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    return std::u16string(reinterpret_cast<const char16_t*>(folder), n) + u"\\" +
           std::u16string(name);
}

LaunchPlan plan_for(std::u16string program, std::vector<std::u16string> arguments)
{
    LaunchPlan plan;
    plan.program = NativePath{std::move(program)};
    plan.runtime_home = NativePath{u"C:\\nowhere\\jre"};
    plan.arguments = std::move(arguments);
    // Reads runtime_home back from the plan, so it has to follow the line that sets it.
    plan.environment_overrides = {{u"JAVA_HOME", plan.runtime_home.units}};
    return plan;
}

// A file installed as the launcher's standard input, so that creation duplicates it.
class StandardInputFile {
public:
    StandardInputFile()
    {
        const std::u16string path = temp_folder() + u"tovarn-count-input.txt";
        file_ = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                            FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        // The earlier handle has to be saved before it is replaced, as the destructor puts it
        // back.
        saved_ = GetStdHandle(STD_INPUT_HANDLE);
        SetStdHandle(STD_INPUT_HANDLE, file_);
    }
    ~StandardInputFile()
    {
        // Restored before the file is closed, so that the standard input never names a closed
        // handle. The close also deletes the file.
        SetStdHandle(STD_INPUT_HANDLE, saved_);
        CloseHandle(file_);
    }
    // ASSERT macros return from the function they stand in and cannot be used in a constructor, so
    // each test asserts this itself.
    [[nodiscard]] bool valid() const { return file_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    HANDLE saved_ = nullptr;
};

// Runs one creation of a child that ends at once, and its wait, so that whatever Wine
// sets up lazily on a first creation exists before anything is counted.
void warm_up()
{
    // A failed assertion leaves only this helper: the calling test is marked as failed but goes
    // on.
    Result<ChildProcess> child = spawn_child(plan_for(system_program(u"cmd.exe"), {u"/c", u"exit"}));
    ASSERT_TRUE(child.has_value());
    ASSERT_TRUE(wait_child(*child).has_value());
    release_child(*child);
}

// Proves the counter itself. The test of failed creations compares a count before with a count
// after, which a counter stuck at one number would also pass.
TEST(HandleCount, MovesWithEveryOpenAndClose)
{
    const std::optional<std::size_t> start = handle_count();
    ASSERT_TRUE(start.has_value());
    ASSERT_GT(*start, 0u);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(handle_count(), *start + 1);
    HANDLE copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &copy, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    EXPECT_EQ(handle_count(), *start + 2);
    CloseHandle(copy);
    CloseHandle(event);
    EXPECT_EQ(handle_count(), start);
}

TEST(HandleCount, ACreatedChildHoldsTwoHandlesUntilReleased)
{
    // Opened before any baseline is taken, so its own file handle is in every count and cancels
    // out.
    StandardInputFile input;
    ASSERT_TRUE(input.valid());
    warm_up();
    // Each round takes a fresh baseline, so a handle lost in one round is reported there and does
    // not blur the next.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::optional<std::size_t> before = handle_count();
        ASSERT_TRUE(before.has_value());
        Result<ChildProcess> child =
            spawn_child(plan_for(system_program(u"cmd.exe"), {u"/c", u"exit", u"3"}));
        ASSERT_TRUE(child.has_value());
        EXPECT_EQ(handle_count(), *before + 2);
        const Result<std::uint32_t> code = wait_child(*child);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 3u);
        // Waiting must neither close the handles nor open others; only release_child gives the two
        // back.
        EXPECT_EQ(handle_count(), *before + 2);
        release_child(*child);
        EXPECT_EQ(handle_count(), before);
    }
}

TEST(HandleCount, AFailedCreationLeavesNothingOpen)
{
    const std::u16string folder = temp_folder() + u"tovarn-count";
    const std::u16string text_file = folder + u"\\text.exe";
    // The result is ignored so that a folder left by an earlier run is used again; CREATE_ALWAYS
    // below does the same for the file.
    CreateDirectoryW(reinterpret_cast<const wchar_t*>(folder.c_str()), nullptr);
    HANDLE text = CreateFileW(reinterpret_cast<const wchar_t*>(text_file.c_str()), GENERIC_WRITE, 0,
                              nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(text, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // 15 bytes: 13 characters and the line end of two.
    WriteFile(text, "not a program\r\n", 15, &written, nullptr);
    CloseHandle(text);

    struct Case {
        const char* what;
        std::u16string program;
        std::int32_t error;
    };
    const Case cases[] = {
        {"program missing", folder + u"\\javaw.exe", ERROR_FILE_NOT_FOUND},
        {"program a folder", folder, ERROR_INVALID_HANDLE},
        {"program a text file", text_file, ERROR_BAD_EXE_FORMAT},
    };
    StandardInputFile input;
    ASSERT_TRUE(input.valid());
    warm_up();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::size_t> before = handle_count();
        ASSERT_TRUE(before.has_value());
        Result<ChildProcess> child = spawn_child(plan_for(c.program, {u"-cp", u"x", u"Main"}));
        ASSERT_FALSE(child.has_value());
        const auto* error = std::get_if<SystemError>(&child.error().form);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->code, c.error);
        EXPECT_EQ(handle_count(), before);
    }
    // The file goes first, because RemoveDirectoryW refuses a folder that is not empty.
    DeleteFileW(reinterpret_cast<const wchar_t*>(text_file.c_str()));
    RemoveDirectoryW(reinterpret_cast<const wchar_t*>(folder.c_str()));
}

}  // namespace
}  // namespace tovarn
