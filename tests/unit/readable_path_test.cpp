/*
 * Checks how a path is turned into one the runtime can read: the path itself, else its short form,
 * else none. The first three tests walk tables of cases and hand the function under test the
 * queries of a FakeSystem. The fake answers from what a case gives it and logs the questions, so a
 * test can check the result and also what was asked on the way. The last test covers the log line
 * for a path without such a form.
 */
#include "platform/readable_path.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tovarn {
namespace {

NativePath path(std::u16string_view units) { return NativePath{std::u16string(units)}; }

// A system whose ANSI code page holds the units up to U+00FF and no surrogate (Latin-1, as
// code page 1252 holds ó and not Ł), with the short names and the entries a case gives it.
// It records which paths it was asked about.
struct FakeSystem {
    std::map<std::u16string, std::optional<std::u16string>> short_names;  // none: the call fails
    std::vector<std::u16string> existing;
    std::vector<std::u16string> asked_short;
    std::vector<std::u16string> asked_exists;

    ReadablePathQueries queries() { return {ansi_exact, short_form, exists}; }

    std::function<bool(std::u16string_view)> ansi_exact = [](std::u16string_view units) {
        for (char16_t unit : units) {
            // Both halves of a surrogate pair lie above 0xFF, so an emoji is refused like Ł
            // (0x141), while ó (0xF3) passes. A ; is 0x3B and passes too, so its refusal has to
            // come from the code under test.
            if (unit > 0xFF) return false;
        }
        return true;
    };
    // Captures this, so a copied FakeSystem would still look up and log in the object it came
    // from, and the queries may be used only while that object lives.
    std::function<std::optional<NativePath>(const NativePath&)> short_form =
        [this](const NativePath& long_path) -> std::optional<NativePath> {
        asked_short.push_back(long_path.units);
        const auto found = short_names.find(long_path.units);
        // A volume without short names gives the path back as it is.
        if (found == short_names.end()) return long_path;
        if (!found->second) return std::nullopt;
        return NativePath{*found->second};
    };
    std::function<bool(const NativePath&)> exists = [this](const NativePath& entry) {
        asked_exists.push_back(entry.units);
        return std::find(existing.begin(), existing.end(), entry.units) != existing.end();
    };
};

// The folder is kept if the code page holds it and it has no ;, and otherwise its short form must
// pass the same two checks. For C:\Łukasz\应用 the fake gives C:\UKASZ~1\应用, where 应 is still above
// 0xFF, so the result is none. C:\A;B fails on its ; alone.
TEST(RuntimeReadableForm, IsThePathItselfItsShortFormOrNone)
{
    struct Case {
        const char* what;
        std::u16string folder;
        std::map<std::u16string, std::optional<std::u16string>> short_names;
        std::optional<std::u16string> readable;
        bool asks_for_short_form;
    };
    const Case cases[] = {
        {"ASCII", u"C:\\Program Files\\Zolw", {}, u"C:\\Program Files\\Zolw", false},
        {"letters the code page holds", u"C:\\Apps\\Zoów", {}, u"C:\\Apps\\Zoów", false},
        {"a letter outside it", u"C:\\Users\\Łukasz\\App",
         {{u"C:\\Users\\Łukasz\\App", u"C:\\Users\\UKASZ~1\\App"}}, u"C:\\Users\\UKASZ~1\\App", true},
        {"Chinese letters", u"D:\\应用 App", {{u"D:\\应用 App", u"D:\\___A~HDS"}}, u"D:\\___A~HDS", true},
        {"an emoji", u"D:\\\U0001F600 App", {{u"D:\\\U0001F600 App", u"D:\\___A~4EL"}},
         u"D:\\___A~4EL", true},
        {"a ; in a name the code page holds", u"C:\\apps\\semi;evil",
         {{u"C:\\apps\\semi;evil", u"C:\\apps\\SEMI~YR0"}}, u"C:\\apps\\SEMI~YR0", true},
        {"an unpaired surrogate", u"C:\\A\xD800" u"b", {{u"C:\\A\xD800" u"b", u"C:\\AB~1"}},
         u"C:\\AB~1", true},
        {"on a share, verbatim", u"\\\\?\\UNC\\srv\\share\\Łódź",
         {{u"\\\\?\\UNC\\srv\\share\\Łódź", u"\\\\?\\UNC\\srv\\share\\DZ~1"}},
         u"\\\\?\\UNC\\srv\\share\\DZ~1", true},
        {"no short names on the volume: the long form comes back", u"C:\\Łukasz", {}, std::nullopt,
         true},
        {"the call fails", u"C:\\Łukasz", {{u"C:\\Łukasz", std::nullopt}}, std::nullopt, true},
        {"short names for some folders only", u"C:\\Łukasz\\应用",
         {{u"C:\\Łukasz\\应用", u"C:\\UKASZ~1\\应用"}}, std::nullopt, true},
        {"a short form with a ; of its own", u"C:\\Łukasz;x", {{u"C:\\Łukasz;x", u"C:\\A;B"}},
         std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSystem system{.short_names = c.short_names};
        const std::optional<NativePath> readable = runtime_readable_form(path(c.folder), system.queries());
        EXPECT_EQ(readable, c.readable ? std::optional(path(*c.readable)) : std::nullopt);
        // One entry means that the short form was asked for once and for the whole folder, not
        // part by part. A readable folder must cost no question.
        EXPECT_EQ(system.asked_short,
                  c.asks_for_short_form ? std::vector{c.folder} : std::vector<std::u16string>{});
        EXPECT_TRUE(system.asked_exists.empty());
    }
}

TEST(WithReadableFolder, PutsTheLauncherInTheFolderTheRuntimeReads)
{
    struct Case {
        const char* what;
        std::u16string executable;
        std::optional<std::u16string> readable;
    };
    // The keys are folders without the launcher's name or a separator at the end. A question about
    // the whole path would find no entry and get the long form back.
    const std::map<std::u16string, std::optional<std::u16string>> short_names{
        {u"C:\\Users\\Łukasz\\App", u"C:\\Users\\UKASZ~1\\App"},
        {u"\\\\?\\C:\\Łukasz", u"\\\\?\\C:\\UKASZ~1"},
        {u"E:\\x/Łukasz", u"E:\\x\\UKASZ~1"},
    };
    const Case cases[] = {
        {"a folder it cannot read", u"C:\\Users\\Łukasz\\App\\Zolw.exe", u"C:\\Users\\UKASZ~1\\App\\Zolw.exe"},
        {"one it reads", u"C:\\Apps\\Zolw\\Zolw.exe", u"C:\\Apps\\Zolw\\Zolw.exe"},
        {"a drive root", u"C:\\Zolw.exe", u"C:\\Zolw.exe"},
        {"verbatim", u"\\\\?\\C:\\Łukasz\\Zolw.exe", u"\\\\?\\C:\\UKASZ~1\\Zolw.exe"},
        {"a / before the name", u"E:\\x/Łukasz/Zolw.exe", u"E:\\x\\UKASZ~1\\Zolw.exe"},
        {"a . the folder leaves out", u"C:\\Users\\Łukasz\\App\\.\\Zolw.exe",
         u"C:\\Users\\UKASZ~1\\App\\.\\Zolw.exe"},
        {"no folder: left for the plan to refuse", u"", u""},
        {"no readable form", u"C:\\Łódź\\Zolw.exe", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSystem system{.short_names = short_names};
        const std::optional<NativePath> readable = with_readable_folder(path(c.executable), system.queries());
        EXPECT_EQ(readable, c.readable ? std::optional(path(*c.readable)) : std::nullopt);
    }
}

// The argument is rewritten in place. False comes back only for an existing entry without a
// readable form, which stays as it was; a missing file is left alone too but gives true.
TEST(GiveReadableForm, OnlyAnExistingAbsolutePathTheRuntimeCannotRead)
{
    struct Case {
        const char* what;
        std::u16string argument;
        std::u16string given;
        bool readable;
        // False also for C:\Users\Zoé\a.txt, although the fake lists it as existing: a path the
        // runtime reads is settled before this question.
        bool asks_whether_it_exists;
    };
    const Case cases[] = {
        {"a document in a folder it cannot read", u"C:\\Users\\Łukasz\\notatki.txt",
         u"C:\\Users\\UKASZ~1\\notatki.txt", true, true},
        {"a document on a share", u"\\\\srv\\dział\\a.txt", u"\\\\srv\\DZIA~1\\a.txt", true, true},
        {"a folder", u"C:\\Users\\Łukasz", u"C:\\Users\\UKASZ~1", true, true},
        {"a document that has no readable form", u"C:\\Łódź\\a.txt", u"C:\\Łódź\\a.txt", false, true},
        {"nothing there", u"C:\\Users\\Łukasz\\missing.txt", u"C:\\Users\\Łukasz\\missing.txt", true,
         true},
        {"a document it reads", u"C:\\Users\\Zoé\\a.txt", u"C:\\Users\\Zoé\\a.txt", true, false},
        {"a relative path", u"Łukasz\\notatki.txt", u"Łukasz\\notatki.txt", true, false},
        {"drive-relative", u"C:Łukasz.txt", u"C:Łukasz.txt", true, false},
        {"an option that names a path", u"-Dfile=C:\\Users\\Łukasz\\notatki.txt",
         u"-Dfile=C:\\Users\\Łukasz\\notatki.txt", true, false},
        {"a text", u"Zażółć gęślą jaźń", u"Zażółć gęślą jaźń", true, false},
        {"empty", u"", u"", true, false},
    };
    // Lists C:\Łukasz.txt, yet the drive-relative C:Łukasz.txt must come back unchanged and
    // without a question.
    FakeSystem system{
        .short_names = {{u"C:\\Users\\Łukasz\\notatki.txt", u"C:\\Users\\UKASZ~1\\notatki.txt"},
                        {u"\\\\srv\\dział\\a.txt", u"\\\\srv\\DZIA~1\\a.txt"},
                        {u"C:\\Users\\Łukasz", u"C:\\Users\\UKASZ~1"}},
        .existing = {u"C:\\Users\\Łukasz\\notatki.txt", u"\\\\srv\\dział\\a.txt", u"C:\\Users\\Łukasz",
                     u"C:\\Łódź\\a.txt", u"C:\\Users\\Zoé\\a.txt", u"C:\\Łukasz.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One fake serves all the cases. Without this the second case would find two paths in the
        // list where it expects one.
        system.asked_exists.clear();
        std::u16string argument = c.argument;
        EXPECT_EQ(give_readable_form(argument, system.queries()), c.readable);
        EXPECT_EQ(argument, c.given);
        EXPECT_EQ(system.asked_exists,
                  c.asks_whether_it_exists ? std::vector{c.argument} : std::vector<std::u16string>{});
    }
}

// The path is written as UTF-8, so Ł (U+0141) becomes C5 81. The unpaired surrogate has no UTF-8
// form and becomes U+FFFD, EF BF BD, and the rest of the path still shows.
TEST(UnreadablePathLine, NamesThePathInTheLogsStyle)
{
    EXPECT_EQ(unreadable_path_line(path(u"C:\\Users\\Łukasz\\应用 \xD800\\App")),
              "--- the runtime may not read this path, which has no short form, and gets it as it is: "
              "C:\\Users\\\xC5\x81ukasz\\\xE5\xBA\x94\xE7\x94\xA8 \xEF\xBF\xBD\\App ---\n");
}

}  // namespace
}  // namespace tovarn
