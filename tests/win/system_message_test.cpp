#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/win32.hpp"
#include "report/describe.hpp"
#include "report/filled_message.hpp"
#include "report/system_message.hpp"
#include "seam.hpp"

namespace tovarn {
namespace {

using testing::ScopedCall;

// The system's own text for a code, converted and trimmed here independently of the code
// under test: UTF-8 by WideCharToMultiByte, and exactly one trailing CR LF removed, which
// is how Windows and Wine end every text of their message tables.
std::string raw_system_text(std::uint32_t code)
{
    wchar_t buffer[2048] = {};
    const DWORD count = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                         nullptr, code, 0, buffer, 2048, nullptr);
    // The caller's size check turns this empty result into a test failure.
    if (count == 0) return {};
    // The length is passed instead of -1, so the terminator is not counted and the string gets
    // exactly the text's bytes.
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(count), nullptr,
                                            0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(count), text.data(), bytes,
                          nullptr, nullptr);
    // The CR LF is still on the text here; the caller checks for it and cuts it off.
    return text;
}

TEST(SystemMessage, GivesTheSystemTextWithoutItsLineEnd)
{
    for (std::uint32_t code : {2U, 5U, 6U, 193U}) {
        SCOPED_TRACE(code);
        const std::string raw = raw_system_text(code);
        // Without this stop, a text shorter than two bytes would make size() - 2 wrap round and
        // substr throw.
        ASSERT_GE(raw.size(), 2U);
        ASSERT_EQ(raw.substr(raw.size() - 2), "\r\n");
        EXPECT_EQ(system_message(static_cast<std::int32_t>(code)), raw.substr(0, raw.size() - 2));
    }
    // The insert flag leaves the placeholder of "Bad EXE format for %1." unexpanded.
    EXPECT_NE(system_message(193).find("%1"), std::string::npos);
}

TEST(SystemMessage, DescriptionsUseTheRealText)
{
    const std::string text = system_message(2);
    EXPECT_EQ(error_detail(SystemError{2}), "Os { code: 2, kind: NotFound, message: " + quoted(text) + " }");
    EXPECT_EQ(error_text(SystemError{2}), text + " (os error 2)");
    // This error carries no system code, so the detail has no code field and the text no "(os
    // error N)" suffix.
    EXPECT_EQ(error_detail(nul_in_provided_data),
              R"(Error { kind: InvalidInput, message: "nul byte found in provided data" })");
    EXPECT_EQ(error_text(nul_in_provided_data), "nul byte found in provided data");
}

// The path in place of a system text's %1, by the system's own formatting. The texts come
// from a table of the test's, and each call of the replaced FormatMessageW is formatted by
// the real one from that text, with the flags and arguments it was given.
std::map<DWORD, std::u16string> message_table;
struct TableCall {
    DWORD flags;
    LPCVOID source;
    DWORD id;
};
std::vector<TableCall> table_calls;

DWORD WINAPI table_format_message(DWORD flags, LPCVOID source, DWORD id, DWORD language, LPWSTR buffer,
                                  DWORD size, va_list* arguments)
{
    table_calls.push_back({flags, source, id});
    const auto entry = message_table.find(id);
    if (entry == message_table.end() || language != 0) {
        ::SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    const DWORD own = FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY;
    return ::FormatMessageW(FORMAT_MESSAGE_FROM_STRING | (flags & own), entry->second.c_str(), 0, 0, buffer, size,
                            arguments);
}

class SystemMessageWithPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        message_table.clear();
        table_calls.clear();
    }
    ScopedCall<decltype(SystemCalls::FormatMessageW)> format_{system_calls.FormatMessageW, table_format_message};

    // The calls that read arguments.
    static int formatted()
    {
        return static_cast<int>(std::count_if(table_calls.begin(), table_calls.end(), [](const TableCall& call) {
            return (call.flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) != 0;
        }));
    }
};

