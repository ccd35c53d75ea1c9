"""Tests of tools/check-icon, the configure step's check that Windows can load the icon.

The fixtures in icons/ go through the command line as the configure step runs it; the finer
cases are built here in memory, with the writers of tools/make-test-icons.

Usage: python3 check_icon_test.py   (or python3 -m unittest, from this folder)
"""

import importlib.machinery
import importlib.util
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "..", "tools")
ICONS = os.path.join(HERE, "icons")
CHECK_ICON = os.path.join(TOOLS, "check-icon")


def load_tool(name):
    """A script of tools/ (no .py on its name) as a module."""
    loader = importlib.machinery.SourceFileLoader(name.replace("-", "_"), os.path.join(TOOLS, name))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
    loader.exec_module(module)
    return module


check = load_tool("check-icon")
icons = load_tool("make-test-icons")

SIGNATURE = icons.PNG_SIGNATURE
IEND = icons.chunk(b"IEND", b"")


def ihdr(width, height, depth=8, colour=6, interlace=0, compression=0, filtering=0):
    return icons.chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour,
                                            compression, filtering, interlace))


def idat(data):
    return icons.chunk(b"IDAT", data)


def rows(row_bytes, filters):
    """Inflated image data: one row of row_bytes zero bytes after each filter byte."""
    return b"".join(bytes((kind,)) + bytes(row_bytes) for kind in filters)


def rgba(width, height, raw=None, stream=None):
    """A square-or-not 8-bit RGBA PNG from its inflated data (or its zlib stream)."""
    if stream is None:
        stream = zlib.compress(raw if raw is not None else rows(4 * width, [0] * height))
    return SIGNATURE + ihdr(width, height) + idat(stream) + IEND


def verdict(data):
    """What the check says of an icon file's bytes: its good line, or the refusal."""
    try:
        return check.check_icon(data)
    except check.Refused as refusal:
        return str(refusal)


def ico_of(*images):
    """An .ico whose entries state each image's own size (0 for 256 or more)."""
    entries = []
    for image in images:
        if image[:8] == SIGNATURE:
            width, height = struct.unpack(">II", image[16:24])
        else:
            width, height = struct.unpack("<ii", image[4:12])
            height //= 2
        entries.append((width, height, 0, 1, 32, image))
    return icons.ico(entries)


def with_field(data, offset, form, value):
    out = bytearray(data)
    struct.pack_into(form, out, offset, value)
    return bytes(out)


class Fixtures(unittest.TestCase):
    """Each fixture file, through the command line: exit status and the one line."""

    CASES = {
        # Good icons: the facts that the configure step reads.
        "square-256.png": (0, "png 256 256"),
        "square-48.png": (0, "png 48 48"),
        "two-images.ico": (0, "ico 2"),
        "bitmaps.ico": (0, "ico 6"),
        "png-kinds.ico": (0, "ico 6"),
        # Refused: the launcher's own rules for a PNG icon, and a whole file.
        "not-an-icon.txt": (1, "is neither a PNG nor an .ico file"),
        "wide.png": (1, "is not square: 2 x 1 pixels"),
        "rgb.png": (1, "is not 8-bit RGBA: bit depth 8, colour type 2"),
        "sixteen-bit.png": (1, "is not 8-bit RGBA: bit depth 16, colour type 6"),
        "interlaced.png": (1, "is interlaced"),
        "short-ihdr.png": (1, "is a truncated PNG: it has no whole IHDR chunk"),
        "no-iend.png": (1, "is a truncated PNG: it has no whole IEND chunk"),
        "no-images.ico": (1, "is an .ico file that holds no image"),
        "short-directory.ico": (1, "is a truncated .ico file: its 2 entries run past the end"),
        "image-past-end.ico": (1, "is a truncated .ico file: image 1 is not within the file"),
        # Refused: what Windows cannot decode.
        "corrupt-idat.png": (1, "is a PNG whose IDAT data does not inflate: invalid distance too far back"),
        "bad-crc.png": (1, "is a PNG whose IDAT chunk at byte 33 fails its CRC: it stores 0x7B766FC5, "
                           "its bytes give 0x8489903A"),
        "junk-image.ico": (1, "image 1 of the .ico is not a PNG or a bitmap Windows can read: its header "
                              "size is 163279401, not 40 (BITMAPINFOHEADER)"),
        "corrupt-png-image.ico": (1, "image 2 of the .ico is a PNG whose IDAT data does not inflate: "
                                     "invalid distance too far back"),
    }

    def test_each_fixture_gives_its_line(self):
        for name, (status, line) in self.CASES.items():
            with self.subTest(name):
                run = subprocess.run([sys.executable, "-I", "-S", CHECK_ICON, os.path.join(ICONS, name)],
                                     capture_output=True, text=True)
                self.assertEqual((run.returncode, run.stdout, run.stderr), (status, line + "\n", ""))

    def test_every_fixture_has_a_case(self):
        self.assertEqual(sorted(os.listdir(ICONS)), sorted(self.CASES))

    def test_the_default_icon_is_good(self):
        with open(os.path.join(HERE, "..", "..", "res", "icon.png"), "rb") as default:
            self.assertEqual(verdict(default.read()), "png 800 800")

    def test_a_file_that_cannot_be_read_is_not_a_verdict(self):
        with tempfile.TemporaryDirectory() as folder:
            for arguments in ([os.path.join(folder, "missing.png")], [folder], []):
                with self.subTest(arguments):
                    run = subprocess.run([sys.executable, CHECK_ICON] + arguments,
                                         capture_output=True, text=True)
                    self.assertEqual((run.returncode, run.stdout), (2, ""))
                    self.assertNotEqual(run.stderr, "")


