// Fuzz target: to_lossy_text.
//
// Input: units (see fuzz_input.hpp), a line feed byte being the unit 0x000A.
//
// Invariants:
//   1. The text has as many units as the path (a pair stays a pair, an unpaired surrogate
//      becomes the one unit U+FFFD).
//   2. Unit by unit, the text is the path's unit, except where the path holds an unpaired
//      surrogate (a lead not followed by a trail, a trail not preceded by a lead), which
//      became U+FFFD.
//   3. The text is valid UTF-16: no unpaired surrogate.
//   4. A path that is valid UTF-16 comes back exactly.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "platform/native_path.hpp"

namespace {

using namespace tovarn;
using namespace tovarn::fuzz;

bool is_lead(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_trail(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Which units of `units` are unpaired surrogates.
std::vector<bool> unpaired(std::u16string_view units)
{
    std::vector<bool> marks(units.size(), false);
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (is_lead(units[i]) && i + 1 < units.size() && is_trail(units[i + 1])) {
            ++i; // a pair
        } else if (is_lead(units[i]) || is_trail(units[i])) {
            marks[i] = true;
        }
    }
    return marks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string units = decode_units(data, size);
    const std::u16string text = to_lossy_text(NativePath{units});

    check(text.size() == units.size(), "as many units as the path",
          [&] { return show(units) + " -> " + show(text); });
    const std::vector<bool> marks = unpaired(units);
    bool valid = true;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t want = marks[i] ? u'\uFFFD' : units[i];
        check(text[i] == want, "each unit kept, each unpaired surrogate U+FFFD",
              [&] { return show(units) + " -> " + show(text); });
        valid = valid && !marks[i];
    }
    for (bool mark : unpaired(text))
        check(!mark, "the text is valid UTF-16", [&] { return show(text); });
    if (valid) check(text == units, "valid UTF-16 comes back exactly", [&] { return show(units); });
    return 0;
}
