#include "app/pathcheck.h"

#include <cstring>

#include "app/services/msgbox.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/fileutil.h"
#include "infra/msglookup.h"
#include "infra/pathrules.h"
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

// ---- where an install directory may lie

const int kMsgPercentSign = 1058;
const int kMsgSystemPlace = 1059;

// The directories of the system that an install directory may neither be nor lie above: the
// removal deletes the installation's files by name in the install directory, and its parents
// that the installation made. Into dirs (count returned); the drivers directory on the Windows
// 95 family is the one of the wdm drivers below the system directory with "32".
int SystemDirectories(char dirs[][kPathSize], int room)
{
    int count = 0;
    auto add = [&](const char* dir) {
        if (count < room && !IsBlank(dir) && CopyText(dirs[count], kPathSize, dir)) ++count;
    };
    add(GetWindowsDir());
    add(GetSystemDir());
    char dir[kPathSize];
    if (JoinPath(GetSystemDir(), GetStringByID(2083), dir, sizeof dir)) add(dir);
    if (IsWin9x() && FormatText(dir, sizeof dir, "%s32", GetSystemDir())) {
        add(dir);
        char drivers[kPathSize];
        if (JoinPath(dir, GetStringByID(2083), drivers, sizeof drivers)) add(drivers);
    }
    return count;
}

// path resolved by the system (".", "..", slashes and final dots gone) into out; false when it
// cannot be.
bool FullPathOf(const char* path, char* out, size_t size)
{
    char* name = nullptr;
    DWORD length = GetFullPathNameA(path, static_cast<DWORD>(size), out, &name);
    return length > 0 && length < size;
}

// path and directory in the system's short form (eight and three characters a part), when
// both exist: a path may name a directory by that form too.
bool ShortFormIsAtOrAbove(const char* path, const char* directory)
{
    char shortPath[kPathSize], shortDirectory[kPathSize];
    DWORD a = GetShortPathNameA(path, shortPath, sizeof shortPath);
    DWORD b = GetShortPathNameA(directory, shortDirectory, sizeof shortDirectory);
    return a > 0 && a < sizeof shortPath && b > 0 && b < sizeof shortDirectory &&
           IsPathAtOrAbove(shortPath, shortDirectory);
}

bool IsSystemPlace(const char* path)
{
    char full[kPathSize];
    if (!FullPathOf(path, full, sizeof full)) return false;
    if (IsRootPath(full)) return true;
    char dirs[6][kPathSize];
    int count = SystemDirectories(dirs, 6);
    for (int i = 0; i < count; ++i) {
        char fullDir[kPathSize];
        const char* dir = FullPathOf(dirs[i], fullDir, sizeof fullDir) ? fullDir : dirs[i];
        if (IsPathAtOrAbove(full, dir) || ShortFormIsAtOrAbove(full, dir)) return true;
    }
    return false;
}

// 0 when the install path may lie where it points, else the message that says why not: a
// percent sign would make every registry value that carries the path one that the system
// expands (and the path another one), and a place of the system (above) is none for the
// installation's files. The path is judged as the page keeps it, without blanks.
int CheckPlace(const char* path)
{
    char kept[kPathSize];
    if (!CopyText(kept, sizeof kept, path)) return 1010;
    RemoveBlanks(kept);
    if (strchr(kept, '%')) return kMsgPercentSign;
    if (IsSystemPlace(kept)) return kMsgSystemPlace;
    return 0;
}

// In the configuration the page lets a path be entered where the software names none; a path
// other than the installed one then becomes the install directory as well.
bool IsNewPathOfAConfiguration(const char* path)
{
    if (CurrentProgramMode() != KonfigMode || !g_ControllerList || IsBlank(path)) return false;
    char kept[kPathSize];
    if (!CopyText(kept, sizeof kept, path)) return true;
    RemoveBlanks(kept);
    return CompareNoCase(kept, g_ControllerList->szInstallPath) != 0;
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
        if (code == 0) code = CheckPlace(path);
        if (code == 0) {
            if (IsInUninstallDirectory(upperPath))
                code = 2142;
            else
                code = WritabilityOf(upperPath, &isSystemError);
        }
        if (code != 0) ShowPathError(parent, code, isSystemError);
    } else if (IsNewPathOfAConfiguration(path)) {
        code = CheckPlace(path);
        if (code != 0) ShowPathError(parent, code, false);
    }
    DebugLog().PrintLine("IsPathValid(), ErrVal=%d", code);
    return code == 0;
}
