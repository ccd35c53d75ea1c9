#include "report/report_layout.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tovarn {
namespace {

// Records each write-all it is given; fails the write numbered `fail_at` (from 0) and
// every later one when `fail_from_then_on`.
struct RecordingWriter {
    std::vector<std::string> writes;
    std::optional<std::size_t> fail_at;
    bool fail_from_then_on = false;

    Result<void> operator()(std::string_view bytes)
    {
        const std::size_t index = writes.size();
        writes.emplace_back(bytes);
        if (fail_at && (index == *fail_at || (fail_from_then_on && index > *fail_at))) {
            return system_failure(6);
        }
        return {};
    }
    [[nodiscard]] std::string joined() const
    {
        std::string all;
        for (const std::string& piece : writes) all += piece;
        return all;
    }
};

constexpr SourcePosition executable_path_position{"src\\main", 10, 39};
constexpr SourcePosition parent_folder_position{"src\\main", 11, 38};
constexpr SourcePosition spawn_position{"src\\main", 40, 10};
constexpr SourcePosition wait_position{"src\\main", 42, 18};

TEST(HeaderBlock, IsOneWriteForEachFailurePoint)
{
    struct Case {
        SourcePosition position;
        std::string_view text;
        std::string_view expected;
    };
    const Case cases[] = {
        {executable_path_position,
         "Nie udało się pobrać ścieżki pliku wykonywalnego: Os { code: 5, kind: "
         "PermissionDenied, message: \"Access denied.\" }",
         "\nthread 'main' (4242) failed at src\\main:10:39:\nNie udało się pobrać ścieżki pliku "
         "wykonywalnego: Os { code: 5, kind: PermissionDenied, message: \"Access denied.\" }\n"},
        {parent_folder_position, "Nie można znaleźć katalogu nadrzędnego",
         "\nthread 'main' (4242) failed at src\\main:11:38:\nNie można znaleźć katalogu "
         "nadrzędnego\n"},
        {spawn_position,
         "Nie udało się uruchomić procesu Java: Os { code: 2, kind: NotFound, message: \"File "
         "not found.\" }",
         "\nthread 'main' (4242) failed at src\\main:40:10:\nNie udało się uruchomić procesu "
         "Java: Os { code: 2, kind: NotFound, message: \"File not found.\" }\n"},
        {wait_position,
         "Błąd podczas działania aplikacji: Os { code: 6, kind: Uncategorized, message: "
         "\"Invalid handle.\" }",
         "\nthread 'main' (4242) failed at src\\main:42:18:\nBłąd podczas działania aplikacji: "
         "Os { code: 6, kind: Uncategorized, message: \"Invalid handle.\" }\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        RecordingWriter writer;
        write_header_block(writer, {"main", 4242, c.position, c.text});
        ASSERT_EQ(writer.writes.size(), 1u);
        EXPECT_EQ(writer.writes[0], c.expected);
    }
}

TEST(HeaderBlock, PrintsTheExtremesOfTheNumbers)
{
    RecordingWriter writer;
    write_header_block(writer, {"<unnamed>", 4294967295u, {"f", 4294967295u, 1}, ""});
    EXPECT_EQ(writer.joined(),
              "\nthread '<unnamed>' (4294967295) failed at f:4294967295:1:\n\n");
}

// The largest text that still fits the stage, and one byte more.
TEST(HeaderBlock, OverTheStageArrivesInPiecesWithTheSameBytes)
{
    const std::string frame = "\nthread 'main' (7) failed at src\\main:11:38:\n\n";
    const std::size_t fitting = header_stage_size - frame.size();
    for (std::size_t length : {fitting, fitting + 1, std::size_t{5000}}) {
        SCOPED_TRACE(length);
        const std::string text(length, 'x');
        RecordingWriter writer;
        write_header_block(writer, {"main", 7, parent_folder_position, text});
        EXPECT_EQ(writer.joined(), "\nthread 'main' (7) failed at src\\main:11:38:\n" + text + "\n");
        if (length == fitting) {
            EXPECT_EQ(writer.writes.size(), 1u);
        } else {
            EXPECT_GT(writer.writes.size(), 1u);
            for (const std::string& piece : writer.writes) EXPECT_FALSE(piece.empty());
        }
    }
}

TEST(HeaderBlock, PiecewiseStopsAtTheFirstFailedWrite)
{
    const std::string text(600, 'y');
    for (std::size_t failing : {std::size_t{0}, std::size_t{3}}) {
        SCOPED_TRACE(failing);
        RecordingWriter writer;
        writer.fail_at = failing;
        write_header_block(writer, {"main", 7, parent_folder_position, text});
        EXPECT_EQ(writer.writes.size(), failing + 1);
    }
}

TEST(HeaderBlock, StagedWriteIgnoresItsFailure)
{
    RecordingWriter writer;
    writer.fail_at = 0;
    write_header_block(writer, {"main", 7, parent_folder_position, "short"});
    EXPECT_EQ(writer.writes.size(), 1u);
}

TEST(BacktraceMode, ParsesTheVariableExactly)
{
    struct Case {
        std::optional<std::u16string_view> value;
        BacktraceMode expected;
    };
    const Case cases[] = {
        {std::nullopt, BacktraceMode::Off}, {u"0", BacktraceMode::Off},
        {u"full", BacktraceMode::Full},     {u"1", BacktraceMode::Short},
        {u"", BacktraceMode::Short},        {u"FULL", BacktraceMode::Short},
        {u"Full", BacktraceMode::Short},    {u"00", BacktraceMode::Short},
        {u"full ", BacktraceMode::Short},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? std::string(c.value->begin(), c.value->end()) : "unset");
        EXPECT_EQ(parse_backtrace_mode(c.value), c.expected);
    }
}

TEST(BacktraceMode, IsReadOnceAndKept)
{
    ReportState state;
    int reads = 0;
    auto read_full = [&] {
        ++reads;
        return BacktraceMode::Full;
    };
    EXPECT_EQ(backtrace_mode(state, read_full), BacktraceMode::Full);
    auto read_off = [&] {
        ++reads;
        return BacktraceMode::Off;
    };
    EXPECT_EQ(backtrace_mode(state, read_off), BacktraceMode::Full);
    EXPECT_EQ(reads, 1);
}

// A reading that loses the race to another thread's store gives way to it.
TEST(BacktraceMode, TheFirstStoredValueWins)
{
    ReportState state;
    auto read_racing = [&] {
        state.backtrace_mode.store(static_cast<std::uint8_t>(BacktraceMode::Short));
        return BacktraceMode::Full;
    };
    EXPECT_EQ(backtrace_mode(state, read_racing), BacktraceMode::Short);
    EXPECT_EQ(state.backtrace_mode.load(), static_cast<std::uint8_t>(BacktraceMode::Short));
}

TEST(Tail, FollowsTheMode)
{
    struct Case {
        BacktraceMode mode;
        bool note_always;
        std::vector<std::string> first, second;
    };
    const std::string note(backtrace_note);
    const std::vector<std::string> none;
    const Case cases[] = {
        {BacktraceMode::Off, false, {note}, none},
        {BacktraceMode::Off, true, {note}, {note}},
        {BacktraceMode::Short, false, {"trace:short"}, {"trace:short"}},
        {BacktraceMode::Full, false, {"trace:full"}, {"trace:full"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        ReportState state;
        auto trace = [](ReportWriter write, BacktraceMode mode) {
            (void)write(mode == BacktraceMode::Full ? "trace:full" : "trace:short");
        };
        RecordingWriter first;
        write_tail(first, c.mode, state, trace, c.note_always);
        EXPECT_EQ(first.writes, c.first);
        RecordingWriter second;
        write_tail(second, c.mode, state, trace, c.note_always);
        EXPECT_EQ(second.writes, c.second);
    }
}

// A backtrace does not use up the note: a later report without one still writes it.
TEST(Tail, NoteWaitsForTheFirstReportWithoutBacktrace)
{
    ReportState state;
    auto trace = [](ReportWriter write, BacktraceMode) { (void)write("trace"); };
    RecordingWriter writer;
    write_tail(writer, BacktraceMode::Short, state, trace);
    write_tail(writer, BacktraceMode::Off, state, trace);
    write_tail(writer, BacktraceMode::Off, state, trace);
    EXPECT_EQ(writer.writes, (std::vector<std::string>{"trace", std::string(backtrace_note)}));
}

TEST(Tail, NoteTextNamesTheVariable)
{
    EXPECT_EQ(backtrace_note,
              "note: set TOVARN_BACKTRACE=1 in the environment to see a backtrace of this failure\n");
}

TEST(OtherLines, HaveTheirLayout)
{
    RecordingWriter nested;
    write_nested_failure(nested, {"src\\report\\standard_error.cpp", 78, 9}, "bad text");
    EXPECT_EQ(nested.joined(),
              "failed at src\\report\\standard_error.cpp:78:9:\nbad text\n"
              "the thread failed again while reporting a failure; the process ends at once\n");

    RecordingWriter overflow;
    write_stack_overflow(overflow, "main", 31);
    EXPECT_EQ(overflow.writes,
              (std::vector<std::string>{"\nthread 'main' (31) has overflowed its stack\n"}));

    RecordingWriter allocation;
    write_allocation_failure(allocation, 18446744073709551615u);
    EXPECT_EQ(allocation.writes, (std::vector<std::string>{
                                     "memory allocation of 18446744073709551615 bytes failed\n"}));
}

TEST(Numbers, DecimalAndAddress)
{
    EXPECT_EQ(decimal_text(0).view(), "0");
    EXPECT_EQ(decimal_text(1203).view(), "1203");
    EXPECT_EQ(address_text(0x7ff6a1b2c3d4).view(), "0x00007ff6a1b2c3d4");
    EXPECT_EQ(address_text(~0ull).view(), "0xffffffffffffffff");
}

}  // namespace
}  // namespace tovarn
