#include "pe_image.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

namespace image {

namespace {

std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::size_t align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

}  // namespace

std::string escape(std::u16string_view units) {
    std::string out;
    for (char16_t unit : units) {
        if (unit >= 0x20 && unit < 0x7F) {
            out += static_cast<char>(unit);
        } else {
            char text[8];
            std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(unit));
            out += text;
        }
    }
    return out;
}

void Bytes::need(std::size_t offset, std::size_t length, const char* what) const {
    if (offset > data_.size() || length > data_.size() - offset) {
        throw ImageError(std::string(what) + ": " + std::to_string(length) + " bytes at offset " +
                         hex(offset) + " lie past the end of the " +
                         std::to_string(data_.size()) + " bytes available");
    }
}

std::uint8_t Bytes::u8(std::size_t offset, const char* what) const {
    need(offset, 1, what);
    return data_[offset];
}

std::uint16_t Bytes::u16(std::size_t offset, const char* what) const {
    need(offset, 2, what);
    return static_cast<std::uint16_t>(data_[offset] | data_[offset + 1] << 8);
}

std::uint32_t Bytes::u32(std::size_t offset, const char* what) const {
    need(offset, 4, what);
    return static_cast<std::uint32_t>(data_[offset]) |
           static_cast<std::uint32_t>(data_[offset + 1]) << 8 |
           static_cast<std::uint32_t>(data_[offset + 2]) << 16 |
           static_cast<std::uint32_t>(data_[offset + 3]) << 24;
}

std::uint64_t Bytes::u64(std::size_t offset, const char* what) const {
    return static_cast<std::uint64_t>(u32(offset, what)) |
           static_cast<std::uint64_t>(u32(offset + 4, what)) << 32;
}

Bytes Bytes::slice(std::size_t offset, std::size_t length, const char* what) const {
    need(offset, length, what);
    return Bytes(data_.subspan(offset, length));
}

std::string Bytes::c_string(std::size_t offset, const char* what) const {
    std::string out;
    for (std::size_t i = offset;; ++i) {
        char c = static_cast<char>(u8(i, what));
        if (c == '\0') return out;
        out += c;
    }
}

std::string ResourceKey::describe() const {
    return is_name ? "\"" + escape(name) + "\"" : std::to_string(id);
}

PeImage PeImage::load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ImageError("cannot open " + path.string());
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    return PeImage(std::move(bytes));
}

PeImage::PeImage(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)), file_(bytes_) {
    if (file_.u16(0, "DOS header e_magic") != 0x5A4D) {
        throw ImageError("DOS header e_magic is not \"MZ\"");
    }
    const std::uint32_t pe = file_.u32(0x3C, "DOS header e_lfanew");
    if (file_.u32(pe, "PE signature") != 0x00004550) {
        throw ImageError("no \"PE\\0\\0\" signature at e_lfanew " + hex(pe));
    }
    const std::size_t fh = pe + 4;
    file_header_.machine = file_.u16(fh + 0, "FileHeader.Machine");
    file_header_.number_of_sections = file_.u16(fh + 2, "FileHeader.NumberOfSections");
    file_header_.time_date_stamp = file_.u32(fh + 4, "FileHeader.TimeDateStamp");
    file_header_.size_of_optional_header = file_.u16(fh + 16, "FileHeader.SizeOfOptionalHeader");
    file_header_.characteristics = file_.u16(fh + 18, "FileHeader.Characteristics");

    const std::size_t oh = fh + 20;
    const Bytes optional =
        file_.slice(oh, file_header_.size_of_optional_header, "OptionalHeader");
    optional_header_.magic = optional.u16(0, "OptionalHeader.Magic");
    if (optional_header_.magic != 0x20B) {
        // The rest of the layout below is that of PE32+; a PE32 header differs from offset 24.
        throw ImageError("OptionalHeader.Magic is " + hex(optional_header_.magic) +
                         ", not 0x20B (PE32+)");
    }
    optional_header_.major_subsystem_version =
        optional.u16(48, "OptionalHeader.MajorSubsystemVersion");
    optional_header_.minor_subsystem_version =
        optional.u16(50, "OptionalHeader.MinorSubsystemVersion");
    optional_header_.subsystem = optional.u16(68, "OptionalHeader.Subsystem");
    optional_header_.dll_characteristics = optional.u16(70, "OptionalHeader.DllCharacteristics");
    const std::uint32_t count = optional.u32(108, "OptionalHeader.NumberOfRvaAndSizes");
    for (std::uint32_t i = 0; i < count; ++i) {
        optional_header_.directories.push_back(
            {optional.u32(112 + 8 * i, "OptionalHeader.DataDirectory.VirtualAddress"),
             optional.u32(116 + 8 * i, "OptionalHeader.DataDirectory.Size")});
    }

    const std::size_t table = oh + file_header_.size_of_optional_header;
    for (std::size_t i = 0; i < file_header_.number_of_sections; ++i) {
        const Bytes header = file_.slice(table + 40 * i, 40, "section header");
        Section section;
        for (std::size_t c = 0; c < 8 && header.u8(c, "section name") != 0; ++c) {
            section.name += static_cast<char>(header.u8(c, "section name"));
        }
        section.virtual_size = header.u32(8, "section VirtualSize");
        section.virtual_address = header.u32(12, "section VirtualAddress");
        section.raw_size = header.u32(16, "section SizeOfRawData");
        section.raw_offset = header.u32(20, "section PointerToRawData");
        sections_.push_back(section);
    }
}

