#pragma once

#include "base/win32.hpp"

namespace tovarn {

// The security of a folder that the launcher makes for the runtime's log: only the user who
// runs it, SYSTEM and the Administrators group may use it, each with full access, and nothing
// is inherited from the folder above (a protected DACL). What is made inside inherits the
// same entries. Without it, a folder made under ProgramData, or under an install folder that
// users can write, would let any other user plant links in it.
class PrivateFolderSecurity {
public:
    // Built from the process's own user, with advapi32 loaded from the system folder only.
    PrivateFolderSecurity();
    ~PrivateFolderSecurity();
    PrivateFolderSecurity(const PrivateFolderSecurity&) = delete;
    PrivateFolderSecurity& operator=(const PrivateFolderSecurity&) = delete;

    // The self-relative descriptor, or NULL when it could not be built: then no folder is
    // made, since it could not be made private.
    [[nodiscard]] PSECURITY_DESCRIPTOR get() const { return descriptor_; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    decltype(&::LocalFree) local_free_ = nullptr;  // which gives the descriptor back
};

}  // namespace tovarn
