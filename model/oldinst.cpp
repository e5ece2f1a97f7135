#include "model/oldinst.h"

#include <windows.h>

#include <cctype>
#include <cstring>
#include <string>

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/fileutil.h"
#include "infra/handle.h"
#include "infra/journal.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"
#include "registry/regaccess.h"
#include "sysconfig/deinstall.h"
#include "sysconfig/removal.h"

namespace {

bool KeyBelowServices(const char* name)
{
    char key[256];
    JoinPath(GetStringByID(2000), name, key, sizeof key);
    return RegKeyExists(key) != FALSE;
}

const DWORD kLargestIniFile = 1 << 20;  // far more than any system.ini

// The old virtual device driver of the current type: its name (the type's base name with
// ".386") and its path in the system directory.
bool OldDriverOf(const CControllerInfo& info, char* name, size_t nameSize, char* path, size_t pathSize)
{
    return CopyText(name, nameSize, GetTypeBaseName(info.CardType)) && AppendText(name, nameSize, ".386") &&
           JoinPath(GetSystemDir(), name, path, pathSize) != nullptr;
}

// The key of the old PC Card installation of the Windows 95 family.
bool OldPcCardKey(char* key, size_t size)
{
    char classKey[256];
    return JoinPath(GetStringByID(2000), GetStringByID(2135), classKey, sizeof classKey) &&
           JoinPath(classKey, GetStringByID(5533), key, size) != nullptr;
}

// A line that IniKeyEdit finds: letter case and blanks do not count, and no semicolon (a comment)
// stands before pattern (lower case, without blanks).
bool IsActiveSetting(const std::string& line, const std::string& pattern)
{
    std::string plain;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        plain += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    size_t at = plain.find(pattern);
    return at != std::string::npos && plain.find(';') > at;
}

bool ReadIniFile(const char* path, std::string* text)
{
    FileHandle file(
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD high = 0, size = GetFileSize(file.Get(), &high);
    if (size == INVALID_FILE_SIZE || high != 0 || size > kLargestIniFile) return false;
    text->resize(size);
    DWORD read = 0;
    return size == 0 || (ReadFile(file.Get(), &(*text)[0], size, &read, nullptr) && read == size);
}

// Writes text whole into a new file beside path and puts it in path's place, so that a write that
// stops half-way leaves the old file (which the run's journal keeps until the run ends).
bool ReplaceIniFile(const char* path, const std::string& text)
{
    char directory[MAX_PATH], temporary[MAX_PATH];
    if (!CopyText(directory, sizeof directory, path)) return false;
    char* last = const_cast<char*>(FindLastBackslash(directory));
    if (!last) return false;
    *last = '\0';
    if (!JournalMakeTemporaryFile(directory, "ZEV", temporary)) return false;
    bool written;
    {
        FileHandle file(
            CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD done = 0;
        written = file && WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &done, nullptr) &&
                  done == text.size();
    }
    if (written && JournalPutInPlace(temporary, path)) return true;
    DebugLog().PrintLine("'%s' nicht geschrieben (%lu)", path, GetLastError());
    DeleteFileA(temporary);
    return false;
}

// Turns every active "key=value" line of the INI file into a comment (a semicolon in front), so
// that Windows no longer loads what it names and the line stays readable. True when no such
// line is left.
bool DisableIniSetting(const char* file, const char* key, const char* value)
{
    std::string text;
    if (!ReadIniFile(file, &text)) return GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES;
    std::string pattern = std::string(key) + "=" + value;
    for (char& c : pattern) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    std::string changed;
    int disabled = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        if (IsActiveSetting(line, pattern)) {
            changed += ';';
            ++disabled;
        }
        changed += line;
        start = end;
    }
    if (disabled == 0) return true;
    DebugLog().PrintLine("%s: '%s' abgeschaltet (%d)", file, pattern.c_str(), disabled);
    return ReplaceIniFile(file, changed);
}

}  // namespace

