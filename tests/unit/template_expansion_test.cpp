#include "template_expansion.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tovarn {
namespace {

// The variables of a launcher, recording every name it is asked for.
struct Variables {
    std::map<std::u16string, std::u16string> values;
    std::vector<std::u16string> asked;

    std::optional<std::u16string> operator()(std::u16string_view name)
    {
        asked.emplace_back(name);
        const auto found = values.find(std::u16string(name));
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
};

Variables some_variables()
{
    return {{
                {u"LOCALAPPDATA", u"C:\\Users\\Łukasz\\AppData\\Local"},
                {u"ProgramFiles(x86)", u"C:\\Program Files (x86)"},
                {u"A B", u"spaced"},
                {u"EMPTY", u""},
                {u"BRACES", u"{app}}{"},
                {u"LONE", std::u16string(1, u'\xDC00')},
            },
            {}};
}

std::string shown(const std::optional<std::u16string>& units)
{
    return units ? testing::PrintToString(*units) : "unresolved";
}

TEST(ExpandTemplate, ReplacesEachTokenAndNothingElse)
{
    const std::u16string lone_high(1, u'\xD800');
    struct Case {
        const char* what;
        std::u16string folder;
        std::u16string_view text;
        std::optional<std::u16string> expanded;
    };
    const std::u16string demo = u"D:\\Apps\\Demo Folder";
    const Case cases[] = {
        {"no token", demo, u"-Xmx512m -Dx=a\\b\"c", u"-Xmx512m -Dx=a\\b\"c"},
        {"the empty template", demo, u"", u""},
        {"the folder alone", demo, u"{app}", demo},
        {"a file in the folder", demo, u"-splash:{app}\\splash.png",
         u"-splash:" + demo + u"\\splash.png"},
        {"the folder twice", demo, u"{app};{app}\\lib", demo + u";" + demo + u"\\lib"},
        {"a slash after the folder is its separator too", demo, u"{app}/x", demo + u"\\x"},
        {"only one separator after the folder is its own", demo, u"{app}\\\\x", demo + u"\\\\x"},
        {"a drive root stays whole", u"E:\\", u"{app}", u"E:\\"},
        {"a drive root gives no doubled separator", u"E:\\", u"-splash:{app}\\splash.png",
         u"-splash:E:\\splash.png"},
        {"nor with a slash", u"E:\\", u"{app}/x", u"E:\\x"},
        {"a share root", u"\\\\srv\\share\\", u"{app}\\x", u"\\\\srv\\share\\x"},
        {"a share root alone", u"\\\\srv\\share\\", u"{app}", u"\\\\srv\\share\\"},
        {"a folder on a share", u"\\\\srv\\share\\Tool", u"{app}\\lib\\agent.jar",
         u"\\\\srv\\share\\Tool\\lib\\agent.jar"},
        {"a verbatim folder", u"\\\\?\\C:\\Tool", u"{app}\\native", u"\\\\?\\C:\\Tool\\native"},
        {"a verbatim drive root", u"\\\\?\\C:\\", u"{app}\\x", u"\\\\?\\C:\\x"},
        {"a verbatim share root", u"\\\\?\\UNC\\srv\\share\\", u"{app}\\x",
         u"\\\\?\\UNC\\srv\\share\\x"},
        // As the class path writes them: a verbatim folder's run of separators as one.
        {"a verbatim folder with a doubled separator", u"\\\\?\\C:\\A\\\\B", u"{app}",
         u"\\\\?\\C:\\A\\B"},
        {"a verbatim folder with a doubled separator, and a file", u"\\\\?\\C:\\A\\\\B",
         u"{app}\\x", u"\\\\?\\C:\\A\\B\\x"},
        {"a drive alone stays drive-relative", u"C:", u"{app}\\x", u"C:x"},
        {"a drive alone", u"C:", u"{app}", u"C:"},
        {"an empty folder is unresolved", u"", u"x{app}", std::nullopt},
        {"an unpaired surrogate is kept", u"C:\\A" + lone_high + u"b", u"{app}\\x",
         u"C:\\A" + lone_high + u"b\\x"},
        {"braces in the folder stay literal", u"C:\\a{app}b", u"{app}", u"C:\\a{app}b"},
        {"a variable", demo, u"{env:LOCALAPPDATA}\\Zolw\\user.options",
         u"C:\\Users\\Łukasz\\AppData\\Local\\Zolw\\user.options"},
        {"a name with parentheses", demo, u"{env:ProgramFiles(x86)}", u"C:\\Program Files (x86)"},
        {"a name with a space", demo, u"-Dx={env:A B}", u"-Dx=spaced"},
        {"a variable's braces stay literal", demo, u"{env:BRACES}", u"{app}}{"},
        {"a variable's unpaired surrogate is kept", demo, u"{env:LONE}",
         std::u16string(1, u'\xDC00')},
        {"an undefined variable", demo, u"-Dx={env:NOPE}", std::nullopt},
        {"an empty variable", demo, u"-Dx={env:EMPTY}", std::nullopt},
        {"literal braces", demo, u"{{app}} a}}b{{c", u"{app} a}b{c"},
        {"literal braces around a token", demo, u"{{{app}}}", u"{" + demo + u"}"},
        {"an unknown token", demo, u"{ap}\\x", std::nullopt},
        {"a token in another case", demo, u"{APP}", std::nullopt},
        {"a token with blanks", demo, u"{ app }", std::nullopt},
        {"an empty token", demo, u"{}", std::nullopt},
        {"env without a colon", demo, u"{env}", std::nullopt},
        {"an empty name", demo, u"{env:}", std::nullopt},
        {"a name with =", demo, u"{env:A=B}", std::nullopt},
        {"a name with {", demo, u"{env:A{B}", std::nullopt},
        {"a lone opening brace", demo, u"-Dx={app", std::nullopt},
        {"a lone opening brace at the end", demo, u"x{", std::nullopt},
        {"a lone closing brace", demo, u"a}b", std::nullopt},
        {"a lone closing brace after a token", demo, u"{app}}", std::nullopt},
        {"an escaped brace, then a lone one", demo, u"{{app}", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Variables variables = some_variables();
        const std::optional<std::u16string> expanded =
            expand_template(c.text, NativePath{c.folder}, variables);
        EXPECT_EQ(shown(expanded), shown(c.expanded));
    }
}

TEST(ExpandTemplate, AsksForEachVariableInTurnUntilOneIsUnresolved)
{
    struct Case {
        std::u16string_view text;
        std::vector<std::u16string> asked;
    };
    const Case cases[] = {
        {u"{env:A B}{env:LOCALAPPDATA}{env:A B}", {u"A B", u"LOCALAPPDATA", u"A B"}},
        {u"{env:A B}{env:NOPE}{env:LOCALAPPDATA}", {u"A B", u"NOPE"}},
        {u"{env:EMPTY}{env:A B}", {u"EMPTY"}},
        {u"{{env:A B}}", {}},
        {u"{app}", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)));
        Variables variables = some_variables();
        (void)expand_template(c.text, NativePath{u"C:\\Tool"}, variables);
        EXPECT_EQ(variables.asked, c.asked);
    }
}

}  // namespace
}  // namespace tovarn
