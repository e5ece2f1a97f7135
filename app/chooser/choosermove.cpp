// How the directory chooser moves. See choosermove.h.
#include "app/chooser/choosermove.h"

#include <winnetwk.h>

#include <algorithm>
#include <cstring>

#include "app/chooser/choosertree.h"
#include "app/dialogs.h"
#include "app/services/msgbox.h"
#include "infra/debugfile.h"
#include "infra/fileutil.h"
#include "infra/handle.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "infra/textutil.h"

namespace {

const int kMsgDriveNotReady = 1029;
const int kMsgCreateDirectory = 1030;
const int kMsgCannotCreate = 1031;
const int kMsgNoBlanks = 1052;

bool SystemConnectionName(const char* drive, char* name, size_t size)
{
    DWORD length = static_cast<DWORD>(size);
    return WNetGetConnectionA(drive, name, &length) == NO_ERROR;
}

UINT SystemDriveType(const char* root) { return GetDriveTypeA(root); }

ConnectionNameReader g_ConnectionName = SystemConnectionName;
DriveTypeReader g_DriveType = SystemDriveType;

// No system box "there is no disk in the drive" while the chooser looks at a drive.
class CriticalErrorsQuiet {
public:
    CriticalErrorsQuiet() : m_Previous(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
    ~CriticalErrorsQuiet() { SetErrorMode(m_Previous); }
    CriticalErrorsQuiet(const CriticalErrorsQuiet&) = delete;
    CriticalErrorsQuiet& operator=(const CriticalErrorsQuiet&) = delete;
private:
    UINT m_Previous;
};

bool Enter(const char* path)
{
    CriticalErrorsQuiet quiet;
    return path && path[0] && SetCurrentDirectoryA(path) != FALSE;
}

std::string RootOf(const std::string& drive) { return drive.empty() ? std::string() : drive + "\\"; }

bool IsMediumDrive(UINT type) { return type == DRIVE_REMOVABLE || type == DRIVE_CDROM; }

bool VolumeReadable(const char* root, char* label, size_t size)
{
    CriticalErrorsQuiet quiet;
    if (size) label[0] = '\0';
    return GetVolumeInformationA(root, label, static_cast<DWORD>(size), nullptr, nullptr, nullptr, nullptr, 0) != FALSE;
}

// A message text with one text argument.
std::string MessageWith(int number, const char* argument)
{
    char text[1024];
    FormatMessageArgs(text, sizeof text, GetStringByID(static_cast<unsigned>(number)), {argument});
    return text;
}

void WarnDriveNotReady(HWND owner, const std::string& drive)
{
    ShowWarning(owner, kMsgDriveNotReady, MessageWith(kMsgDriveNotReady, drive.c_str()).c_str());
}

bool AskToCreate(HWND owner, const char* path)
{
    return AskYesNoTitled(owner, kMsgCreateDirectory, MessageWith(kMsgCreateDirectory, path).c_str()) == IDYES;
}

// Creates path on the user's request; message 1031 when it cannot be made.
bool CreateOnRequest(HWND owner, const char* path)
{
    if (CreateDirectoryPath(path)) return true;
    ShowWarning(owner, kMsgCannotCreate);
    return false;
}

}  // namespace

void SetConnectionNameReader(ConnectionNameReader reader) { g_ConnectionName = reader ? reader : SystemConnectionName; }
void SetDriveTypeReader(DriveTypeReader reader) { g_DriveType = reader ? reader : SystemDriveType; }

std::string CurrentDirectoryText()
{
    char path[kChooserPathSize];
    DWORD length = GetCurrentDirectoryA(sizeof path, path);
    if (length == 0 || length >= sizeof path) return std::string();
    return path;
}

std::vector<std::string> ReadSubdirectories()
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    FindHandle search(FindFirstFileA("*.*", &found));
    if (!search.IsValid()) return names;
    do {
        bool directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (directory && std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0)
            names.push_back(found.cFileName);
    } while (FindNextFileA(search.Get(), &found));
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return CompareNoCase(a.c_str(), b.c_str()) < 0; });
    return names;
}

std::vector<std::string> CurrentTreeEntries() { return BuildTreeEntries(CurrentDirectoryText(), ReadSubdirectories()); }

bool EnterStartPath(const char* start)
{
    char path[kChooserPathSize];
    if (!CopyText(path, sizeof path, start)) return false;  // longer than any directory
    while (!Enter(path)) {
        if (IsBlank(path) || !std::strchr(path, '\\')) return false;
        if (!ShortenToParent(path)) return false;  // only a root such as "X:\" was left
    }
    return true;
}

