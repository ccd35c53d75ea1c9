// Loads the launcher's icon as the shell and a window do: LoadImageW on the icon group at
// the sizes that Explorer and the taskbar ask for, and each icon image through
// CreateIconFromResourceEx, from the launcher mapped as a resource file. Windows decodes an
// icon image only here, when it is first drawn; an image it cannot decode gives no icon.

#include "base/win32.hpp"
#include "launcher_under_test.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

namespace image {
namespace {

constexpr WORD icon_group_id = 1;
// What CreateIconFromResourceEx is told the resource format is (3.0, the only one).
constexpr DWORD icon_format = 0x00030000;

// The launcher loaded as data: its resources can be read, and none of its code runs.
class LauncherResources {
public:
    LauncherResources()
        : module_(LoadLibraryExW(launcher_path.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)),
          error_(GetLastError()) {}
    ~LauncherResources() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    LauncherResources(const LauncherResources&) = delete;
    LauncherResources& operator=(const LauncherResources&) = delete;

    HMODULE module() const { return module_; }
    DWORD error() const { return error_; }

    // A resource's bytes, or an empty span.
    std::span<const std::uint8_t> data(WORD id, LPCWSTR type) const {
        HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(id), type);
        if (found == nullptr) return {};
        HGLOBAL loaded = LoadResource(module_, found);
        const void* bytes = loaded == nullptr ? nullptr : LockResource(loaded);
        if (bytes == nullptr) return {};
        return {static_cast<const std::uint8_t*>(bytes), SizeofResource(module_, found)};
    }

private:
    HMODULE module_;
    DWORD error_;
};

// An icon's pixel size, from its colour bitmap ("0 x 0" when it has none).
std::string icon_size(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return "unknown: GetIconInfo failed";
    BITMAP colour{};
    if (info.hbmColor != nullptr) GetObjectW(info.hbmColor, sizeof colour, &colour);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    return std::to_string(colour.bmWidth) + " x " + std::to_string(colour.bmHeight);
}

std::string size_text(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

TEST(IconLoads, GroupLoadsAtTheSizesTheShellAsksFor) {
    const LauncherResources launcher;
    ASSERT_NE(launcher.module(), nullptr) << "LoadLibraryExW as a data file failed, error "
                                          << launcher.error();
    for (const int size : {16, 20, 24, 32, 40, 48, 64, 96, 256}) {
        SetLastError(0);
        const auto icon = static_cast<HICON>(LoadImageW(
            launcher.module(), MAKEINTRESOURCEW(icon_group_id), IMAGE_ICON, size, size, 0));
        const DWORD error = GetLastError();
        EXPECT_NE(icon, nullptr) << "LoadImageW of icon group " << icon_group_id << " at "
                                 << size_text(size, size) << " failed, error " << error;
        if (icon == nullptr) continue;
        EXPECT_EQ(icon_size(icon), size_text(size, size)) << "the icon LoadImageW made";
        DestroyIcon(icon);
    }
}

TEST(IconLoads, EachImageLoadsAtTheSizeOfItsEntry) {
    const LauncherResources launcher;
    ASSERT_NE(launcher.module(), nullptr) << "LoadLibraryExW as a data file failed, error "
                                          << launcher.error();
    const auto group = launcher.data(icon_group_id, MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u) << "icon group " << icon_group_id;
    const std::size_t entries = group[4] | group[5] << 8;
    ASSERT_GE(group.size(), 6 + 14 * entries) << "icon group " << icon_group_id;
    for (std::size_t i = 0; i < entries; ++i) {
        // GRPICONDIRENTRY: width, height (0 for 256), ..., the icon's ID in its last 2 bytes.
        const std::uint8_t* entry = group.data() + 6 + 14 * i;
        const int width = entry[0] == 0 ? 256 : entry[0];
        const int height = entry[1] == 0 ? 256 : entry[1];
        const WORD id = static_cast<WORD>(entry[12] | entry[13] << 8);
        SCOPED_TRACE("entry " + std::to_string(i + 1) + ", icon " + std::to_string(id) + ", " +
                     size_text(width, height));
        const auto image = launcher.data(id, MAKEINTRESOURCEW(3));  // RT_ICON
        ASSERT_FALSE(image.empty()) << "no icon resource " << id;
        SetLastError(0);
        HICON icon = CreateIconFromResourceEx(const_cast<PBYTE>(image.data()),
                                              static_cast<DWORD>(image.size()), TRUE,
                                              icon_format, width, height, 0);
        const DWORD error = GetLastError();
        EXPECT_NE(icon, nullptr) << "CreateIconFromResourceEx of its " << image.size()
                                 << " bytes failed, error " << error;
        if (icon == nullptr) continue;
        EXPECT_EQ(icon_size(icon), size_text(width, height)) << "the icon it made";
        DestroyIcon(icon);
    }
}

}  // namespace
}  // namespace image