DataDirectory PeImage::directory(std::size_t index) const {
    const auto& all = optional_header_.directories;
    return index < all.size() ? all[index] : DataDirectory{};
}

Bytes PeImage::at_rva(std::uint32_t rva, const char* what) const {
    for (const Section& section : sections_) {
        const std::uint32_t extent = std::min(section.virtual_size, section.raw_size);
        if (rva >= section.virtual_address && rva - section.virtual_address < extent) {
            const std::uint32_t into = rva - section.virtual_address;
            return file_.slice(section.raw_offset + into, extent - into, what);
        }
    }
    throw ImageError(std::string(what) + ": RVA " + hex(rva) + " is in no section's file data");
}

std::vector<std::string> PeImage::dll_names(std::size_t directory_index,
                                            std::size_t descriptor_size, std::size_t name_field,
                                            const char* what) const {
    std::vector<std::string> names;
    const DataDirectory dir = directory(directory_index);
    if (dir.rva == 0) return names;
    const Bytes descriptors = at_rva(dir.rva, what);
    for (std::size_t offset = 0;; offset += descriptor_size) {
        // The table ends with an all-zero descriptor.
        const Bytes descriptor = descriptors.slice(offset, descriptor_size, what);
        bool all_zero = true;
        for (std::uint8_t b : descriptor.span()) all_zero = all_zero && b == 0;
        if (all_zero) return names;
        const std::uint32_t name_rva = descriptor.u32(name_field, what);
        names.push_back(at_rva(name_rva, what).c_string(0, what));
    }
}

std::vector<std::string> PeImage::imported_dlls() const {
    // IMAGE_IMPORT_DESCRIPTOR: 20 bytes, Name at offset 12.
    return dll_names(import_directory, 20, 12, "import descriptor");
}

std::vector<std::string> PeImage::delay_imported_dlls() const {
    // IMAGE_DELAYLOAD_DESCRIPTOR: 32 bytes, DllNameRVA at offset 4.
    return dll_names(delay_import_directory, 32, 4, "delay-import descriptor");
}

namespace {

struct ResourceReader {
    Bytes section;  // from the start of the resource directory
    std::function<Bytes(std::uint32_t)> at_rva;

