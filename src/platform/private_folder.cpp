#include "platform/private_folder.hpp"

#include <sddl.h>

#include <algorithm>
#include <iterator>
#include <string_view>

#include "base/module_function.hpp"
#include "base/system_calls.hpp"
#include "base/unique_handle.hpp"

namespace tovarn {
namespace {

// Full access for SYSTEM and the Administrators, inherited by files and folders inside (OI,
// CI), the DACL protected from what the folder above would pass on (P); the user's entry,
// by its SID and a closing parenthesis, follows.
constexpr std::wstring_view fixed_entries = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;";

// advapi32's functions that only the log's folders need, found at run time: the launcher does
// not import advapi32, and loads it only when it makes a folder.
struct SecurityFunctions {
    decltype(&::OpenProcessToken) open_process_token = nullptr;
    decltype(&::GetTokenInformation) token_information = nullptr;
    decltype(&::ConvertSidToStringSidW) sid_to_string = nullptr;
    decltype(&::ConvertStringSecurityDescriptorToSecurityDescriptorW) string_to_descriptor = nullptr;
    decltype(&::LocalFree) local_free = nullptr;

    SecurityFunctions()
    {
        // LOAD_LIBRARY_SEARCH_SYSTEM32: never an advapi32.dll planted beside the launcher.
        HMODULE advapi32 = system_calls.LoadLibraryExW(L"advapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        HMODULE kernel32 = system_calls.GetModuleHandleW(L"kernel32.dll");
        if (advapi32 == nullptr || kernel32 == nullptr) return;
        open_process_token = TOVARN_FIND_FUNCTION(advapi32, OpenProcessToken);
        token_information = TOVARN_FIND_FUNCTION(advapi32, GetTokenInformation);
        sid_to_string = TOVARN_FIND_FUNCTION(advapi32, ConvertSidToStringSidW);
        string_to_descriptor = TOVARN_FIND_FUNCTION(advapi32, ConvertStringSecurityDescriptorToSecurityDescriptorW);
        local_free = TOVARN_FIND_FUNCTION(kernel32, LocalFree);
    }

    [[nodiscard]] bool complete() const
    {
        return open_process_token != nullptr && token_information != nullptr && sid_to_string != nullptr &&
               string_to_descriptor != nullptr && local_free != nullptr;
    }
};

// The process's user, as TOKEN_USER gives it: its SID follows the structure, in the same
// buffer, and is no longer than any SID.
struct UserOfToken {
    TOKEN_USER user;
    unsigned char sid[SECURITY_MAX_SID_SIZE];
};

}  // namespace

PrivateFolderSecurity::PrivateFolderSecurity()
{
    const SecurityFunctions functions;
    if (!functions.complete()) return;
    HANDLE token_handle = nullptr;
    if (!functions.open_process_token(GetCurrentProcess(), TOKEN_QUERY, &token_handle)) return;
    const UniqueHandle token(token_handle);
    UserOfToken user{};
    DWORD size = 0;
    if (!functions.token_information(token.get(), TokenUser, &user, sizeof user, &size)) return;
    LPWSTR sid = nullptr;
    if (!functions.sid_to_string(user.user.User.Sid, &sid)) return;
    // The entries and the user's SID, as text: a SID has at most 15 parts of 10 digits.
    wchar_t entries[fixed_entries.size() + 192];
    wchar_t* end = std::copy(fixed_entries.begin(), fixed_entries.end(), entries);
    for (const wchar_t* unit = sid; *unit != L'\0' && end < entries + std::size(entries) - 2; ++unit) *end++ = *unit;
    *end++ = L')';
    *end = L'\0';
    functions.local_free(sid);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (functions.string_to_descriptor(entries, SDDL_REVISION_1, &descriptor, nullptr)) {
        descriptor_ = descriptor;
        local_free_ = functions.local_free;
    }
}

PrivateFolderSecurity::~PrivateFolderSecurity()
{
    if (descriptor_ != nullptr) local_free_(descriptor_);
}

}  // namespace tovarn
