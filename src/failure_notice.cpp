#include "failure_notice.hpp"

#include "base/unicode.hpp"

namespace tovarn {
namespace {

constexpr bool is_line_break(char16_t unit) { return unit == u'\r' || unit == u'\n'; }

// Each run of line breaks as one space: a system text of two lines reads as one.
void append_on_one_line(std::u16string& out, std::u16string_view text)
{
    bool in_break = false;
    for (const char16_t unit : text) {
        if (is_line_break(unit)) {
            if (!in_break) out += u' ';
            in_break = true;
            continue;
        }
        in_break = false;
        out += unit;
    }
}

}  // namespace

std::u16string failure_line(std::string_view what, std::optional<std::u16string_view> path,
                            const FailureReason& reason)
{
    std::u16string line = utf8_to_utf16_lossy(what);
    if (path && !reason.names_path) {
        line += u" (";
        line += *path;
        line += u')';
    }
    if (!reason.text.empty()) {
        line += u": ";
        append_on_one_line(line, reason.text);
    }
    return line;
}

std::u16string failure_notice_text(std::u16string_view release_text, std::u16string_view line,
                                   std::string_view report)
{
    std::u16string text(release_text);
    if (!line.empty()) {
        if (!text.empty()) text += u"\n\n";
        text += line;
    }
    // The report starts with a line feed of its own, so that it starts on a line: after the
    // text above and its line feed, that is the blank line. Its last line feed would be an
    // empty line at the foot of the box.
    if (text.empty() && report.starts_with('\n')) report.remove_prefix(1);
    if (report.ends_with('\n')) report.remove_suffix(1);
    if (!text.empty()) text += u'\n';
    text += utf8_to_utf16_lossy(report);
    return text;
}

}  // namespace tovarn
