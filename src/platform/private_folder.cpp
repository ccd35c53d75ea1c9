#include "platform/private_folder.hpp"

#include <sddl.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/module_function.hpp"
#include "base/system_calls.hpp"
#include "base/unique_handle.hpp"

namespace tovarn {
namespace {

// Full access for SYSTEM and the Administrators, inherited by files and folders inside (OI,
// CI), the DACL protected from what the folder above would pass on (P); the user's entry,
// by its SID, follows.
constexpr std::u16string_view fixed_entries = u"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;";
constexpr std::u16string_view entries_end = u")";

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

// The SID of the process's user, as text (S-1-5-21-...); empty when it cannot be read.
std::u16string user_sid(const SecurityFunctions& functions)
{
    HANDLE token_handle = nullptr;
    if (!functions.open_process_token(GetCurrentProcess(), TOKEN_QUERY, &token_handle)) return {};
    const UniqueHandle token(token_handle);
    DWORD size = 0;
    (void)functions.token_information(token.get(), TokenUser, nullptr, 0, &size);
    if (size < sizeof(TOKEN_USER)) return {};
    // TOKEN_USER holds a pointer into the same buffer; a buffer of pointers keeps it aligned.
    std::vector<void*> buffer((size + sizeof(void*) - 1) / sizeof(void*));
    if (!functions.token_information(token.get(), TokenUser, buffer.data(), size, &size)) return {};
    LPWSTR text = nullptr;
    if (!functions.sid_to_string(static_cast<TOKEN_USER*>(static_cast<void*>(buffer.data()))->User.Sid, &text)) {
        return {};
    }
    std::u16string sid(reinterpret_cast<const char16_t*>(text));
    functions.local_free(text);
    return sid;
}

}  // namespace

PrivateFolderSecurity::PrivateFolderSecurity()
{
    const SecurityFunctions functions;
    if (!functions.complete()) return;
    const std::u16string sid = user_sid(functions);
    if (sid.empty()) return;
    std::u16string entries(fixed_entries);
    entries += sid;
    entries += entries_end;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (functions.string_to_descriptor(as_wide(entries), SDDL_REVISION_1, &descriptor, nullptr)) {
        descriptor_ = descriptor;
        local_free_ = functions.local_free;
    }
}

PrivateFolderSecurity::~PrivateFolderSecurity()
{
    if (descriptor_ != nullptr) local_free_(descriptor_);
}

}  // namespace tovarn
