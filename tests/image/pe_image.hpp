// A small reader of PE32+ images, for the tests of the launcher's executable image.
// It reads only what those tests look at: the headers, the import and delay-import
// tables, the resource tree and version blocks. Every read is bounds-checked; a
// malformed image raises ImageError naming what could not be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace image {

class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Little-endian field access into a byte range, failing with the field's name.
class Bytes {
public:
    Bytes() = default;
    explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t size() const { return data_.size(); }
    std::span<const std::uint8_t> span() const { return data_; }

    std::uint8_t u8(std::size_t offset, const char* what) const;
    std::uint16_t u16(std::size_t offset, const char* what) const;
    std::uint32_t u32(std::size_t offset, const char* what) const;
    std::uint64_t u64(std::size_t offset, const char* what) const;
    Bytes slice(std::size_t offset, std::size_t length, const char* what) const;
    // NUL-terminated 8-bit text starting at offset.
    std::string c_string(std::size_t offset, const char* what) const;

private:
    void need(std::size_t offset, std::size_t length, const char* what) const;
    std::span<const std::uint8_t> data_;
};

struct FileHeader {
    std::uint16_t machine = 0;
    std::uint16_t number_of_sections = 0;
    std::uint32_t time_date_stamp = 0;
    std::uint16_t size_of_optional_header = 0;
    std::uint16_t characteristics = 0;
};

struct DataDirectory {
    std::uint32_t rva = 0;
    std::uint32_t size = 0;
};

struct OptionalHeader {
    std::uint16_t magic = 0;
    std::uint16_t major_subsystem_version = 0;
    std::uint16_t minor_subsystem_version = 0;
    std::uint16_t subsystem = 0;
    std::uint16_t dll_characteristics = 0;
    std::vector<DataDirectory> directories;
};

struct Section {
    std::string name;
    std::uint32_t virtual_address = 0;
    std::uint32_t virtual_size = 0;
    std::uint32_t raw_offset = 0;
    std::uint32_t raw_size = 0;
};

// A resource name or ID, as the resource directory gives it.
struct ResourceKey {
    bool is_name = false;
    std::uint32_t id = 0;   // when !is_name
    std::u16string name;    // when is_name

    std::string describe() const;
};

// One level of the resource tree: type, then name, then language. Leaves carry data.
struct ResourceNode {
    ResourceKey key;
    std::vector<ResourceNode> children;  // empty for a leaf
    bool is_leaf = false;
    std::vector<std::uint8_t> data;      // a leaf's bytes
    std::uint32_t code_page = 0;         // a leaf's code page field
};

// Directory-level facts about one resource directory table, for checks of the tree.
struct ResourceTable {
    std::uint32_t time_date_stamp = 0;
    std::vector<ResourceNode> entries;
};

class PeImage {
public:
    static PeImage load(const std::filesystem::path& path);
    explicit PeImage(std::vector<std::uint8_t> bytes);

    const FileHeader& file_header() const { return file_header_; }
    const OptionalHeader& optional_header() const { return optional_header_; }
    const std::vector<Section>& sections() const { return sections_; }
    std::size_t file_size() const { return bytes_.size(); }

    // Names of the DLLs in the import table and in the delay-import table, in table order.
    std::vector<std::string> imported_dlls() const;
    std::vector<std::string> delay_imported_dlls() const;

    // The resource tree: types, each with names, each with languages.
    ResourceTable resources() const;

private:
    DataDirectory directory(std::size_t index) const;
    // The file bytes from an RVA to the end of its section's raw data.
    Bytes at_rva(std::uint32_t rva, const char* what) const;
    std::vector<std::string> dll_names(std::size_t directory_index, std::size_t descriptor_size,
                                       std::size_t name_field, const char* what) const;

    std::vector<std::uint8_t> bytes_;
    Bytes file_;
    FileHeader file_header_;
    OptionalHeader optional_header_;
    std::vector<Section> sections_;
};

