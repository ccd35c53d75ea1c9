// Fuzz target: parse_prefix, parent_folder and join_path.
//
// Input: lines (see fuzz_input.hpp). Every line is a path for the prefix and parent
// invariants; the first line is also a base, joined with the second line (when there is
// one) and with the plain names the launcher uses.
//
// Invariants, for any units (surrogates, NULs, either separator):
//   prefix   0. It is what the table of kinds gives (a reference written here from it).
//            1. Its length is at least 2 and at most the path's; it is read the same from
//               the prefix's own units; a verbatim kind begins with \\?\ written with
//               backslashes, Device with \\.\, Unc with two separators, Drive is a letter
//               and ":"; after a non-Drive prefix comes the end or a separator.
//            2. A path with no prefix does not begin with \\?\ or with a letter and ":".
//   parent   3. The parent is a leading part of the path, shorter than it, with the same
//               prefix; it never ends in a separator other than the root, nor (without a
//               verbatim prefix) in a "." component other than a leading "." .
//            4. It is exactly what the rules give (a reference written here from them,
//               taking only the prefix's extent from parse_prefix): none when the path has
//               no component, else all before the last component, trailing separators and
//               (without a verbatim prefix) "." components cut, never the prefix, the root
//               or a leading ".".
//   join     5. A component with a prefix replaces the base.
//            6. A base without a verbatim prefix (or an empty component): a rooted
//               component follows the base's prefix; any other follows the base, with one
//               backslash between them unless the base is empty, ends in a separator or is
//               a drive prefix alone.
//            7. A verbatim base and a non-empty component: the result begins with the
//               base's prefix, has no run of backslashes after it, and, when the component
//               holds no "/" and no "..", is the base's items and the component's (a root
//               cutting back to the prefix, "." skipped) written with single backslashes.
//            8. With a plain name (non-empty, no separator, no prefix, not "." or ".."):
//               the result ends with the name, and unless the name became a UNC share
//               (joined onto a bare server), its parent exists and is no longer than the
//               result without the name.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.hpp"
#include "platform/native_path.hpp"

