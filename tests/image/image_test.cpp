// Checks the finished launcher as Windows and the shell see it: the headers, what it
// imports, and its resources (icon group, icon images, version block), against the release
// inputs it was configured with (configured_image.hpp) and the icon file they name.
//
// Usage: image_tests <launcher folder> <icon file> [GoogleTest options]

#include "configured_image.hpp"
#include "launcher_under_test.hpp"
#include "pe_image.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace image {

std::filesystem::path launcher_path;

namespace {

std::optional<PeImage> launcher;
std::vector<std::uint8_t> icon_file;

// The icon file as the image should hold it: one PNG stored as it is, or an .ico's images.
std::size_t icon_count() {
    return configured::icon_is_ico ? parse_ico(icon_file).images.size() : 1;
}

std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

// --- Headers ------------------------------------------------------------------------------

struct HeaderField {
    const char* name;
    std::uint64_t actual;
    std::uint64_t expected;
};

TEST(Headers, HaveTheExpectedValues) {
    const FileHeader& file = launcher->file_header();
    const OptionalHeader& optional = launcher->optional_header();
    const HeaderField fields[] = {
        {"FileHeader.Machine (x86-64)", file.machine, 0x8664},
        {"FileHeader.TimeDateStamp", file.time_date_stamp, 0},
        {"OptionalHeader.Magic (PE32+)", optional.magic, 0x20B},
        {configured::subsystem == 3 ? "OptionalHeader.Subsystem (Windows console)"
                                    : "OptionalHeader.Subsystem (Windows GUI)",
         optional.subsystem, configured::subsystem},
        {"OptionalHeader.MajorSubsystemVersion", optional.major_subsystem_version, 6},
        {"OptionalHeader.MinorSubsystemVersion", optional.minor_subsystem_version, 0},
    };
    for (const auto& field : fields) {
        EXPECT_EQ(hex(field.actual), hex(field.expected)) << field.name;
    }
}

struct Flag {
    const char* field;
    const char* name;
    std::uint16_t value;
    std::uint16_t bit;
};

TEST(Headers, SetTheExpectedFlags) {
    const std::uint16_t dll = launcher->optional_header().dll_characteristics;
    const std::uint16_t file = launcher->file_header().characteristics;
    const Flag flags[] = {
        {"DllCharacteristics", "IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE", dll, 0x0040},
        {"DllCharacteristics", "IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA", dll, 0x0020},
        {"DllCharacteristics", "IMAGE_DLLCHARACTERISTICS_NX_COMPAT", dll, 0x0100},
        {"DllCharacteristics", "IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE", dll, 0x8000},
        {"FileHeader.Characteristics", "IMAGE_FILE_LARGE_ADDRESS_AWARE", file, 0x0020},
        {"FileHeader.Characteristics", "IMAGE_FILE_EXECUTABLE_IMAGE", file, 0x0002},
    };
    for (const auto& flag : flags) {
        EXPECT_TRUE((flag.value & flag.bit) == flag.bit)
            << flag.field << " is " << hex(flag.value) << ": " << flag.name << " ("
            << hex(flag.bit) << ") is not set";
    }
}

// --- Imports ------------------------------------------------------------------------------

// DLL names compare case-insensitively.
std::string lower(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

bool is_system_dll(const std::string& name) {
    static const char* const allowed[] = {"kernel32.dll", "ntdll.dll", "msvcrt.dll"};
    return std::find(std::begin(allowed), std::end(allowed), lower(name)) != std::end(allowed);
}

TEST(Imports, AreOnlyWindowsOwnDlls) {
    const auto imported = launcher->imported_dlls();
    const auto delayed = launcher->delay_imported_dlls();
    EXPECT_TRUE(std::any_of(imported.begin(), imported.end(),
                            [](const std::string& n) { return lower(n) == "kernel32.dll"; }))
        << "KERNEL32.dll is not among the imports: " << join(imported);
    for (const auto& name : imported) {
        EXPECT_TRUE(is_system_dll(name))
            << "imports " << name << "; expected only KERNEL32.dll, ntdll.dll, msvcrt.dll";
    }
    EXPECT_TRUE(delayed.empty()) << "delay-imports " << join(delayed) << "; expected none";
}

// --- Resources ----------------------------------------------------------------------------

constexpr std::uint32_t rt_icon = 3;
constexpr std::uint32_t rt_group_icon = 14;
constexpr std::uint32_t rt_version = 16;
constexpr std::uint32_t english_united_states = 1033;

std::string keys(const std::vector<ResourceNode>& nodes) {
    std::vector<std::string> out;
    for (const auto& node : nodes) out.push_back(node.key.describe());
    return "[" + join(out) + "]";
}

// "[1, 2, ..., count]", as keys() writes resource IDs.
std::string ids(std::size_t count) {
    std::vector<std::string> out;
    for (std::size_t id = 1; id <= count; ++id) out.push_back(std::to_string(id));
    return "[" + join(out) + "]";
}

TEST(Resources, AreExactlyIconIconGroupAndVersion) {
    const ResourceTable table = launcher->resources();
    EXPECT_EQ(hex(table.time_date_stamp), hex(0)) << "resource directory TimeDateStamp";
    EXPECT_EQ(keys(table.entries), "[3, 14, 16]")
        << "resource types; expected RT_ICON 3, RT_GROUP_ICON 14, RT_VERSION 16 and no other";
    for (const ResourceNode& type : table.entries) {
        SCOPED_TRACE("resource type " + type.key.describe());
        ASSERT_FALSE(type.is_leaf) << "a type entry points at data, not at a table of names";
        // One icon per image of the icon file; one icon group, one version block.
        const std::size_t count = type.key.id == rt_icon ? icon_count() : 1;
        ASSERT_EQ(keys(type.children), ids(count)) << "names under the type";
        for (const ResourceNode& name : type.children) {
            ASSERT_FALSE(name.is_leaf) << "the name entry points at data, not at languages";
            ASSERT_EQ(keys(name.children), "[" + std::to_string(english_united_states) + "]")
                << "languages of resource " << name.key.describe() << "; expected only 1033";
            EXPECT_TRUE(name.children.front().is_leaf) << "the language entry is not a data entry";
        }
    }
}

// The data of resource (type, id, 1033); fails the calling test when it is not there.
const std::vector<std::uint8_t>* resource_data(std::uint32_t type, std::uint32_t id = 1) {
    static const ResourceTable table = launcher->resources();
    for (const ResourceNode& t : table.entries) {
        if (t.key.is_name || t.key.id != type) continue;
        for (const ResourceNode& n : t.children) {
            if (n.key.is_name || n.key.id != id) continue;
            for (const ResourceNode& l : n.children) {
                if (!l.key.is_name && l.key.id == english_united_states && l.is_leaf) {
                    return &l.data;
                }
            }
        }
    }
    ADD_FAILURE() << "no resource of type " << type << ", ID " << id << ", language 1033";
    return nullptr;
}

void expect_entry(const IconGroupEntry& actual, const IconGroupEntry& expected) {
    const HeaderField fields[] = {
        {"GRPICONDIRENTRY.bWidth (0: 256 or more)", actual.width, expected.width},
        {"GRPICONDIRENTRY.bHeight (0: 256 or more)", actual.height, expected.height},
        {"GRPICONDIRENTRY.bColorCount", actual.colour_count, expected.colour_count},
        {"GRPICONDIRENTRY.bReserved", actual.reserved, expected.reserved},
        {"GRPICONDIRENTRY.wPlanes", actual.planes, expected.planes},
        {"GRPICONDIRENTRY.wBitCount", actual.bit_count, expected.bit_count},
        {"GRPICONDIRENTRY.dwBytesInRes", actual.bytes_in_resource, expected.bytes_in_resource},
        {"GRPICONDIRENTRY.nId", actual.id, expected.id},
    };
    for (const auto& field : fields) {
        EXPECT_EQ(field.actual, field.expected) << field.name;
    }
}

// A PNG's entry: its size (0 for 256 pixels or more) and byte count from the file, and
// for the rest the same fields for every PNG (24 bits per pixel, whatever the alpha).
IconGroupEntry png_entry(const std::vector<std::uint8_t>& file) {
    const PngInfo png = parse_png(file);
    const auto size_byte = [](std::uint32_t pixels) {
        return static_cast<std::uint8_t>(pixels < 256 ? pixels : 0);
    };
    return {size_byte(png.width), size_byte(png.height), 0, 0, 1, 24,
            static_cast<std::uint32_t>(file.size()), 1};
}

TEST(Resources, IconGroupHasAnEntryForEachIcon) {
    const auto* data = resource_data(rt_group_icon);
    ASSERT_NE(data, nullptr);
    const IconGroup group = parse_icon_group(*data);
    EXPECT_EQ(group.reserved, 0) << "GRPICONDIR.idReserved";
    EXPECT_EQ(group.type, 1) << "GRPICONDIR.idType (1: icon)";
    std::vector<IconGroupEntry> expected;
    if (configured::icon_is_ico) {
        // The .ico's own entries, in its order, naming icons 1, 2, ...
        for (const IcoImage& image : parse_ico(icon_file).images) {
            expected.push_back(image.entry);
            expected.back().id = static_cast<std::uint16_t>(expected.size());
        }
    } else {
        expected.push_back(png_entry(icon_file));
    }
    ASSERT_EQ(group.entries.size(), expected.size()) << "GRPICONDIR.idCount";
    EXPECT_EQ(group.stored_size, 6u + 14u * expected.size()) << "bytes in the icon group resource";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        expect_entry(group.entries[i], expected[i]);
    }
}

TEST(Resources, IconIsTheSquareRgbaPngOfTheIconFile) {
    if (configured::icon_is_ico) GTEST_SKIP() << "the icon file is an .ico";
    const auto* data = resource_data(rt_icon);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->size(), icon_file.size()) << "bytes in the icon resource";
    const PngInfo png = parse_png(*data);
    const PngInfo file = parse_png(icon_file);
    const HeaderField fields[] = {
        {"IHDR width", png.width, file.width},
        {"IHDR height (square)", png.height, file.width},
        {"IHDR bit depth", png.bit_depth, 8},
        {"IHDR colour type (6: RGBA)", png.colour_type, 6},
        {"IHDR compression method", png.compression, 0},
        {"IHDR filter method", png.filter, 0},
        {"IHDR interlace method (0: none)", png.interlace, 0},
    };
    for (const auto& field : fields) {
        EXPECT_EQ(field.actual, field.expected) << field.name;
    }
    bool has_image_data = false;
    for (const PngChunk& chunk : png.chunks) {
        EXPECT_TRUE(chunk.crc_matches) << "CRC of the " << chunk.kind << " chunk";
        has_image_data = has_image_data || chunk.kind == "IDAT";
    }
    EXPECT_TRUE(has_image_data) << "the PNG has no IDAT chunk";
    EXPECT_EQ(png.chunks.back().kind, "IEND") << "last chunk of the PNG";
    // The build must embed the icon file that the inputs name, not a stale copy.
    EXPECT_TRUE(*data == icon_file) << "the icon resource differs from the icon file ("
                                    << icon_file.size() << " bytes)";
}

