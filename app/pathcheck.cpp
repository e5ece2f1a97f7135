#include "app/pathcheck.h"

#include <cstring>

#include "app/services/msgbox.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/fileutil.h"
#include "infra/systemerror.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"

namespace {

// The message that explains a system error of the writability test, or 0 for "the system's
// own text".
int MessageForSystemError(int code)
{
    switch (code) {
    case 123: case 161: case 87: return 1010;
    case 5: case 3: return 1009;
    default: return 0;
    }
}

void ShowPathError(HWND parent, int code, bool isSystemError)
{
    if (!isSystemError) {
        ShowWarning(parent, code);
        return;
    }
    int message = MessageForSystemError(code);
    if (message) {
        ShowWarning(parent, message);
        return;
    }
    char text[256];
    ShowWarning(parent, 0, SystemErrorText(static_cast<DWORD>(code), text, sizeof text));
}

const size_t kPathSize = 261;  // the longest directory, 260 characters, and the zero

// The code of an install path's form: 0 when it is an absolute path with a drive that fits the
// path buffer (upperPath then holds it in upper case, parts its drive and directory), 1000 when
// it is blank, 1010 otherwise. A path cut to fit would have the writability test create and
// remove another directory than the user's, so an overlong path is refused like an invalid one.
int CheckPathForm(const char* path, char* upperPath, PathParts* parts)
{
    if (IsBlank(path)) return 1000;
    if (!CopyText(upperPath, kPathSize, path) || !SplitPath(path, parts)) return 1010;
    if (parts->drive[0] == '\0' || parts->dir[0] != '\\') return 1010;
    ToUpperText(upperPath);
    return 0;
}

// True when the uninstall directory of an unfinished installation contains the path (both in
// upper case).
bool IsInUninstallDirectory(const char* upperPath)
{
    char upperUninst[kPathSize] = "";
    if (g_ControllerList) CopyText(upperUninst, sizeof upperUninst, g_ControllerList->szUninstDir);
    ToUpperText(upperUninst);
    return !IsBlank(upperUninst) && strstr(upperUninst, upperPath);
}

// The writability test of the path: an existing directory is tested itself (its test directory
// made inside it), not the current directory of its drive, which may be writable where the
// directory is not; a missing path is created and removed again.
int WritabilityOf(const char* upperPath, bool* isSystemError)
{
    char place[kPathSize + 1];
    CopyText(place, sizeof place, upperPath);
    size_t length = strlen(place);
    // A final 0x5C that ends a double-byte character is no separator.
    if (length > 0 && FindLastBackslash(place) != place + length - 1) {
        if (length + 1 >= sizeof place) return 1010;
        place[length] = '\\';
        place[length + 1] = '\0';
    }
    return UTisRO(place, upperPath, isSystemError);
}

}  // namespace

bool IsPathValid(HWND parent, const char* path)
{
    int code = 0;
    bool isSystemError = false;
    if (CurrentProgramMode() == InstallMode) {
        char upperPath[kPathSize];
        PathParts parts;
        code = CheckPathForm(path, upperPath, &parts);
        if (code == 0) {
            if (IsInUninstallDirectory(upperPath))
                code = 2142;
            else
                code = WritabilityOf(upperPath, &isSystemError);
        }
        if (code != 0) ShowPathError(parent, code, isSystemError);
    }
    DebugLog().PrintLine("IsPathValid(), ErrVal=%d", code);
    return code == 0;
}
