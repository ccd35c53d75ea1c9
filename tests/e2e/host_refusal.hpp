#pragma once

// The launcher's report for a runtime that could not be started, as the end-to-end tests
// expect it byte for byte; how a creation that the host refused tells itself apart from a
// fault of the launcher; and how many such refusals a test lets pass.
//
// Now and then Wine's CreateProcessW fails with ERROR_INTERNAL_ERROR for no fault of the
// caller, in the launcher (which must report it as any other failed creation: status 101,
// the spawn failure with code 1359) or in the test itself. A test recognises exactly those
// two endings, and nothing else, as a refusal of the host. Pure data and decisions here;
// the launches that apply them are in launch_harness.hpp.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "report/report_layout.hpp"

namespace tovarn::e2e::harness {

// The system's text for an error code as the report shows it: FormatMessageW without
// inserts, trailing white space removed.
inline std::wstring system_text(DWORD code)
{
    wchar_t buffer[2048] = {};
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                   buffer, 2048, nullptr);
    std::wstring text(buffer, n);
    const std::wstring_view white = L"\t\n\v\f\r \u0085\u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005"
                                    L"\u2006\u2007\u2008\u2009\u200a\u2028\u2029\u202f\u205f\u3000";
    while (!text.empty() && white.find(text.back()) != std::wstring_view::npos) text.pop_back();
    return text;
}

// The quoted form, for the characters that system texts hold: the short escapes, code
// point escapes for controls and the invisible spaces and marks, the rest as itself.
inline std::string quoted_form(std::wstring_view text)
{
    std::string out = "\"";
    for (wchar_t unit : text) {
        switch (unit) {
        case L'"': out += "\\\""; continue;
        case L'\\': out += "\\\\"; continue;
        case L'\0': out += "\\0"; continue;
        case L'\t': out += "\\t"; continue;
        case L'\r': out += "\\r"; continue;
        case L'\n': out += "\\n"; continue;
        default: break;
        }
        const unsigned point = unit;
        const bool invisible = point < 0x20 || (point >= 0x7F && point <= 0xA0) || point == 0xAD ||
                               (point >= 0x2000 && point <= 0x200F) || (point >= 0x2028 && point <= 0x202F) ||
                               (point >= 0x205F && point <= 0x206F) || point == 0x3000 || point == 0xFEFF;
        if (invisible) {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\u{%x}", point);
            out += escape;
        } else {
            char bytes[4];
            out.append(bytes, static_cast<std::size_t>(
                                  WideCharToMultiByte(CP_UTF8, 0, &unit, 1, bytes, sizeof bytes, nullptr, nullptr)));
        }
    }
    return out + "\"";
}

// The categories of the codes that starting a program from a file or a folder can give.
inline const char* category_name(DWORD code)
{
    switch (code) {
    case 2: case 3: return "NotFound";
    case 5: return "PermissionDenied";
    case 267: return "NotADirectory";
    case 336: return "IsADirectory";
    default: return "Uncategorized";
    }
}

// The report's first three lines for a launcher whose runtime cannot be started.
inline std::string spawn_failure_header(DWORD thread_id, DWORD code)
{
    return "\nthread 'main' (" + std::to_string(thread_id) + ") " + std::string(failure_verb) +
           " at src\\main:40:10:\n" + "Nie udało się uruchomić procesu Java: Os { code: " + std::to_string(code) +
           ", kind: " + category_name(code) + ", message: " + quoted_form(system_text(code)) + " }\n";
}

// The code with which Wine refuses a process creation now and then.
inline constexpr DWORD host_refusal_code = ERROR_INTERNAL_ERROR;

// True when a launcher ended exactly as one whose creation of the runtime the host refused:
// status 101 and, on its standard error, the spawn failure with code 1359 and the note line
// (the report of a first failure with no backtrace variable set), nothing more or less.
inline bool is_host_refusal(std::optional<DWORD> exit_code, DWORD thread_id, std::string_view report)
{
    return exit_code == 101u &&
           report == spawn_failure_header(thread_id, host_refusal_code) + std::string(backtrace_note);
}

// How one start of the launcher ended, as far as the test saw it.
struct Ended {
    std::optional<DWORD> creation_error;  // the test's own CreateProcessW failed with this code
    std::optional<DWORD> exit_code;       // nothing: not started, or not ended within its bound
    DWORD process_id = 0;
    DWORD thread_id = 0;
    // What the launcher wrote to standard error, read once it had ended; nothing when its
    // standard error was not on the test's pipe, so the ending cannot be told apart.
    std::optional<std::string> report;
    // The launcher's own job, read once it had ended, for launches placed in one.
    std::optional<JOBOBJECT_BASIC_ACCOUNTING_INFORMATION> job;

    [[nodiscard]] bool started() const { return process_id != 0; }
};

// The end of an attempt whose CreateProcessW failed with `code`.
inline Ended failed_creation(DWORD code)
{
    Ended ended;
    ended.creation_error = code;
    return ended;
}

// A refusal of the host: the launcher ended as one whose creation of the runtime was
// refused, or the test's creation of the launcher was.
inline bool is_host_refusal(const Ended& ended)
{
    return ended.creation_error == host_refusal_code ||
           (ended.report && is_host_refusal(ended.exit_code, ended.thread_id, *ended.report));
}

// Refusals of the host that one test lets pass, each with a fresh start of the launch. At
// the rate measured (two in about 7,600 creations) the longest test, some thousand
// creations, sees a fourth about once in a few thousand runs; more refusals than that
// point at a defect, which is better reported than retried away.
inline constexpr unsigned host_refusal_retries = 3;

struct Decision {
    enum Kind { Accept, Retry, GiveUp } kind = Accept;
    std::string message;  // for a retry and for giving up: the attempt and its report
};

// The count of the retries of one test.
class RetryBudget {
public:
    explicit RetryBudget(unsigned limit = host_refusal_retries) : limit_(limit) {}

    // What to do after one attempt: anything but a refusal of the host is accepted, to pass
    // or fail as the test says; a refusal is retried while the budget lasts.
    [[nodiscard]] Decision decide(const Ended& ended)
    {
        if (!is_host_refusal(ended)) return {};
        std::string what = ended.creation_error
                               ? "the test's own CreateProcessW failed with error " +
                                     std::to_string(*ended.creation_error)
                               : "launcher " + std::to_string(ended.process_id) +
                                     " ended with 101; standard error:\n" + *ended.report;
        if (used_ == limit_) {
            return {Decision::GiveUp, "host refusal not retried, the retry limit of this test (" +
                                          std::to_string(limit_) + ") is reached: " + what};
        }
        ++used_;
        return {Decision::Retry,
                "host refusal " + std::to_string(used_) + " of at most " + std::to_string(limit_) +
                    " in this test, launch started again: " + what};
    }

    [[nodiscard]] unsigned used() const { return used_; }

private:
    unsigned limit_;
    unsigned used_ = 0;
};

}  // namespace tovarn::e2e::harness
