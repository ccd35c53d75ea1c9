// Install folders whose names the runtime cannot read as they are, end to end: the real
// launcher starts the ANSI stand-in (ansi_runtime.cpp), which reads its command line, its own
// path, JAVA_HOME and its current folder in the system's ANSI code page, as the runtime's own
// launcher does, and tells which of the paths it got exist. Beside each install folder lies a
// decoy: the folder that the look-alike of a best-fit mapping names, or that a `;` splits the
// class path into. Without short paths the stand-in shows the fault, a path to the decoy or to
// nothing; with them (TOVARN_SHORT_PATHS) every path it got exists and none names the decoy.
// Under Wine a program started from its short path reports its long path in
// GetModuleFileNameA; what the launcher hands to process creation is checked at the seam
// (ReadablePathRun in win_tests).

#include "app_folder.hpp"
#include "host_refusal.hpp"
#include "launch_harness.hpp"
#include "release_expectations.hpp"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ansi_record.hpp"

namespace tovarn::e2e::harness {
namespace {

using ansi::Item;

// A text as a program that reads in the ANSI code page gets it, best-fit look-alikes and all.
std::string in_ansi(std::wstring_view text)
{
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

// ANSI bytes as UTF-8, for people to read.
std::string readable(std::string_view bytes)
{
    if (bytes.empty()) return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
    return narrow(text);
}

std::vector<const Item*> of_kind(const std::vector<Item>& items, std::string_view kind)
{
    std::vector<const Item*> found;
    for (const Item& item : items) {
        if (item.kind == kind) found.push_back(&item);
    }
    return found;
}

// The one item of a kind; fails the test when there is not exactly one.
const Item* only(const std::vector<Item>& items, std::string_view kind)
{
    const std::vector<const Item*> found = of_kind(items, kind);
    EXPECT_EQ(found.size(), 1u) << kind;
    return found.size() == 1 ? found.front() : nullptr;
}

void expect_names(const Item* item, const std::wstring& place, bool exists)
{
    if (item == nullptr) return;
    EXPECT_EQ(readable(item->text), readable(in_ansi(place))) << item->kind;
    EXPECT_EQ(item->exists, exists) << item->kind << " " << readable(item->text);
}

struct FolderCase {
    const char* what;
    std::wstring name;   // the install folder, under the scratch folder
    std::wstring decoy;  // the folder beside it that the runtime may name instead; empty: none
};

class ShortPaths : public ScratchTest {
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        caller_ = under_root(L"caller");
        // What a folder of the caller's (a document's, when a file association starts the
        // launcher) may hold: the relative part of a class path split at a `;`.
        make_folder(join(caller_, L"evil\\lib"));
    }

    // An application folder with the launcher, the ANSI stand-in as its runtime, a lib folder
    // and the splash image a release's option may name; a decoy gets all of it but the programs.
    void lay_out(const std::wstring& folder, bool decoy = false) const
    {
        const ApplicationLayout layout = decoy ? ApplicationLayout{.launcher_name = {}, .program = RuntimeProgram::None}
                                               : ApplicationLayout{.launcher_name = L"Zolw.exe"};
        const AppFolder app(folder, layout, build_tree_path(TOVARN_E2E_ANSI_RUNTIME));
        write_file(join(folder, L"splash.png"), "");
    }

    // Starts the launcher of `folder` from the caller's folder with `arguments` and gives the
    // stand-in's record, printed for people to read.
    std::vector<Item> run(const std::wstring& folder, const std::wstring& arguments = {}) const
    {
        const std::wstring record = under_root(L"record.txt");
        DeleteFileW(record.c_str());
        Launch launch;
        launch.arguments = arguments;
        launch.current_dir = caller_;
        launch.environment.push_back(widen(ansi::record_variable) + L"=" + record);
        if (expected::console()) launch.creation_flags = CREATE_NO_WINDOW;
        const Ended ended = run_to_end(join(folder, L"Zolw.exe"), launch);
        EXPECT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
        EXPECT_EQ(ended.report, "");
        const std::string bytes = read_file(record).value_or("");
        EXPECT_FALSE(bytes.empty()) << "the runtime left no record";
        std::printf("short paths %s, the runtime's record:\n", release_settings.short_paths ? "on" : "off");
        for (const Item& item : ansi::parse_items(bytes)) {
            std::printf("  %-14s %s%s\n", item.kind.c_str(), readable(item.text).c_str(),
                        item.is_path ? (item.exists ? "  [exists]" : "  [missing]") : "");
        }
        return ansi::parse_items(bytes);
    }

    std::wstring caller_;
};

TEST_F(ShortPaths, TheRuntimeReadsItsFolderOnlyInItsShortForm)
{
    const FolderCase cases[] = {
        {"a letter outside code page 1252", L"Łukasz App", L"Lukasz App"},
        {"Chinese letters", L"应用 App", L""},
        {"an emoji", L"\U0001F600 App", L""},
        {"a ; in the name", L"semi;evil", L"semi"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::printf("install folder: %s\n", narrow(c.name).c_str());
        const std::wstring folder = under_root(c.name);
        lay_out(folder);
        const std::wstring decoy = c.decoy.empty() ? L"" : under_root(c.decoy);
        if (!decoy.empty()) lay_out(decoy, true);
        const std::vector<Item> items = run(folder);
        const std::vector<const Item*> class_path = of_kind(items, ansi::kind_class_path);
        const std::wstring program = L"jre\\bin\\" + expected::program_file_name;

        if (!release_settings.short_paths) {
            if (expected::runtime_reads(folder)) {
                std::printf("  this system's code page holds the name: the runtime reads it as it is\n");
                continue;
            }
            if (c.name.find(L';') == std::wstring::npos) {
                // The folder the runtime names is another: the decoy, or none at all.
                if (!decoy.empty()) {
                    EXPECT_EQ(in_ansi(folder), in_ansi(decoy)) << "the look-alike is the decoy";
                }
                expect_names(only(items, ansi::kind_java_home), join(folder, L"jre"), !decoy.empty());
                expect_names(only(items, ansi::kind_program), join(folder, program), false);
                ASSERT_EQ(class_path.size(), 1u);
                expect_names(class_path[0], join(folder, L"lib"), !decoy.empty());
                continue;
            }
            // A `;` splits the class path: the decoy beside it, and a folder of the caller's.
            expect_names(only(items, ansi::kind_java_home), join(folder, L"jre"), true);
            ASSERT_EQ(class_path.size(), 2u);
            expect_names(class_path[0], decoy, true);
            EXPECT_EQ(readable(class_path[1]->text), "evil\\lib");
            EXPECT_TRUE(class_path[1]->exists) << "the caller's folder holds it";
            continue;
        }

        // Every path the runtime got exists and is the folder's short form; Wine alone
        // reports the program's own path in its long form.
        const std::wstring short_folder = expected::short_form(folder);
        ASSERT_FALSE(short_folder.empty()) << "this volume gives no short names";
        ASSERT_TRUE(expected::runtime_reads(short_folder)) << narrow(short_folder);
        expect_names(only(items, ansi::kind_program), join(short_folder, program), true);
        expect_names(only(items, ansi::kind_java_home), join(short_folder, L"jre"), true);
        ASSERT_EQ(class_path.size(), 1u);
        expect_names(class_path[0], join(short_folder, L"lib"), true);
        expect_names(only(items, ansi::kind_current_folder), caller_, true);
        const Item* module = only(items, ansi::kind_module);
        if (under_wine()) {
            // Its long form, as the ANSI code page renders it: a look-alike or a ? where a
            // letter is missing; whole, and so there, for a name that is ASCII but for a ;.
            const std::wstring long_program = join(folder, program);
            expect_names(module, long_program, readable(in_ansi(long_program)) == narrow(long_program));
        } else {
            expect_names(module, join(short_folder, program), true);
        }
        for (const Item& item : items) {
            if (!item.is_path || (under_wine() && item.kind == ansi::kind_module)) continue;
            EXPECT_TRUE(item.exists) << item.kind << " " << readable(item.text);
            if (!decoy.empty()) {
                EXPECT_EQ(item.text.find(in_ansi(decoy) + "\\"), std::string::npos) << readable(item.text);
            }
        }
    }
}

TEST_F(ShortPaths, ADocumentReachesTheRuntimeInItsShortForm)
{
    if (!expected::forwards()) GTEST_SKIP() << "this build does not pass the launcher's arguments on";
    const std::wstring folder = under_root(L"Zolw");
    lay_out(folder);
    const std::wstring document = under_root(L"docs\\Łukasz\\notatki.txt");
    const std::wstring decoy = under_root(L"docs\\Lukasz\\notatki.txt");
    const std::wstring missing = under_root(L"docs\\Łukasz\\brak.txt");
    make_folder(under_root(L"docs\\Łukasz"));
    make_folder(under_root(L"docs\\Lukasz"));
    write_file(document, "notatki\r\n");
    write_file(decoy, "decoy\r\n");
    if (expected::runtime_reads(document)) GTEST_SKIP() << "this system's code page holds the document's name";

    const std::vector<Item> items = run(folder, L"\"" + document + L"\" \"" + missing + L"\"");
    const std::vector<const Item*> documents = of_kind(items, ansi::kind_document);
    ASSERT_EQ(documents.size(), 2u);
    if (!release_settings.short_paths) {
        // The look-alike names the decoy, which the application would open instead.
        expect_names(documents[0], decoy, true);
    } else {
        const std::wstring short_document = expected::short_form(document);
        ASSERT_FALSE(short_document.empty());
        expect_names(documents[0], short_document, true);
        EXPECT_NE(readable(documents[0]->text), readable(in_ansi(decoy)));
    }
    // What does not exist is no document: it stays as it was given.
    expect_names(documents[1], missing, false);
}

}  // namespace
}  // namespace tovarn::e2e::harness
