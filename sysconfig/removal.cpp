#include "sysconfig/removal.h"

#include <cctype>
#include <cstring>
#include <set>
#include <vector>

#include "app/services/msgbox.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/filecopy.h"
#include "infra/fileutil.h"
#include "infra/handle.h"
#include "infra/infinfo.h"
#include "infra/journal.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "registry/regaccess.h"
#include "sysconfig/deinstall.h"
#include "sysconfig/groups.h"
#include "sysconfig/uninstall.h"

namespace {

const size_t kText = 256;   // registry texts: 255 characters
const DWORD kInUseWaitMs = 3000;   // a service's program may take a moment to end after its stop
const DWORD kInUsePollMs = 100;

// Message numbers of this part.
const unsigned kMsgInstallPathValue = 2026;
const unsigned kMsgCreatedParentValue = 2139;
const unsigned kMsgTempPrefix = 2020;        // the copy engine's temporary files begin with its first three characters
const unsigned kMsgRestartRenameFile = 5536;  // wininit.ini of the Windows 95 family
const int kMsgFilesAtRestart = 1072;

const char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kPendingRenames[] = "PendingFileRenameOperations";
const char kRenameSection[] = "Rename";

// The install directory's outermost parent that the running installation is about to create.
std::string g_NotedParent;

// ------------------------------------------------------------------------------ paths

// The full form of a directory without a final backslash (a root keeps its own); "" when it
// cannot be had.
std::string FullDirectory(const char* dir)
{
    if (IsBlank(dir)) return "";
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(dir, sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return "";
    std::string path(full, n);
    while (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

// Whether inner lies below outer (not outer itself); both full directories.
bool IsBelow(const std::string& inner, const std::string& outer)
{
    if (outer.empty() || inner.size() <= outer.size()) return false;
    std::string prefix = outer.back() == '\\' ? outer : outer + "\\";
    return inner.size() > prefix.size() && _strnicmp(inner.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// A name as the copy list's target names are meant to be: no folder, no drive, no way up.
bool IsPlainFileName(const char* name)
{
    if (IsBlank(name) || strpbrk(name, "\\/:")) return false;
    return strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

std::string NameOf(const std::string& path)
{
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ------------------------------------------------------------------------------ deleting

bool IsInUseError(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Deletes the file (a read-only one too); a file still held by a program that is ending (the
// load service's, just stopped) is tried again for a moment. True when it is gone.
bool DeleteWhenFree(const std::string& path)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (!Exists(path) || KillFile(path.c_str()) == 0) return true;
        DWORD error = GetLastError();
        if (!IsInUseError(error) || GetTickCount() - start >= kInUseWaitMs) {
            DebugLog().PrintLine("Entfernen: '%s' nicht gel\xf6scht (%lu)", path.c_str(), error);
            return false;
        }
        Sleep(kInUsePollMs);
    }
}

std::string RestartRenameFile()
{
    char path[MAX_PATH];
    if (IsBlank(GetWindowsDir()) || !JoinPath(GetWindowsDir(), GetStringByID(kMsgRestartRenameFile), path, sizeof path))
        return "";
    return path;
}

// Windows 95 family: appends target=source to the section "Rename" of the restart rename file
// (target "NUL" deletes source). Written as a whole section: the key NUL may stand there more
// than once.
bool AppendRestartRename(const char* target, const char* source)
{
    std::string file = RestartRenameFile();
    if (file.empty()) return false;
    std::vector<char> section(32768, '\0');
    DWORD n = GetPrivateProfileSectionA(kRenameSection, section.data(), static_cast<DWORD>(section.size()), file.c_str());
    if (n >= section.size() - 2) return false;
    std::string lines(section.data(), n);
    lines += std::string(target) + "=" + source;
    lines.push_back('\0');
    lines.push_back('\0');
    return JournalBeforeWrite(file.c_str()) &&
           WritePrivateProfileSectionA(kRenameSection, lines.data(), file.c_str()) != FALSE;
}


// Windows NT: the system's list of the moves at the next restart, as it is before this run
// changes it (written into the journal).
bool JournalPendingRenames()
{
    return JournalRecordValueOf(HKEY_LOCAL_MACHINE, "HKLM", kSessionManager, kPendingRenames);
}

// Puts source in place of target at the next start of Windows.
bool ReplaceAtRestart(const std::string& source, const std::string& target)
{
    if (IsWinNT())
        return JournalPendingRenames() &&
               MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != FALSE;
    return AppendRestartRename(target.c_str(), source.c_str());
}

// The files that wait for the next start of Windows, one per line, for the message to the user.
void NoteAtRestart(std::string* atRestart, const std::string& path)
{
    DebugLog().PrintLine("Entfernen beim Neustart: '%s'", path.c_str());
    if (!atRestart->empty()) *atRestart += "\n";
    *atRestart += path;
}

// ------------------------------------------------------------------------------ the copy list

// A file the product shares with other CAPI software: the controller type's keep section in the
// INF file names it, so it stays when the software goes.
bool IsShared(const CInfInfo& inf, const char* name)
{
    auto contains = [name](const CFNList* list) {
        for (const CListNode* node = list ? list->GetFirstNode() : nullptr; node; node = node->next)
            if (CompareNoCase(static_cast<const CFname*>(node->element)->fileName, name) == 0) return true;
        return false;
    };
    return contains(inf.m_AllFilesList) && !contains(inf.m_KillThemList);
}

// Puts the backup back in place of target: the file as it was before the first installation.
void RestoreBackup(const std::string& target, const std::string& backup, std::string* atRestart)
{
    DebugLog().PrintLine("Entfernen: '%s' zur\xfc" "ck aus '%s'", target.c_str(), backup.c_str());
    // The file in place now is kept (with its attributes) until the run has finished.
    bool journalled = JournalBeforeWrite(target.c_str());
    if (journalled && Exists(target)) SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    DWORD attributes = GetFileAttributesA(backup.c_str());
    if (journalled && CopyFileA(backup.c_str(), target.c_str(), FALSE)) {
        // Its attributes too (a read-only library stays read-only); not every system's copy
        // takes them along.
        SetFileAttributesA(target.c_str(), attributes);
        DeleteWhenFree(backup);
        return;
    }
    DWORD error = GetLastError();
    DebugLog().PrintLine("Entfernen: zur\xfc" "ck nicht m\xf6glich (%lu)", error);
    if (IsInUseError(error) && ReplaceAtRestart(backup, target)) NoteAtRestart(atRestart, target);
}

// One file of the copy list in its target directory (outside the install directory).
void RemoveListedFile(const CControllerInfo& info, const CObjEntry& entry, const std::string& path,
                      std::string* atRestart)
{
    char backup[MAX_PATH];
    if (entry.backup && BackupPathOf(path.c_str(), backup, sizeof backup) && Exists(backup) &&
        !(GetFileAttributesA(backup) & FILE_ATTRIBUTE_DIRECTORY)) {
        RestoreBackup(path, backup, atRestart);
        return;
    }
    if (IsShared(info.m_InfInfo, entry.targetName)) {
        DebugLog().PrintLine("Entfernen: '%s' bleibt (gemeinsam genutzt)", path.c_str());
        return;
    }
    if (DeleteWhenFree(path)) return;
    if (DeleteFileAtRestart(path.c_str())) NoteAtRestart(atRestart, path);
}

// The target directory of an entry; "" when it cannot be had.
std::string TargetDirectoryOf(const CControllerInfo& info, const CObjEntry& entry)
{
    char dir[MAX_PATH];
    if (!info.m_FileList.GetTargetDir(&entry, sizeof dir, dir) || IsBlank(dir)) return "";
    return FullDirectory(dir);
}

// ------------------------------------------------------------------------------ temporary files

// A temporary file of the copy engine: the prefix, one to four hexadecimal digits, ".tmp".
bool IsTemporaryName(const std::string& name)
{
    char prefix[4] = "";
    CopyText(prefix, sizeof prefix, GetStringByID(kMsgTempPrefix));
    size_t prefixLength = strlen(prefix);
    const size_t extension = 4;
    if (prefixLength == 0 || name.size() <= prefixLength + extension || name.size() > prefixLength + 4 + extension)
        return false;
    if (_strnicmp(name.c_str(), prefix, prefixLength) != 0) return false;
    if (_stricmp(name.c_str() + name.size() - extension, ".tmp") != 0) return false;
    for (size_t i = prefixLength; i < name.size() - extension; ++i)
        if (!isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// Whether path is a temporary file of ours in one of the directories.
// The short form of a path (as the restart rename file of the Windows 95 family names files);
// the path itself when it has none.
std::string ShortForm(const std::string& path)
{
    char shortPath[MAX_PATH];
    DWORD n = GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
    return n > 0 && n < sizeof shortPath ? std::string(shortPath, n) : path;
}

// Whether path lies in one of the directories (compared in full, or in their short forms).
bool IsInOneOf(const std::string& path, const std::set<std::string>& dirs)
{
    std::string dir = FullDirectory(DirectoryOf(path).c_str());
    if (dir.empty()) return false;
    std::string shortDir = ShortForm(dir);
    for (const std::string& ours : dirs)
        if (CompareNoCase(ours.c_str(), dir.c_str()) == 0 || CompareNoCase(ShortForm(ours).c_str(), shortDir.c_str()) == 0)
            return true;
    return false;
}

// A replacement that an installation left for the next restart: the move of one of its
// temporary files (which goes too: *temporary), or the move of one of its targets onto the
// target's backup (a file in use that was backed up so).
bool IsInstallationsMove(const std::string& source, const std::string& target, const std::set<std::string>& dirs,
                         bool* temporary)
{
    *temporary = false;
    if (!IsInOneOf(source, dirs)) return false;
    if (IsTemporaryName(NameOf(source))) {
        *temporary = true;
        return true;
    }
    char backup[MAX_PATH];
    std::string to = !target.empty() && target[0] == '!' ? target.substr(1) : target;
    if (to.compare(0, 4, "\\??\\") == 0) to = to.substr(4);
    return !to.empty() && BackupPathOf(source.c_str(), backup, sizeof backup) &&
           (CompareNoCase(backup, to.c_str()) == 0 || CompareNoCase(ShortForm(backup).c_str(), ShortForm(to).c_str()) == 0);
}

// Windows NT: the pairs of the delayed moves whose source is a temporary file of ours go (the
// installation's replacements that wait for a restart); the others stay. The value goes when
// nothing is left in it.
void CancelPendingReplacementsNt(const std::set<std::string>& dirs)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &opened) != ERROR_SUCCESS)
        return;
    KeyHandle key(opened);
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key.Get(), kPendingRenames, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ || size == 0)
        return;
    std::vector<char> data(size + 2, '\0');
    if (RegQueryValueExA(key.Get(), kPendingRenames, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
        return;
    // Pairs of source and target, where an empty target (a deletion) is an empty text: the
    // texts are read to the value's end, not to its first empty one.
    std::vector<std::string> texts;
    for (const char* p = data.data(); p < data.data() + size; p += strlen(p) + 1) texts.emplace_back(p);
    while (texts.size() % 2 != 0 && texts.back().empty()) texts.pop_back();   // the closing zeros
    std::string kept;
    bool changed = false;
    for (size_t i = 0; i < texts.size(); i += 2) {
        const std::string& source = texts[i];
        std::string target = i + 1 < texts.size() ? texts[i + 1] : "";
        if (source.empty()) continue;   // padding behind the last pair
        std::string sourcePath = source.compare(0, 4, "\\??\\") == 0 ? source.substr(4) : source;
        bool temporary = false;
        if (IsInstallationsMove(sourcePath, target, dirs, &temporary)) {
            DebugLog().PrintLine("Entfernen: Ersetzen beim Neustart aufgehoben: '%s'", sourcePath.c_str());
            if (temporary) DeleteWhenFree(sourcePath);
            changed = true;
            continue;
        }
        kept += source;
        kept.push_back('\0');
        kept += target;
        kept.push_back('\0');
    }
    if (!changed || !JournalPendingRenames()) return;
    if (kept.empty()) {
        RegDeleteValueA(key.Get(), kPendingRenames);
        return;
    }
    kept.push_back('\0');
    RegSetValueExA(key.Get(), kPendingRenames, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(kept.data()),
                   static_cast<DWORD>(kept.size()));
}

// Windows 95 family: the lines target=temporary of the restart rename file whose temporary file
// is ours go; the section goes when nothing is left in it.
void CancelPendingReplacements9x(const std::set<std::string>& dirs)
{
    std::string file = RestartRenameFile();
    if (file.empty()) return;
    std::vector<char> section(32768, '\0');
    DWORD n = GetPrivateProfileSectionA(kRenameSection, section.data(), static_cast<DWORD>(section.size()), file.c_str());
    if (n == 0 || n >= section.size() - 2) return;
    std::string kept;
    bool changed = false;
    for (const char* line = section.data(); *line; line += strlen(line) + 1) {
        const char* equals = strchr(line, '=');
        std::string source = equals ? equals + 1 : "";
        std::string target = equals ? std::string(line, static_cast<size_t>(equals - line)) : "";
        bool temporary = false;
        if (IsInstallationsMove(source, target, dirs, &temporary)) {
            if (temporary) DeleteWhenFree(source);
            changed = true;
            continue;
        }
        kept += line;
        kept.push_back('\0');
    }
    if (!changed || !JournalBeforeWrite(file.c_str())) return;
    if (kept.empty()) {
        WritePrivateProfileStringA(kRenameSection, nullptr, nullptr, file.c_str());
        return;
    }
    kept.push_back('\0');
    WritePrivateProfileSectionA(kRenameSection, kept.data(), file.c_str());
}

// Temporary files of ours that no replacement waits for (a copy that stopped halfway).
void RemoveStrayTemporaries(const std::set<std::string>& dirs)
{
    char prefix[4] = "";
    CopyText(prefix, sizeof prefix, GetStringByID(kMsgTempPrefix));
    for (const std::string& dir : dirs) {
        std::string pattern = dir + "\\" + prefix + "*.tmp";
        WIN32_FIND_DATAA found;
        FindHandle search(FindFirstFileA(pattern.c_str(), &found));
        if (!search) continue;
        std::vector<std::string> names;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsTemporaryName(found.cFileName))
                names.emplace_back(found.cFileName);
        } while (FindNextFileA(search.Get(), &found));
        // The copies this run keeps of what it replaced and deleted are named so too.
        for (const std::string& name : names)
            if (!JournalIsKeptCopy((dir + "\\" + name).c_str())) DeleteWhenFree(dir + "\\" + name);
    }
}

// ------------------------------------------------------------------------------ the last steps

// The files of earlier runs of the clean-up program in the install directory (the list and log
// of a run after an installation): no copy list names them, and they would keep the directory.
void RemoveCleanUpFiles(const char* installDir)
{
    for (const char* name : {"_ZEVDEL.TXT", "_ZEVDEL.LOG"}) {
        char path[MAX_PATH];
        if (!IsBlank(installDir) && JoinPath(installDir, name, path, sizeof path)) KillFile(path);
    }
}

void TellFilesAtRestart(HWND owner, const std::string& atRestart)
{
    if (atRestart.empty()) return;
    char text[1024];
    FormatMessageArgs(text, sizeof text, GetStringByID(kMsgFilesAtRestart), {atRestart.c_str()});
    ShowWarning(owner, kMsgFilesAtRestart, text);
}

}  // namespace

bool DeleteFileAtRestart(const char* path)
{
    if (IsBlank(path)) return false;
    if (IsWinNT()) return JournalPendingRenames() && MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
    return AppendRestartRename("NUL", path);
}

bool IsSoftwareInstalled()
{
    CControllerInfo* info = g_ControllerList;
    if (!info || IsBlank(info->RegSoft)) return false;
    char installPath[kText] = "";
    RegGetValue(info->RegSoft, GetStringByID(kMsgInstallPathValue), installPath);
    return !IsBlank(installPath);
}

void NoteCreatedParents(const char* installPath)
{
    g_NotedParent.clear();
    std::string dir = FullDirectory(installPath);
    // From the install directory's parent upwards, the last one that does not exist yet.
    for (std::string parent = DirectoryOf(dir); parent.size() > 3; parent = DirectoryOf(parent)) {
        if (GetFileAttributesA(parent.c_str()) != INVALID_FILE_ATTRIBUTES) break;
        g_NotedParent = parent;
    }
    DebugLog().PrintLine("NoteCreatedParents '%s': '%s'", installPath ? installPath : "", g_NotedParent.c_str());
}

void RecordCreatedParents()
{
    CControllerInfo* info = g_ControllerList;
    if (g_NotedParent.empty() || !info || IsBlank(info->RegSoft)) return;
    char recorded[kText] = "";
    RegGetValue(info->RegSoft, GetStringByID(kMsgCreatedParentValue), recorded);
    if (IsBlank(recorded) && g_NotedParent.size() < kText)
        RegCreateValue(info->RegSoft, GetStringByID(kMsgCreatedParentValue), g_NotedParent.c_str(), 0);
    g_NotedParent.clear();
}

std::string RecordedCreatedParent()
{
    CControllerInfo* info = g_ControllerList;
    if (!info || IsBlank(info->RegSoft)) return "";
    char recorded[kText] = "";
    RegGetValue(info->RegSoft, GetStringByID(kMsgCreatedParentValue), recorded);
    std::string parent = FullDirectory(recorded);
    // Only a parent of the install directory below a root is the installation's to remove.
    if (parent.size() <= 3 || !IsBelow(FullDirectory(info->szInstallPath), parent)) return "";
    return parent;
}

void RemoveFilesOutsideInstallDir(std::string* atRestart)
{
    CControllerInfo* info = g_ControllerList;
    if (!info) return;
    DebugLog().PrintLine("RemoveFilesOutsideInstallDir");
    std::string installDir = FullDirectory(info->szInstallPath);
    std::set<std::string> dirs;
    if (!installDir.empty()) dirs.insert(installDir);
    for (const CListNode* node = info->m_FileList.GetFirstNode(); node; node = node->next) {
        const CObjEntry& entry = *static_cast<const CObjEntry*>(node->element);
        std::string dir = TargetDirectoryOf(*info, entry);
        if (dir.empty()) continue;
        dirs.insert(dir);
        // The install directory's files are the clean-up program's (the uninstall list).
        if (!installDir.empty() && CompareNoCase(dir.c_str(), installDir.c_str()) == 0) continue;
        if (!IsPlainFileName(entry.targetName)) {
            DebugLog().PrintLine("Entfernen: '%s' ist kein Dateiname", entry.targetName);
            continue;
        }
        RemoveListedFile(*info, entry, dir + "\\" + entry.targetName, atRestart);
    }
    if (IsWinNT())
        CancelPendingReplacementsNt(dirs);
    else
        CancelPendingReplacements9x(dirs);
    RemoveStrayTemporaries(dirs);
}

void RemoveInstalledSoftware(HWND owner)
{
    CControllerInfo* info = g_ControllerList;
    DebugLog().PrintLine("RemoveInstalledSoftware");
    if (!info) return;
    DeleteServices();
    // The driver of the software installed from this medium, when the controllers found are of
    // another type (the removal that a mix of controllers asks for).
    std::string setupDriver = GetTypeBaseName(info->GetSetupCardType());
    std::string currentDriver = GetTypeBaseName(info->CardType);
    if (CompareNoCase(setupDriver.c_str(), currentDriver.c_str()) != 0) DeleteDriverService(info->GetSetupCardType());
    RemoveProgramGroups();
    std::string parent = RecordedCreatedParent();   // read before the software key goes
    std::string atRestart;
    RemoveFilesOutsideInstallDir(&atRestart);
    DeleteSetupKey();
    RemoveCleanUpFiles(info->szInstallPath);
    bool listed = WriteUninstallList(true);
    WriteCreatedParentsList(listed ? parent.c_str() : "");
    StartClearDex(ClearAll, false, owner);
    TellFilesAtRestart(owner, atRestart);
}