namespace {

using namespace tovarn;
using namespace tovarn::fuzz;
using View = std::u16string_view;

bool is_sep(char16_t unit) { return unit == u'\\' || unit == u'/'; }
bool is_letter(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}
bool starts_with(View text, View start) { return text.substr(0, start.size()) == start; }
bool ends_with(View text, View end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

const char* kind_name(const std::optional<PathPrefix>& prefix)
{
    if (!prefix) return "none";
    switch (prefix->kind) {
    case PathPrefixKind::VerbatimUnc: return "VerbatimUnc";
    case PathPrefixKind::VerbatimDrive: return "VerbatimDrive";
    case PathPrefixKind::Verbatim: return "Verbatim";
    case PathPrefixKind::Device: return "Device";
    case PathPrefixKind::Unc: return "Unc";
    case PathPrefixKind::Drive: return "Drive";
    }
    return "?";
}

std::string show_prefix(const std::optional<PathPrefix>& prefix)
{
    return std::string(kind_name(prefix)) + (prefix ? " " + std::to_string(prefix->length) : "");
}

bool same_prefix(const std::optional<PathPrefix>& a, const std::optional<PathPrefix>& b)
{
    return a.has_value() == b.has_value() && (!a || (a->kind == b->kind && a->length == b->length));
}

// The prefix by the table of kinds, tried in order.
std::optional<PathPrefix> reference_prefix(View path)
{
    const std::size_t n = path.size();
    // Within the first 8 units a "/" stands for a backslash while the marks are read.
    const auto mark = [&](std::size_t i) {
        return i < n && (path[i] == u'\\' || (i < 8 && path[i] == u'/'));
    };
    const auto name_end = [&](std::size_t from, bool slash_ends) {
        std::size_t i = from;
        while (i < n && path[i] != u'\\' && !(slash_ends && path[i] == u'/'))
            ++i;
        return i;
    };
    if (starts_with(path, u"\\\\?\\")) {
        if (n >= 8 && path.substr(4, 3) == u"UNC" && mark(7)) {
            std::size_t end = name_end(8, false);
            if (end < n && name_end(end + 1, false) > end + 1) end = name_end(end + 1, false);
            return PathPrefix{PathPrefixKind::VerbatimUnc, end};
        }
        if (n >= 6 && is_letter(path[4]) && path[5] == u':' && (n == 6 || is_sep(path[6]))) {
            return PathPrefix{PathPrefixKind::VerbatimDrive, 6};
        }
        return PathPrefix{PathPrefixKind::Verbatim, name_end(4, false)};
    }
    if (mark(0) && mark(1)) {
        if (n >= 3 && path[2] == u'.' && mark(3)) {
            return PathPrefix{PathPrefixKind::Device, name_end(4, true)};
        }
        const std::size_t server_end = name_end(2, true);
        if (server_end == 2 || server_end == n) return std::nullopt;
        const std::size_t share_end = name_end(server_end + 1, true);
        if (share_end == server_end + 1) return std::nullopt;
        return PathPrefix{PathPrefixKind::Unc, share_end};
    }
    if (n >= 2 && is_letter(path[0]) && path[1] == u':')
        return PathPrefix{PathPrefixKind::Drive, 2};
    return std::nullopt;
}

void check_prefix(View path, const std::optional<PathPrefix>& prefix)
{
    check(same_prefix(prefix, reference_prefix(path)), "parse_prefix follows the table of kinds",
          [&] {
              return show(path) + " " + show_prefix(prefix) + ", by the table " +
                     show_prefix(reference_prefix(path));
          });
    const auto detail = [&] { return std::string(show(path) + " " + show_prefix(prefix)); };
    if (!prefix) {
        check(!starts_with(path, u"\\\\?\\"), "a \\\\?\\ path has a prefix", detail);
        check(!(path.size() >= 2 && is_letter(path[0]) && path[1] == u':'),
              "a drive path has a prefix", detail);
        return;
    }
    const std::size_t length = prefix->length;
    check(length >= 2 && length <= path.size(), "the prefix lies within the path", detail);
    check(same_prefix(parse_prefix(path.substr(0, length)), prefix),
          "the prefix reads the same alone", detail);
    const View mark = path.substr(0, 4);
    switch (prefix->kind) {
    case PathPrefixKind::VerbatimUnc:
    case PathPrefixKind::VerbatimDrive:
    case PathPrefixKind::Verbatim:
        check(mark == u"\\\\?\\", "a verbatim prefix begins with \\\\?\\", detail);
        check(is_verbatim(prefix->kind), "is_verbatim knows the verbatim kinds", detail);
        break;
    case PathPrefixKind::Device:
        check(mark.size() == 4 && is_sep(mark[0]) && is_sep(mark[1]) && mark[2] == u'.' &&
                  is_sep(mark[3]),
              "a device prefix begins with \\\\.\\", detail);
        check(!is_verbatim(prefix->kind), "a device prefix is not verbatim", detail);
        break;
    case PathPrefixKind::Unc:
        check(is_sep(path[0]) && is_sep(path[1]), "a UNC prefix begins with two separators",
              detail);
        check(!is_verbatim(prefix->kind), "a UNC prefix is not verbatim", detail);
        break;
    case PathPrefixKind::Drive:
        check(length == 2 && is_letter(path[0]) && path[1] == u':',
              "a drive prefix is a letter and a colon", detail);
        check(!is_verbatim(prefix->kind), "a drive prefix is not verbatim", detail);
        break;
    }
    if (prefix->kind == PathPrefixKind::VerbatimDrive) {
        check(length == 6 && is_letter(path[4]) && path[5] == u':',
              "a verbatim drive is \\\\?\\ a letter and a colon", detail);
    }
    if (prefix->kind != PathPrefixKind::Drive) {
        const bool verbatim = is_verbatim(prefix->kind);
        check(length == path.size() || path[length] == u'\\' ||
                  (path[length] == u'/' &&
                   (!verbatim || prefix->kind == PathPrefixKind::VerbatimDrive)),
              "a prefix ends at the end or before a separator", detail);
    }
}

// The parent folder by the rules, from the prefix's extent alone.
std::optional<std::u16string> reference_parent(View path, const std::optional<PathPrefix>& prefix)
{
    const std::size_t prefix_length = prefix ? prefix->length : 0;
    const bool verbatim = prefix && is_verbatim(prefix->kind);
    const auto separates = [&](char16_t unit) {
        return unit == u'\\' || (!verbatim && unit == u'/');
    };
    const bool rooted = prefix_length < path.size() && is_sep(path[prefix_length]);
    const std::size_t body = prefix_length + (rooted ? 1 : 0);
    const bool leading_dot = !rooted && (!prefix || prefix->kind == PathPrefixKind::Drive) &&
                             body < path.size() && path[body] == u'.' &&
                             (body + 1 == path.size() || separates(path[body + 1]));
    const std::size_t kept = body + (leading_dot ? 1 : 0); // never cut below this

    // The component that ends at `end`, and whether it is a "." that names nothing.
    const auto start_of = [&](std::size_t end) {
        std::size_t start = end;
        while (start > body && !separates(path[start - 1]))
            --start;
        return start;
    };
    const auto idle_dot = [&](std::size_t start, std::size_t end) {
        return !verbatim && end - start == 1 && path[start] == u'.';
    };

    std::size_t end = path.size();
    std::optional<std::size_t> last; // start of the last component
    while (end > kept) {
        if (separates(path[end - 1])) {
            --end;
            continue;
        }
        const std::size_t start = start_of(end);
        if (idle_dot(start, end)) {
            end = start;
            continue;
        }
        last = start;
        break;
    }
    std::size_t floor = kept;
    if (!last) {
        if (!leading_dot) return std::nullopt;
        last = body; // the leading "." is the last component
        floor = body;
    }
    std::size_t cut = *last;
    for (;;) {
        while (cut > floor && separates(path[cut - 1]))
            --cut;
        if (!verbatim && cut > floor && path[cut - 1] == u'.' &&
            (cut - 1 == body || separates(path[cut - 2]))) {
            --cut;
            continue;
        }
        break;
    }
    return std::u16string(path.substr(0, cut));
}

void check_parent(View path)
{
    const std::optional<PathPrefix> prefix = parse_prefix(path);
    check_prefix(path, prefix);
    const std::optional<NativePath> parent = parent_folder(NativePath{std::u16string(path)});
    const std::optional<std::u16string> expected = reference_parent(path, prefix);
    const auto detail = [&] {
        return std::string(show(path) + " " + show_prefix(prefix) + " -> " +
                           (parent ? show(parent->units) : "none") + ", by the rules " +
                           (expected ? show(*expected) : "none"));
    };
    check(parent.has_value() == expected.has_value() && (!parent || parent->units == *expected),
          "parent_folder follows the rules", detail);
    if (!parent) return;

    const View folder = parent->units;
    check(folder.size() < path.size() && starts_with(path, folder),
          "the parent is a shorter leading part", detail);
    check(same_prefix(parse_prefix(folder), prefix), "the parent keeps the prefix", detail);
    const std::size_t prefix_length = prefix ? prefix->length : 0;
    const bool verbatim = prefix && is_verbatim(prefix->kind);
    if (!folder.empty() && (folder.back() == u'\\' || (!verbatim && folder.back() == u'/'))) {
        check(folder.size() == prefix_length + 1, "only the root is left as a trailing separator",
              detail);
    }
    if (!verbatim && folder.size() > prefix_length) {
        const View rest = folder.substr(prefix_length);
        check(!ends_with(rest, u"\\.") && !ends_with(rest, u"/."), "no trailing \".\" component",
              detail);
    }
}

std::u16string expected_plain_join(View base, View component)
{
    const std::optional<PathPrefix> prefix = parse_prefix(base);
    if (!component.empty() && is_sep(component.front())) {
        return std::u16string(base.substr(0, prefix ? prefix->length : 0)) +
               std::u16string(component);
    }
    const bool drive_alone =
        prefix && prefix->kind == PathPrefixKind::Drive && prefix->length == base.size();
    const bool separator = !base.empty() && !is_sep(base.back()) && !drive_alone;
    return std::u16string(base) + (separator ? u"\\" : u"") + std::u16string(component);
}

// Rule 2 for a component without "/" and "..": the items written with single backslashes.
std::u16string expected_verbatim_join(View base, const PathPrefix& prefix, View component)
{
    std::vector<View> items{base.substr(0, prefix.length)};
    std::vector<bool> is_root{false};
    const auto add_components = [&](View text, std::size_t from, bool slash_separates) {
        std::size_t start = from;
        for (std::size_t i = from; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != u'\\' && !(slash_separates && text[i] == u'/'))
                continue;
            const View part = text.substr(start, i - start);
            if (!part.empty() && !(slash_separates && part == u".")) {
                items.push_back(part);
                is_root.push_back(false);
            }
            start = i + 1;
        }
    };
    const bool base_rooted = prefix.length < base.size() && is_sep(base[prefix.length]);
    if (base_rooted) items.push_back(u"\\"), is_root.push_back(true);
    add_components(base, prefix.length + (base_rooted ? 1 : 0), false);
    if (is_sep(component.front())) {
        items.resize(1), is_root.resize(1);
        items.push_back(u"\\"), is_root.push_back(true);
    }
    add_components(component, 0, true);

    std::u16string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0 && !is_root[i] && !is_root[i - 1]) out += u'\\';
        out += items[i];
    }
    return out;
}

