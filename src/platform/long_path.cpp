#include "platform/long_path.hpp"

#include <cstdint>
#include <string_view>

#include "base/system_calls.hpp"
#include "base/wide_buffer.hpp"
#include "platform/path_prefixes.hpp"

namespace tovarn {

namespace {

// Below this many units with the terminator, an absolute drive or share path passes the
// MAX_PATH limit of file calls as it is; GetFullPathNameW output of 247 units or more
// needs the verbatim prefix.
constexpr std::size_t short_path_limit = 248;
constexpr std::size_t long_full_path = 247;

bool is_separator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

bool is_short_absolute(std::u16string_view w)
{
    if (w.size() + 1 >= short_path_limit) return false;
    const bool drive_form = w.size() >= 2 && !is_separator(w[0]) && w[1] == u':';
    if (drive_form && (w.size() == 2 || is_separator(w[2]))) return true;
    return w.size() >= 2 && is_separator(w[0]) && is_separator(w[1]);
}

// The prefix that lets a full path past MAX_PATH, chosen by the path's form and put in
// place of the path's own mark: before a drive, instead of \\.\ for a device, instead of
// \\ for a share.
std::u16string with_verbatim_prefix(std::u16string full)
{
    const std::u16string_view f = full;
    if (f.size() >= 3 && f[1] == u':' && f[2] == u'\\') {
        full.insert(0, verbatim_prefix);
    } else if (f.starts_with(device_prefix)) {
        full.replace(0, device_prefix.size(), verbatim_prefix);
    } else if (f.starts_with(u"\\\\") && !f.starts_with(verbatim_prefix)) {
        full.replace(0, 2, verbatim_unc_prefix);
    }
    // Anything else (verbatim already, an object name, a relative form) stays as it is.
    return full;
}

}  // namespace

Result<std::u16string> full_path_name(const std::u16string& path)
{
    return fill_wide_buffer([&](char16_t* buffer, std::uint32_t size) -> std::uint32_t {
        return system_calls.GetFullPathNameW(as_wide(path), size,
                                             reinterpret_cast<wchar_t*>(buffer), nullptr);
    });
}

Result<std::u16string> to_extended_length_form(std::u16string wide, bool prefer_verbatim)
{
    const std::u16string_view w = wide;
    if (w.empty() || w.starts_with(verbatim_prefix) || w.starts_with(nt_object_prefix)) {
        return wide;
    }
    if (is_short_absolute(w)) return wide;

    Result<std::u16string> full = full_path_name(wide);
    if (!full) return full;
    if (prefer_verbatim || full->size() >= long_full_path) {
        return with_verbatim_prefix(std::move(*full));
    }
    return full;
}

}  // namespace tovarn
