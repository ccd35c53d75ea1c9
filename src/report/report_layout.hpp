#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "base/failure.hpp"
#include "base/function_ref.hpp"
#include "base/source_position.hpp"

namespace tovarn {

// One write-all to standard error: every byte, or the failure that stopped it.
using ReportWriter = FunctionRef<Result<void>(std::string_view bytes)>;

enum class BacktraceMode : std::uint8_t { Off = 1, Short, Full };

inline constexpr std::u16string_view backtrace_variable = u"TOVARN_BACKTRACE";

inline constexpr std::string_view failure_verb = "failed";
inline constexpr std::string_view main_thread_name = "main";
inline constexpr std::string_view unnamed_thread_name = "<unnamed>";

inline constexpr std::string_view backtrace_note =
    "note: set TOVARN_BACKTRACE=1 in the environment to see a backtrace of this failure\n";
inline constexpr std::string_view short_backtrace_note =
    "note: only the frames of the run are shown; set TOVARN_BACKTRACE=full to see every "
    "frame\n";
inline constexpr std::string_view nested_failure_line =
    "the thread failed again while reporting a failure; the process ends at once\n";
inline constexpr std::string_view allocation_failure_prefix = "memory allocation of ";
inline constexpr std::string_view allocation_failure_suffix = " bytes failed\n";
inline constexpr std::string_view allocation_recursion_line =
    "skipping backtrace printing to avoid potential recursion\n";
inline constexpr std::string_view write_still_pending_line =
    "fatal runtime error: I/O error: operation failed to complete synchronously, aborting\n";
inline constexpr std::string_view stack_overflow_suffix = ") has overflowed its stack\n";

// The header block is staged here so that it normally reaches standard error whole, in
// one write and without allocation.
inline constexpr std::size_t header_stage_size = 512;

// Process-wide report state. The mode is stored once (the first stored value wins); the
// first-report flag is cleared by the one report that writes the note line.
struct ReportState {
    std::atomic<std::uint8_t> backtrace_mode{0};  // 0: not read yet
    std::atomic<bool> first_report{true};
};

// The value of the backtrace variable, if it is set: "0" is Off, "full" is Full, any
// other value (the empty one, "1" and "FULL" included) is Short; unset is Off.
[[nodiscard]] BacktraceMode parse_backtrace_mode(std::optional<std::u16string_view> value);

// The mode of `state`, read with `read` the first time it is needed.
[[nodiscard]] BacktraceMode backtrace_mode(ReportState& state, FunctionRef<BacktraceMode()> read);

// The digits of an unsigned value, in a buffer that the caller keeps.
struct NumberText {
    char digits[24];
    std::uint8_t begin = sizeof(digits);
    [[nodiscard]] std::string_view view() const
    {
        return {digits + begin, sizeof(digits) - static_cast<std::size_t>(begin)};
    }
};
[[nodiscard]] NumberText decimal_text(std::uint64_t value);
// "0x" and 16 lowercase hexadecimal digits.
[[nodiscard]] NumberText address_text(std::uint64_t value);

// The pieces as one write-all when together they fit the stage; otherwise one write-all
// each, stopping at the first that fails. Allocates nothing.
void write_pieces(ReportWriter write, std::initializer_list<std::string_view> pieces);

struct HeaderFields {
    std::string_view thread_name;
    std::uint32_t thread_id;
    SourcePosition position;
    std::string_view text;
};

// "\nthread 'main' (TID) failed at FILE:LINE:COLUMN:\nTEXT\n": one write-all when it fits
// the stage, otherwise piece by piece, stopping at the first write that fails.
void write_header_block(ReportWriter write, const HeaderFields& fields);

// A fatal failure raised while its thread was writing a report: "failed at POSITION:",
// the text, and the line saying that the process aborts.
void write_nested_failure(ReportWriter write, SourcePosition position, std::string_view text);

// "\nthread 'NAME' (TID) has overflowed its stack\n", as one write.
void write_stack_overflow(ReportWriter write, std::string_view thread_name,
                          std::uint32_t thread_id);

// "memory allocation of N bytes failed\n", as one write.
void write_allocation_failure(ReportWriter write, std::size_t size);

// Writes a backtrace of the failing thread, the full or the short form.
using BacktraceWriter = FunctionRef<void(ReportWriter write, BacktraceMode mode)>;

// What follows the header: by mode, the note line (once per process, or every time when
// `note_always`) or a backtrace.
void write_tail(ReportWriter write, BacktraceMode mode, ReportState& state,
                BacktraceWriter backtrace, bool note_always = false);

}  // namespace tovarn
