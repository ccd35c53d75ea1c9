"""The streams of a Windows Installer package, read and rewritten in place.

A package is a compound file: sectors chained by a file allocation table, small streams kept
in 64-byte mini sectors inside one stream of the root. tools/package rewrites one stream
after the package tools have written the file: the summary information, whose strings
msitools stores as UTF-8 under a code page that says otherwise, and whose package code and
dates it sets at random and from the clock. A stream is rewritten in the sectors it already
has, so nothing else in the file moves; it may get shorter, never longer.

Standard library only: this runs in the build's own Python.
"""

import struct

SIGNATURE = bytes.fromhex("d0cf11e0a1b11ae1")
END_OF_CHAIN = 0xFFFFFFFE
STREAM = 2

# The summary information's property set (FMTID_SummaryInformation) and its properties.
SUMMARY_STREAM = "\x05SummaryInformation"
SUMMARY_FORMAT = bytes.fromhex("e0859ff2f94f6810ab9108002b27b3d9")
VT_I2, VT_I4, VT_LPSTR, VT_FILETIME = 2, 3, 30, 64
PID_CODEPAGE, PID_SUBJECT, PID_AUTHOR, PID_COMMENTS = 1, 3, 4, 6
PID_REVNUMBER, PID_CREATE_DTM, PID_LASTSAVE_DTM, PID_WORDCOUNT = 9, 12, 13, 15


