// Readable paths at the seam: the ANSI code page's exact forms and the file system's short
// names on real folders, with kernel32's functions handed out by a replaced GetProcAddress
// where a test needs one of its own (a code page of UTF-8, a volume without short names); and
// the run of a release with short paths up to a replaced CreateProcessW, which records what
// process creation is given. Under Wine a program started from its short path reports its long
// path (GetModuleFileNameA), so what the runtime is started with is checked here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/system_calls.hpp"
#include "base/win32.hpp"
#include "platform/executable_path.hpp"
#include "platform/readable_path.hpp"
#include "platform/readable_path_win32.hpp"
#include "readable_plan.hpp"
#include "report/entry.hpp"
#include "run_sequence.hpp"
#include "scratch_files.hpp"
#include "seam.hpp"
#include "visible_run.hpp"

namespace tovarn {

// What the generated settings of a release with short paths define; this test program is
// such a release.
PlanOutcome release_readable_plan(const NativePath& executable_path, const PlanQueries& system,
                                  const LaunchSettings& settings)
{
    return plan_with_readable_paths(executable_path, system, settings);
}

namespace {

using testing::ScopedCall;
using testing::command_interpreter;
using testing::wide;
using testing::temp_folder;
using testing::make_folders;
using testing::make_file;
using testing::read_bytes;
using testing::remove_tree;

// kernel32's functions as a test hands them out by name; the rest are the real ones.
std::map<std::string, FARPROC>* kernel32_overrides = nullptr;
decltype(system_calls.GetProcAddress) real_lookup = nullptr;

FARPROC WINAPI lookup(HMODULE module, LPCSTR name)
{
    if (auto found = kernel32_overrides->find(name); found != kernel32_overrides->end()) return found->second;
    return real_lookup(module, name);
}

class Kernel32Overrides {
public:
    explicit Kernel32Overrides(std::map<std::string, FARPROC> overrides) : overrides_(std::move(overrides))
    {
        kernel32_overrides = &overrides_;
        real_lookup = lookup_.real();
    }
    ~Kernel32Overrides() { kernel32_overrides = nullptr; }

private:
    std::map<std::string, FARPROC> overrides_;
    ScopedCall<decltype(system_calls.GetProcAddress)> lookup_{system_calls.GetProcAddress, lookup};
};

template <class Function>
FARPROC as_export(Function* function)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
}

UINT WINAPI utf8_code_page() { return CP_UTF8; }

// A volume whose short names are turned off: every path comes back as it is.
DWORD WINAPI no_short_names(LPCWSTR long_path, LPWSTR short_path, DWORD size)
{
    const std::size_t length = std::wcslen(long_path);
    if (length + 1 > size) return static_cast<DWORD>(length + 1);
    std::wcscpy(short_path, long_path);
    return static_cast<DWORD>(length);
}

// A short form longer than the first buffer: growth, as the call reports the size it needs.
DWORD WINAPI long_short_name(LPCWSTR, LPWSTR short_path, DWORD size)
{
    const std::wstring name = L"C:\\" + std::wstring(700, L'S');
    if (name.size() + 1 > size) return static_cast<DWORD>(name.size() + 1);
    std::wcscpy(short_path, name.c_str());
    return static_cast<DWORD>(name.size());
}

const std::u16string lone_surrogate(1, u'\xD800');

std::string shown(std::u16string_view text)
{
    const auto* units = reinterpret_cast<const wchar_t*>(text.data());
    const int n = WideCharToMultiByte(CP_UTF8, 0, units, static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, units, static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

TEST(AnsiRepresentsExactly, EveryCharacterInTheCodePageAndNoBestFit)
{
    struct Case {
        const char* what;
        std::u16string text;
        bool in_1252;  // in code page 1252, the code page of Wine with a C.UTF-8 locale
        bool in_utf8;
    };
    const Case cases[] = {
        {"ASCII", u"C:\\Program Files\\Zolw", true, true},
        {"the empty text", u"", true, true},
        {"letters of code page 1252", u"C:\\Users\\Zoé Dvořák", false, true},
        {"only code page 1252's", u"C:\\Users\\Zoé Müller", true, true},
        {"a letter with a best-fit look-alike", u"C:\\Users\\Łukasz", false, true},
        {"Chinese letters", u"C:\\应用", false, true},
        {"an emoji", u"C:\\\U0001F600", false, true},
        {"an unpaired surrogate", u"C:\\a" + lone_surrogate, false, false},
    };
    const bool code_page_1252 = GetACP() == 1252;
    if (!code_page_1252) std::printf("this system's ANSI code page is %u: only UTF-8's cases are checked\n", GetACP());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (code_page_1252) EXPECT_EQ(ansi_represents_exactly(c.text), c.in_1252);
        const Kernel32Overrides utf8({{"GetACP", as_export(utf8_code_page)}});
        EXPECT_EQ(ansi_represents_exactly(c.text), c.in_utf8) << "code page UTF-8";
    }
    // Without the calls, nothing counts as read intact.
    const Kernel32Overrides without({{"WideCharToMultiByte", nullptr}});
    EXPECT_FALSE(ansi_represents_exactly(u"C:\\Zolw"));
    EXPECT_TRUE(ansi_represents_exactly(u""));
}

class ReadableFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        remove_tree(top_);
        for (const std::u16string& name : names_) ASSERT_TRUE(make_folders(top_ + u"\\" + name + u"\\jre\\bin"));
    }
    void TearDown() override { remove_tree(top_); }

