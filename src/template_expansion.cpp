#include "template_expansion.hpp"

namespace tovarn {
namespace {

constexpr std::u16string_view app_token = u"app";
constexpr std::u16string_view env_token = u"env:";

bool is_separator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

// Whether the folder's last unit separates components: a backslash, or a slash where the
// path has no verbatim prefix (in one, a slash is part of a name).
bool ends_in_separator(std::u16string_view folder)
{
    if (folder.empty()) return false;
    if (folder.back() == u'\\') return true;
    const std::optional<PathPrefix> prefix = parse_prefix(folder);
    return folder.back() == u'/' && !(prefix && is_verbatim(prefix->kind));
}

// A name the configure step accepts: not empty, no "=" (which ends a name in the
// environment block), no "{" and no NUL.
bool is_variable_name(std::u16string_view name)
{
    return !name.empty() && name.find_first_of(std::u16string_view(u"={\0", 3)) ==
                                std::u16string_view::npos;
}

// The launcher folder in the two forms a template uses, worked out on first use.
class AppFolder {
public:
    explicit AppFolder(const NativePath& folder) : folder_(folder) {}

    // The folder with the separator that the class path writes after it (none after a
    // drive alone, C:): join_path's own result for a name, without the name.
    const std::u16string& before_name()
    {
        if (!before_name_) {
            std::u16string joined = join_path(folder_, u"x").units;
            joined.pop_back();
            before_name_ = std::move(joined);
        }
        return *before_name_;
    }

    // The folder itself, as the class path writes it: without a separator that only the
    // joining adds, with one that belongs to it (a root, E:\).
    std::u16string alone()
    {
        std::u16string units = before_name();
        if (!ends_in_separator(folder_.units) && !units.empty() && units.back() == u'\\') {
            units.pop_back();
        }
        return units;
    }

    [[nodiscard]] bool empty() const { return folder_.units.empty(); }

private:
    const NativePath& folder_;
    std::optional<std::u16string> before_name_;
};

}  // namespace

std::optional<std::u16string> expand_template(std::u16string_view text,
                                              const NativePath& launcher_folder,
                                              VariableLookup variable)
{
    AppFolder app(launcher_folder);
    std::u16string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const char16_t unit = text[at];
        if (unit == u'}') {
            if (at + 1 < text.size() && text[at + 1] == u'}') {
                out += u'}';
                at += 2;
                continue;
            }
            return std::nullopt;  // a lone closing brace
        }
        if (unit != u'{') {
            out += unit;
            ++at;
            continue;
        }
        if (at + 1 < text.size() && text[at + 1] == u'{') {
            out += u'{';
            at += 2;
            continue;
        }
        const std::size_t close = text.find(u'}', at + 1);
        if (close == std::u16string_view::npos) return std::nullopt;  // a lone opening brace
        const std::u16string_view token = text.substr(at + 1, close - at - 1);
        at = close + 1;

        if (token == app_token) {
            if (app.empty()) return std::nullopt;
            if (at < text.size() && is_separator(text[at])) {
                out += app.before_name();
                ++at;
            } else {
                out += app.alone();
            }
        } else if (token.starts_with(env_token) &&
                   is_variable_name(token.substr(env_token.size()))) {
            const std::optional<std::u16string> value = variable(token.substr(env_token.size()));
            if (!value || value->empty()) return std::nullopt;
            out += *value;
        } else {
            return std::nullopt;  // an unknown token, or a name that cannot be one
        }
    }
    return out;
}

}  // namespace tovarn