bool CheckForOldVersions()
{
    DebugLog().PrintLine("CheckForOldVersions");
    DeleteOldCapiDLLs(GetWindowsDir());
    CControllerInfo* info = g_ControllerList;
    if (!info) return true;

    if (info->GetIniOS() == CIniInfo::IniOsWinNT) {
        char path[261];
        JoinPath(GetSystemDir(), "DRIVERS\\ZEVCAPI.SYS", path, sizeof path);
        KillFile(path);
        char softKey[256] = "";
        if (RegGetSoftPath(softKey, GetStringByID(2018))) RegRemoveAllKeys(softKey);
        char oldDriver[256];
        JoinPath(GetStringByID(2000), "ZEVCAPI", oldDriver, sizeof oldDriver);
        if (RegKeyExists(oldDriver)) RegRemoveAllKeys(oldDriver);
        return true;
    }

    // A medium for the Windows 95 family: the old virtual device driver of the type.
    char name[64];
    CopyText(name, sizeof name, GetTypeBaseName(info->CardType));
    AppendText(name, sizeof name, ".386");
    char path[261];
    JoinPath(GetSystemDir(), name, path, sizeof path);
    KillFile(path);
    DebugLog().Print("Alter Treiber '%s'", name);
    char iniFile[261];
    JoinPath(GetWindowsDir(), GetStringByID(5534), iniFile, sizeof iniFile);
    if (IniKeyEdit(iniFile, "device", name, 1)) {
        DebugLog().PrintLine(" gefunden.");
        DebugLog().PrintLine("Clearreg aufrufen!");
        return false;
    }
    DebugLog().PrintLine(" nicht gefunden.");
    if (GetTypeBusClass(info->CardType) != BusPcCard) return true;
    char oldPcCard[256];
    if (OldPcCardKey(oldPcCard, sizeof oldPcCard) && RegKeyExists(oldPcCard)) {
        DebugLog().PrintLine("Alte PCMCIA-Installation");
        DebugLog().PrintLine("Clearreg aufrufen!");
        return false;
    }
    return true;
}

void RemoveOldInstallation()
{
    DebugLog().PrintLine("RemoveOldInstallation");
    CControllerInfo* info = g_ControllerList;
    if (!info) return;
    char name[64] = "", driver[261] = "", iniFile[261], pcCardKey[256];
    if (OldDriverOf(*info, name, sizeof name, driver, sizeof driver)) {
        // A driver in use now goes at the next start of Windows: the clean-up program deletes
        // nothing in the system directory.
        if (KillFile(driver) != 0 && FileExists(driver, nullptr) && !DeleteFileAtRestart(driver))
            DebugLog().PrintLine("Alter Treiber bleibt: '%s'", driver);
        if (JoinPath(GetWindowsDir(), GetStringByID(5534), iniFile, sizeof iniFile) &&
            !DisableIniSetting(iniFile, "device", name))
            DebugLog().PrintLine("Alter Treiber bleibt eingetragen: '%s'", name);
    }
    if (OldPcCardKey(pcCardKey, sizeof pcCardKey) && RegKeyExists(pcCardKey)) RegRemoveAllKeys(pcCardKey);
}

namespace {

// No controller driver of the other class than type's is installed: a passive controller
// cannot join an installed active controller driver, nor an active one an installed passive
// controller driver.
bool NoDriverOfTheOtherClass(CCtrlTypeTable& table, int type)
{
    if (!table.IsPassive(type) && !table.IsActive(type)) return true;
    // The drivers of the other class: for a passive type those of the active types (r3cbase,
    // and the R3 USB's own r3usb), for an active one those of the passive types.
    CTypeList* other = table.GetTypesWithFlag(0, table.IsPassive(type) ? 1 : 0);
    if (!other) {
        if (table.IsActive(type)) DebugLog().PrintLine("Fehler: keine passiven Controller in der Tabelle gefunden");
        return true;
    }
    bool free = true;
    for (int i = 0; i < other->count && free; ++i)
        if (KeyBelowServices(table.GetBaseName(other->types[i]))) free = false;
    DeleteTypeList(other);
    return free;
}

}  // namespace

bool CheckDriver()
{
    DebugLog().PrintLine("CheckDriver()");
    if (!IsWinNT()) return true;
    CControllerInfo* info = g_ControllerList;
    CCtrlTypeTable* table = GetTypeTable();
    if (!info || !table) return true;
    // The current controller is an installed one when one was found, whatever this medium
    // installs: the medium's card type is checked as well, so that a passive medium is refused
    // over an installed active controller as an active one is over a passive controller.
    return NoDriverOfTheOtherClass(*table, info->CardType) && NoDriverOfTheOtherClass(*table, info->GetSetupCardType());
}

int GetCtrlName(char* text, const char* switchText)
{
    int index = -1;
    // An empty switch has to be excluded: strstr finds it at the start of every text, and the code
    // below would then cut the first character.
    char* found = text && switchText && *switchText ? strstr(text, switchText) : nullptr;
    if (found) {
        char* digit = found + strlen(switchText);
        // With the switch "/C", the text "/C2 /x" gives 2 and leaves " /x"; "/Cz" gives 0 and
        // leaves an empty text.
        index = *digit >= '0' && *digit <= '9' ? *digit - '0' : 0;
        // When the text ends right behind the switch, rest stays on the terminator instead of
        // stepping past it.
        char* rest = *digit ? digit + 1 : digit;
        if (IsBlank(rest))
            *found = '\0';
        else
            memmove(found, rest, strlen(rest) + 1);
    }
    DebugLog().PrintLine("GetCtrlName: '%s' '%s' %d", text ? text : "", switchText ? switchText : "", index);
    return index;
}
