#include "platform/runtime_log_text.hpp"

#include "base/ascii_case.hpp"
#include "platform/native_path.hpp"

namespace tovarn {
namespace {

// The words of the lines about a run, after the time and the launcher's process id.
constexpr std::string_view starts_the_runtime = " starts the runtime";
constexpr std::string_view runtime_ended_with = ": the runtime ended with exit status ";
constexpr std::string_view launcher_ends = "the launcher ends";
constexpr std::string_view started_again = "it is started again";
constexpr std::string_view restart_bound_reached = "the restart bound is reached and the launcher ends";
constexpr std::string_view line_end = " ---\n";

// `value` in decimal with at least `width` digits, zeros in front.
void append_decimal(std::string& text, std::uint32_t value, int width = 1)
{
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = count; i < width; ++i) text += '0';
    while (count > 0) text += digits[--count];
}

// "--- 2026-03-05 14:07:09 +01:00 launcher process 4242", the start of every line the
// launcher writes about a run.
std::string line_head(const LocalTime& time, std::uint32_t process_id)
{
    std::string line = "--- ";
    append_decimal(line, time.year, 4);
    const struct {
        char before;
        std::uint16_t value;
    } fields[] = {{'-', time.month}, {'-', time.day}, {' ', time.hour}, {':', time.minute}, {':', time.second}};
    for (const auto& field : fields) {
        line += field.before;
        append_decimal(line, field.value, 2);
    }
    const int offset = time.utc_offset_minutes;
    const auto east = static_cast<std::uint32_t>(offset < 0 ? -offset : offset);
    line += offset < 0 ? " -" : " +";
    append_decimal(line, east / 60, 2);
    line += ':';
    append_decimal(line, east % 60, 2);
    line += " launcher process ";
    append_decimal(line, process_id);
    return line;
}

// Days from 1970-01-01 to the date, in the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto year_of_era = static_cast<unsigned>(year - era * 400);
    const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

std::int64_t seconds_of(const LocalTime& time)
{
    return ((days_from_civil(time.year, time.month, time.day) * 24 + time.hour) * 60 + time.minute) * 60 +
           time.second;
}

bool is_separator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

}  // namespace

bool is_device_name(std::u16string_view name)
{
    name = name.substr(0, name.find(u'.'));
    while (!name.empty() && name.back() == u' ') name.remove_suffix(1);
    for (std::u16string_view device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"}) {
        if (equal_ignoring_ascii_case(name, device)) return true;
    }
    if (name.size() != 4) return false;
    const std::u16string_view stem = name.substr(0, 3);
    if (!equal_ignoring_ascii_case(stem, u"COM") && !equal_ignoring_ascii_case(stem, u"LPT")) {
        return false;
    }
    const char16_t last = name[3];
    return (last >= u'0' && last <= u'9') || last == u'\u00B9' || last == u'\u00B2' ||
           last == u'\u00B3';
}

std::int16_t utc_offset_minutes(const LocalTime& local, const LocalTime& utc)
{
    const std::int64_t seconds = seconds_of(local) - seconds_of(utc);
    // Two readings of one moment agree in their seconds; rounded all the same, so that readings
    // a moment apart give the zone's minutes too.
    return static_cast<std::int16_t>((seconds + (seconds < 0 ? -30 : 30)) / 60);
}

std::string run_marker(const LocalTime& time, std::uint32_t process_id)
{
    std::string line = line_head(time, process_id);
    line += starts_the_runtime;
    line += line_end;
    return line;
}

std::string run_end_line(const LocalTime& time, std::uint32_t process_id, std::uint32_t exit_code,
                         RunFollowUp follow_up)
{
    std::string line = line_head(time, process_id);
    line += runtime_ended_with;
    append_decimal(line, exit_code);
    line += " (0x";
    for (int shift = 28; shift >= 0; shift -= 4) line += "0123456789ABCDEF"[(exit_code >> shift) & 0xF];
    line += "); ";
    switch (follow_up) {
    case RunFollowUp::End: line += launcher_ends; break;
    case RunFollowUp::Restart: line += started_again; break;
    case RunFollowUp::RestartBoundReached: line += restart_bound_reached; break;
    }
    line += line_end;
    return line;
}

bool names_a_device(std::u16string_view path)
{
    if (path.starts_with(u"\\\\.\\") || path.starts_with(u"//./")) return true;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = at;
        while (end < path.size() && !is_separator(path[end])) ++end;
        if (is_device_name(path.substr(at, end - at))) return true;
        at = end + 1;
    }
    return false;
}

std::optional<std::u16string> final_name_of(std::u16string_view path, std::u16string_view root_final)
{
    const std::optional<PathPrefix> prefix = parse_prefix(path);
    if (!prefix || prefix->kind == PathPrefixKind::Device || prefix->length >= path.size() ||
        path[prefix->length] != u'\\') {
        return std::nullopt;
    }
    std::u16string name(root_final);
    if (!name.ends_with(u'\\')) name += u'\\';
    name += path.substr(prefix->length + 1);
    return name;
}

std::optional<std::u16string> verbatim_name_of(std::u16string_view path)
{
    const std::optional<PathPrefix> prefix = parse_prefix(path);
    if (!prefix) return std::nullopt;
    // The root's own units, and what the verbatim form puts before them.
    std::u16string_view own = path.substr(0, prefix->length);
    std::u16string_view before;
    switch (prefix->kind) {
    case PathPrefixKind::Drive: before = u"\\\\?\\"; break;
    case PathPrefixKind::Unc: before = u"\\\\?\\UNC"; own.remove_prefix(1); break;
    case PathPrefixKind::Device: return std::nullopt;
    default: break;  // verbatim already
    }
    std::u16string root(before);
    root += own;
    return final_name_of(path, root);
}

}  // namespace tovarn