class ImageData(unittest.TestCase):
    """The zlib stream of the IDAT chunks and the rows it inflates to."""

    def test_rows_and_stream(self):
        needed = 3 * (1 + 8)  # 2 x 3 RGBA: three rows of a filter byte and 8 bytes
        good = rows(8, [0, 1, 2])
        cases = [
            ("every filter type", rows(8, [0, 1, 2, 3, 4]), 2, 5, None),
            ("filter type 5", rows(8, [0, 4, 5]), 2, 3,
             "is a PNG whose row 3 has filter type 5; PNG has only 0 to 4"),
            ("filter type 255 in the first row", rows(8, [255, 0, 0]), 2, 3,
             "is a PNG whose row 1 has filter type 255; PNG has only 0 to 4"),
            ("a byte short", good[:-1], 2, 3,
             f"is a PNG whose IDAT data inflates to {needed - 1} bytes, not the {needed} that its IHDR "
             "gives (2 x 3 pixels, bit depth 8, colour type 6)"),
            ("a row short", rows(8, [0, 0]), 2, 3,
             f"is a PNG whose IDAT data inflates to 18 bytes, not the {needed} that its IHDR gives "
             "(2 x 3 pixels, bit depth 8, colour type 6)"),
            ("a byte too many", good + b"\0", 2, 3,
             f"is a PNG whose IDAT data inflates to more than the {needed} bytes that its IHDR gives "
             "(2 x 3 pixels, bit depth 8, colour type 6)"),
            ("nothing", b"", 2, 3,
             f"is a PNG whose IDAT data inflates to 0 bytes, not the {needed} that its IHDR gives "
             "(2 x 3 pixels, bit depth 8, colour type 6)"),
        ]
        for name, raw, width, height, refusal in cases:
            with self.subTest(name):
                self.assertEqual(verdict(ico_of(rgba(width, height, raw))),
                                 "ico 1" if refusal is None else "image 1 of the .ico " + refusal)
        self.assertEqual(verdict(rgba(3, 3, rows(12, [4, 0, 3]))), "png 3 3")
        self.assertEqual(verdict(rgba(3, 3, rows(12, [0, 7, 0]))),
                         "is a PNG whose row 2 has filter type 7; PNG has only 0 to 4")

    def test_streams_that_do_not_inflate(self):
        stream = zlib.compress(rows(8, [0, 0]))
        cases = [
            ("cut off", stream[:-6], "is a PNG whose IDAT data does not inflate: the zlib stream is cut off"),
            ("cut off in its Adler-32", stream[:-1],
             "is a PNG whose IDAT data does not inflate: the zlib stream is cut off"),
            ("only its header", stream[:2], "is a PNG whose IDAT data does not inflate: the zlib stream is cut off"),
            ("wrong Adler-32", stream[:-1] + bytes((stream[-1] ^ 1,)),
             "is a PNG whose IDAT data does not inflate: incorrect data check"),
            ("wrong header", b"\x78\x00" + stream[2:],
             "is a PNG whose IDAT data does not inflate: incorrect header check"),
            ("a window over 32 KB", b"\x88\x98" + stream[2:],
             "is a PNG whose IDAT data does not inflate: invalid window size"),
            ("a reserved block type", stream[:2] + b"\x07" + stream[3:],
             "is a PNG whose IDAT data does not inflate: invalid block type"),
            ("bytes after the stream", stream + b"abc",
             "is a PNG whose IDAT data goes on for 3 bytes after the end of its zlib stream"),
            ("a second stream", stream + stream,
             f"is a PNG whose IDAT data goes on for {len(stream)} bytes after the end of its zlib stream"),
        ]
        for name, data, refusal in cases:
            with self.subTest(name):
                self.assertEqual(verdict(rgba(2, 2, stream=data)), refusal)

    def test_stream_split_over_idat_chunks(self):
        stream = zlib.compress(rows(8, [0, 1]))
        split = SIGNATURE + ihdr(2, 2) + idat(stream[:3]) + idat(b"") + idat(stream[3:]) + IEND
        self.assertEqual(verdict(split), "png 2 2")
        between = (SIGNATURE + ihdr(2, 2) + idat(stream[:3]) + icons.chunk(b"tEXt", b"a\0b")
                   + idat(stream[3:]) + IEND)
        self.assertEqual(verdict(between),
                         "is a PNG whose IDAT chunks are not one after another: another one starts at byte 63")

    def test_a_claimed_size_far_beyond_the_data(self):
        # 100000 x 100000 pixels: the check inflates in steps and stops where the data does.
        huge = SIGNATURE + ihdr(100000, 100000, depth=1, colour=0) + idat(zlib.compress(b"\0" * 100)) + IEND
        self.assertEqual(verdict(ico_of(huge)),
                         "image 1 of the .ico is a PNG whose IDAT data inflates to 100 bytes, not the "
                         "1250100000 that its IHDR gives (100000 x 100000 pixels, bit depth 1, colour type 0)")