    const std::u16string top_ = temp_folder() + u"tovarn-seam-short";
    const std::vector<std::u16string> names_ = {u"Łukasz App", u"应用 App", u"\U0001F600 App", u"semi;evil"};
};

TEST_F(ReadableFolders, ShortFormsNameTheSameFolderInASCIIWithoutASemicolon)
{
    const ReadablePathQueries win32_queries{ansi_represents_exactly, short_path_form,
                                            [](const NativePath&) { return true; }};
    for (const std::u16string& name : names_) {
        SCOPED_TRACE(shown(name));
        const std::u16string folder = top_ + u"\\" + name;
        const std::optional<NativePath> short_path = short_path_form(NativePath{folder});
        ASSERT_TRUE(short_path.has_value());
        EXPECT_NE(short_path->units, folder);
        for (char16_t unit : short_path->units) {
            EXPECT_TRUE(unit < 0x80 && unit != u';') << "unit " << static_cast<unsigned>(unit);
        }
        // The same folder, by its long name.
        wchar_t long_name[MAX_PATH];
        const DWORD n = GetLongPathNameW(wide(short_path->units), long_name, MAX_PATH);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(long_name), n), folder);
        EXPECT_EQ(runtime_readable_form(NativePath{folder}, win32_queries), short_path);
    }
    EXPECT_EQ(short_path_form(NativePath{top_ + u"\\nothing here"}), std::nullopt);
    EXPECT_EQ(short_path_form(NativePath{top_ + std::u16string(1, u'\0') + u"x"}), std::nullopt);
    {
        const Kernel32Overrides grows({{"GetShortPathNameW", as_export(long_short_name)}});
        const std::optional<NativePath> grown = short_path_form(NativePath{top_});
        ASSERT_TRUE(grown.has_value());
        EXPECT_EQ(grown->units, u"C:\\" + std::u16string(700, u'S'));
    }
    // A volume without short names gives the long form, which the runtime cannot read.
    const Kernel32Overrides none({{"GetShortPathNameW", as_export(no_short_names)}});
    const std::u16string folder = top_ + u"\\Łukasz App";
    EXPECT_EQ(short_path_form(NativePath{folder}), NativePath{folder});
    EXPECT_EQ(runtime_readable_form(NativePath{folder}, win32_queries), std::nullopt);
}

// ---------------------------------------------------------------------------------------
// The run, up to process creation