TEST(Resources, IconsAreTheImagesOfTheIcoFile) {
    if (!configured::icon_is_ico) GTEST_SKIP() << "the icon file is a PNG";
    const IcoFile ico = parse_ico(icon_file);
    for (std::size_t i = 0; i < ico.images.size(); ++i) {
        const auto id = static_cast<std::uint32_t>(i + 1);
        const auto* data = resource_data(rt_icon, id);
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(*data == ico.images[i].data)
            << "icon " << id << " (" << data->size() << " bytes) differs from image " << id
            << " of the icon file (" << ico.images[i].data.size() << " bytes)";
    }
}

// --- Version block ------------------------------------------------------------------------

const VersionNode* child(const VersionNode& node, const std::string& key) {
    for (const VersionNode& c : node.children) {
        if (c.key == key) return &c;
    }
    return nullptr;
}

std::string child_keys(const VersionNode& node) {
    std::vector<std::string> out;
    for (const VersionNode& c : node.children) out.push_back("\"" + c.key + "\"");
    return "[" + join(out) + "]";
}

class VersionBlock : public testing::Test {
protected:
    void SetUp() override {
        const auto* data = resource_data(rt_version);
        ASSERT_NE(data, nullptr);
        root = parse_version_block(*data);
    }
    VersionNode root;
};

