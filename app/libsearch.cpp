#include "app/libsearch.h"

#include <windows.h>

#include "infra/librarysearch.h"

// The plain search of these systems looks in the program's directory, the current directory,
// the system directory, the 16-bit system directory, the Windows directory and the PATH (with
// safe search the current directory comes after the Windows directory). The maker's libraries
// may be installed in any of these, the Windows directory above all; only the current directory
// must go, so that a library planted there is never loaded.
//
// This guard covers the libraries that are loaded by name (those the system loads for the
// program among them); the maker's two are loaded by their full path from the places of that
// order (infra/librarysearch), so that they never come from the current directory, also on the
// systems without SetDllDirectory.
//
// SetDllDirectory puts its directory in the place of the current directory and keeps the rest
// of the order. Naming the system directory there adds nothing, since the system directory is
// searched right behind that place anyway. Two other forms fall short: an empty name does take
// the current directory out on Windows but Wine ignores it, and SetDefaultDllDirectories keeps
// only the program's and the system directory, losing the Windows directory and the PATH.
bool TakeCurrentDirectoryOutOfLibrarySearch()
{
    typedef BOOL(WINAPI * SetDllDirectoryFn)(LPCSTR);
    auto setDllDirectory =
        reinterpret_cast<SetDllDirectoryFn>(reinterpret_cast<void*>(KernelFunction("SetDllDirectoryA")));
    if (!setDllDirectory) return false;  // before Windows XP SP1
    char systemDir[MAX_PATH];
    UINT length = GetSystemDirectoryA(systemDir, sizeof systemDir);
    if (length == 0 || length >= sizeof systemDir) return false;
    return setDllDirectory(systemDir) != FALSE;
}