// Data directory indices (the PE/COFF optional header's table).
inline constexpr std::size_t import_directory = 1;
inline constexpr std::size_t resource_directory = 2;
// The attribute certificate table of a signed image; its address is a file offset.
inline constexpr std::size_t certificate_directory = 4;
inline constexpr std::size_t delay_import_directory = 13;

// UTF-16 units as ASCII as it is and every other unit as \uXXXX, so that messages stay
// readable.
std::string escape(std::u16string_view units);

// One node of a version resource: the VS_VERSIONINFO block and every block in it share
// this layout (length, value length, type, key, value, children).
struct VersionNode {
    std::string key;                  // ASCII keys; other units are written as \uXXXX
    std::uint16_t length = 0;         // wLength: the node's bytes, its children included
    std::uint16_t type = 0;           // 1: text value, 0: binary value
    std::vector<std::uint8_t> value;  // the value's bytes as stored
    std::vector<VersionNode> children;

    // A text value's UTF-16 units, up to its first NUL.
    std::u16string units() const;
    // The same as ASCII (\uXXXX for other units), for messages.
    std::string text() const;
    // Whether the text value stored a terminating NUL.
    bool text_terminated() const;
};

VersionNode parse_version_block(std::span<const std::uint8_t> data);

// VS_FIXEDFILEINFO, as stored in the root node's value.
struct FixedFileInfo {
    std::uint32_t signature = 0;
    std::uint32_t struct_version = 0;
    std::uint32_t file_version_ms = 0;
    std::uint32_t file_version_ls = 0;
    std::uint32_t product_version_ms = 0;
    std::uint32_t product_version_ls = 0;
    std::uint32_t file_flags_mask = 0;
    std::uint32_t file_flags = 0;
    std::uint32_t file_os = 0;
    std::uint32_t file_type = 0;
    std::uint32_t file_subtype = 0;
    std::uint32_t file_date_ms = 0;
    std::uint32_t file_date_ls = 0;
};

FixedFileInfo parse_fixed_file_info(std::span<const std::uint8_t> value);

// The icon group (GRPICONDIR followed by its GRPICONDIRENTRY records).
struct IconGroupEntry {
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::uint8_t colour_count = 0;
    std::uint8_t reserved = 0;
    std::uint16_t planes = 0;
    std::uint16_t bit_count = 0;
    std::uint32_t bytes_in_resource = 0;
    std::uint16_t id = 0;
};

struct IconGroup {
    std::uint16_t reserved = 0;
    std::uint16_t type = 0;
    std::vector<IconGroupEntry> entries;
    std::size_t stored_size = 0;  // bytes in the resource, to catch trailing data
};

IconGroup parse_icon_group(std::span<const std::uint8_t> data);

// An .ico file: ICONDIR, then one ICONDIRENTRY per image. Each entry is given in the
// icon group's form (its nId left 0), with the image bytes that its offset names.
struct IcoImage {
    IconGroupEntry entry;
    std::vector<std::uint8_t> data;
};

struct IcoFile {
    std::uint16_t reserved = 0;
    std::uint16_t type = 0;
    std::vector<IcoImage> images;
};

// Raises ImageError if an entry or an image runs past the end of the data.
IcoFile parse_ico(std::span<const std::uint8_t> data);

// A PNG file's IHDR fields and chunk sequence, with every chunk's CRC checked.
struct PngChunk {
    std::string kind;
    std::size_t length = 0;
    bool crc_matches = false;
};

struct PngInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bit_depth = 0;
    std::uint8_t colour_type = 0;
    std::uint8_t compression = 0;
    std::uint8_t filter = 0;
    std::uint8_t interlace = 0;
    std::vector<PngChunk> chunks;
};

inline constexpr std::uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Raises ImageError if the data does not start with the PNG signature and an IHDR chunk,
// or if a chunk runs past the end.
PngInfo parse_png(std::span<const std::uint8_t> data);

}  // namespace image