struct Created {
    int calls = 0;
    std::u16string application_name;
    std::u16string command_line;
    std::u16string java_home;
};
Created* created = nullptr;
std::u16string* module_path = nullptr;

DWORD WINAPI reported_module_path(HMODULE, LPWSTR buffer, DWORD size)
{
    return testing::report_module_path(*module_path, buffer, size);
}

// Records what the runtime would be started with, then starts the command interpreter in its
// place, with everything else as the launcher chose it.
BOOL WINAPI recording_create_process(LPCWSTR application_name, LPWSTR command_line,
                                     LPSECURITY_ATTRIBUTES process_attributes, LPSECURITY_ATTRIBUTES thread_attributes,
                                     BOOL inherit, DWORD flags, LPVOID environment, LPCWSTR current_folder,
                                     LPSTARTUPINFOW startup, LPPROCESS_INFORMATION information)
{
    ++created->calls;
    created->application_name = reinterpret_cast<const char16_t*>(application_name);
    created->command_line = reinterpret_cast<const char16_t*>(command_line);
    for (const auto* entry = static_cast<const char16_t*>(environment); *entry != u'\0';
         entry += std::char_traits<char16_t>::length(entry) + 1) {
        const std::u16string_view text = entry;
        if (text.starts_with(u"JAVA_HOME=")) created->java_home = text.substr(10);
    }
    const std::wstring program = command_interpreter();
    std::wstring line = L"cmd.exe /c exit 0";
    return ::CreateProcessW(program.c_str(), line.data(), process_attributes, thread_attributes, inherit, flags,
                            environment, current_folder, startup, information);
}

std::vector<std::u16string>* documents = nullptr;
std::vector<std::u16string> forwarded_documents() { return *documents; }

class ReadablePathRun : public ReadableFolders {
protected:
    // Runs the launcher as if it lay in `folder` with the runtime present; the replaced
    // CreateProcessW records what it is given.
    Created run(const std::u16string& folder, const LaunchSettings& settings)
    {
        Created record;
        std::u16string launcher = folder + u"\\Zolw.exe";
        created = &record;
        module_path = &launcher;
        EXPECT_EQ(run_guarded([&] {
                      run_sequence(current_executable_path, [](const NativePath&) { return true; }, settings);
                  }),
                  0);
        created = nullptr;
        module_path = nullptr;
        EXPECT_EQ(record.calls, 1);
        return record;
    }

    ScopedCall<decltype(system_calls.GetModuleFileNameW)> locate_{system_calls.GetModuleFileNameW,
                                                                  reported_module_path};
    ScopedCall<decltype(system_calls.CreateProcessW)> create_{system_calls.CreateProcessW, recording_create_process};
};

TEST_F(ReadablePathRun, ProcessCreationGetsTheShortFormEverywhereTheRuntimeReadsTheFolder)
{
    const std::u16string_view options[] = {u"-Djava.library.path={app}\\native;{app}\\lib"};
    const LaunchSettings with{.runtime_options = options, .short_paths = true};
    const LaunchSettings without{.runtime_options = options};
    for (const std::u16string& name : names_) {
        SCOPED_TRACE(shown(name));
        const std::u16string folder = top_ + u"\\" + name;
        const std::optional<NativePath> short_folder = short_path_form(NativePath{folder});
        ASSERT_TRUE(short_folder.has_value());
        const std::u16string& s = short_folder->units;

        const Created given = run(folder, with);
        EXPECT_EQ(given.application_name, s + u"\\jre\\bin\\javaw.exe");
        EXPECT_EQ(given.command_line, u"\"" + s + u"\\jre\\bin\\javaw.exe\" -Djava.library.path=" + s + u"\\native;" +
                                          s + u"\\lib -cp " + s + u"\\lib\\* qv.molvex.qv.zavodesktop.Launcher");
        EXPECT_EQ(given.java_home, s + u"\\jre");

        // Without short paths: the folder as it is.
        const Created as_is = run(folder, without);
        EXPECT_EQ(as_is.application_name, folder + u"\\jre\\bin\\javaw.exe");
        EXPECT_EQ(as_is.java_home, folder + u"\\jre");
    }
    // A folder that the runtime reads as it is stays so.
    ASSERT_TRUE(make_folders(top_ + u"\\Zoé App\\jre\\bin"));
    const Created plain = run(top_ + u"\\Zoé App", with);
    EXPECT_EQ(plain.java_home, top_ + u"\\Zoé App\\jre");
}