class PngKinds(unittest.TestCase):
    """Every colour type and bit depth that PNG has, interlaced or not, decodes in an .ico."""

    def test_every_kind_is_good(self):
        palette = [(index, 255 - index, 7) for index in range(16)]
        for colour, depths in check.PNG_DEPTHS.items():
            for depth in depths:
                top = (1 << depth) - 1 if colour != 3 else min(15, (1 << depth) - 1)
                pixel = lambda x, y: tuple((x * 7 + y * 3 + channel) % (top + 1) for channel in range(4))
                # 1 x 1 and 3 x 5 leave some passes of Adam7 empty; 9 x 7 fills them all.
                for width, height in ((1, 1), (3, 5), (9, 7)):
                    for adam7 in (False, True):
                        with self.subTest(colour=colour, depth=depth, size=(width, height), adam7=adam7):
                            image = icons.png(width, height, pixel, bit_depth=depth, colour_type=colour,
                                              palette=palette[:top + 1] if colour == 3 else None,
                                              adam7=adam7)
                            self.assertEqual(verdict(ico_of(image)), "ico 1")

    def test_a_filter_byte_in_a_later_pass(self):
        # 2 x 2, Adam7: passes 1, 6 and 7 hold pixels; a bad filter byte in pass 6's only row.
        raw = rows(4, [0]) + rows(4, [9]) + rows(8, [0])
        image = SIGNATURE + ihdr(2, 2, interlace=1) + idat(zlib.compress(raw)) + IEND
        self.assertEqual(verdict(ico_of(image)),
                         "image 1 of the .ico is a PNG whose row 1 of pass 6 has filter type 9; PNG has only 0 to 4")

    def test_headers_that_png_does_not_have(self):
        stream = zlib.compress(rows(4, [0]))
        cases = [
            (ihdr(1, 1, depth=4, colour=2), "is a PNG with bit depth 4 and colour type 2, a pair that PNG does not have"),
            (ihdr(1, 1, depth=16, colour=3), "is a PNG with bit depth 16 and colour type 3, a pair that PNG does not have"),
            (ihdr(1, 1, depth=8, colour=5), "is a PNG with bit depth 8 and colour type 5, a pair that PNG does not have"),
            (ihdr(1, 1, compression=1), "is a PNG with compression method 1; PNG has only 0"),
            (ihdr(1, 1, filtering=1), "is a PNG with filter method 1; PNG has only 0"),
            (ihdr(1, 1, interlace=2), "is a PNG with interlace method 2; PNG has only 0 and 1"),
            (ihdr(0, 1), "is a PNG of 0 x 1 pixels; PNG allows 1 to 2147483647 each way"),
            (ihdr(1, 0x80000000), "is a PNG of 1 x 2147483648 pixels; PNG allows 1 to 2147483647 each way"),
        ]
        for header, refusal in cases:
            with self.subTest(refusal):
                self.assertEqual(verdict(ico_of(SIGNATURE + header + idat(stream) + IEND)),
                                 "image 1 of the .ico " + refusal)
        # The launcher's own icon keeps its stricter rules, which come first.
        self.assertEqual(verdict(SIGNATURE + ihdr(1, 1, compression=1) + idat(stream) + IEND),
                         "is a PNG with compression method 1; PNG has only 0")
        self.assertEqual(verdict(SIGNATURE + ihdr(1, 1, interlace=2) + idat(stream) + IEND), "is interlaced")


