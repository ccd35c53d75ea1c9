#include "report/standard_error.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <source_location>

#include "base/fail_fast.hpp"
#include "base/last_error.hpp"
#include "base/system_calls.hpp"
#include "base/unicode.hpp"
#include "report/fatal.hpp"
#include "report/report_layout.hpp"

namespace tovarn {
namespace {

// A console takes UTF-16 through WriteConsoleW, at most this many bytes per write.
constexpr std::size_t console_chunk = 4096;

constexpr UINT utf8_code_page = 65001;

constexpr std::string_view conversion_failed =
    "the report could not be converted to UTF-16 for the console";
// The position that the report shows for a failure raised in this file.
SourcePosition here(std::source_location at = std::source_location::current())
{
    return {"src\\report\\standard_error.cpp", at.line(), at.column()};
}

// The first `limit` bytes or fewer, cut back so that no UTF-8 character is split. Never
// cut to nothing: bytes that are no UTF-8 go to the converter, which refuses them.
[[nodiscard]] std::size_t whole_characters(std::string_view bytes, std::size_t limit)
{
    const std::size_t end = std::min(bytes.size(), limit);
    for (std::size_t back = 1; back <= max_utf8_bytes && back <= end; ++back) {
        const auto unit = static_cast<unsigned char>(bytes[end - back]);
        if (is_utf8_continuation(unit)) continue;  // keep looking for the sequence's start
        if (utf8_sequence_length(unit) <= back || end - back == 0) return end;
        return end - back;
    }
    return end;
}

// The UTF-8 length of the first `count` units; a surrogate pair is 4 bytes, counted at
// its lead unit, so that a count that ends between the two halves covers the pair.
[[nodiscard]] std::size_t utf8_length_of_units(const wchar_t* units, DWORD count)
{
    std::size_t bytes = 0;
    for (DWORD i = 0; i < count; ++i) {
        const auto unit = static_cast<char16_t>(units[i]);
        if (is_lead_surrogate(unit)) bytes += max_utf8_bytes;
        else if (!is_trail_surrogate(unit)) bytes += utf8_length(unit);
    }
    return bytes;
}

// A console whose output code page is not UTF-8 would show the bytes in that code page;
// UTF-16 through WriteConsoleW shows them as they are meant.
Result<std::size_t> write_console(HANDLE console, std::string_view bytes)
{
    const std::size_t taken = whole_characters(bytes, console_chunk);
    wchar_t units[console_chunk];
    const int count = system_calls.MultiByteToWideChar(utf8_code_page, MB_ERR_INVALID_CHARS,
                                                       bytes.data(), static_cast<int>(taken),
                                                       units, static_cast<int>(console_chunk));
    if (count == 0) {
        // Raised inside the report that is being written, so it ends the process.
        fail_fatal(conversion_failed, here());
    }

    DWORD written = 0;
    if (!system_calls.WriteConsoleW(console, units, static_cast<DWORD>(count), &written, nullptr)) {
        return last_error();
    }
    if (written >= static_cast<DWORD>(count)) return taken;

    // A console that stops between the two halves of a pair gets the second half now,
    // so that what it shows stays whole; the pair was counted with its first half.
    if (written > 0 && is_trail_surrogate(static_cast<char16_t>(units[written]))) {
        DWORD ignored = 0;
        (void)system_calls.WriteConsoleW(console, units + written, 1, &ignored, nullptr);
    }
    return utf8_length_of_units(units, written);
}

// Set when the line about a write that never completed is on its way, so that the same
// fault while writing it ends the process without a second attempt.
std::atomic<bool> pending_abort{false};

[[noreturn]] void abort_on_pending_write()
{
    if (!pending_abort.exchange(true)) (void)write_all_standard_error(write_still_pending_line);
    fail_fast();
}

Result<std::size_t> write_bytes(HANDLE file, std::string_view bytes)
{
    const auto length = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 0xFFFFFFFFu));
    IO_STATUS_BLOCK status_block{};
    status_block.Status = static_cast<NTSTATUS>(STATUS_PENDING);
    status_block.Information = 0;
    NTSTATUS status = system_calls.NtWriteFile(file, nullptr, nullptr, nullptr, &status_block,
                                               const_cast<char*>(bytes.data()), length, nullptr,
                                               nullptr);
    if (status == static_cast<NTSTATUS>(STATUS_PENDING)) {
        // A handle opened for overlapped I/O: the write goes on after the call returns.
        (void)system_calls.WaitForSingleObject(file, INFINITE);
        status = status_block.Status;
        if (status == static_cast<NTSTATUS>(STATUS_PENDING)) abort_on_pending_write();
    }
    if (status < 0) {
        return error_from(system_calls.RtlNtStatusToDosError(status));
    }
    return static_cast<std::size_t>(status_block.Information);
}

}  // namespace

Result<std::size_t> write_standard_error(std::string_view bytes)
{
    if (bytes.empty()) return 0;

    // Asked every time: a handle kept from an earlier write may have been closed or
    // replaced since. A GUI program normally has none (NULL), which is no error Windows
    // has set, hence ERROR_INVALID_HANDLE.
    HANDLE handle = system_calls.GetStdHandle(STD_ERROR_HANDLE);
    if (handle == nullptr) return system_failure(ERROR_INVALID_HANDLE);
    if (handle == INVALID_HANDLE_VALUE) return last_error();

    DWORD mode = 0;
    if (system_calls.GetConsoleMode(handle, &mode) &&
        system_calls.GetConsoleOutputCP() != utf8_code_page) {
        return write_console(handle, bytes);
    }
    return write_bytes(handle, bytes);
}

Result<void> write_all_standard_error(std::string_view bytes)
{
    while (!bytes.empty()) {
        TOVARN_TRY(const std::size_t taken, write_standard_error(bytes));
        if (taken == 0) return fixed_failure(failed_to_write_whole_buffer);
        bytes.remove_prefix(std::min(taken, bytes.size()));
    }
    return {};
}

}  // namespace tovarn
