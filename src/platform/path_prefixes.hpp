#pragma once

#include <string_view>

namespace tovarn {

// The marks at the start of a path that tell Windows how to read the rest.
inline constexpr std::u16string_view verbatim_prefix = u"\\\\?\\";          // \\?\ : as it is
inline constexpr std::u16string_view verbatim_unc_prefix = u"\\\\?\\UNC\\";  // \\?\UNC\ : a share
inline constexpr std::u16string_view nt_object_prefix = u"\\??\\";          // \??\ : an object name
inline constexpr std::u16string_view device_prefix = u"\\\\.\\";            // \\.\ : a device

}  // namespace tovarn