class Chunks(unittest.TestCase):
    """Each chunk whole, with its CRC, in an order that decoders take."""

    def test_chunks(self):
        stream = zlib.compress(rows(4, [0]))
        body = idat(stream)
        after_ihdr = 8 + 25
        bad_ihdr = ihdr(1, 1)[:-4] + b"\0\0\0\0"
        bad_iend = IEND[:-1] + bytes((IEND[-1] ^ 0x80,))
        ihdr_crc = struct.unpack(">I", ihdr(1, 1)[-4:])[0]
        iend_crc = struct.unpack(">I", IEND[-4:])[0]
        iend_at = after_ihdr + len(body)
        cases = [
            ("an ancillary chunk it does not know", ihdr(1, 1) + icons.chunk(b"teSt", b"x") + body + IEND, None),
            ("a critical chunk it does not know", ihdr(1, 1) + icons.chunk(b"TEST", b"x") + body + IEND,
             f"is a PNG with a critical chunk that decoders do not know: TEST at byte {after_ihdr}"),
            ("a chunk type that is not letters", ihdr(1, 1) + icons.chunk(b"te5t", b"") + body + IEND,
             f"is a PNG with a chunk at byte {after_ihdr} whose type is not four letters: 0x74653574"),
            ("a wrong CRC on IHDR", bad_ihdr + body + IEND,
             f"is a PNG whose IHDR chunk at byte 8 fails its CRC: it stores 0x00000000, its bytes give 0x{ihdr_crc:08X}"),
            ("a wrong CRC on IEND", ihdr(1, 1) + body + bad_iend,
             f"is a PNG whose IEND chunk at byte {iend_at} fails its CRC: it stores "
             f"0x{iend_crc ^ 0x80:08X}, its bytes give 0x{iend_crc:08X}"),
            ("a second IHDR", ihdr(1, 1) + ihdr(1, 1) + body + IEND,
             f"is a PNG with a second IHDR chunk, at byte {after_ihdr}"),
            ("no IDAT", ihdr(1, 1) + IEND, "is a PNG without an IDAT chunk"),
            ("data after IEND", ihdr(1, 1) + body + IEND + b"\0", "has data after the IEND chunk of its PNG"),
        ]
        for name, chunks, refusal in cases:
            with self.subTest(name):
                self.assertEqual(verdict(SIGNATURE + chunks), refusal or "png 1 1")

    def test_palette(self):
        stream = zlib.compress(rows(1, [0]))  # 1 x 1, one 8-bit index
        plte = icons.chunk(b"PLTE", b"\1\2\3")
        cases = [
            ("a palette before the image data", ihdr(1, 1, colour=3) + plte + idat(stream), None),
            ("no palette", ihdr(1, 1, colour=3) + idat(stream),
             "is a palette PNG without a PLTE chunk before its image data"),
            ("a palette after the image data", ihdr(1, 1, colour=3) + idat(stream) + plte,
             "is a palette PNG without a PLTE chunk before its image data"),
            ("a palette of 4 bytes", ihdr(1, 1, colour=3) + icons.chunk(b"PLTE", b"\1\2\3\4") + idat(stream),
             "is a PNG whose PLTE chunk holds 4 bytes, not 1 to 256 colours of 3 bytes"),
            ("a palette of 257 colours", ihdr(1, 1, colour=3) + icons.chunk(b"PLTE", bytes(771)) + idat(stream),
             "is a PNG whose PLTE chunk holds 771 bytes, not 1 to 256 colours of 3 bytes"),
        ]
        for name, chunks, refusal in cases:
            with self.subTest(name):
                self.assertEqual(verdict(ico_of(SIGNATURE + chunks + IEND)),
                                 "ico 1" if refusal is None else "image 1 of the .ico " + refusal)


