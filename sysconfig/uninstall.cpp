#include "sysconfig/uninstall.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/services/msgbox.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/filecopy.h"
#include "infra/msgboxseam.h"
#include "infra/fileutil.h"
#include "infra/journal.h"
#include "infra/msglookup.h"
#include "infra/process.h"
#include "infra/safeformat.h"
#include "infra/systemerror.h"
#include "infra/textutil.h"
#include "infra/uniquehandle.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "registry/regaccess.h"

namespace {

const char kListName[] = "_ZEVDEL.TXT";
// Beside the list: the install directory's parents that the installation created, innermost
// first, which the clean-up program removes after the directory when they are empty.
const char kParentsListName[] = "_ZEVDEL.DIR";
const char kNoUninstallDir[] = "kein Uninstall-Verzeichnis angegeben (oder \xe4hnliches)!";

// The copy of the clean-up program: its name ends in one blank, so that the switches can follow
// the path directly on its command line.
const char kClearDexTarget[] = "clear.dex ";
const char kClearDexPlain[] = "clear.dex";
const char kClearDexPacked[] = "clear.de_";

// Message numbers of the list's registry value and of the clean-up program's switches.
const unsigned kMsgUninstallPathValue = 2093;
const unsigned kMsgSwitchList = 5512;
const unsigned kMsgSwitchDelete = 5508;
const unsigned kMsgSwitchNoDriver = 5556;
const unsigned kMsgSwitchRmDir = 5515;
const unsigned kMsgSwitchLog = 5513;
const int kMsgClearDexNotStarted = 1070;

// A line of the list is a path: it must fit a path buffer (MAX_PATH bytes with the final zero).
const size_t kListLine = MAX_PATH;

// The full form of a directory without a final backslash; "" when it cannot be had.
std::string FullDirectory(const char* dir)
{
    if (IsBlank(dir)) return "";
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(dir, sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return "";
    std::string path(full, n);
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

// Whether outer is inner or one of inner's parents (both full, without a final backslash).
bool IsAtOrAbove(const std::string& outer, const std::string& inner)
{
    if (outer.empty() || inner.size() < outer.size() || _strnicmp(inner.c_str(), outer.c_str(), outer.size()) != 0)
        return false;
    return inner.size() == outer.size() || inner[outer.size()] == '\\';
}

// A drive's or share's root: "C:" or "\\server\share" (without its final backslash).
bool IsRootDirectory(const std::string& dir)
{
    if (dir.size() <= 2) return true;
    if (dir[0] == '\\' && dir[1] == '\\') {
        size_t server = dir.find('\\', 2);
        return server == std::string::npos || dir.find('\\', server + 1) == std::string::npos;
    }
    return false;
}

}  // namespace

bool IsDirectoryToDeleteFrom(const char* dir)
{
    // A full path: a drive with its root ("C:" alone is the drive's current directory), or a share.
    bool drive = dir && isalpha(static_cast<unsigned char>(dir[0])) && dir[1] == ':' && (dir[2] == '\\' || dir[2] == '/');
    bool share = dir && (dir[0] == '\\' || dir[0] == '/') && (dir[1] == '\\' || dir[1] == '/');
    if (!drive && !share) return false;
    std::string full = FullDirectory(dir);
    if (full.empty() || IsRootDirectory(full)) return false;
    // The system's own directories, with the drivers directory of both families and the 16-bit
    // system directory of Windows NT, and every parent of them.
    std::vector<std::string> systemDirs;
    std::string windows = FullDirectory(GetWindowsDir()), system = FullDirectory(GetSystemDir());
    if (!windows.empty()) {
        for (const char* below : {"", "\\system", "\\system32", "\\system32\\drivers"})
            systemDirs.push_back(windows + below);
    }
    if (!system.empty()) {
        systemDirs.push_back(system);
        systemDirs.push_back(system + "\\drivers");
    }
    for (const std::string& systemDir : systemDirs)
        if (IsAtOrAbove(full, systemDir)) return false;
    return true;
}

namespace {

// One line with its CR LF; false when the write failed.
bool WriteListLine(FILE* file, const char* line) { return fputs(line, file) >= 0 && fputs("\r\n", file) >= 0; }

// Closes a file that was written; false when its data could not all be written out.
bool CloseWrittenFile(FILE* file)
{
    bool flushed = fflush(file) == 0 && !ferror(file);
    bool closed = fclose(file) == 0;
    return flushed && closed;
}

// The lines of the list after line 1, produced one at a time so that they can be checked all
// before the file is written, and then written.
class ListLines {
public:
    ListLines(const CControllerInfo& info, bool allFiles, const char* workingDir)
        : m_AllFiles(allFiles), m_WorkingDir(workingDir)
    {
        m_Node = allFiles ? info.m_FileList.GetFirstNode()
                          : (info.m_InfInfo.m_AllFilesList ? info.m_InfInfo.m_AllFilesList->GetFirstNode() : nullptr);
    }
    // The next line into line (kListLine bytes): true; false at the end. *fits is false when the
    // line does not fit (line is then empty).
    bool Next(char* line, bool* fits)
    {
        if (!m_Node) return false;
        const CListElement* element = m_Node->element;
        m_Node = m_Node->next;
        const char* name = m_AllFiles ? static_cast<const CObjEntry*>(element)->targetName
                                      : static_cast<const CFname*>(element)->fileName;
        *fits = JoinPath(m_WorkingDir, name, line, kListLine) != nullptr;
        return true;
    }
private:
    bool m_AllFiles;
    const char* m_WorkingDir;
    const CListNode* m_Node;
};

// The value that records the uninstall directory is blanked, in the key where this system keeps
// it: the hardware key on Windows NT 4.0 for an ISA Plug and Play setup type, the software key on
// Windows 95 and 98.
void BlankUninstallDirValue(const CControllerInfo& info)
{
    const char* key = nullptr;
    if (GetOsId() == WinNT40 && GetTypeBusClass(info.GetSetupCardType()) == BusIsaPnP)
        key = info.RegHard;
    else if (IsWin9x())
        key = info.RegSoft;
    if (key) RegCreateValue(key, GetStringByID(kMsgUninstallPathValue), " ", 0);
}

// Removes the list at path when there is one: a list that was not written anew must not be
// left for the clean-up program, which would delete what an earlier run named.
void RemoveStaleList(const char* path)
{
    if (path[0] != '\0' && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) JournalDeleteFile(path);
}

// Checks that every line fits, then writes line 1 and the lines to path. False, with no file
// left at path, when a line does not fit or the file cannot be written.
bool WriteListFile(const char* path, const char* firstLine, ListLines lines)
{
    char line[kListLine];
    bool fits = strlen(firstLine) < kListLine;
    ListLines check = lines;
    while (fits && check.Next(line, &fits)) {
    }
    if (!fits) {
        DebugLog().PrintLine("_ZEVDEL.TXT: ein Pfad ist l\xe4nger als %u Zeichen!", unsigned(kListLine - 1));
        RemoveStaleList(path);
        return false;
    }
    StreamHandle file(JournalBeforeWrite(path) ? fopen(path, "wb") : nullptr);
    if (!file) {
        RemoveStaleList(path);
        return false;
    }
    bool written = WriteListLine(file.Get(), firstLine);
    while (written && lines.Next(line, &fits)) written = WriteListLine(file.Get(), line);
    if (!CloseWrittenFile(file.Release()) || !written) {
        JournalDeleteFile(path);
        return false;
    }
    return true;
}

// Where the clean-up program is looked for, in order, with the way it is brought to its place.
struct ClearDexSource {
    char path[MAX_PATH];
    bool expand;  // through the expansion (plain or compressed); else the system's copy
};

// The first of the places that holds the program; false when none does.
bool FindClearDex(ClearDexSource* source)
{
    char currentDir[MAX_PATH] = "";
    DWORD n = GetCurrentDirectoryA(sizeof currentDir, currentDir);
    if (n == 0 || n >= sizeof currentDir) currentDir[0] = '\0';
    const struct { const char* dir; const char* name; } expanded[] = {
        {GetProgramDir(), kClearDexPlain},
        {GetProgramDir(), kClearDexPacked},
        {currentDir, kClearDexPacked},
    };
    for (const auto& place : expanded) {
        if (!FileExists(place.dir, place.name)) continue;
        if (!JoinPath(place.dir, place.name, source->path, sizeof source->path)) continue;
        source->expand = true;
        return true;
    }
    // The installed copy, when an installation is known (not in the "-restore" start).
    if (!g_ControllerList || IsBlank(g_ControllerList->szInstallPath)) return false;
    const char* installDir = g_ControllerList->szInstallPath;
    if (!FileExists(installDir, kClearDexPlain)) return false;
    if (!JoinPath(installDir, kClearDexPlain, source->path, sizeof source->path)) return false;
    source->expand = false;
    return true;
}

// Whether path and destination name one file: the program found may already be where it goes
// (the setup runs from the install directory), and a copy onto itself must not be tried. The
// destination's final blank is no part of the file's name.
bool IsSameFile(const char* path, const char* destination)
{
    char trimmed[MAX_PATH + 1];
    if (!CopyText(trimmed, sizeof trimmed, destination)) return false;
    CutTrailingChar(trimmed, ' ');
    char fullPath[MAX_PATH], fullDestination[MAX_PATH];
    DWORD a = GetFullPathNameA(path, sizeof fullPath, fullPath, nullptr);
    DWORD b = GetFullPathNameA(trimmed, sizeof fullDestination, fullDestination, nullptr);
    if (a == 0 || a >= sizeof fullPath || b == 0 || b >= sizeof fullDestination) return false;
    return CompareNoCase(fullPath, fullDestination) == 0;
}

// The switches of the run kind, each a blank and the message text, appended to commandLine.
// False when the line would not fit. Without the controller info object there is no message
// table to take them from: that is the "-restore" start, which has none.
bool AppendSwitches(int kind, char* commandLine, size_t size)
{
    if (!g_ControllerList) return true;
    const struct { unsigned message; bool applies; } switches[] = {
        {kMsgSwitchList,
         kind == ClearAfterInstall || kind == ClearAfterChange || kind == ClearOldInstallation || kind == ClearAll},
        {kMsgSwitchDelete, kind == ClearOldInstallation || kind == ClearAll},
        {kMsgSwitchNoDriver, kind == ClearAfterInstall},
        {kMsgSwitchRmDir, kind == ClearAll},
        {kMsgSwitchLog, DebugLog().IsOpen()},
    };
    for (const auto& s : switches) {
        if (!s.applies) continue;
        if (!AppendText(commandLine, size, " ") || !AppendText(commandLine, size, GetStringByID(s.message)))
            return false;
    }
    return true;
}

// Shown when the clean-up program cannot be had in the "-restore" start, which has no message
// table.
const char kClearDexNotStartedFixed[] =
    "Das Aufr\xe4umprogramm clear.dex konnte nicht gestartet werden:\n%s\n\n"
    "The clean-up program clear.dex could not be started:\n%s";

// The directory whose files the clean-up program was to delete: the uninstall directory where
// there is one, else the install directory.
const char* CleanUpDirectory()
{
    CControllerInfo* info = g_ControllerList;
    if (!info) return "";
    return IsBlank(info->szUninstDir) ? info->szInstallPath : info->szUninstDir;
}

// Tells the user that the clean-up program did not start, with the system's text of why (its
// "%1" is the program) and the directory whose files stay.
void TellClearDexNotStarted(HWND owner, DWORD error, const char* program = kClearDexPlain)
{
    char system[256] = "";
    SystemErrorText(error, system, sizeof system);
    CutTrailingLineBreaks(system);
    std::string reason = system;
    for (size_t at = reason.find("%1"); at != std::string::npos; at = reason.find("%1", at + strlen(program)))
        reason.replace(at, 2, program);
    char text[1024];
    if (!g_ControllerList) {
        FormatMessageArgs(text, sizeof text, kClearDexNotStartedFixed, {reason.c_str(), reason.c_str()});
        DebugLog().PrintLine("%s", text);
        ShowSystemMessageBox(owner, text, "Setup", kMbIconWarning | kMbOk);
        return;
    }
    FormatMessageArgs(text, sizeof text, GetStringByID(kMsgClearDexNotStarted), {reason.c_str(), CleanUpDirectory()});
    ShowWarning(owner, kMsgClearDexNotStarted, text);
}

}  // namespace

bool WriteUninstallList(bool allFiles)
{
    DebugLog().PrintLine("create _ZEVDEL.TXT");
    CControllerInfo* info = g_ControllerList;
    if (!info) return false;
    const char* workingDir = info->szInstallPath;
    if (!IsBlank(info->szUninstDir)) {
        BlankUninstallDirValue(*info);
        workingDir = info->szUninstDir;
    }
    char path[MAX_PATH] = "";
    const char* listDir = allFiles ? GetWindowsDir() : info->szInstallPath;
    bool pathKnown = !IsBlank(listDir) && JoinPath(listDir, kListName, path, sizeof path);
    // Without a directory the list's lines would be bare names, relative to wherever the
    // clean-up program happens to run.
    if ((!allFiles && !IsUninstallDirUsable()) || IsBlank(workingDir)) {
        DebugLog().PrintLine("%s", kNoUninstallDir);
        if (pathKnown) RemoveStaleList(path);
        return false;
    }
    if (!pathKnown) {
        DebugLog().PrintLine("_ZEVDEL.TXT: Verzeichnis unbekannt oder Pfad zu lang!");
        return false;
    }
    DebugLog().PrintLine("%s", path);
    const char* firstLine = allFiles ? workingDir : info->szUninstDir;
    // The clean-up program deletes below line 1: never from a root or the system's directories.
    if (!IsDirectoryToDeleteFrom(firstLine)) {
        DebugLog().PrintLine("_ZEVDEL.TXT: '%s' ist kein Verzeichnis, aus dem gel\xf6scht werden darf!", firstLine);
        RemoveStaleList(path);
        return false;
    }
    return WriteListFile(path, firstLine, ListLines(*info, allFiles, firstLine));
}

bool GetClearDexDestination(bool inInstallDir, char* destination, size_t size)
{
    CopyText(destination, size, "");
    const char* directory = GetWindowsDir();
    // Without an installation of this generation (an old one is to be removed) there is no
    // install directory: the Windows directory serves, as for the runs that need none.
    if (inInstallDir && g_ControllerList && !IsBlank(g_ControllerList->szInstallPath))
        directory = g_ControllerList->szInstallPath;
    // A directory that is not known would make the target relative to the current directory,
    // which may be the medium itself, with its own clear.dex.
    if (IsBlank(directory)) return false;
    if (strlen(directory) + 1 + strlen(kClearDexTarget) >= size) return false;
    JoinPath(directory, kClearDexTarget, destination, size);
    return true;
}

void StartClearDex(int kind, bool inInstallDir, HWND owner)
{
    DebugLog().PrintLine("StartClearDex");
    char destination[MAX_PATH + 1];
    if (!GetClearDexDestination(inInstallDir, destination, sizeof destination)) {
        DebugLog().PrintLine("StartClearDex: Zielpfad unbekannt oder zu lang!");
        TellClearDexNotStarted(owner, ERROR_PATH_NOT_FOUND);
        return;
    }
    // The install directory, when it is the destination, is also the directory the program
    // starts in.
    bool intoInstallDir = inInstallDir && g_ControllerList && !IsBlank(g_ControllerList->szInstallPath);
    if (intoInstallDir) SetCurrentDirectoryA(g_ControllerList->szInstallPath);

    ClearDexSource source;
    bool found = FindClearDex(&source);
    // Otherwise the Windows directory is, once the program has been looked for: the setup may
    // have been started from the install directory (its uninstall command), which the clean-up
    // program is to remove.
    if (!intoInstallDir && !IsBlank(GetWindowsDir())) SetCurrentDirectoryA(GetWindowsDir());
    if (!found) {
        DebugLog().PrintLine("Clear.dex wurde nicht gefunden!");
        TellClearDexNotStarted(owner, ERROR_FILE_NOT_FOUND);
        return;
    }
    DebugLog().PrintLine("Clear.dex gefunden: '%s'", source.path);
    // A failed expansion or copy still leads to the start, which then fails on its own. A
    // program that already is the destination (the setup runs from the install directory) is
    // left as it is: written onto itself it could only be destroyed.
    if (IsSameFile(source.path, destination)) {
    } else if (source.expand) {
        UnCompressFile(source.path, destination);
    } else {
        CopyFileWhole(source.path, destination);
    }
    if (JournalBeforeAttributes(destination)) SetFileAttributesA(destination, FILE_ATTRIBUTE_ARCHIVE);

    char commandLine[1024];
    if (!CopyText(commandLine, sizeof commandLine, destination) ||
        !AppendSwitches(kind, commandLine, sizeof commandLine)) {
        DebugLog().PrintLine("StartClearDex: Befehlszeile zu lang!");
        TellClearDexNotStarted(owner, ERROR_FILENAME_EXCED_RANGE);
        return;
    }
    DebugLog().PrintLine("command line: '%s'", commandLine);
    // The hand-over to the clean-up program ends the run: what setup changed stays, and what the
    // clean-up program deletes after setup has ended is its own work, not journalled.
    JournalCommit();
    // The program's file named to the system (the destination without the blank its name ends
    // in): a directory with a blank in it never lets another program run in its place.
    char program[MAX_PATH + 1];
    CopyText(program, sizeof program, destination);
    CutTrailingChar(program, ' ');
    SetLastError(ERROR_SUCCESS);
    if (StartProgramFile(program, commandLine, SW_SHOWNORMAL)) return;
    DWORD error = GetLastError();
    DebugLog().PrintLine("StartClearDex: nicht gestartet (%lu)", error);
    TellClearDexNotStarted(owner, error != ERROR_SUCCESS ? error : ERROR_FILE_NOT_FOUND, program);
}

bool WriteCreatedParentsList(const char* outermost)
{
    char path[MAX_PATH];
    if (IsBlank(GetWindowsDir()) || !JoinPath(GetWindowsDir(), kParentsListName, path, sizeof path)) return false;
    RemoveStaleList(path);
    CControllerInfo* info = g_ControllerList;
    if (!info || IsBlank(outermost)) return true;
    std::string top = FullDirectory(outermost);
    std::string dir = FullDirectory(info->szInstallPath);
    // Only parents of the install directory, up to the recorded one, and never the system's.
    if (top.empty() || dir.size() <= top.size() || !IsAtOrAbove(top, dir) || !IsDirectoryToDeleteFrom(top.c_str())) {
        DebugLog().PrintLine("_ZEVDEL.DIR: '%s' ist kein angelegtes Verzeichnis \xfc" "ber '%s'", outermost,
                             info->szInstallPath);
        return false;
    }
    StreamHandle file(JournalBeforeWrite(path) ? fopen(path, "wb") : nullptr);
    if (!file) return false;
    bool written = true;
    // From the install directory's parent outwards, up to and with the recorded one.
    for (size_t cut = dir.rfind('\\'); written && cut != std::string::npos && cut >= top.size(); cut = dir.rfind('\\', cut - 1)) {
        written = WriteListLine(file.Get(), dir.substr(0, cut).c_str());
        if (cut == top.size()) break;
    }
    if (!CloseWrittenFile(file.Release()) || !written) {
        JournalDeleteFile(path);
        return false;
    }
    DebugLog().PrintLine("%s: bis '%s'", path, top.c_str());
    return true;
}

bool IsUninstallDirUsable()
{
    CControllerInfo* info = g_ControllerList;
    if (!info) return false;
    int newIndex = 0;
    if (info->FindFirstNewCtrl(&newIndex) || GetOsId() == WinNT351 || IsBlank(info->szUninstDir)) return false;
    if (IsWin9x()) return true;
    if (GetOsId() == WinNT40 || GetOsId() == WinNT50) return GetTypeBusClass(info->CardType) == BusIsaPnP;
    return false;
}