// The configured version's numbers, padded with zeros to four: 1.2.3 is 1.2.3.0.
std::array<std::uint32_t, 4> version_numbers() {
    std::array<std::uint32_t, 4> numbers{};
    std::size_t part = 0;
    for (char16_t unit : configured::version) {
        if (unit == u'.') {
            ++part;
        } else if (part < numbers.size()) {
            numbers[part] = numbers[part] * 10 + static_cast<std::uint32_t>(unit - u'0');
        }
    }
    return numbers;
}

TEST_F(VersionBlock, FixedPartHasTheExpectedValues) {
    EXPECT_EQ(root.key, "VS_VERSION_INFO") << "key of the root block";
    EXPECT_EQ(root.type, 0) << "wType of the root block (0: binary)";
    const FixedFileInfo f = parse_fixed_file_info(root.value);
    const auto v = version_numbers();
    const std::uint32_t ms = v[0] << 16 | v[1];
    const std::uint32_t ls = v[2] << 16 | v[3];
    const std::string version = escape(configured::version);
    const HeaderField fields[] = {
        {"dwSignature", f.signature, 0xFEEF04BD},
        {"dwStrucVersion", f.struct_version, 0x00010000},
        {"dwFileVersionMS", f.file_version_ms, ms},
        {"dwFileVersionLS", f.file_version_ls, ls},
        {"dwProductVersionMS", f.product_version_ms, ms},
        {"dwProductVersionLS", f.product_version_ls, ls},
        {"dwFileFlagsMask", f.file_flags_mask, 0x3F},
        {"dwFileFlags", f.file_flags, 0},
        {"dwFileOS (VOS_NT_WINDOWS32)", f.file_os, 0x00040004},
        {"dwFileType (VFT_APP)", f.file_type, 1},
        {"dwFileSubtype", f.file_subtype, 0},
        {"dwFileDateMS", f.file_date_ms, 0},
        {"dwFileDateLS", f.file_date_ls, 0},
    };
    for (const auto& field : fields) {
        EXPECT_EQ(hex(field.actual), hex(field.expected))
            << "VS_FIXEDFILEINFO." << field.name << " (version " << version << ")";
    }
}

