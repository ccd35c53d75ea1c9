#include "platform/native_path.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

namespace tovarn {
namespace {

// Readable failure output for UTF-16 paths: ASCII as is, everything else as \uXXXX.
std::string show(std::u16string_view units)
{
    std::string text;
    for (char16_t unit : units) {
        if (unit >= 0x20 && unit < 0x7F) {
            text += static_cast<char>(unit);
        } else {
            constexpr char digits[] = "0123456789ABCDEF";
            text += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) text += digits[(unit >> shift) & 0xF];
        }
    }
    return text;
}

std::string show(const std::optional<NativePath>& path)
{
    return path ? "\"" + show(path->units) + "\"" : "none";
}

NativePath path(std::u16string_view units) { return NativePath{std::u16string(units)}; }

TEST(PathPrefix, IsRecognisedByKindAndExtent)
{
    using enum PathPrefixKind;
    struct Case {
        std::u16string_view path;
        std::optional<PathPrefixKind> kind;
        std::size_t length;
    };
    const Case cases[] = {
        {u"\\\\?\\UNC\\srv\\share\\x", VerbatimUnc, 17},
        {u"\\\\?\\UNC\\srv", VerbatimUnc, 11},
        {u"\\\\?\\UNC\\srv\\", VerbatimUnc, 11},  // empty share: not part of the prefix
        {u"\\\\?\\UNC/srv\\share", VerbatimUnc, 17},  // `/` ends the UNC mark
        {u"\\\\?\\UNC\\srv/share\\x", VerbatimUnc, 19},  // only `\` ends a verbatim name
        {u"\\\\?\\C:\\x", VerbatimDrive, 6},
        {u"\\\\?\\C:", VerbatimDrive, 6},
        {u"\\\\?\\c:/x", VerbatimDrive, 6},
        {u"\\\\?\\C:x", Verbatim, 7},
        {u"\\\\?\\1:\\x", Verbatim, 6},
        {u"\\\\?\\Volume{1}\\x", Verbatim, 13},
        {u"\\\\?\\pipe/x\\y", Verbatim, 10},
        {u"\\\\?\\", Verbatim, 4},
        {u"\\\\?\\UNC", Verbatim, 7},
        // A verbatim mark written with `/` is no verbatim mark: the path is a share.
        {u"//?/C:/x", Unc, 6},
        {u"\\\\?/C:\\x", Unc, 6},
        {u"/\\?\\C:\\x", Unc, 6},
        {u"\\\\.\\C:\\x", Device, 6},
        {u"//./pipe/x", Device, 8},
        {u"\\/.\\pipe", Device, 8},
        {u"\\\\.\\", Device, 4},
        {u"\\\\srv\\share\\x", Unc, 11},
        {u"\\\\srv/share/x", Unc, 11},
        {u"//srv/share", Unc, 11},
        {u"\\\\srv", std::nullopt, 0},
        {u"\\\\srv\\", std::nullopt, 0},
        {u"\\\\\\share", std::nullopt, 0},
        {u"\\\\.", std::nullopt, 0},
        {u"C:\\x", Drive, 2},
        {u"z:", Drive, 2},
        {u"C:x", Drive, 2},
        {u"1:\\x", std::nullopt, 0},
        {u"\\??\\C:\\x", std::nullopt, 0},
        {u"\\x", std::nullopt, 0},
        {u"x", std::nullopt, 0},
        {u"", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.path));
        const std::optional<PathPrefix> prefix = parse_prefix(c.path);
        ASSERT_EQ(prefix.has_value(), c.kind.has_value());
        if (!prefix) continue;
        EXPECT_EQ(prefix->kind, *c.kind);
        EXPECT_EQ(prefix->length, c.length);
    }
}

TEST(PathPrefix, VerbatimKinds)
{
    EXPECT_TRUE(is_verbatim(PathPrefixKind::VerbatimUnc));
    EXPECT_TRUE(is_verbatim(PathPrefixKind::VerbatimDrive));
    EXPECT_TRUE(is_verbatim(PathPrefixKind::Verbatim));
    EXPECT_FALSE(is_verbatim(PathPrefixKind::Device));
    EXPECT_FALSE(is_verbatim(PathPrefixKind::Unc));
    EXPECT_FALSE(is_verbatim(PathPrefixKind::Drive));
}

