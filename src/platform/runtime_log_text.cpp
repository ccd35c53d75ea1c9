#include "platform/runtime_log_text.hpp"

#include "base/ascii_case.hpp"

namespace tovarn {
namespace {

// Writes `value` in decimal with at least `width` digits, zeros in front, ending at `end`;
// gives where the digits begin.
char* digits_before(char* end, unsigned value, int width)
{
    do {
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
        --width;
    } while (value != 0 || width > 0);
    return end;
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

std::string run_marker(const LocalTime& time, std::uint32_t process_id)
{
    // Filled from the end: "--- YYYY-MM-DD hh:mm:ss launcher process N starts the runtime ---\n".
    constexpr std::string_view tail = " starts the runtime ---\n";
    char buffer[96];
    char* end = buffer + sizeof buffer - tail.size();
    tail.copy(end, tail.size());
    char* at = digits_before(end, process_id, 1);
    const std::string_view process = " launcher process ";
    at -= process.size();
    process.copy(at, process.size());
    const struct {
        unsigned value;
        int width;
        char before;
    } fields[] = {{time.second, 2, ':'}, {time.minute, 2, ':'}, {time.hour, 2, ' '},
                  {time.day, 2, '-'},    {time.month, 2, '-'},  {time.year, 4, ' '}};
    for (const auto& field : fields) {
        at = digits_before(at, field.value, field.width);
        *--at = field.before;
    }
    at -= 3;
    std::string_view("---").copy(at, 3);
    return std::string(at, static_cast<std::size_t>(buffer + sizeof buffer - at));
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

}  // namespace tovarn