TEST_F(VersionBlock, HoldsStringFileInfoAndVarFileInfo) {
    EXPECT_EQ(root.children.size(), 2u)
        << "blocks in VS_VERSIONINFO: " << child_keys(root)
        << "; expected \"StringFileInfo\" and \"VarFileInfo\"";
    EXPECT_NE(child(root, "StringFileInfo"), nullptr) << "blocks: " << child_keys(root);
    EXPECT_NE(child(root, "VarFileInfo"), nullptr) << "blocks: " << child_keys(root);
}

// The string table: the four strings of every image, then CompanyName and LegalCopyright
// when they are set, then OriginalFilename and InternalName when the launcher is renamed.
// The file description is the product name unless it is set; the version strings are the
// version text, or the version as given without one.
std::vector<std::pair<std::string, std::u16string>> expected_strings() {
    using configured::file_description;
    using configured::version_text;
    const std::u16string version(version_text.empty() ? configured::version : version_text);
    std::vector<std::pair<std::string, std::u16string>> strings = {
        {"FileDescription",
         std::u16string(file_description.empty() ? configured::product_name : file_description)},
        {"ProductVersion", version},
        {"ProductName", std::u16string(configured::product_name)},
        {"FileVersion", version},
    };
    if (!configured::company_name.empty()) {
        strings.emplace_back("CompanyName", configured::company_name);
    }
    if (!configured::copyright.empty()) {
        strings.emplace_back("LegalCopyright", configured::copyright);
    }
    if (configured::file_name != u"TovarnLauncher.exe") {
        strings.emplace_back("OriginalFilename", configured::file_name);
        strings.emplace_back("InternalName", configured::output_name);
    }
    return strings;
}