bool is_plain_name(View name)
{
    return !name.empty() && name != u"." && name != u".." &&
           name.find_first_of(u"\\/") == View::npos && !parse_prefix(name);
}

void check_join(View base, View component)
{
    const std::u16string joined = join_path(NativePath{std::u16string(base)}, component).units;
    const std::optional<PathPrefix> base_prefix = parse_prefix(base);
    const auto detail = [&] {
        return std::string(show(base) + " + " + show(component) + " -> " + show(joined));
    };

    if (parse_prefix(component)) {
        check(joined == component, "a component with a prefix replaces the base", detail);
        return;
    }
    if (!base_prefix || !is_verbatim(base_prefix->kind) || component.empty()) {
        check(joined == expected_plain_join(base, component), "a plain join follows the rules",
              [&] {
                  return detail() + ", by the rules " + show(expected_plain_join(base, component));
              });
    } else {
        const View prefix_text = base.substr(0, base_prefix->length);
        check(starts_with(joined, prefix_text), "a verbatim join keeps the base's prefix", detail);
        check(View(joined).substr(prefix_text.size()).find(u"\\\\") == View::npos,
              "a verbatim join has single backslashes", detail);
        if (component.find(u'/') == View::npos && component.find(u"..") == View::npos) {
            const std::u16string expected = expected_verbatim_join(base, *base_prefix, component);
            check(joined == expected, "a verbatim join follows the rules",
                  [&] { return detail() + ", by the rules " + show(expected); });
        }
    }

    if (is_plain_name(component)) {
        check(ends_with(joined, component), "the join ends with the name", detail);
        // Joined onto a bare \\server (or \\?\UNC\server) the name becomes the share, part
        // of the prefix; otherwise it is the last component.
        const std::optional<PathPrefix> joined_prefix = parse_prefix(joined);
        if (joined_prefix && joined_prefix->length > joined.size() - component.size()) return;
        const std::optional<NativePath> parent = parent_folder(NativePath{joined});
        check(parent.has_value() && parent->units.size() <= joined.size() - component.size(),
              "the join has a parent without the name", detail);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::u16string> fields = decode_fields(data, size);
    for (const std::u16string& path : fields)
        check_parent(path);

    const View base = fields.front();
    if (fields.size() > 1) check_join(base, fields[1]);
    for (View name : {u"jre", u"javaw.exe", u"*"})
        check_join(base, name);

    // The launcher's own walk: the parent, then names joined onto it.
    if (auto parent = parent_folder(NativePath{fields.front()})) {
        check_join(parent->units, u"jre");
        check_parent(join_path(*parent, u"lib").units);
    }
    return 0;
}