bool GoToTreeName(const std::vector<std::string>& tree, int selected)
{
    if (selected < 0 || static_cast<size_t>(selected) >= tree.size()) return false;
    std::string name = TreeEntryName(tree[static_cast<size_t>(selected)]);
    DebugLog().PrintLine("GoTo '%s'", name.c_str());
    std::string current = CurrentDirectoryText();
    char target[kChooserPathSize];
    int sameNamesAbove = CountSameNamesAbove(tree, name, selected);
    if (!ResolveTreeTarget(current.c_str(), name.c_str(), sameNamesAbove, target, sizeof target) || !Enter(target)) {
        DebugLog().PrintLine("Unbekanntes Verzeichnis: '%s'", target[0] ? target : name.c_str());
        return false;
    }
    return true;
}

bool GoToDrive(HWND owner, const char* drive, bool* lastFailed, const std::function<void()>& refreshEntry)
{
    std::string letter = DriveOfPath(drive);
    DebugLog().PrintLine("GoTo '%s'", letter.c_str());
    if (letter.empty()) return false;
    std::string previous = CurrentDirectoryText();
    if (!IsOnDrive(previous.c_str(), letter.c_str()) || *lastFailed) {
        if (refreshEntry && IsMediumDrive(g_DriveType(RootOf(letter).c_str()))) refreshEntry();
        if (!Enter(letter.c_str())) {
            Enter(previous.c_str());
            WarnDriveNotReady(owner, letter);
            *lastFailed = true;
            return false;
        }
    } else if (!Enter(RootOf(letter).c_str())) {
        WarnDriveNotReady(owner, letter);
        *lastFailed = true;
        return false;
    }
    *lastFailed = false;
    return true;
}

bool IsDriveWithoutMedium(const char* path)
{
    std::string drive = DriveOfPath(path);
    if (drive.empty()) return false;
    std::string root = RootOf(drive);
    UINT type = g_DriveType(root.c_str());
    if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN) return true;
    char label[MAX_PATH];
    return IsMediumDrive(type) && !VolumeReadable(root.c_str(), label, sizeof label);
}

TypedPathOutcome EnterTypedPath(HWND owner, const char* typed)
{
    DebugLog().PrintLine("EnterTypedPath '%s'", typed ? typed : "");
    char path[kChooserPathSize];
    if (!CopyText(path, sizeof path, typed)) {
        ShowWarning(owner, kMsgCannotCreate);  // no directory can have so long a name
        return TypedPathOutcome::Refused;
    }
    for (;;) {
        if (Enter(path)) return TypedPathOutcome::Entered;
        if (IsDriveWithoutMedium(path)) {
            WarnDriveNotReady(owner, DriveOfPath(path));
            return TypedPathOutcome::Refused;
        }
        if (HasBlank(path)) {
            ShowWarning(owner, kMsgNoBlanks);
            return TypedPathOutcome::Refused;
        }
        if (AskToCreate(owner, path)) {
            if (!CreateOnRequest(owner, path)) return TypedPathOutcome::Refused;
            return Enter(path) ? TypedPathOutcome::Created : TypedPathOutcome::Refused;
        }
        if (!DropLastComponent(path)) return TypedPathOutcome::GaveUp;
    }
}

bool AcceptChosenPath(HWND owner, const char* path)
{
    DebugLog().PrintLine("AcceptChosenPath '%s'", path ? path : "");
    if (IsBlank(path)) {
        DialogBeep();
        return false;
    }
    if (HasBlank(path)) {
        ShowWarning(owner, kMsgNoBlanks);
        return false;
    }
    if (DirectoryExists(path)) return true;
    if (!AskToCreate(owner, path)) return false;
    return CreateOnRequest(owner, path);
}

std::vector<std::string> ListDriveRoots()
{
    std::vector<std::string> roots;
    char buffer[4 * 26 + 2] = "";
    DWORD length = GetLogicalDriveStringsA(sizeof buffer, buffer);
    if (length == 0 || length >= sizeof buffer) return roots;
    for (const char* root = buffer; *root; root += std::strlen(root) + 1) roots.push_back(root);
    return roots;
}

std::string DriveEntryText(const char* root)
{
    std::string drive = DriveOfPath(root);
    char label[MAX_PATH];
    if (!VolumeReadable(RootOf(drive).c_str(), label, sizeof label))
        return MessageWith(kMsgDriveNotReady, drive.c_str());
    char connection[MAX_PATH] = "";
    if (g_DriveType(RootOf(drive).c_str()) == DRIVE_REMOTE && !g_ConnectionName(drive.c_str(), connection, sizeof connection))
        connection[0] = '\0';
    char text[2 * MAX_PATH];
    FormatDriveEntry(drive.c_str(), label, connection, text, sizeof text);
    return text;
}

int DrivePictureOf(UINT driveType)
{
    switch (driveType) {
    case DRIVE_CDROM:     return kPictureCdRom;
    case DRIVE_REMOVABLE: return kPictureRemovable;
    case DRIVE_REMOTE:    return kPictureNetwork;
    default:              return kPictureFixed;
    }
}
