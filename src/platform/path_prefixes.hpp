#pragma once

#include <string_view>

namespace tovarn {

// The marks at the start of a path that tell Windows how to read the rest: \\?\ passes
// the rest to the file system as it is, \\?\UNC\ does so for a share, \??\ names an object
// of the object manager, \\.\ a device.
inline constexpr std::u16string_view verbatim_prefix = u"\\\\?\\";
inline constexpr std::u16string_view verbatim_unc_prefix = u"\\\\?\\UNC\\";
inline constexpr std::u16string_view nt_object_prefix = u"\\??\\";
inline constexpr std::u16string_view device_prefix = u"\\\\.\\";

}  // namespace tovarn
