#pragma once

namespace tovarn {

// Narrows the process's search for DLLs to the system folder, for every library loaded from
// now on and what each of them loads in turn: none can come from the launcher's folder or
// the current one. SetDefaultDllDirectories is found at run time, so that the launcher
// imports nothing more for it; a system without it (Windows 7 before KB2533623) keeps its
// search order. Gives whether the search was narrowed.
bool narrow_dll_search();

}  // namespace tovarn