class Bitmaps(unittest.TestCase):
    """The bitmap images of an .ico: BITMAPINFOHEADER, palette, colour bitmap, AND mask."""

    PREFIX = "image 1 of the .ico is not a PNG or a bitmap Windows can read: "

    def test_good_bitmaps(self):
        cases = [
            ("1 bit, 33 wide: rows of 8 bytes, mask rows of 8", icons.dib_image(33, 1)),
            ("4 bits", icons.dib_image(18, 4)),
            ("8 bits, 16 of 256 colours", icons.dib_image(22, 8, colours_used=16)),
            ("16 bits with BI_BITFIELDS", icons.dib_image(16, 16, bitfields=True)),
            ("24 bits, rows padded", icons.dib_image(30, 24)),
            ("32 bits", icons.dib_image(256, 32)),
            ("bytes after the mask", icons.dib_image(16) + b"extra"),
        ]
        for name, image in cases:
            with self.subTest(name):
                self.assertEqual(verdict(ico_of(image)), "ico 1")

    def test_refused_bitmaps(self):
        image = icons.dib_image(16)  # 32 bits: 40 + 16 * 64 + 16 * 4 = 1128 bytes
        four_bit = icons.dib_image(16, 4)  # 40 + 64 + 16 * 8 + 16 * 4 = 296 bytes
        cases = [
            ("too short for a header", image[:39], "its 39 bytes hold no whole BITMAPINFOHEADER"),
            ("BITMAPCOREHEADER", with_field(image, 0, "<I", 12), "its header size is 12, not 40 (BITMAPINFOHEADER)"),
            ("BITMAPV5HEADER", with_field(image, 0, "<I", 124), "its header size is 124, not 40 (BITMAPINFOHEADER)"),
            ("width 0", with_field(image, 4, "<i", 0), "its width is 0"),
            ("negative width", with_field(image, 4, "<i", -16), "its width is -16"),
            ("odd height", with_field(image, 8, "<i", 31),
             "its height is 31, not twice the icon's height (the colour bitmap and the mask)"),
            ("top-down", with_field(image, 8, "<i", -32),
             "its height is -32, not twice the icon's height (the colour bitmap and the mask)"),
            ("2 planes", with_field(image, 12, "<H", 2), "it has 2 planes, not 1"),
            ("2 bits", with_field(four_bit, 14, "<H", 2), "its bit count is 2, not 1, 4, 8, 16, 24 or 32"),
            ("0 bits (JPEG or PNG inside)", with_field(image, 14, "<H", 0),
             "its bit count is 0, not 1, 4, 8, 16, 24 or 32"),
            ("RLE", with_field(icons.dib_image(16, 8), 16, "<I", 1),
             "its compression is 1, not BI_RGB (0) or BI_BITFIELDS (3)"),
            ("BI_BITFIELDS on 24 bits", with_field(icons.dib_image(16, 24), 16, "<I", 3),
             "it has BI_BITFIELDS with a bit count of 24; only 16 and 32 take colour masks"),
            ("17 colours for 4 bits", with_field(four_bit, 32, "<I", 17),
             "its palette of 17 colours is more than 4 bits per pixel can name"),
            ("no AND mask", image[:-64],
             "its header, colour masks and palette of 0 colours, colour bitmap and AND mask (16 x 16, 32 bits) "
             "need 1128 bytes, and the image has 1064"),
            ("24 bits, a byte short of rows padded to 4 bytes", icons.dib_image(30, 24)[:-1],
             "its header, colour masks and palette of 0 colours, colour bitmap and AND mask (30 x 30, 24 bits) "
             "need 2920 bytes, and the image has 2919"),
            ("a byte of the mask missing", image[:-1],
             "its header, colour masks and palette of 0 colours, colour bitmap and AND mask (16 x 16, 32 bits) "
             "need 1128 bytes, and the image has 1127"),
            ("a palette past the end", four_bit[:100],
             "its header, colour masks and palette of 16 colours, colour bitmap and AND mask (16 x 16, 4 bits) "
             "need 296 bytes, and the image has 100"),
            ("BI_BITFIELDS without room for its masks", with_field(image, 16, "<I", 3),
             "its header, colour masks and palette of 0 colours, colour bitmap and AND mask (16 x 16, 32 bits) "
             "need 1140 bytes, and the image has 1128"),
            ("a huge optimisation palette", with_field(image, 32, "<I", 0xFFFFFFFF),
             "its header, colour masks and palette of 4294967295 colours, colour bitmap and AND mask "
             "(16 x 16, 32 bits) need 17179870308 bytes, and the image has 1128"),
        ]
        for name, bitmap, refusal in cases:
            with self.subTest(name):
                entries = [(16, 16, 0, 1, 32, bitmap)]
                self.assertEqual(verdict(icons.ico(entries)), self.PREFIX + refusal)