TEST(ParentFolder, StripsTheLastComponent)
{
    struct Case {
        std::u16string_view path;
        std::optional<std::u16string_view> parent;
    };
    const Case cases[] = {
        {u"C:\\Apps\\Tool\\x.exe", u"C:\\Apps\\Tool"},
        {u"C:\\x.exe", u"C:\\"},
        {u"C:\\", std::nullopt},
        {u"C:x.exe", u"C:"},
        {u"C:", std::nullopt},
        {u"\\\\srv\\share\\Tool\\x.exe", u"\\\\srv\\share\\Tool"},
        {u"\\\\srv\\share\\x.exe", u"\\\\srv\\share\\"},
        {u"\\\\?\\C:\\Tool\\x.exe", u"\\\\?\\C:\\Tool"},
        {u"\\\\?\\C:\\x.exe", u"\\\\?\\C:\\"},
        {u"\\\\?\\UNC\\srv\\share\\x.exe", u"\\\\?\\UNC\\srv\\share\\"},
        {u"\\\\.\\C:\\Tool\\x.exe", u"\\\\.\\C:\\Tool"},
        {u"C:\\Tool\\\\x.exe", u"C:\\Tool"},
        {u"C:\\Tool\\.\\x.exe", u"C:\\Tool"},
        {u"\\\\?\\C:\\Tool\\.\\x.exe", u"\\\\?\\C:\\Tool\\."},
        {u"C:\\Tool\\x.exe\\", u"C:\\Tool"},
        {u"x.exe", u""},
        {u"", std::nullopt},

        // Roots and prefixes with nothing after them.
        {u"\\", std::nullopt},
        {u"/", std::nullopt},
        {u"\\\\srv\\share", std::nullopt},
        {u"\\\\srv\\share\\", std::nullopt},
        {u"\\\\?\\C:", std::nullopt},
        {u"\\\\?\\C:\\", std::nullopt},
        {u"\\\\?\\UNC\\srv\\share\\", std::nullopt},
        {u"\\\\.\\C:\\", std::nullopt},
        {u"C:\\.", std::nullopt},
        {u"C:\\.\\\\.", std::nullopt},

        // "." and "..".
        {u"C:\\Tool\\.", u"C:\\"},
        {u"C:\\Tool\\x.exe\\.\\", u"C:\\Tool"},
        {u"C:\\A\\.\\.\\x.exe", u"C:\\A"},
        {u"C:\\.\\x.exe", u"C:\\"},
        {u"C:\\Tool\\..", u"C:\\Tool"},
        {u"C:\\Tool\\..\\x.exe", u"C:\\Tool\\.."},
        {u"\\\\?\\C:\\.", u"\\\\?\\C:\\"},
        {u"..\\x.exe", u".."},
        {u"..", u""},

        // A leading "." of a path without a root is a component.
        {u".\\x.exe", u"."},
        {u"./x.exe", u"."},
        {u".", u""},
        {u".\\", u""},
        {u".\\.\\x.exe", u"."},
        {u"./.", u""},
        {u"C:.\\x.exe", u"C:."},
        {u"C:.", u"C:"},
        {u"\\.\\x.exe", u"\\"},  // rooted: the "." is cut

        // `/` separates, except after a verbatim prefix.
        {u"C:/Tool/x.exe", u"C:/Tool"},
        {u"C:\\Tool/x.exe/", u"C:\\Tool"},
        {u"//srv/share/x.exe", u"//srv/share/"},
        {u"\\\\?\\C:\\Tool/x.exe", u"\\\\?\\C:\\"},
        {u"\\\\?\\C:/x.exe", u"\\\\?\\C:/"},  // the root may be `/` even there

        // Other forms.
        {u"\\??\\C:\\x.exe", u"\\??\\C:"},
        {u"\\\\?\\Volume{1}\\x.exe", u"\\\\?\\Volume{1}\\"},
        {u"\\\\.\\pipe\\x", u"\\\\.\\pipe\\"},
        {u"\\Tool\\x.exe", u"\\Tool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.path));
        const std::optional<NativePath> expected =
            c.parent ? std::optional(path(*c.parent)) : std::nullopt;
        const std::optional<NativePath> actual = parent_folder(path(c.path));
        EXPECT_EQ(actual, expected) << show(actual) << " instead of " << show(expected);
    }
}

TEST(JoinPath, AppendsOneComponent)
{
    struct Case {
        std::u16string_view base;
        std::u16string_view component;
        std::u16string_view result;
    };
    const Case cases[] = {
        {u"C:\\Apps\\Tool", u"jre", u"C:\\Apps\\Tool\\jre"},
        {u"C:\\", u"jre", u"C:\\jre"},
        {u"C:", u"jre", u"C:jre"},
        {u"\\\\srv\\share\\", u"jre", u"\\\\srv\\share\\jre"},
        {u"\\\\?\\C:\\Tool", u"jre", u"\\\\?\\C:\\Tool\\jre"},
        {u"\\\\?\\C:\\A\\\\B", u"jre", u"\\\\?\\C:\\A\\B\\jre"},
        {u"C:\\Tool/", u"jre", u"C:\\Tool/jre"},
        {u"", u"jre", u"jre"},

        // A component with a prefix replaces the base.
        {u"C:\\A", u"D:\\x", u"D:\\x"},
        {u"C:\\A", u"D:x", u"D:x"},
        {u"\\\\?\\C:\\A", u"\\\\srv\\share\\x", u"\\\\srv\\share\\x"},

        // A rooted component keeps only the base's prefix.
        {u"C:\\A\\B", u"\\x", u"C:\\x"},
        {u"\\\\srv\\share\\A", u"/x", u"\\\\srv\\share/x"},
        {u"A\\B", u"\\x", u"\\x"},

        // A verbatim base is rebuilt from its components.
        {u"\\\\?\\C:\\", u"jre", u"\\\\?\\C:\\jre"},
        {u"\\\\?\\C:", u"jre", u"\\\\?\\C:\\jre"},
        {u"\\\\?\\C:\\A\\", u"jre", u"\\\\?\\C:\\A\\jre"},
        {u"\\\\?\\C:/A", u"jre", u"\\\\?\\C:\\A\\jre"},
        {u"\\\\?\\C:\\A\\.", u"jre", u"\\\\?\\C:\\A\\.\\jre"},
        {u"\\\\?\\C:\\A", u".\\x", u"\\\\?\\C:\\A\\x"},
        {u"\\\\?\\C:\\A\\B", u"..\\x", u"\\\\?\\C:\\A\\x"},
        {u"\\\\?\\C:\\", u"..\\x", u"\\\\?\\C:\\x"},
        {u"\\\\?\\C:\\A", u"x/y", u"\\\\?\\C:\\A\\x\\y"},
        {u"\\\\?\\C:\\A\\B", u"\\x", u"\\\\?\\C:\\x"},
        {u"\\\\?\\C:\\A", u"x\\\\y\\", u"\\\\?\\C:\\A\\x\\y"},
        {u"\\\\?\\UNC\\srv\\share", u"jre", u"\\\\?\\UNC\\srv\\share\\jre"},
        {u"\\\\?\\UNC\\srv\\share\\Tool", u"jre", u"\\\\?\\UNC\\srv\\share\\Tool\\jre"},
        {u"\\\\?\\Volume{1}\\A", u"jre", u"\\\\?\\Volume{1}\\A\\jre"},

        // Plain appending.
        {u"C:\\A", u"", u"C:\\A\\"},
        {u"\\\\?\\C:\\A", u"", u"\\\\?\\C:\\A\\"},
        {u"C:", u"", u"C:"},
        {u"", u"", u""},
        {u"C:\\A", u"..", u"C:\\A\\.."},
        {u"\\\\.\\C:\\A", u"jre", u"\\\\.\\C:\\A\\jre"},
        {u"x", u"y/z", u"x\\y/z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.base) + " + " + show(c.component));
        const NativePath base = path(c.base);
        const NativePath joined = join_path(base, c.component);
        EXPECT_EQ(joined.units, c.result) << show(joined.units);
        EXPECT_EQ(base.units, c.base);
    }
}

TEST(ToWideTerminated, RefusesANulUnit)
{
    Result<std::u16string> wide = to_wide_terminated(NativePath{u"C:\\a\xD800"});
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(*wide, u"C:\\a\xD800");
    EXPECT_EQ(wide->c_str()[wide->size()], u'\0');

    Result<std::u16string> refused = to_wide_terminated(NativePath{std::u16string(u"C:\\a\0b", 6)});
    ASSERT_FALSE(refused.has_value());
    const auto* fixed = std::get_if<FixedMessageFailure>(&refused.error().form);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->category, ErrorCategory::InvalidInput);
    EXPECT_EQ(fixed->text, "strings passed to WinAPI cannot contain NULs");
}

TEST(LossyText, ReplacesOnlyUnpairedSurrogates)
{
    struct Case {
        const char* what;
        std::u16string units;
        std::u16string text;
    };
    const Case cases[] = {
        {"plain", u"C:\\Zażółć\\x", u"C:\\Zażółć\\x"},
        {"pair", u"a\xD83D\xDE00z", u"a\xD83D\xDE00z"},
        {"lead then letter", u"\xD800" u"a", u"\xFFFD" u"a"},
        {"trail alone", u"a\xDC00", u"a\xFFFD"},
        {"lead at the end", u"a\xD800", u"a\xFFFD"},
        {"two leads", u"\xD800\xD800", u"\xFFFD\xFFFD"},
        {"trail then lead", u"\xDC00\xD800", u"\xFFFD\xFFFD"},
        {"lead before a pair", u"\xD83D\xD83D\xDE00", u"\xFFFD\xD83D\xDE00"},
        {"pair then trail", u"\xD83D\xDE00\xDE00", u"\xD83D\xDE00\xFFFD"},
        {"empty", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(to_lossy_text(NativePath{c.units}), c.text);
    }
}

TEST(LossyText, ReusesThePathsStorage)
{
    NativePath clean{u"C:\\Program Files\\TovarnLauncher\\lib\\*"};
    const char16_t* storage = clean.units.data();
    EXPECT_EQ(to_lossy_text(std::move(clean)).data(), storage);
}

}  // namespace
}  // namespace tovarn