    std::vector<ResourceNode> table(std::size_t offset, int depth,
                                    std::uint32_t* time_date_stamp) const {
        if (depth > 3) throw ImageError("resource directory deeper than type/name/language");
        if (time_date_stamp) *time_date_stamp = section.u32(offset + 4, "resource TimeDateStamp");
        const std::size_t named = section.u16(offset + 12, "resource NumberOfNamedEntries");
        const std::size_t ids = section.u16(offset + 14, "resource NumberOfIdEntries");
        std::vector<ResourceNode> nodes;
        for (std::size_t i = 0; i < named + ids; ++i) {
            const std::size_t entry = offset + 16 + 8 * i;
            const std::uint32_t name = section.u32(entry, "resource entry Name");
            const std::uint32_t target = section.u32(entry + 4, "resource entry OffsetToData");
            ResourceNode node;
            if (name & 0x80000000u) {
                node.key.is_name = true;
                const std::size_t at = name & 0x7FFFFFFFu;
                const std::size_t length = section.u16(at, "resource name length");
                for (std::size_t c = 0; c < length; ++c) {
                    node.key.name += static_cast<char16_t>(
                        section.u16(at + 2 + 2 * c, "resource name text"));
                }
            } else {
                node.key.id = name;
            }
            if (target & 0x80000000u) {
                node.children = table(target & 0x7FFFFFFFu, depth + 1, nullptr);
            } else {
                node.is_leaf = true;
                const std::uint32_t rva = section.u32(target, "resource data OffsetToData");
                const std::uint32_t size = section.u32(target + 4, "resource data Size");
                node.code_page = section.u32(target + 8, "resource data CodePage");
                const Bytes data = at_rva(rva).slice(0, size, "resource data");
                node.data.assign(data.span().begin(), data.span().end());
            }
            nodes.push_back(std::move(node));
        }
        return nodes;
    }
};

}  // namespace

ResourceTable PeImage::resources() const {
    ResourceTable result;
    const DataDirectory dir = directory(resource_directory);
    if (dir.rva == 0) return result;
    ResourceReader reader{at_rva(dir.rva, "resource directory"),
                          [this](std::uint32_t rva) { return at_rva(rva, "resource data"); }};
    result.entries = reader.table(0, 1, &result.time_date_stamp);
    return result;
}

std::u16string VersionNode::units() const {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
        const auto unit = static_cast<char16_t>(value[i] | value[i + 1] << 8);
        if (unit == 0) break;
        units += unit;
    }
    return units;
}

std::string VersionNode::text() const { return escape(units()); }

bool VersionNode::text_terminated() const {
    for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
        if (value[i] == 0 && value[i + 1] == 0) return true;
    }
    return false;
}

namespace {

// Parses the node at offset; returns the offset just past it.
std::size_t parse_version_node(const Bytes& data, std::size_t offset, VersionNode& node) {
    const std::size_t length = data.u16(offset, "version node wLength");
    node.length = static_cast<std::uint16_t>(length);
    const std::size_t value_length = data.u16(offset + 2, "version node wValueLength");
    node.type = data.u16(offset + 4, "version node wType");
    if (length < 6) throw ImageError("version node wLength " + std::to_string(length) + " < 6");
    const Bytes block = data.slice(offset, length, "version node");

    std::u16string key;
    std::size_t at = 6;
    for (;; at += 2) {
        const auto unit = static_cast<char16_t>(block.u16(at, "version node szKey"));
        if (unit == 0) break;
        key += unit;
    }
    node.key = escape(key);
    at = align4(at + 2);

    // A text value's length counts 16-bit units, a binary value's counts bytes.
    const std::size_t value_bytes = node.type == 1 ? 2 * value_length : value_length;
    if (value_bytes != 0) {
        const Bytes value = block.slice(at, value_bytes, "version node Value");
        node.value.assign(value.span().begin(), value.span().end());
        at = align4(at + value_bytes);
    }
    while (at < length) {
        VersionNode child;
        at = align4(parse_version_node(block, at, child));
        node.children.push_back(std::move(child));
    }
    return offset + length;
}

}  // namespace

VersionNode parse_version_block(std::span<const std::uint8_t> data) {
    VersionNode root;
    const Bytes bytes(data);
    const std::size_t end = parse_version_node(bytes, 0, root);
    if (align4(end) < align4(data.size())) {
        throw ImageError("version resource holds " + std::to_string(data.size()) +
                         " bytes, its root block only " + std::to_string(end));
    }
    return root;
}

FixedFileInfo parse_fixed_file_info(std::span<const std::uint8_t> value) {
    const Bytes b(value);
    if (b.size() != 52) {
        throw ImageError("VS_FIXEDFILEINFO is " + std::to_string(b.size()) + " bytes, not 52");
    }
    FixedFileInfo f;
    std::uint32_t* fields[] = {&f.signature,       &f.struct_version,     &f.file_version_ms,
                               &f.file_version_ls, &f.product_version_ms, &f.product_version_ls,
                               &f.file_flags_mask, &f.file_flags,         &f.file_os,
                               &f.file_type,       &f.file_subtype,       &f.file_date_ms,
                               &f.file_date_ls};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        *fields[i] = b.u32(4 * i, "VS_FIXEDFILEINFO");
    }
    return f;
}

