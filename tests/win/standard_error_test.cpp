/*
 * Checks how write_standard_error and write_all_standard_error pick a route, count what was taken
 * and turn errors into failures. The fixture's replaced system calls take their answers from one
 * FakeStandardError and record in it what they were given, so a test sets its fields, writes, then
 * reads back the result and the record. A handle that GetConsoleMode accepts and whose code page
 * is not UTF-8 gets UTF-16 through WriteConsoleW; otherwise the bytes go to NtWriteFile. The last
 * test leaves the fake aside and sends text through a real pipe.
 */
#include "report/standard_error.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/win32.hpp"
#include "seam.hpp"

namespace tovarn {
namespace {

using testing::ScopedCall;

// A stand-in standard error, console or not, behind the system call table.
struct FakeStandardError {
    // Only has to differ from nullptr and INVALID_HANDLE_VALUE, the two values that stand for no
    // handle; the replaced calls just compare it.
    HANDLE handle = reinterpret_cast<HANDLE>(0x1234);
    DWORD handle_error = 0;  // last error set along with the handle
    int handle_lookups = 0;

    bool console = false;
    // Not 65001, so a test that only turns `console` on gets the UTF-16 route.
    UINT code_page = 852;

    // Console: how many units each WriteConsoleW call takes (the rest: all of them).
    std::vector<DWORD> console_takes;
    DWORD console_error = 0;  // nonzero: WriteConsoleW fails with it
    std::vector<std::u16string> console_writes;

    // Byte path.
    std::vector<std::string> byte_writes;
    std::vector<ULONG_PTR> byte_takes;  // information per call; the rest: everything
    NTSTATUS write_status = 0;
    bool pending = false;            // NtWriteFile answers STATUS_PENDING
    NTSTATUS completion_status = 0;  // what the wait finds in the block
    // The writer's own block from the latest NtWriteFile, kept so that the replaced wait can fill
    // it in while the write is still under way.
    IO_STATUS_BLOCK* block = nullptr;
    // Whether the block arrived holding STATUS_PENDING and a zero count. Like plain_arguments it
    // is overwritten by each NtWriteFile, so it speaks for the latest one.
    bool block_preset = false;
    bool plain_arguments = false;
    int waits = 0;
};

// The replacements are lambdas without captures, as plain function pointers require, so they reach
// the state through this global. They use it unchecked: it must be set whenever one of them runs.
FakeStandardError* fake = nullptr;

// GoogleTest builds a new fixture for each test, so the state starts from its defaults. `state` is
// declared before the replacements and so outlives them. The constructor's body sets `fake` after
// all members are built and the destructor's body clears it before they go, so nothing may make a
// replaced call during those moments.
class StandardErrorTest : public ::testing::Test {
protected:
    FakeStandardError state;
    StandardErrorTest() { fake = &state; }
    ~StandardErrorTest() override { fake = nullptr; }

