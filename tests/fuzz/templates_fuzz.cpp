// Fuzz target: expand_template.
//
// Input: lines (see fuzz_input.hpp). The first line is a template, the second the launcher
// folder (empty when there is none), each further line a variable, NAME=VALUE (the first
// "=" after the first unit ends the name; a line without one is skipped).
//
// Invariants, for any units (surrogates, NULs, either separator, braces anywhere):
//   1. A template without a brace comes back exactly.
//   2. Any text with each brace written twice comes back exactly as the text.
//   3. The template is resolved exactly when a reference reading of the syntax (written
//      here from the rules) finds it well formed, every variable it names set and not
//      empty, and the folder not empty where {app} appears.
//   4. The variables are asked for in the order of their tokens, each once per token, and
//      none after the first one that leaves the template unresolved; no variable is asked
//      for in a template the reference reads no token in.
//   5. With a folder, {app}\lib\* is the class path exactly (the folder joined with "lib",
//      then "*"); {app} alone is a leading part of it, ends in a separator only when the
//      folder does, and is absolute when the folder is.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.hpp"
#include "platform/native_path.hpp"
#include "template_expansion.hpp"

namespace {

using namespace tovarn;
using namespace tovarn::fuzz;
using View = std::u16string_view;

struct Variable {
    std::u16string name;
    std::u16string value;
};

struct Lookup {
    const std::vector<Variable>& variables;
    std::vector<std::u16string> asked;
    std::optional<std::u16string> operator()(View name)
    {
        asked.emplace_back(name);
        for (const Variable& variable : variables) {
            if (variable.name == name) return variable.value;
        }
        return std::nullopt;
    }
};

// What the reference reading of a template finds.
struct Reading {
    bool well_formed = true;
    bool uses_app = false;
    std::vector<std::u16string> names;  // of the {env:NAME} tokens, in order
};

// The syntax read as a state machine over the units, one at a time.
Reading read_syntax(View text)
{
    enum class State { Text, Open, Close, Token };
    Reading reading;
    State state = State::Text;
    std::u16string token;
    for (char16_t unit : text) {
        switch (state) {
        case State::Text:
            if (unit == u'{') state = State::Open;
            else if (unit == u'}') state = State::Close;
            break;
        case State::Close:
            if (unit != u'}') reading.well_formed = false;
            state = State::Text;
            break;
        case State::Open:
            if (unit == u'{') {
                state = State::Text;
                break;
            }
            token.clear();
            state = State::Token;
            [[fallthrough]];
        case State::Token:
            if (unit != u'}') {
                token.push_back(unit);
                break;
            }
            if (token == u"app") {
                reading.uses_app = true;
            } else if (token.size() > 4 && token.starts_with(u"env:") &&
                       token.find_first_of(View(u"={\0", 3), 4) == std::u16string::npos) {
                reading.names.push_back(token.substr(4));
            } else {
                reading.well_formed = false;
            }
            state = State::Text;
            break;
        }
        if (!reading.well_formed) return reading;
    }
    if (state != State::Text) reading.well_formed = false;
    return reading;
}

std::u16string with_braces_doubled(View text)
{
    std::u16string out;
    for (char16_t unit : text) {
        out.push_back(unit);
        if (unit == u'{' || unit == u'}') out.push_back(unit);
    }
    return out;
}

std::string show_all(const std::vector<std::u16string>& list)
{
    std::string text;
    for (const std::u16string& item : list) text += show(item) + " ";
    return text;
}

bool is_separator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::u16string> fields = decode_fields(data, size);
    const View text = fields[0];
    const NativePath folder{fields.size() > 1 ? fields[1] : std::u16string()};
    std::vector<Variable> variables;
    for (std::size_t i = 2; i < fields.size(); ++i) {
        const std::size_t eq = fields[i].find(u'=', 1);
        if (eq == std::u16string::npos) continue;
        variables.push_back({fields[i].substr(0, eq), fields[i].substr(eq + 1)});
    }
    const auto detail = [&] { return show(text) + " in " + show(folder.units); };

    Lookup lookup{variables, {}};
    const std::optional<std::u16string> expanded = expand_template(text, folder, lookup);

    if (text.find_first_of(u"{}") == View::npos) {
        check(expanded == std::u16string(text), "a template without a brace comes back exactly", detail);
    }
    {
        Lookup unused{variables, {}};
        check(expand_template(with_braces_doubled(text), folder, unused) == std::u16string(text),
              "doubled braces give the text back", detail);
    }

    const Reading reading = read_syntax(text);
    bool resolvable = reading.well_formed && (!reading.uses_app || !folder.units.empty());
    std::size_t first_unresolved = reading.names.size();
    for (std::size_t i = 0; i < reading.names.size(); ++i) {
        bool set = false;
        for (const Variable& variable : variables) {
            if (variable.name == reading.names[i]) {
                set = !variable.value.empty();
                break;
            }
        }
        if (!set) {
            resolvable = false;
            first_unresolved = i;
            break;
        }
    }
    check(expanded.has_value() == resolvable, "resolved exactly by the rules", [&] {
        return detail() + (expanded ? " resolved to " + show(*expanded) : " unresolved");
    });

    // The names asked are a leading part of the tokens' names (the reference stops at the
    // first fault, as the expansion does), all of them when the template is resolved, and
    // end at the first unresolved one.
    check(lookup.asked.size() <= reading.names.size(), "no more variables asked than the template names",
          [&] { return detail() + " asked " + show_all(lookup.asked); });
    for (std::size_t i = 0; i < lookup.asked.size() && i < reading.names.size(); ++i) {
        check(lookup.asked[i] == reading.names[i], "variables asked in the order of the tokens",
              [&] { return detail() + " asked " + show_all(lookup.asked); });
    }
    if (expanded) {
        check(lookup.asked == reading.names, "a resolved template asks for every variable once per token",
              [&] { return detail() + " asked " + show_all(lookup.asked); });
    } else if (reading.well_formed && first_unresolved < reading.names.size() &&
               (!reading.uses_app || !folder.units.empty())) {
        check(lookup.asked.size() == first_unresolved + 1, "nothing is asked after an unresolved variable",
              [&] { return detail() + " asked " + show_all(lookup.asked); });
    }

    if (!folder.units.empty()) {
        const std::u16string class_path = join_path(join_path(folder, u"lib"), u"*").units;
        Lookup none{variables, {}};
        const std::optional<std::u16string> in_class_path = expand_template(u"{app}\\lib\\*", folder, none);
        check(in_class_path == class_path, "{app}\\lib\\* is the class path", [&] {
            return show(folder.units) + " gives " + (in_class_path ? show(*in_class_path) : "none") +
                   ", the class path " + show(class_path);
        });
        const std::optional<std::u16string> alone = expand_template(u"{app}", folder, none);
        check(alone.has_value() && class_path.starts_with(*alone), "{app} begins the class path",
              [&] { return show(folder.units) + " gives " + (alone ? show(*alone) : "none"); });
        if (alone && !alone->empty() && is_separator(alone->back())) {
            check(is_separator(folder.units.back()) && alone->back() == folder.units.back(),
                  "{app} ends in a separator only when the folder does, with the same one",
                  [&] { return show(folder.units) + " gives " + show(*alone); });
        }
        if (is_absolute_path(folder.units)) {
            check(alone && is_absolute_path(*alone), "{app} of an absolute folder is absolute",
                  [&] { return show(folder.units) + " gives " + (alone ? show(*alone) : "none"); });
        }
    }
    return 0;
}
