#include "sysconfig/uninstall.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/filecopy.h"
#include "infra/fileutil.h"
#include "infra/journal.h"
#include "infra/msglookup.h"
#include "infra/process.h"
#include "infra/textutil.h"
#include "infra/uniquehandle.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "registry/regaccess.h"

namespace {

const char kListName[] = "_ZEVDEL.TXT";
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

// A line of the list is a path: it must fit a path buffer (MAX_PATH bytes with the final zero).
const size_t kListLine = MAX_PATH;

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
    return WriteListFile(path, firstLine, ListLines(*info, allFiles, firstLine));
}

bool WriteCleanUpList(const char* listDir, const char* firstLine, const char* const* files, int count)
{
    DebugLog().PrintLine("create _ZEVDEL.TXT");
    char path[MAX_PATH];
    if (IsBlank(listDir) || IsBlank(firstLine) || !JoinPath(listDir, kListName, path, sizeof path) ||
        strlen(firstLine) >= kListLine) {
        DebugLog().PrintLine("_ZEVDEL.TXT: Verzeichnis unbekannt oder Pfad zu lang!");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!files[i] || strlen(files[i]) >= kListLine) {
            DebugLog().PrintLine("_ZEVDEL.TXT: ein Pfad ist l\xe4nger als %u Zeichen!", unsigned(kListLine - 1));
            RemoveStaleList(path);
            return false;
        }
    }
    DebugLog().PrintLine("%s", path);
    StreamHandle file(JournalBeforeWrite(path) ? fopen(path, "wb") : nullptr);
    if (!file) return false;
    bool written = WriteListLine(file.Get(), firstLine);
    for (int i = 0; written && i < count; ++i) written = WriteListLine(file.Get(), files[i]);
    if (!CloseWrittenFile(file.Release()) || !written) {
        JournalDeleteFile(path);
        return false;
    }
    return true;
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

void StartClearDex(int kind, bool inInstallDir)
{
    DebugLog().PrintLine("StartClearDex");
    char destination[MAX_PATH + 1];
    if (!GetClearDexDestination(inInstallDir, destination, sizeof destination)) {
        DebugLog().PrintLine("StartClearDex: Zielpfad unbekannt oder zu lang!");
        return;
    }
    // The install directory, when it is the destination, is also the directory the program
    // starts in.
    if (inInstallDir && g_ControllerList && !IsBlank(g_ControllerList->szInstallPath))
        SetCurrentDirectoryA(g_ControllerList->szInstallPath);

    ClearDexSource source;
    if (!FindClearDex(&source)) {
        DebugLog().PrintLine("Clear.dex wurde nicht gefunden!");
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
    SetFileAttributesA(destination, FILE_ATTRIBUTE_ARCHIVE);

    char commandLine[1024];
    if (!CopyText(commandLine, sizeof commandLine, destination) ||
        !AppendSwitches(kind, commandLine, sizeof commandLine)) {
        DebugLog().PrintLine("StartClearDex: Befehlszeile zu lang!");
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
    StartProgramFile(program, commandLine, SW_SHOWNORMAL);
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
