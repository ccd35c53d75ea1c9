// The icon fixtures as Windows loads them, image by image: every image of the icons that the
// configure step accepts loads at its own size, and the fixtures made to hold an image that
// Windows cannot decode give no icon for that image. So the refusals in the configure tests
// stand for real faults, and the good fixtures for icons that really load.
//
// Wine (8.0) is more lenient than the configure step's check in places, and the check
// stays strict there: it loads a PNG whose IDAT CRC is wrong (bad-crc.png), and bitmaps
// without their AND mask or with a header that breaks its rules (planes, bit count, height).
// Those refusals are tested on the check alone (check_icon_test.py). It also loads no PNG
// of 16 bits per channel, which the check accepts as the PNG format allows.
//
// Usage: icon_fixtures_load_test <icons folder> [GoogleTest options]

#include "base/win32.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::filesystem::path icons;

std::vector<std::uint8_t> read(const std::string& name) {
    std::ifstream file(icons / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct Image {
    int width;
    int height;
    std::vector<std::uint8_t> data;
};

// The images of an .ico at their directory entries' sizes, or a PNG file as one image.
std::vector<Image> images_of(const std::vector<std::uint8_t>& file) {
    const auto u32 = [&](std::size_t at, bool big_endian) {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= std::uint32_t{file.at(at + (big_endian ? 3 - i : i))} << 8 * i;
        }
        return value;
    };
    if (file.size() >= 24 && file[0] == 0x89) {
        return {{static_cast<int>(u32(16, true)), static_cast<int>(u32(20, true)), file}};
    }
    std::vector<Image> images;
    const std::size_t count = file.at(4) | file.at(5) << 8;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * i;
        const std::size_t size = u32(entry + 8, false);
        const std::size_t offset = u32(entry + 12, false);
        const auto begin = file.begin() + static_cast<std::ptrdiff_t>(offset);
        images.push_back({file.at(entry) == 0 ? 256 : file[entry],
                          file.at(entry + 1) == 0 ? 256 : file[entry + 1],
                          {begin, begin + static_cast<std::ptrdiff_t>(size)}});
    }
    return images;
}

// An icon's pixel size from its colour bitmap, "no icon" when there is none.
std::string loaded_size(HICON icon) {
    if (icon == nullptr) return "no icon";
    ICONINFO info{};
    BITMAP colour{};
    if (GetIconInfo(icon, &info)) {
        if (info.hbmColor != nullptr) GetObjectW(info.hbmColor, sizeof colour, &colour);
        if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
        if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    }
    DestroyIcon(icon);
    return std::to_string(colour.bmWidth) + " x " + std::to_string(colour.bmHeight);
}

std::string size_text(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// The images (numbered from 1) that Windows cannot decode; every other image loads.
struct Fixture {
    const char* name;
    std::vector<std::size_t> broken;
};

TEST(IconFixtures, LoadAsTheCheckSays) {
    const Fixture fixtures[] = {
        {"square-48.png", {}},
        {"square-256.png", {}},
        {"two-images.ico", {}},
        {"bitmaps.ico", {}},
        {"png-kinds.ico", {}},
        {"corrupt-idat.png", {1}},
        {"junk-image.ico", {1}},
        {"corrupt-png-image.ico", {2}},
    };
    for (const Fixture& fixture : fixtures) {
        const auto file = read(fixture.name);
        ASSERT_FALSE(file.empty()) << "cannot read " << fixture.name;
        const auto images = images_of(file);
        for (std::size_t number = 1; number <= images.size(); ++number) {
            const Image& image = images[number - 1];
            SCOPED_TRACE(std::string(fixture.name) + ", image " + std::to_string(number) + ", " +
                         size_text(image.width, image.height));
            const bool broken = std::find(fixture.broken.begin(), fixture.broken.end(), number) !=
                                fixture.broken.end();
            const std::string expected = broken ? "no icon" : size_text(image.width, image.height);
            EXPECT_EQ(loaded_size(CreateIconFromResourceEx(
                          const_cast<PBYTE>(image.data.data()), static_cast<DWORD>(image.data.size()),
                          TRUE, 0x00030000, image.width, image.height, 0)),
                      expected)
                << "CreateIconFromResourceEx";
            if (file[0] == 0x89) continue;
            // An .ico file as the shell opens one: LoadImageW picks the image of this size.
            const std::wstring path = (icons / fixture.name).wstring();
            EXPECT_EQ(loaded_size(static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON,
                                                                image.width, image.height,
                                                                LR_LOADFROMFILE))),
                      expected)
                << "LoadImageW of the file";
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the cases, as ctest does before it runs them one by one, reads no file.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <icons folder>\n", argv[0]);
        return 2;
    }
    icons = argv[1];
    return RUN_ALL_TESTS();
}