std::string describe(const std::vector<std::pair<std::string, std::u16string>>& strings) {
    std::vector<std::string> out;
    for (const auto& [key, value] : strings) out.push_back(key + " = \"" + escape(value) + "\"");
    return "[" + join(out) + "]";
}

TEST_F(VersionBlock, StringTableHoldsExactlyTheConfiguredStringsInOrder) {
    const VersionNode* info = child(root, "StringFileInfo");
    ASSERT_NE(info, nullptr) << "blocks: " << child_keys(root);
    ASSERT_EQ(child_keys(*info), "[\"000004b0\"]") << "string tables in StringFileInfo";
    const VersionNode& table = info->children.front();

    const auto expected = expected_strings();
    std::vector<std::pair<std::string, std::u16string>> actual;
    for (const VersionNode& s : table.children) {
        // Compared as UTF-16 units: a letter that went through a code page on the way
        // differs here even where its escaped spelling would not show it.
        actual.emplace_back(s.key, s.units());
        EXPECT_EQ(s.type, 1) << "wType of \"" << s.key << "\" (1: text)";
        EXPECT_TRUE(s.text_terminated()) << "the value of \"" << s.key << "\" has no NUL";
        EXPECT_TRUE(s.children.empty()) << "\"" << s.key << "\" has blocks of its own";
    }
    EXPECT_TRUE(actual == expected) << "strings of table \"000004b0\", in order:\n  actual:   "
                                    << describe(actual) << "\n  expected: " << describe(expected);
}

// The configure step refuses texts by the size it computes for the block; that size must be
// the one windres lays out, or the limit would be checked on another block than the built one.
TEST_F(VersionBlock, SizeIsTheOneTheConfigureStepComputed) {
    const auto* data = resource_data(rt_version);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(root.length, configured::version_block_bytes) << "wLength of VS_VERSIONINFO";
    EXPECT_EQ(data->size(), configured::version_block_bytes) << "bytes in the version resource";
}

TEST_F(VersionBlock, TranslationIsLanguageNeutralUtf16) {
    const VersionNode* info = child(root, "VarFileInfo");
    ASSERT_NE(info, nullptr) << "blocks: " << child_keys(root);
    ASSERT_EQ(child_keys(*info), "[\"Translation\"]") << "values in VarFileInfo";
    const VersionNode& translation = info->children.front();
    EXPECT_EQ(translation.type, 0) << "wType of \"Translation\" (0: binary)";
    ASSERT_EQ(translation.value.size(), 4u) << "bytes in \"Translation\": one language and code page";
    const Bytes value(translation.value);
    EXPECT_EQ(hex(value.u16(0, "language")), hex(0x0000)) << "Translation language";
    EXPECT_EQ(hex(value.u16(2, "code page")), hex(0x04B0)) << "Translation code page";
}

// --- Size ---------------------------------------------------------------------------------

// The budgets. The figure below is the default build's image without its resource section,
// as measured: 102,400 bytes in all, of which the resource section takes 25,600 (the icon
// and the version block), leaving 76,800 of code, data and headers (74,240 before the runtime
// options took templates and the options files and the working folder came). The default
// build checks that the figure is still its own, within a little, so that it moves with the
// launcher and carries the configured builds' budget with it: a configured build's image
// without its resource section may be up to 8 KiB larger, whatever its icon.
// A release that shows message boxes or keeps the runtime's log holds their code besides:
// 14 KiB more, as measured (the configured build without short paths: 98,816 bytes without
// the resource section, against the default's 76,800, 21.5 KiB more in all; the boxes and the
// log alone: 95,232). Short paths take 3 KiB more, as measured (the configured build: 101,888
// with them, 98,816 without).
constexpr std::size_t default_without_resources = 76'800;
constexpr std::size_t configured_allowance = 8 * 1024;
constexpr std::size_t visible_allowance = 14 * 1024;
constexpr std::size_t short_paths_allowance = 3 * 1024;
constexpr std::size_t configured_without_resources_limit =
    default_without_resources + configured_allowance +
    (configured::visible ? visible_allowance : 0) +
    (configured::short_paths ? short_paths_allowance : 0);
