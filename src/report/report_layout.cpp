#include "report/report_layout.hpp"

#include <cstring>

namespace tovarn {

// Staged when the pieces fit, so that a reader sees the block arrive whole; otherwise
// each piece goes out as it comes, and the first failed write ends the block. The bytes
// are the same either way. Nothing here allocates: the report may be about memory.
void write_pieces(ReportWriter write, std::initializer_list<std::string_view> pieces)
{
    std::size_t total = 0;
    for (std::string_view piece : pieces) total += piece.size();

    if (total <= header_stage_size) {
        char stage[header_stage_size];
        std::size_t used = 0;
        for (std::string_view piece : pieces) {
            if (piece.empty()) continue;
            std::memcpy(stage + used, piece.data(), piece.size());
            used += piece.size();
        }
        (void)write(std::string_view(stage, used));
        return;
    }
    for (std::string_view piece : pieces) {
        if (piece.empty()) continue;
        if (!write(piece)) return;
    }
}

BacktraceMode parse_backtrace_mode(std::optional<std::u16string_view> value)
{
    if (!value) return BacktraceMode::Off;
    if (*value == u"0") return BacktraceMode::Off;
    if (*value == u"full") return BacktraceMode::Full;
    return BacktraceMode::Short;
}

BacktraceMode backtrace_mode(ReportState& state, FunctionRef<BacktraceMode()> read)
{
    std::uint8_t stored = state.backtrace_mode.load();
    if (stored != 0) return static_cast<BacktraceMode>(stored);
    const auto mode = static_cast<std::uint8_t>(read());
    // Another thread may have stored its reading first; that one stands.
    if (state.backtrace_mode.compare_exchange_strong(stored, mode)) return static_cast<BacktraceMode>(mode);
    return static_cast<BacktraceMode>(stored);
}

NumberText decimal_text(std::uint64_t value)
{
    NumberText text;
    do {
        text.digits[--text.begin] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return text;
}

NumberText address_text(std::uint64_t value)
{
    constexpr char hex[] = "0123456789abcdef";
    NumberText text;
    for (int i = 0; i < 16; ++i) {
        text.digits[--text.begin] = hex[value & 0xF];
        value >>= 4;
    }
    text.digits[--text.begin] = 'x';
    text.digits[--text.begin] = '0';
    return text;
}

void write_header_block(ReportWriter write, const HeaderFields& fields)
{
    const NumberText thread_id = decimal_text(fields.thread_id);
    const NumberText line = decimal_text(fields.position.line);
    const NumberText column = decimal_text(fields.position.column);
    write_pieces(write, {"\nthread '", fields.thread_name, "' (", thread_id.view(), ") ",
                         failure_verb, " at ", fields.position.file, ":", line.view(), ":",
                         column.view(), ":\n", fields.text, "\n"});
}

void write_nested_failure(ReportWriter write, SourcePosition position, std::string_view text)
{
    const NumberText line = decimal_text(position.line);
    const NumberText column = decimal_text(position.column);
    write_pieces(write, {failure_verb, " at ", position.file, ":", line.view(), ":",
                         column.view(), ":\n", text, "\n", nested_failure_line});
}

void write_stack_overflow(ReportWriter write, std::string_view thread_name,
                          std::uint32_t thread_id)
{
    const NumberText id = decimal_text(thread_id);
    write_pieces(write, {"\nthread '", thread_name, "' (", id.view(), stack_overflow_suffix});
}

void write_allocation_failure(ReportWriter write, std::size_t size)
{
    const NumberText bytes = decimal_text(size);
    write_pieces(write, {allocation_failure_prefix, bytes.view(), allocation_failure_suffix});
}

void write_tail(ReportWriter write, BacktraceMode mode, ReportState& state,
                BacktraceWriter backtrace, bool note_always)
{
    if (mode != BacktraceMode::Off) {
        backtrace(write, mode);
        return;
    }
    // The exchange, not a load and a store: of two reports, only one writes the note.
    const bool first = state.first_report.exchange(false);
    if (first || note_always) (void)write(backtrace_note);
}

}  // namespace tovarn
