/*
 * Checks how a failure is turned into text, from the small pieces up to the whole. The first tests
 * cover the mapping from system codes to category names, the escaping of quoted text and the
 * printing of signed numbers. The last two combine these in a structured form, describe_detail,
 * and a plain form, describe_text. Both take a callable that supplies the system's message for a
 * code, and the tests pass one with fixed answers, so the results do not depend on the language or
 * version of the system.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.hpp"
#include "report/describe.hpp"

namespace tovarn {
namespace {

// Writes each byte as two hex digits and a space, so 0xc2 0x85 gives "c2 85 ". The loop variable
// is unsigned because a plain char may be signed, and then a byte from 0x80 up would give a
// negative index into the digits.
std::string hex_trace(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
        out += ' ';
    }
    return out;
}

// Each row goes through both steps, code to category and category to name, so a failing row may
// mean either a wrong mapping or a wrong name.
TEST(ErrorCategory, MapsEveryListedCodeToItsName)
{
    struct Case {
        std::int32_t code;
        std::string_view name;
    };
    // Several codes may share one category, and socket codes from 10000 up sit beside the plain
    // Win32 ones: 5 and 10013 both give PermissionDenied. The names are compared to the letter,
    // since they appear in the structured form of a failure.
    const Case cases[] = {
        {2, "NotFound"}, {3, "NotFound"}, {15, "NotFound"}, {53, "NotFound"}, {67, "NotFound"},
        {5, "PermissionDenied"}, {10013, "PermissionDenied"},
        {10061, "ConnectionRefused"},
        {10054, "ConnectionReset"},
        {1232, "HostUnreachable"}, {10065, "HostUnreachable"},
        {1231, "NetworkUnreachable"}, {10051, "NetworkUnreachable"},
        {10053, "ConnectionAborted"},
        {10057, "NotConnected"},
        {10048, "AddrInUse"},
        {10049, "AddrNotAvailable"},
        {10050, "NetworkDown"},
        {109, "BrokenPipe"}, {232, "BrokenPipe"},
        {80, "AlreadyExists"}, {183, "AlreadyExists"},
        {10035, "WouldBlock"},
        {267, "NotADirectory"},
        {336, "IsADirectory"},
        {145, "DirectoryNotEmpty"},
        {19, "ReadOnlyFilesystem"},
        {1921, "FilesystemLoop"},
        {87, "InvalidInput"}, {10022, "InvalidInput"},
        {121, "TimedOut"}, {258, "TimedOut"}, {594, "TimedOut"}, {995, "TimedOut"},
        {1053, "TimedOut"}, {1121, "TimedOut"}, {1460, "TimedOut"}, {5910, "TimedOut"},
        {7012, "TimedOut"}, {7040, "TimedOut"}, {8014, "TimedOut"}, {8226, "TimedOut"},
        {9705, "TimedOut"}, {10060, "TimedOut"}, {13805, "TimedOut"}, {15402, "TimedOut"},
        {15403, "TimedOut"},
        {39, "StorageFull"}, {112, "StorageFull"},
        {132, "NotSeekable"},
        {1295, "QuotaExceeded"}, {10069, "QuotaExceeded"},
        {223, "FileTooLarge"},
        {170, "ResourceBusy"},
        {1131, "Deadlock"},
        {17, "CrossesDevices"},
        {1142, "TooManyLinks"},
        {123, "InvalidFilename"}, {161, "InvalidFilename"}, {206, "InvalidFilename"},
        {120, "Unsupported"},
        {8, "OutOfMemory"}, {14, "OutOfMemory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(category_name(error_category(c.code)), c.name);
    }
}

TEST(ErrorCategory, EverythingElseIsUncategorized)
{
    // Many of these lie right next to a listed code, such as 1 and 4 around 2 and 3, 86 and 88
    // around 87, or 10012 and 10014 around 10013, so a range drawn one too wide fails here. The
    // value 0x80000002 becomes -2147483646; a lookup that dropped the sign bit would take it for 2
    // and answer NotFound.
    const std::int32_t codes[] = {
        0, 1, 4, 6, 7, 16, 18, 54, 66, 68, 86, 88, 193, 1230, 1233, 10012, 10014, 10062, 15404,
        // Negative codes, including the listed ones with the sign bit set, compare as signed.
        -2, -5, -1, static_cast<std::int32_t>(0x80000000U), static_cast<std::int32_t>(0x80000002U),
        static_cast<std::int32_t>(0xC0000005U), std::numeric_limits<std::int32_t>::max(),
    };
    for (std::int32_t code : codes) {
        SCOPED_TRACE(code);
        EXPECT_EQ(error_category(code), ErrorCategory::Uncategorized);
    }
    // No row of the table of listed codes has this name, so it is checked on its own.
    EXPECT_EQ(category_name(ErrorCategory::Uncategorized), "Uncategorized");
}

TEST(Quoted, EscapesByTheTableAndKeepsEverythingElse)
{
    struct Case {
        std::string_view input;
        std::string_view expected;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        {"", R"("")"},
        {"plain text, it's fine", R"("plain text, it's fine")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\jre\\bin", R"("C:\\jre\\bin")"},
        {"a\0b"sv, R"("a\0b")"},
        {"\t\r\n", R"("\t\r\n")"},
        {"line one\r\nline two", R"("line one\r\nline two")"},
        // Cc other than the short escapes, DEL and a C1 control.
        {"\x01\x1b\x7f", R"("\u{1}\u{1b}\u{7f}")"},
        {"\xc2\x85", R"("\u{85}")"},
        // Cf: soft hyphen, zero width space, byte order mark, a tag character.
        {"\xc2\xad\xe2\x80\x8b\xef\xbb\xbf\xf3\xa0\x80\x81", R"("\u{ad}\u{200b}\u{feff}\u{e0001}")"},
        // Co, in the BMP and in plane 15 and 16.
        {"\xee\x80\x80\xf3\xb0\x80\x80\xf4\x8f\xbf\xbd", R"("\u{e000}\u{f0000}\u{10fffd}")"},
        // Cn: inside the Greek block, a non-character, plane 4 (empty) and the last code point.
        {"\xcd\xb8\xef\xbf\xbf\xf1\x80\x80\x80\xf4\x8f\xbf\xbf",
         R"("\u{378}\u{ffff}\u{40000}\u{10ffff}")"},
        // Zl and Zp.
        {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u{2028}\u{2029}")"},
        // Zs other than U+0020: no-break space, en quad, ideographic space; U+0020 stays.
        {"a\xc2\xa0" "b\xe2\x80\x80" "c\xe3\x80\x80" "d e", R"("a\u{a0}b\u{2000}c\u{3000}d e")"},
        // Grapheme_Extend, of general categories Mn and Mc, in the BMP and beyond, and a Cf.
        {"e\xcc\x81", R"("e\u{301}")"},
        {"\xe0\xa6\xbe\xf0\x9d\x85\xa5\xf3\xa0\x84\x80\xe2\x80\x8c",
         R"("\u{9be}\u{1d165}\u{e0100}\u{200c}")"},
        // A spacing mark without Grapheme_Extend, and the zero width joiner (Cf, not GE).
        {"\xe0\xa4\x83", "\"\xe0\xa4\x83\""},
        {"\xe2\x80\x8d", R"("\u{200d}")"},
        // Polish letters and an emoji print as themselves.
        {"\xc4\x85\xc4\x87\xc4\x99\xc5\x82\xc5\x84\xc3\xb3\xc5\x9b\xc5\xba\xc5\xbc"
         "\xc4\x84\xc4\x86\xc4\x98\xc5\x81\xc5\x83\xc3\x93\xc5\x9a\xc5\xb9\xc5\xbb",
         "\"\xc4\x85\xc4\x87\xc4\x99\xc5\x82\xc5\x84\xc3\xb3\xc5\x9b\xc5\xba\xc5\xbc"
         "\xc4\x84\xc4\x86\xc4\x98\xc5\x81\xc5\x83\xc3\x93\xc5\x9a\xc5\xb9\xc5\xbb\""},
        {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
        // First assigned in Unicode 17.0 (unassigned in 16.0): the Saudi riyal sign (Sc) and
        // a Sidetic letter (Lo). Tables of an older version would escape them.
        {"\xe2\x83\x81", "\"\xe2\x83\x81\""},
        {"\xf0\x90\xa5\x80", "\"\xf0\x90\xa5\x80\""},
        // Its neighbour is still unassigned.
        {"\xe2\x83\x82", R"("\u{20c2}")"},
        // Bytes that are not UTF-8: a stray byte, a cut sequence, an overlong form, a
        // surrogate, beyond U+10FFFF.
        {"a\xff" "b", R"("a\xffb")"},
        {"\xc5", R"("\xc5")"},
        {"\xc0\x80", R"("\xc0\x80")"},
        {"\xed\xa0\x80", R"("\xed\xa0\x80")"},
        {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},
    };
    for (const auto& c : cases) {
        // The input may hold control characters or broken UTF-8, so the trace shows its bytes in
        // hex.
        SCOPED_TRACE(hex_trace(c.input));
        EXPECT_EQ(quoted(c.input), c.expected);
    }
}

// The lowest value is the delicate one: its magnitude, 2147483648, does not fit in the type, so
// negating it before taking digits would overflow. The row for 10 guards the closing zero.
TEST(SignedDecimal, PrintsSignAndDigitsOnly)
{
    struct Case {
        std::int32_t value;
        std::string_view text;
    };
    const Case cases[] = {
        {0, "0"},
        {7, "7"},
        {10, "10"},
        {193, "193"},
        {-1, "-1"},
        {std::numeric_limits<std::int32_t>::max(), "2147483647"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(signed_decimal(c.value), c.text);
    }
}

// A stand-in for the system's message table, with the English texts Windows gives.
struct FakeMessages {
    // Codes in the order they were looked up. The describing functions must call this very object,
    // because a copy would record into its own list and leave this one empty.
    std::vector<std::int32_t> asked;

    std::string operator()(std::int32_t code)
    {
        // Recorded before the switch, so a code without a text of its own counts as well.
        asked.push_back(code);
        switch (code) {
        case 2: return "The system cannot find the file specified.";
        case 5: return "Access is denied.";
        case 6: return "The handle is invalid.";
        case 193: return "%1 is not a valid Win32 application.";
        case 317: return "Line one\r\nline \"two\"\xc2\xa0";
        // The number is printed with its sign, so -2 gives "OS Error -2 (FormatMessageW() returned
        // error 317)".
        default: return "OS Error " + signed_decimal(code) + " (FormatMessageW() returned error 317)";
        }
    }
};

// One failure with both of its expected forms: detail is the structured one, text the plain one.
struct DescribeCase {
    Failure failure;
    std::string_view detail;
    std::string_view text;
};

// The plain form is the system's message followed by the code in brackets. The structured form
// names the code, the category and the message, with the message quoted and escaped.
TEST(Describe, SystemErrorsCarryCodeCategoryAndSystemText)
{
    // For code 5 the message "Access is denied." gives the plain text "Access is denied. (os error
    // 5)". The rows with the longer fallback message use the raw string delimiter x, because the
    // message ends in a bracket directly followed by a quote, which would close a raw string
    // without a delimiter.
    const DescribeCase cases[] = {
        {SystemError{2},
         R"(Os { code: 2, kind: NotFound, message: "The system cannot find the file specified." })",
         "The system cannot find the file specified. (os error 2)"},
        {SystemError{5}, R"(Os { code: 5, kind: PermissionDenied, message: "Access is denied." })",
         "Access is denied. (os error 5)"},
        {SystemError{6}, R"(Os { code: 6, kind: Uncategorized, message: "The handle is invalid." })",
         "The handle is invalid. (os error 6)"},
        {SystemError{193},
         R"(Os { code: 193, kind: Uncategorized, message: "%1 is not a valid Win32 application." })",
         "%1 is not a valid Win32 application. (os error 193)"},
        // The structured form escapes the system text; the plain form leaves it as it is.
        {SystemError{317},
         R"(Os { code: 317, kind: Uncategorized, message: "Line one\r\nline \"two\"\u{a0}" })",
         "Line one\r\nline \"two\"\xc2\xa0 (os error 317)"},
        {SystemError{static_cast<std::int32_t>(0x80000000U)},
         R"x(Os { code: -2147483648, kind: Uncategorized, message: "OS Error -2147483648 (FormatMessageW() returned error 317)" })x",
         "OS Error -2147483648 (FormatMessageW() returned error 317) (os error -2147483648)"},
        {SystemError{-2},
         R"x(Os { code: -2, kind: Uncategorized, message: "OS Error -2 (FormatMessageW() returned error 317)" })x",
         "OS Error -2 (FormatMessageW() returned error 317) (os error -2)"},
    };
    for (const auto& c : cases) {
        const std::int32_t code = std::get<SystemError>(c.failure.form).code;
        SCOPED_TRACE(code);
        // A new object for each row, so the list of asked codes starts empty and holds this row's
        // lookups alone.
        FakeMessages messages;
        EXPECT_EQ(describe_detail(c.failure, messages), c.detail);
        EXPECT_EQ(describe_text(c.failure, messages), c.text);
        // The code reaches the lookup as the failure holds it.
        EXPECT_EQ(messages.asked, (std::vector<std::int32_t>{code, code}));
    }
}

// Fixed messages and bare categories carry their own words. The wrapped row still looks up a
// message, for the system error inside it.
TEST(Describe, OtherFormsNeedNoSystemText)
{
    // The wrapping failure shares ownership of the inner one and sees it as const, so one inner
    // failure can serve several wrappers.
    const auto inner = std::make_shared<const Failure>(SystemError{5});
    // A fixed message is escaped in the structured form and left alone in the plain one, so its
    // tab shows as \t in the first and as a real tab in the second. A bare category has a name in
    // one form, Kind(NotFound), and a phrase in the other, "entity not found". A wrapped failure
    // nests the whole structured form of its inner failure, but its plain form is the inner text
    // alone, without the outer category.
    const DescribeCase cases[] = {
        {nul_in_provided_data,
         R"(Error { kind: InvalidInput, message: "nul byte found in provided data" })",
         "nul byte found in provided data"},
        {nul_in_winapi_string,
         R"(Error { kind: InvalidInput, message: "strings passed to WinAPI cannot contain NULs" })",
         "strings passed to WinAPI cannot contain NULs"},
        {failed_to_write_whole_buffer,
         R"(Error { kind: WriteZero, message: "failed to write whole buffer" })",
         "failed to write whole buffer"},
        {FixedMessageFailure{ErrorCategory::Other, "a \"quoted\"\ttext"},
         R"(Error { kind: Other, message: "a \"quoted\"\ttext" })", "a \"quoted\"\ttext"},
        {CategoryFailure{ErrorCategory::NotFound}, "Kind(NotFound)", "entity not found"},
        {CategoryFailure{ErrorCategory::PermissionDenied}, "Kind(PermissionDenied)",
         "permission denied"},
        {WrappedFailure{ErrorCategory::Other, inner},
         R"(Custom { kind: Other, error: Os { code: 5, kind: PermissionDenied, message: "Access is denied." } })",
         "Access is denied. (os error 5)"},
    };
    // The rows have no label or code in common, so the index tells which one failed.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        FakeMessages messages;
        EXPECT_EQ(describe_detail(cases[i].failure, messages), cases[i].detail);
        EXPECT_EQ(describe_text(cases[i].failure, messages), cases[i].text);
    }
}

}  // namespace
}  // namespace tovarn