class Directory(unittest.TestCase):
    """The .ico directory: each entry's size agrees with its image; images are named by number."""

    def test_entry_sizes(self):
        png_48 = icons.png(48, 48, lambda x, y: (1, 2, 3, 4))
        png_256 = icons.png(256, 256, lambda x, y: (1, 2, 3, 4))
        png_300 = icons.png(300, 300, lambda x, y: (1, 2, 3, 4))
        bitmap = icons.dib_image(16)
        cases = [
            ((48, 48), png_48, None),
            ((0, 0), png_256, None),
            ((256, 256), png_256, None),  # the byte 256 % 256 is 0
            ((0, 0), png_300, None),
            ((32, 32), png_48, "image 1 of the .ico is a 48 x 48 PNG, but its directory entry says 32 x 32"),
            ((0, 0), png_48, "image 1 of the .ico is a 48 x 48 PNG, but its directory entry says 0 x 0 "
                             "(0: 256 or more)"),
            ((48, 0), png_48, "image 1 of the .ico is a 48 x 48 PNG, but its directory entry says 48 x 0 "
                              "(0: 256 or more)"),
            ((16, 32), bitmap, "image 1 of the .ico is a 16 x 16 bitmap, but its directory entry says 16 x 32"),
            ((16, 16), with_field(bitmap, 8, "<i", 16),
             "image 1 of the .ico is a 16 x 8 bitmap, but its directory entry says 16 x 16"),
        ]
        for (width, height), image, refusal in cases:
            with self.subTest(entry=(width, height), refusal=refusal):
                self.assertEqual(verdict(icons.ico([(width, height, 0, 1, 32, image)])), refusal or "ico 1")

    def test_the_first_bad_image_is_named(self):
        good = icons.dib_image(16)
        bad_png = icons.corrupt_image_data(icons.png(24, 24, lambda x, y: (x, y, 0, 255)))
        self.assertEqual(verdict(ico_of(good, good, bad_png, icons.junk(40))),
                         "image 3 of the .ico is a PNG whose IDAT data does not inflate: incorrect data check")
        self.assertEqual(verdict(ico_of(good, icons.junk(40), bad_png)),
                         "image 2 of the .ico is not a PNG or a bitmap Windows can read: its header size is "
                         f"{struct.unpack('<I', icons.junk(4))[0]}, not 40 (BITMAPINFOHEADER)")
        # An image not within the file is found before any image is decoded.
        past_end = ico_of(icons.junk(40), good)[:-1]
        self.assertEqual(verdict(past_end), "is a truncated .ico file: image 2 is not within the file")

    def test_cursors_and_odd_headers_are_not_icons(self):
        cursor = b"\0\0\2\0" + ico_of(icons.dib_image(16))[4:]
        self.assertEqual(verdict(cursor), "is neither a PNG nor an .ico file")
        # A header cut short: its missing bytes count as zeros.
        self.assertEqual(verdict(b"\0\0\1\0"), "is an .ico file that holds no image")
        self.assertEqual(verdict(b"\0\0\1\0\1"), "is a truncated .ico file: its 1 entries run past the end")


if __name__ == "__main__":
    unittest.main()