IconGroup parse_icon_group(std::span<const std::uint8_t> data) {
    const Bytes b(data);
    IconGroup group;
    group.stored_size = b.size();
    group.reserved = b.u16(0, "GRPICONDIR.idReserved");
    group.type = b.u16(2, "GRPICONDIR.idType");
    const std::size_t count = b.u16(4, "GRPICONDIR.idCount");
    for (std::size_t i = 0; i < count; ++i) {
        const Bytes e = b.slice(6 + 14 * i, 14, "GRPICONDIRENTRY");
        group.entries.push_back({e.u8(0, "bWidth"), e.u8(1, "bHeight"), e.u8(2, "bColorCount"),
                                 e.u8(3, "bReserved"), e.u16(4, "wPlanes"),
                                 e.u16(6, "wBitCount"), e.u32(8, "dwBytesInRes"),
                                 e.u16(12, "nId")});
    }
    return group;
}

namespace {

std::uint32_t crc32(std::span<const std::uint8_t> data) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t byte : data) c = table[(c ^ byte) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t big_endian(const Bytes& b, std::size_t offset, const char* what) {
    const std::uint32_t v = b.u32(offset, what);
    return (v >> 24) | (v >> 8 & 0xFF00u) | (v << 8 & 0xFF0000u) | (v << 24);
}

}  // namespace

PngInfo parse_png(std::span<const std::uint8_t> data) {
    const Bytes b(data);
    const Bytes signature = b.slice(0, 8, "PNG signature");
    if (!std::equal(signature.span().begin(), signature.span().end(), std::begin(png_signature))) {
        throw ImageError("the data does not start with the PNG signature");
    }
    PngInfo info;
    for (std::size_t at = 8; at < b.size();) {
        const std::size_t length = big_endian(b, at, "PNG chunk length");
        const Bytes body = b.slice(at + 4, 4 + length, "PNG chunk type and data");
        PngChunk chunk;
        chunk.kind.assign(body.span().begin(), body.span().begin() + 4);
        chunk.length = length;
        chunk.crc_matches = crc32(body.span()) == big_endian(b, at + 8 + length, "PNG chunk CRC");
        info.chunks.push_back(chunk);
        at += 12 + length;
    }
    if (info.chunks.empty() || info.chunks.front().kind != "IHDR" ||
        info.chunks.front().length != 13) {
        throw ImageError("the PNG does not begin with a 13-byte IHDR chunk");
    }
    const Bytes ihdr = b.slice(16, 13, "IHDR");
    info.width = big_endian(ihdr, 0, "IHDR width");
    info.height = big_endian(ihdr, 4, "IHDR height");
    info.bit_depth = ihdr.u8(8, "IHDR bit depth");
    info.colour_type = ihdr.u8(9, "IHDR colour type");
    info.compression = ihdr.u8(10, "IHDR compression");
    info.filter = ihdr.u8(11, "IHDR filter");
    info.interlace = ihdr.u8(12, "IHDR interlace");
    return info;
}

}  // namespace image

namespace image {

IcoFile parse_ico(std::span<const std::uint8_t> data) {
    const Bytes b(data);
    IcoFile file;
    file.reserved = b.u16(0, "ICONDIR.idReserved");
    file.type = b.u16(2, "ICONDIR.idType");
    const std::size_t count = b.u16(4, "ICONDIR.idCount");
    for (std::size_t i = 0; i < count; ++i) {
        const Bytes e = b.slice(6 + 16 * i, 16, "ICONDIRENTRY");
        IcoImage image;
        image.entry = {e.u8(0, "bWidth"),      e.u8(1, "bHeight"),    e.u8(2, "bColorCount"),
                       e.u8(3, "bReserved"),   e.u16(4, "wPlanes"),   e.u16(6, "wBitCount"),
                       e.u32(8, "dwBytesInRes"), 0};
        const Bytes bytes = b.slice(e.u32(12, "dwImageOffset"), image.entry.bytes_in_resource,
                                    "icon image");
        image.data.assign(bytes.span().begin(), bytes.span().end());
        file.images.push_back(std::move(image));
    }
    return file;
}

}  // namespace image