TEST_F(SystemMessageWithPath, FillsTheFirstInsertAndNothingElse)
{
    const std::u16string path = u"C:\\Apps\\Żółw\\jre\\bin\\javaw.exe";
    struct Case {
        std::u16string definition;
        std::optional<std::u16string> filled;
    };
    const Case cases[] = {
        {u"%1 is not a valid Win32 application.\r\n", path + u" is not a valid Win32 application."},
        {u"Bad EXE format for %1.\r\n", u"Bad EXE format for " + path + u"."},
        {u"%1!s! twice: %1", path + u" twice: " + path},
        // The inserts it has no value for read their own sequences.
        {u"Message 0x%1 not found in file %2.", u"Message 0x" + path + u" not found in file %2."},
        {u"%99, %10 and %1", u"%99, %10 and " + path},
        // The escapes read as the system reads them.
        {u"100%% for %1%.%nNext line", u"100% for " + path + u".\r\nNext line"},
        {u"File not found.\r\n", std::nullopt},
        {u"The file %2 is missing.", std::nullopt},
        {u"%%1 is text", std::nullopt},
        {u"%1!d! files", std::nullopt},
        {u"%1 with %2!*s!", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.definition.begin(), c.definition.end()));
        table_calls.clear();
        message_table = {{193, c.definition}};
        EXPECT_EQ(system_message_with_path(193, path), c.filled);
        // Arguments are given only to a text whose inserts all read one string each.
        EXPECT_EQ(formatted(), c.filled ? 1 : 0);
        for (const TableCall& call : table_calls) {
            EXPECT_EQ(call.flags & ~(FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY),
                      static_cast<DWORD>(FORMAT_MESSAGE_FROM_SYSTEM));
            EXPECT_EQ(call.id, 193u);
        }
    }
}

TEST_F(SystemMessageWithPath, EdgesOfTheTextAndThePath)
{
    message_table = {{193, u"Bad EXE format for %1."}};
    // A path's own % sequences are not read again.
    EXPECT_EQ(system_message_with_path(193, u"C:\\100%1\\x.exe"), u"Bad EXE format for C:\\100%1\\x.exe.");
    const std::u16string longest = u"C:\\" + std::u16string(16000, u'x');
    EXPECT_EQ(system_message_with_path(193, longest), u"Bad EXE format for " + longest + u".");
    // Beyond what FormatMessageW writes into a buffer (64 KiB): not filled, not asked.
    table_calls.clear();
    EXPECT_EQ(system_message_with_path(193, u"\\\\?\\C:\\" + std::u16string(32760, u'x')), std::nullopt);
    EXPECT_EQ(formatted(), 0);
    // No text for the code.
    EXPECT_EQ(system_message_with_path(2, u"C:\\x.exe"), std::nullopt);
}

TEST_F(SystemMessageWithPath, NtstatusCodesAreLookedUpInNtdllWithTheBitCleared)
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    message_table = {{0x0000C0DE, u"%1 is not in the image."}};
    EXPECT_EQ(system_message_with_path(0x1000C0DE, u"C:\\x.dll"), u"C:\\x.dll is not in the image.");
    ASSERT_EQ(table_calls.size(), 2u);
    for (const TableCall& call : table_calls) {
        EXPECT_EQ(call.id, 0x0000C0DEu);
        EXPECT_EQ(call.source, ntdll);
        EXPECT_NE(call.flags & FORMAT_MESSAGE_FROM_HMODULE, 0u);
    }
}

TEST(SystemMessage, CodeWithoutATextFallsBack)
{
    // A customer code (bit 29) that no system table holds: FormatMessageW fails with
    // ERROR_MR_MID_NOT_FOUND (317) on Windows and Wine alike.
    EXPECT_EQ(system_message(0x20000001), "OS Error 536870913 (FormatMessageW() returned error 317)");
}

// What the replaced FormatMessageW was given, and what it answers.
struct FormatCall {
    int calls = 0;
    DWORD flags = 0;
    LPCVOID source = nullptr;
    DWORD id = 0;
    // Starts at a value other than the expected 0, so a 0 read back later must have come from the
    // call.
    DWORD language = 0xFFFFFFFF;
    DWORD size = 0;
    bool buffer_zeroed = false;
    bool arguments_null = false;

    std::u16string reply;  // units written; empty: fail with `error`
    DWORD error = 0;
};
FormatCall format_call;

DWORD WINAPI fake_format_message(DWORD flags, LPCVOID source, DWORD id, DWORD language,
                                 LPWSTR buffer, DWORD size, va_list* arguments)
{
    FormatCall& call = format_call;
    ++call.calls;
    call.flags = flags;
    call.source = source;
    call.id = id;
    call.language = language;
    call.size = size;
    call.arguments_null = arguments == nullptr;
    // Recorded before the reply is written, since the reply would overwrite the evidence. The loop
    // reads all the units that size claims, so the buffer must really be that long.
    call.buffer_zeroed = true;
    for (DWORD i = 0; i < size; ++i) {
        if (buffer[i] != 0) call.buffer_zeroed = false;
    }
    // Zero is how FormatMessageW reports failure; the reason goes through the thread's last error.
    if (call.reply.empty()) {
        ::SetLastError(call.error);
        return 0;
    }
    const DWORD count = static_cast<DWORD>(call.reply.size());
    // Nothing limits the copy to size, so a test's reply must fit the buffer; the longest one here
    // has 2047 units for a buffer of 2048.
    std::copy(call.reply.begin(), call.reply.end(), reinterpret_cast<char16_t*>(buffer));
    // The terminator is written but not counted, as the real function does it.
    if (count < size) buffer[count] = 0;
    return count;
}