constexpr std::size_t default_image_limit = 100 * 1024;
// How far the default image may fall below the recorded figure before the figure must be
// lowered to keep the configured builds' budget tight.
constexpr std::size_t recorded_figure_slack = 2 * 1024;

// The image as the linker wrote it: a signature's certificate table, appended past the
// last section when the image is signed, is not part of it.
std::size_t linked_size(const PeImage& image)
{
    const auto& directories = image.optional_header().directories;
    if (directories.size() <= certificate_directory) return image.file_size();
    const DataDirectory certificates = directories[certificate_directory];
    return certificates.size != 0 ? certificates.rva : image.file_size();
}

// The bytes in the file of the section that holds the resource directory.
std::optional<std::size_t> resource_section_size(const PeImage& image)
{
    const auto& directories = image.optional_header().directories;
    if (directories.size() <= resource_directory) return std::nullopt;
    const std::uint32_t rva = directories[resource_directory].rva;
    for (const Section& section : image.sections()) {
        const std::uint32_t extent = std::max(section.virtual_size, section.raw_size);
        if (rva >= section.virtual_address && rva - section.virtual_address < extent) {
            return section.raw_size;
        }
    }
    return std::nullopt;
}

std::string bytes(std::size_t count)
{
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits + " bytes";
}

TEST(Size, StaysWithinTheBudgets)
{
    const std::size_t image = linked_size(*launcher);
    const std::optional<std::size_t> resources = resource_section_size(*launcher);
    ASSERT_TRUE(resources.has_value()) << "no section holds the resource directory";
    ASSERT_LE(*resources, image);
    const std::size_t without_resources = image - *resources;
    SCOPED_TRACE("the image: " + bytes(image) + ", of which the resource section " +
                 bytes(*resources) + ", without it " + bytes(without_resources));

    EXPECT_LE(without_resources, configured_without_resources_limit)
        << "the image without its resource section exceeds the default's ("
        << bytes(default_without_resources) << ") by more than "
        << bytes(configured_without_resources_limit - default_without_resources);
    if (!configured::default_inputs) return;
    EXPECT_LE(image, default_image_limit) << "the default image exceeds 100 KiB";
    EXPECT_LE(without_resources, default_without_resources)
        << "the default image without its resource section outgrew the recorded figure: "
           "raise default_without_resources only for growth that is meant";
    EXPECT_GT(without_resources + recorded_figure_slack, default_without_resources)
        << "the default image without its resource section is more than "
        << bytes(recorded_figure_slack) << " below the recorded figure: lower "
           "default_without_resources to "
        << without_resources << ", so that the configured builds' budget follows";
}

}  // namespace
}  // namespace image

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the cases, as ctest does before it runs them one by one, reads no file.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <launcher folder> <icon file>\n", argv[0]);
        return 2;
    }
    // The launcher under the file name that the inputs give it.
    const std::filesystem::path launcher = std::filesystem::path(argv[1]) / image::configured::file_name;
    image::launcher_path = launcher;
    try {
        image::launcher = image::PeImage::load(launcher);
    } catch (const image::ImageError& error) {
        std::fprintf(stderr, "%s: %s\n", image::escape(launcher.u16string()).c_str(), error.what());
        return 1;
    }
    std::ifstream icon(argv[2], std::ios::binary);
    if (!icon) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
    }
    image::icon_file.assign(std::istreambuf_iterator<char>(icon), std::istreambuf_iterator<char>());
    return RUN_ALL_TESTS();
}
