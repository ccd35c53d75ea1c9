/*
 * One forward scan that steps over each escape or insert whole, so that the second percent sign of
 * "%%1" does not start an insert.
 */
#include "report/message_inserts.hpp"

namespace tovarn {
namespace {

constexpr bool is_digit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

}  // namespace

MessageInserts message_inserts(std::u16string_view text)
{
    MessageInserts inserts;
    std::size_t at = 0;
    while (at < text.size()) {
        // A percent sign in last place is plain text, which keeps the read of the next unit in
        // range.
        if (text[at] != u'%' || at + 1 == text.size()) {
            ++at;
            continue;
        }
        const char16_t next = text[at + 1];
        // %0 ends the message; it and every other escape is two units.
        if (!is_digit(next) || next == u'0') {
            at += 2;
            continue;
        }
        int number = next - u'0';
        at += 2;
        if (at < text.size() && is_digit(text[at])) number = number * 10 + (text[at++] - u'0');
        ++inserts.count;
        if (number == 1) inserts.first = true;
        if (at < text.size() && text[at] == u'!') {
            const std::size_t close = text.find(u'!', at + 1);
            // A format with no closing mark counts as no string, and the scan then ends; an empty
            // one (%1!!) is refused too.
            if (close == std::u16string_view::npos || text.substr(at + 1, close - at - 1) != u"s") {
                inserts.strings_only = false;
            }
            at = close == std::u16string_view::npos ? text.size() : close + 1;
        }
    }
    return inserts;
}

}  // namespace tovarn