int module_calls = 0;
std::wstring module_name_seen;
HMODULE module_handle_given = nullptr;

HMODULE WINAPI fake_module_handle(LPCWSTR name)
{
    ++module_calls;
    // A wstring cannot be built from a null pointer, so a null name is recorded as a visible
    // marker.
    module_name_seen = name ? name : L"(null)";
    return module_handle_given;
}

class SystemMessageSeam : public ::testing::Test {
protected:
    void SetUp() override
    {
        format_call = FormatCall{};
        module_name_seen.clear();
        module_calls = 0;
        // A made-up handle: the fakes hand it on and the tests compare it, but nothing here reads
        // memory through it.
        module_handle_given = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x7ff0000));
    }

    ScopedCall<decltype(SystemCalls::FormatMessageW)> format_{system_calls.FormatMessageW,
                                                               fake_format_message};
    ScopedCall<decltype(SystemCalls::GetModuleHandleW)> module_{system_calls.GetModuleHandleW,
                                                                 fake_module_handle};
};

TEST_F(SystemMessageSeam, AsksForASystemTextInTheDefaultLanguage)
{
    format_call.reply = u"File not found.\r\n";
    EXPECT_EQ(system_message(2), "File not found.");
    EXPECT_EQ(format_call.calls, 1);
    // FORMAT_MESSAGE_FROM_SYSTEM (0x1000) with FORMAT_MESSAGE_IGNORE_INSERTS (0x200).
    EXPECT_EQ(format_call.flags, 0x1200U);
    EXPECT_EQ(format_call.source, nullptr);
    EXPECT_EQ(format_call.id, 2U);
    EXPECT_EQ(format_call.language, 0U);
    EXPECT_EQ(format_call.size, 2048U);
    EXPECT_TRUE(format_call.buffer_zeroed);
    EXPECT_TRUE(format_call.arguments_null);
    // Only codes with the NTSTATUS facility bit look for ntdll.
    EXPECT_EQ(module_calls, 0);
}

TEST_F(SystemMessageSeam, FacilityBitLooksInNtdllWithTheBitCleared)
{
    format_call.reply = u"{Access Denied}\r\n";
    const std::int32_t code = static_cast<std::int32_t>(0xD0000022U);
    EXPECT_EQ(system_message(code), "{Access Denied}");
    EXPECT_EQ(module_name_seen, L"NTDLL.DLL");
    // The same two flags plus FORMAT_MESSAGE_FROM_HMODULE (0x800), which makes the source handle
    // count.
    EXPECT_EQ(format_call.flags, 0x1A00U);
    EXPECT_EQ(format_call.source, module_handle_given);
    // 0xD0000022 without bit 0x10000000 is 0xC0000022.
    EXPECT_EQ(format_call.id, 0xC0000022U);

    // The description keeps the code as it was; only the text lookup clears the bit.
    EXPECT_EQ(error_detail(SystemError{code}),
              R"(Os { code: -805306334, kind: Uncategorized, message: "{Access Denied}" })");
    EXPECT_EQ(error_text(SystemError{code}), "{Access Denied} (os error -805306334)");

    // The fallback texts name the cleared code.
    format_call.reply.clear();
    format_call.error = 317;
    EXPECT_EQ(system_message(code),
              "OS Error -1073741790 (FormatMessageW() returned error 317)");
    // With the bit cleared 0x10000002 is plain 2, so the number in the text differs from the one
    // passed in.
    EXPECT_EQ(system_message(0x10000002), "OS Error 2 (FormatMessageW() returned error 317)");
}

TEST_F(SystemMessageSeam, FacilityBitWithoutNtdllChangesNothing)
{
    module_handle_given = nullptr;
    format_call.error = 317;
    // 268435458 is 0x10000002 with its bit still set: without a module handle the code is looked
    // up and named as it came.
    EXPECT_EQ(system_message(0x10000002),
              "OS Error 268435458 (FormatMessageW() returned error 317)");
    EXPECT_EQ(module_name_seen, L"NTDLL.DLL");
    EXPECT_EQ(format_call.flags, 0x1200U);
    EXPECT_EQ(format_call.source, nullptr);
    EXPECT_EQ(format_call.id, 0x10000002U);
}