class CompoundFile:
    def __init__(self, path):
        self.path = path
        with open(path, "rb") as file:
            self.data = bytearray(file.read())
        header = self.data[:512]
        if header[:8] != SIGNATURE:
            raise ValueError(f"{path} is not a compound file")
        self.sector_size = 1 << struct.unpack_from("<H", header, 30)[0]
        self.mini_size = 1 << struct.unpack_from("<H", header, 32)[0]
        fat_sectors, directory_start = struct.unpack_from("<II", header, 44)
        self.cutoff, mini_fat_start, _, difat_start, difat_sectors = struct.unpack_from("<5I", header, 56)
        per_sector = self.sector_size // 4
        difat = list(struct.unpack_from("<109I", header, 76))
        sector = difat_start
        for _ in range(difat_sectors):
            entries = struct.unpack_from(f"<{per_sector}I", self.data, self.offset(sector))
            difat.extend(entries[:-1])
            sector = entries[-1]
        self.fat = []
        for sector in difat[:fat_sectors]:
            self.fat.extend(struct.unpack_from(f"<{per_sector}I", self.data, self.offset(sector)))
        self.mini_fat = []
        for sector in self.chain(mini_fat_start, self.fat):
            self.mini_fat.extend(struct.unpack_from(f"<{per_sector}I", self.data, self.offset(sector)))
        # Directory entries: name, type, first sector, size, and where the entry itself is.
        self.entries = {}
        root_start = None
        for sector in self.chain(directory_start, self.fat):
            base = self.offset(sector)
            for at in range(base, base + self.sector_size, 128):
                kind = self.data[at + 66]
                if kind == 0:
                    continue  # an unused entry
                name_bytes = min(struct.unpack_from("<H", self.data, at + 64)[0], 64) & ~1
                name = self.data[at:at + max(name_bytes - 2, 0)].decode("utf-16-le", "surrogatepass")
                start, size = struct.unpack_from("<IQ", self.data, at + 116)
                if kind == 5:
                    root_start = start
                elif kind == STREAM:
                    self.entries[name] = (start, size, at)
        self.mini_stream = self.chain(root_start, self.fat)

    def offset(self, sector):
        return (sector + 1) * self.sector_size

    @staticmethod
    def chain(start, table):
        sectors = []
        while start < 0xFFFFFFFA:
            if len(sectors) > len(table):
                raise ValueError("a sector chain runs in a circle")
            sectors.append(start)
            start = table[start]
        return sectors

    def _pieces(self, name):
        """The file offsets of a stream's pieces, the size of each, and the stream's size."""
        start, size, _ = self.entries[name]
        if size < self.cutoff:
            pieces = []
            for mini in self.chain(start, self.mini_fat):
                at = mini * self.mini_size
                pieces.append(self.offset(self.mini_stream[at // self.sector_size]) + at % self.sector_size)
            return pieces, self.mini_size, size
        return [self.offset(s) for s in self.chain(start, self.fat)], self.sector_size, size

    def stream_span(self, name):
        """Where a stream's bytes lie in the file, as (offset, length) pieces in order."""
        pieces, unit, size = self._pieces(name)
        spans = []
        for at in pieces:
            length = min(unit, size)
            if length <= 0:
                break
            spans.append((at, length))
            size -= length
        return spans

    def read(self, name):
        return b"".join(bytes(self.data[at:at + length]) for at, length in self.stream_span(name))

    def rewrite(self, name, content):
        """Writes <content> over the stream, in the sectors it has, and sets its size."""
        pieces, unit, size = self._pieces(name)
        if len(content) > len(pieces) * unit or (size < self.cutoff) != (len(content) < self.cutoff):
            raise ValueError(f"the new {name!r} stream does not fit where the old one is")
        padded = content + bytes(len(pieces) * unit - len(content))
        for index, at in enumerate(pieces):
            self.data[at:at + unit] = padded[index * unit:(index + 1) * unit]
        start, _, entry = self.entries[name]
        struct.pack_into("<Q", self.data, entry + 120, len(content))
        self.entries[name] = (start, len(content), entry)

    def save(self, path=None):
        with open(path or self.path, "wb") as file:
            file.write(self.data)


def read_summary(stream):
    """The summary information's properties, as {pid: (type, value)}; strings as bytes."""
    section = struct.unpack_from("<I", stream, 44)[0]
    count = struct.unpack_from("<I", stream, section + 4)[0]
    properties = {}
    for index in range(count):
        pid, at = struct.unpack_from("<II", stream, section + 8 + 8 * index)
        at += section
        kind = struct.unpack_from("<I", stream, at)[0]
        if kind == VT_I2:
            value = struct.unpack_from("<h", stream, at + 4)[0]
        elif kind == VT_I4:
            value = struct.unpack_from("<i", stream, at + 4)[0]
        elif kind == VT_FILETIME:
            value = struct.unpack_from("<Q", stream, at + 4)[0]
        elif kind == VT_LPSTR:
            length = struct.unpack_from("<I", stream, at + 4)[0]
            value = bytes(stream[at + 8:at + 8 + length]).rstrip(b"\0")
        else:
            raise ValueError(f"summary property {pid} has the type {kind}, which is not read here")
        properties[pid] = (kind, value)
    return properties


def write_summary(properties, original):
    """The summary information stream of {pid: (type, value)}, in order of pid, with the
    header of the <original> stream (its byte order mark, format and system)."""
    values = b""
    table = []
    offset = 8 + 8 * len(properties)
    for pid in sorted(properties):
        kind, value = properties[pid]
        if kind == VT_I2:
            data = struct.pack("<Ih2x", kind, value)
        elif kind == VT_I4:
            data = struct.pack("<Ii", kind, value)
        elif kind == VT_FILETIME:
            data = struct.pack("<IQ", kind, value)
        else:
            text = value + b"\0"
            data = struct.pack("<II", kind, len(text)) + text
            data += bytes(-len(data) % 4)
        table.append(struct.pack("<II", pid, offset + len(values)))
        values += data
    section = struct.pack("<II", 8 + 8 * len(properties) + len(values), len(properties))
    section += b"".join(table) + values
    # The header's first 24 bytes, then one section, of this format, at 48.
    return bytes(original[:24]) + struct.pack("<I", 1) + SUMMARY_FORMAT + struct.pack("<I", 48) + section
