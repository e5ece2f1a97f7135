#include "infra/checks.h"

#include <cstdlib>
#include <cstring>

#include "app/msgbox.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/fileutil.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"

int UtGetCardTypeSafely()
{
    int type = 0;
    if (g_ControllerList) {
        type = g_ControllerList->CardType;
        if (type == 0) type = g_ControllerList->GetSetupCardType();
    }
    DebugLog().PrintLine("UtGetCardTypeSafely(), ktOurCard=%u", static_cast<unsigned>(type));
    return type;
}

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
    char text[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(code), 0,
                   text, sizeof text, nullptr);
    ShowWarning(parent, 0, text);
}

}  // namespace

bool IsPathValid(HWND parent, const char* path)
{
    int code = 0;
    bool isSystemError = false;
    if (CurrentProgramMode() == InstallMode) {
        char drive[_MAX_DRIVE] = "", dir[_MAX_DIR] = "";
        if (IsBlank(path)) {
            code = 1000;
        } else {
            _splitpath(path, drive, dir, nullptr, nullptr);
            if (drive[0] == '\0' || dir[0] != '\\') code = 1010;
        }
        if (code == 0) {
            char upperPath[261], upperUninst[261] = "";
            CopyText(upperPath, sizeof upperPath, path);
            ToUpperText(upperPath);
            if (g_ControllerList) CopyText(upperUninst, sizeof upperUninst, g_ControllerList->szUninstDir);
            ToUpperText(upperUninst);
            if (!IsBlank(upperUninst) && strstr(upperUninst, upperPath))
                code = 2142;
            else
                code = UTisRO(drive, upperPath, &isSystemError);
        }
        if (code != 0) ShowPathError(parent, code, isSystemError);
    }
    DebugLog().PrintLine("IsPathValid(), ErrVal=%d", code);
    return code == 0;
}