TEST_F(ReadablePathRun, DocumentsInTheirShortFormOtherArgumentsAsGiven)
{
    const std::u16string folder = top_ + u"\\Zolw";
    ASSERT_TRUE(make_folders(folder + u"\\jre\\bin"));
    const std::u16string document = top_ + u"\\Łukasz App\\notatki.txt";
    ASSERT_TRUE(make_file(document));
    const std::optional<NativePath> short_document = short_path_form(NativePath{document});
    ASSERT_TRUE(short_document.has_value());
    std::vector<std::u16string> given = {document, top_ + u"\\Łukasz App\\brak.txt", u"Łukasz App\\notatki.txt",
                                         u"-Dx=" + document, u"C:\\Zoé.txt"};
    documents = &given;
    const Created created_with =
        run(folder, {.forwarded_arguments = forwarded_documents, .short_paths = true});
    documents = nullptr;
    EXPECT_EQ(created_with.command_line,
              u"\"" + folder + u"\\jre\\bin\\javaw.exe\" -cp " + folder +
                  u"\\lib\\* qv.molvex.qv.zavodesktop.Launcher " +
                  short_document->units + u" \"" + given[1] + u"\" \"" + given[2] + u"\" \"" + given[3] + u"\" " +
                  given[4]);
}

TEST_F(ReadablePathRun, WithoutShortNamesTheLaunchGoesOnAsItIsAndTheLogNamesThePath)
{
    const std::u16string folder = top_ + u"\\Łukasz App";
    const std::u16string document = top_ + u"\\应用 App\\notatki.txt";
    ASSERT_TRUE(make_file(document));
    const std::u16string log = top_ + u"\\logs\\runtime.log";
    const VisibleSettings visible{.runtime_log = log, .run = &visible_run, .unreadable_path = note_unreadable_path};
    std::vector<std::u16string> given = {document};
    documents = &given;
    const LaunchSettings logged{.forwarded_arguments = forwarded_documents, .short_paths = true, .visible = &visible};
    LaunchSettings as_without = logged;
    as_without.short_paths = false;

    const Kernel32Overrides none({{"GetShortPathNameW", as_export(no_short_names)}});
    const Created created_without = run(folder, as_without);
    remove_tree(top_ + u"\\logs");
    const Created created_with = run(folder, logged);
    documents = nullptr;
    EXPECT_EQ(created_with.application_name, created_without.application_name);
    EXPECT_EQ(created_with.command_line, created_without.command_line);
    EXPECT_EQ(created_with.java_home, created_without.java_home);

    // The run's mark, then one line for each path, then the line of the run's end, and
    // nothing else.
    const std::string text = read_bytes(log);
    const std::size_t first_end = text.find('\n');
    ASSERT_NE(first_end, std::string::npos) << text;
    EXPECT_TRUE(text.starts_with("--- ")) << text;
    const std::string lines =
        unreadable_path_line(NativePath{folder}) + unreadable_path_line(NativePath{document});
    EXPECT_EQ(text.substr(first_end + 1, lines.size()), lines);
    const std::string rest = text.substr(std::min(text.size(), first_end + 1 + lines.size()));
    EXPECT_TRUE(rest.starts_with("--- ") &&
                rest.ends_with(": the runtime ended with exit status 0 (0x00000000); the launcher ends ---\n") &&
                rest.find('\n') == rest.size() - 1)
        << rest;
}

}  // namespace
}  // namespace tovarn
