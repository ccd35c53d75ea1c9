#include "platform/environment_win32.hpp"

#include "base/internal_failure.hpp"
#include "base/last_error.hpp"
#include "base/system_calls.hpp"
#include "base/unique_resource.hpp"

namespace tovarn {

namespace {

// Each of the two failures is reported with the system's description of the last error
// after its text, and the position that its report has always named.
constexpr std::string_view compare_failed_text = "comparing environment keys failed: ";
constexpr std::string_view capture_failed_text = "failure getting env string from OS: ";
constexpr SourcePosition compare_failed_position{"src\\platform\\environment_win32", 73, 75};
constexpr SourcePosition capture_failed_position{"src\\platform\\environment_win32", 80, 93};

// An empty view may carry no pointer at all; CompareStringOrdinal takes a NULL string as
// an invalid parameter even with a count of 0, so it gets a real empty one.
const wchar_t* units_of(std::u16string_view text)
{
    return text.empty() ? L"" : reinterpret_cast<const wchar_t*>(text.data());
}

// The block that GetEnvironmentStringsW hands out, which only FreeEnvironmentStringsW may
// release. The map is filled while it is held, and a comparison that fails unwinds
// through its owner.
struct EnvironmentStringsTraits {
    using Value = wchar_t*;
    static wchar_t* empty() { return nullptr; }
    static void close(wchar_t* block) { system_calls.FreeEnvironmentStringsW(block); }
};

}  // namespace

std::weak_ordering compare_env_names(std::u16string_view a, std::u16string_view b)
{
    // Ignoring case, CompareStringOrdinal compares the uppercase forms from the system's
    // table unit by unit: "=" sorts before every letter, "_" after the ASCII letters.
    // Variable names and values are far below INT_MAX units.
    const int result = system_calls.CompareStringOrdinal(
        units_of(a), static_cast<int>(a.size()), units_of(b), static_cast<int>(b.size()), TRUE);
    switch (result) {
    case CSTR_LESS_THAN:
        return std::weak_ordering::less;
    case CSTR_EQUAL:
        return std::weak_ordering::equivalent;
    case CSTR_GREATER_THAN:
        return std::weak_ordering::greater;
    default:
        // 0 is the failure result; GetLastError tells why (ERROR_INVALID_PARAMETER, ...).
        fail_internal({compare_failed_text, last_system_error(), compare_failed_position});
    }
}

EnvironmentMap capture_environment()
{
    wchar_t* block = system_calls.GetEnvironmentStringsW();
    if (block == nullptr) {
        fail_internal({capture_failed_text, last_system_error(), capture_failed_position});
    }
    const UniqueResource<EnvironmentStringsTraits> strings(block);

    EnvironmentMap map(compare_env_names);
    add_environment_entries(map, reinterpret_cast<const char16_t*>(strings.get()));
    return map;
}

EnvironmentMap child_environment(std::span<const EnvironmentOverride> overrides)
{
    EnvironmentMap map = capture_environment();
    for (const EnvironmentOverride& entry : overrides) map.set(entry.name, entry.value);
    return map;
}

}  // namespace tovarn