TEST_F(SystemMessageSeam, FailureGivesBothCodes)
{
    // Both numbers are printed as signed 32-bit values, so error 0xE0000001 reads -536870911. The
    // last case shows that a returned count of zero decides the failure, even when the last error
    // is 0.
    const struct {
        std::int32_t code;
        DWORD error;
        std::string_view text;
    } cases[] = {
        {12345, 1815, "OS Error 12345 (FormatMessageW() returned error 1815)"},
        // Negative, and without the facility bit (which -1 would have).
        {static_cast<std::int32_t>(0xEFFFFFFFU), 317,
         "OS Error -268435457 (FormatMessageW() returned error 317)"},
        {static_cast<std::int32_t>(0x80000000U), 0xE0000001,
         "OS Error -2147483648 (FormatMessageW() returned error -536870911)"},
        {7, 0, "OS Error 7 (FormatMessageW() returned error 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        format_call.error = c.error;
        EXPECT_EQ(system_message(c.code), c.text);
    }
}

TEST_F(SystemMessageSeam, TrimsTrailingWhiteSpaceOnly)
{
    // A reply of nothing but white space gives an empty text, not the fallback, because the call
    // itself succeeded. Line breaks between two lines stay; the trimming works from the end up to
    // the first character that is not white space.
    const struct {
        std::u16string reply;
        std::string_view text;
    } cases[] = {
        {u"  Leading space stays.\r\n", "  Leading space stays."},
        {u"Line one.\r\nLine two.\r\n", "Line one.\r\nLine two."},
        {u"Every kind of white space.\t\v\f \u0085\u00a0\u1680\u2000\u200a\u2028\u2029\u202f"
         u"\u205f\u3000",
         "Every kind of white space."},
        // A zero width space is not White_Space, so it and what precedes it stay.
        {u"Ends in \u200b \r\n", "Ends in \xe2\x80\x8b"},
        {u"Z\u0142y format EXE dla %1.\r\n", "Z\xc5\x82y format EXE dla %1."},
        {u" \t\r\n\u00a0\u3000", ""},
        {u"\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        format_call.reply = c.reply;
        EXPECT_EQ(system_message(193), c.text);
    }
}

TEST_F(SystemMessageSeam, InnerLineBreaksAreEscapedInTheDetail)
{
    // The final CR LF is trimmed before quoting, so just the inner one shows up as escapes, next
    // to the escaped quotation marks.
    format_call.reply = u"Line one.\r\nLine \"two\".\r\n";
    EXPECT_EQ(error_detail(SystemError{6}),
              R"(Os { code: 6, kind: Uncategorized, message: "Line one.\r\nLine \"two\"." })");
}

TEST_F(SystemMessageSeam, UnpairedSurrogateFallsBack)
{
    // A high surrogate before a letter, a low one with no high before it, and a high one at the
    // very end. The first literal is split so that the c is not read as another hex digit of the
    // escape.
    const std::u16string replies[] = {
        std::u16string(u"ab\xd800" u"c\r\n", 6),
        std::u16string(u"ab\xdc00\r\n", 5),
        std::u16string(u"\xd83d", 1),
    };
    for (const auto& reply : replies) {
        format_call.reply = reply;
        EXPECT_EQ(system_message(7), "OS Error 7 (FormatMessageW() returned invalid UTF-16)");
    }
    // A proper pair, D83D DE00, becomes one four-byte UTF-8 sequence.
    format_call.reply = u"Paired \U0001F600 is fine.";
    EXPECT_EQ(system_message(7), "Paired \xf0\x9f\x98\x80 is fine.");
}

TEST_F(SystemMessageSeam, LongTextArrivesWhole)
{
    // 2047 units, the most a 2048-unit buffer returns, of two-byte characters: far more than
    // 512 bytes.
    std::u16string reply(2045, u'\u0142');
    // 2045 letters and the two units of the line end make 2047, which leaves one unit for the
    // terminator. After trimming, the text is 4090 bytes of UTF-8.
    reply += u"\r\n";
    format_call.reply = reply;
    std::string expected;
    for (int i = 0; i < 2045; ++i) expected += "\xc5\x82";
    EXPECT_EQ(system_message(5), expected);
}

}  // namespace
}  // namespace tovarn