    ScopedCall<decltype(system_calls.GetStdHandle)> std_handle{
        system_calls.GetStdHandle, [](DWORD which) -> HANDLE {
            ++fake->handle_lookups;
            if (which != STD_ERROR_HANDLE) return nullptr;
            // Zero leaves the thread's last error alone, which is how a null handle that comes
            // without an error is imitated.
            if (fake->handle_error != 0) SetLastError(fake->handle_error);
            return fake->handle;
        }};
    ScopedCall<decltype(system_calls.GetConsoleMode)> console_mode{
        system_calls.GetConsoleMode, [](HANDLE handle, DWORD* mode) -> BOOL {
            // A failing GetConsoleMode is what marks a handle as a file or pipe instead of a
            // console.
            if (handle != fake->handle || !fake->console) return FALSE;
            *mode = ENABLE_PROCESSED_OUTPUT;
            return TRUE;
        }};
    ScopedCall<decltype(system_calls.GetConsoleOutputCP)> output_code_page{
        system_calls.GetConsoleOutputCP, []() -> UINT { return fake->code_page; }};
    ScopedCall<decltype(system_calls.WriteConsoleW)> write_console{
        system_calls.WriteConsoleW,
        [](HANDLE, const void* units, DWORD count, DWORD* written, void* reserved) -> BOOL {
            EXPECT_EQ(reserved, nullptr);
            // Recorded before the error check, so a refused write is listed too.
            fake->console_writes.emplace_back(static_cast<const char16_t*>(units), count);
            if (fake->console_error != 0) {
                SetLastError(fake->console_error);
                return FALSE;
            }
            // The position in console_takes comes from the number of recorded writes: a test that
            // clears console_writes starts again at the first entry.
            const std::size_t call = fake->console_writes.size() - 1;
            *written = call < fake->console_takes.size() ? fake->console_takes[call] : count;
            return TRUE;
        }};
    ScopedCall<decltype(system_calls.NtWriteFile)> nt_write{
        system_calls.NtWriteFile,
        [](HANDLE file, HANDLE event, PIO_APC_ROUTINE apc, PVOID context, PIO_STATUS_BLOCK block,
           PVOID buffer, ULONG length, PLARGE_INTEGER offset, PULONG key) -> NTSTATUS {
            // With no event given, the system signals the file handle itself on completion, which
            // is why the replaced wait expects that same handle.
            fake->plain_arguments = file == fake->handle && event == nullptr && apc == nullptr &&
                                    context == nullptr && offset == nullptr && key == nullptr;
            fake->block_preset = block->Status == static_cast<NTSTATUS>(STATUS_PENDING) &&
                                 block->Information == 0;
            fake->byte_writes.emplace_back(static_cast<const char*>(buffer), length);
            const std::size_t call = fake->byte_writes.size() - 1;
            const ULONG_PTR taken = call < fake->byte_takes.size() ? fake->byte_takes[call] : length;
            fake->block = block;
            // The block stays untouched here; its final status and count appear only once the wait
            // has run.
            if (fake->pending) return static_cast<NTSTATUS>(STATUS_PENDING);
            block->Status = fake->write_status;
            // NTSTATUS is signed and error statuses have the top bit set, so a negative value
            // means failure and no bytes taken.
            block->Information = fake->write_status < 0 ? 0 : taken;
            return fake->write_status;
        }};
    ScopedCall<decltype(system_calls.WaitForSingleObject)> wait{
        system_calls.WaitForSingleObject, [](HANDLE handle, DWORD timeout) -> DWORD {
            ++fake->waits;
            EXPECT_EQ(handle, fake->handle);
            EXPECT_EQ(timeout, INFINITE);
            fake->block->Status = fake->completion_status;
            // A fixed count, shorter than the eight bytes the pending test sends, so that a result
            // of 5 can only have come from the block.
            fake->block->Information = fake->completion_status < 0 ? 0 : 5;
            return WAIT_OBJECT_0;
        }};
};

// Gives nothing when the failure has another form, so a comparison with an expected code fails
// cleanly instead of reading the wrong alternative.
[[nodiscard]] std::optional<std::int32_t> system_code(const Failure& failure)
{
    const auto* error = std::get_if<SystemError>(&failure.form);
    if (error == nullptr) return std::nullopt;
    return error->code;
}

TEST_F(StandardErrorTest, EmptyInputCallsNothing)
{
    Result<std::size_t> taken = write_standard_error("");
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(*taken, 0u);
    // Empty input has to succeed before the handle is looked up, so it succeeds even where there
    // is no standard error.
    EXPECT_EQ(state.handle_lookups, 0);
}

TEST_F(StandardErrorTest, MissingHandleIsAFailure)
{
    struct Case {
        HANDLE handle;
        DWORD last_error;
        std::int32_t expected;
    };
    // A null handle sets no error of its own, so a fixed code is expected; INVALID_HANDLE_VALUE
    // means the lookup failed, and its last error is passed on.
    const Case cases[] = {
        {nullptr, 0, ERROR_INVALID_HANDLE},
        {INVALID_HANDLE_VALUE, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        state.handle = c.handle;
        state.handle_error = c.last_error;
        Result<std::size_t> taken = write_standard_error("x");
        ASSERT_FALSE(taken.has_value());
        EXPECT_EQ(system_code(taken.error()), c.expected);
        EXPECT_TRUE(state.byte_writes.empty());
        EXPECT_TRUE(state.console_writes.empty());
    }
}

// A handle kept from an earlier write would miss a later SetStdHandle, such as the one in the pipe
// test below.
TEST_F(StandardErrorTest, HandleIsAskedOnEveryWrite)
{
    (void)write_standard_error("a");
    (void)write_standard_error("b");
    EXPECT_EQ(state.handle_lookups, 2);
}

TEST_F(StandardErrorTest, BytePathWritesTheBytesAsTheyStand)
{
    const std::string report = "\nthread 'main' (1) failed at src\\main:11:38:\nBłąd\n";
    Result<std::size_t> taken = write_standard_error(report);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(*taken, report.size());
    EXPECT_EQ(state.byte_writes, std::vector<std::string>{report});
    EXPECT_TRUE(state.plain_arguments);
    EXPECT_TRUE(state.block_preset);
    EXPECT_EQ(state.waits, 0);
}

// A short write is a success with a smaller count; going on with the rest is left to
// write_all_standard_error.
TEST_F(StandardErrorTest, BytePathTakesWhatTheBlockSays)
{
    state.byte_takes = {3};
    Result<std::size_t> taken = write_standard_error("abcdef");
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(*taken, 3u);
}

TEST_F(StandardErrorTest, BytePathFailureIsTheStatusAsAWindowsError)
{
    struct Case {
        NTSTATUS status;
        std::int32_t expected;
    };
    const Case cases[] = {
        {static_cast<NTSTATUS>(0xC0000022), ERROR_ACCESS_DENIED},  // STATUS_ACCESS_DENIED
        {static_cast<NTSTATUS>(0xC000014B), ERROR_BROKEN_PIPE},    // STATUS_PIPE_BROKEN
    };
    for (const Case& c : cases) {
        state.write_status = c.status;
        Result<std::size_t> taken = write_standard_error("abc");
        ASSERT_FALSE(taken.has_value());
        EXPECT_EQ(system_code(taken.error()), c.expected);
    }
}

TEST_F(StandardErrorTest, PendingWriteWaitsAndTakesTheBlock)
{
    state.pending = true;
    state.completion_status = 0;
    Result<std::size_t> taken = write_standard_error("abcdefgh");
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(*taken, 5u);  // the information that the completed block holds
    EXPECT_EQ(state.waits, 1);

    // `pending` is still set, so NtWriteFile answers as before and the failure can only be found
    // in the block after the wait.
    state.completion_status = static_cast<NTSTATUS>(0xC000014B);
    taken = write_standard_error("abcdefgh");
    ASSERT_FALSE(taken.has_value());
    EXPECT_EQ(system_code(taken.error()), ERROR_BROKEN_PIPE);
}

TEST_F(StandardErrorTest, Utf8ConsoleTakesTheBytePath)
{
    state.console = true;
    state.code_page = 65001;
    Result<std::size_t> taken = write_standard_error("Błąd\n");
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(state.byte_writes, std::vector<std::string>{"Błąd\n"});
    EXPECT_TRUE(state.console_writes.empty());
}

TEST_F(StandardErrorTest, OtherConsoleGetsUtf16)
{
    state.console = true;
    state.code_page = 852;
    const std::string text = "Nie udało się uruchomić procesu Java\n";
    Result<std::size_t> taken = write_standard_error(text);
    ASSERT_TRUE(taken.has_value());
    // The count is in bytes of the UTF-8 input, not in units written: the text is 37 units but 40
    // bytes, as ł, ę and ć take two each.
    EXPECT_EQ(*taken, text.size());
    EXPECT_EQ(state.console_writes,
              std::vector<std::u16string>{u"Nie udało się uruchomić procesu Java\n"});
    EXPECT_TRUE(state.byte_writes.empty());
}

// At most 4096 bytes go to one WriteConsoleW, never half a character.
TEST_F(StandardErrorTest, ConsoleCutsAtAWholeCharacterWithin4096Bytes)
{
    state.console = true;
    struct Case {
        std::size_t ascii;
        std::string tail;
        std::size_t expected;
    };
    const Case cases[] = {
        {5000, "", 4096},
        {4094, "ł", 4096},        // ends exactly at the limit
        {4095, "ł", 4095},        // two-byte letter across the limit
        {4094, "€", 4094},        // three bytes, two inside
        {4093, "😀", 4093},       // four bytes, three inside
        {4092, "😀", 4096},
        {10, "ł", 14},            // short input is taken whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ascii);
        state.console_writes.clear();
        // The "zz" carries the text past the limit even where the character ends on it: 4092 + 4 +
        // 2 = 4098 bytes, of which 4096 are taken.
        const std::string text = std::string(c.ascii, 'a') + c.tail + "zz";
        Result<std::size_t> taken = write_standard_error(text);
        ASSERT_TRUE(taken.has_value());
        EXPECT_EQ(*taken, std::min(c.expected, text.size()));
        ASSERT_EQ(state.console_writes.size(), 1u);
        EXPECT_LE(state.console_writes[0].size(), 4096u);
    }
}

TEST_F(StandardErrorTest, ConsolePartialWriteCountsUtf8Bytes)
{
    state.console = true;
    struct Case {
        DWORD units_written;
        std::size_t expected;
    };
    // "aół€b": 1 + 2 + 2 + 3 + 1 bytes.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 5}, {4, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units_written);
        state.console_writes.clear();
        state.console_takes = {c.units_written};
        Result<std::size_t> taken = write_standard_error("aół€b");
        ASSERT_TRUE(taken.has_value());
        EXPECT_EQ(*taken, c.expected);
        EXPECT_EQ(state.console_writes.size(), 1u);
    }
}

// A console that stops inside a surrogate pair gets the low half at once.
TEST_F(StandardErrorTest, ConsoleCompletesASplitSurrogatePair)
{
    state.console = true;
    // The first call takes "a" and the high half, the second refuses the low half. The result is
    // still 1 + 4 = 5: the character counts as taken whole, so a caller goes on at "b" and never
    // resumes inside it.
    state.console_takes = {2, 0};
    Result<std::size_t> taken = write_standard_error("a😀b");
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(*taken, 5u);
    ASSERT_EQ(state.console_writes.size(), 2u);
    EXPECT_EQ(state.console_writes[0], u"a😀b");
    EXPECT_EQ(state.console_writes[1], std::u16string(1, u"😀"[1]));
}

TEST_F(StandardErrorTest, ConsoleFailureIsTheLastError)
{
    state.console = true;
    state.console_error = ERROR_NO_DATA;
    Result<std::size_t> taken = write_standard_error("abc");
    ASSERT_FALSE(taken.has_value());
    EXPECT_EQ(system_code(taken.error()), ERROR_NO_DATA);
}

TEST_F(StandardErrorTest, WriteAllRepeatsUntilEveryByteIsTaken)
{
    // Each call is offered all that is left: ten bytes, then six, then two.
    state.byte_takes = {4, 4, 4};
    ASSERT_TRUE(write_all_standard_error("0123456789").has_value());
    EXPECT_EQ(state.byte_writes,
              (std::vector<std::string>{"0123456789", "456789", "89"}));

    state.console = true;
    // Three units, "łód", are 2 + 2 + 1 = 5 bytes, so the next write starts at "ź". It has no
    // entry in console_takes and is taken whole.
    state.console_takes = {3};
    ASSERT_TRUE(write_all_standard_error("łódź").has_value());
    EXPECT_EQ(state.console_writes, (std::vector<std::u16string>{u"łódź", u"ź"}));
}

TEST_F(StandardErrorTest, WriteAllStopsAtZeroOrAFailure)
{
    // The second write succeeds but takes nothing. Repeating it could go on for ever, so the loop
    // has to end with a failure of its own.
    state.byte_takes = {2, 0};
    Result<void> zero = write_all_standard_error("abcd");
    ASSERT_FALSE(zero.has_value());
    const auto* fixed = std::get_if<FixedMessageFailure>(&zero.error().form);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->category, ErrorCategory::WriteZero);
    EXPECT_EQ(fixed->text, "failed to write whole buffer");
    EXPECT_EQ(state.byte_writes.size(), 2u);

    // A failure of a single write comes out of the loop with its code unchanged.
    state.handle = nullptr;
    Result<void> missing = write_all_standard_error("abcd");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(system_code(missing.error()), ERROR_INVALID_HANDLE);
}

// The real pipe: what goes in comes out.
TEST(StandardErrorPipe, BytesArriveUnchanged)
{
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    // The text is 43 bytes, far below the 65536 asked for as the buffer, so the write can finish
    // although this same thread reads only afterwards.
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 1 << 16));
    HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, write_end);
    const std::string text = "Nie można znaleźć katalogu nadrzędnego\n";
    Result<void> written = write_all_standard_error(text);
    // Put back before the write end is closed and before the next assertion, which may leave the
    // test early: standard error must not stay on a closed pipe for the tests that follow.
    SetStdHandle(STD_ERROR_HANDLE, saved);
    CloseHandle(write_end);
    ASSERT_TRUE(written.has_value());
    std::string received(256, '\0');
    DWORD count = 0;
    ASSERT_TRUE(ReadFile(read_end, received.data(), 256, &count, nullptr));
    received.resize(count);
    CloseHandle(read_end);
    EXPECT_EQ(received, text);
}

}  // namespace
}  // namespace tovarn
