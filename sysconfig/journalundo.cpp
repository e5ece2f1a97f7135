#include "sysconfig/journalundo.h"

#include <cstring>

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/handle.h"
#include "infra/journal.h"
#include "infra/journalformat.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "model/ctrltypes.h"
#include "registry/regaccess.h"
#include "sysconfig/progman.h"

namespace {

const size_t kLargestJournal = 64 * 1024 * 1024;
const char kDamagedJournalName[] = "zevsetup.bad";
const DWORD kServiceWaitMs = 10000;

// ---- The product's own places

bool IsProductService(const char* name)
{
    if (CompareNoCase(name, GetStringByID(2005)) == 0 || CompareNoCase(name, GetStringByID(2141)) == 0) return true;
    CCtrlTypeTable* table = GetTypeTable();
    if (!table) return false;
    bool found = false;
    for (int active = 0; active <= 1 && !found; ++active) {
        CTypeList* types = table->GetTypesWithFlag(PropActive, active);
        if (!types) continue;
        for (int i = 0; i < types->count && !found; ++i) {
            const char* base = table->GetBaseName(types->types[i]);
            if (IsBlank(base)) continue;
            char second[64];
            FormatText(second, sizeof second, "%s1", base);  // a PC Card's second service
            found = CompareNoCase(name, base) == 0 || CompareNoCase(name, second) == 0;
        }
        DeleteTypeList(types);
    }
    return found;
}

ServiceNameCheck g_OwnService = IsProductService;

// The folders of the shell that the program groups and old shortcuts live in (messages 2087,
// 2088 under HKEY_CURRENT_USER, 2129, 2130 under HKEY_LOCAL_MACHINE, of the key message 2089).
void AddShellFolders(std::vector<std::string>* places)
{
    struct Folder {
        HKEY root;
        unsigned name;
    };
    const Folder folders[] = {{HKEY_CURRENT_USER, 2088}, {HKEY_CURRENT_USER, 2087},
                              {HKEY_LOCAL_MACHINE, 2130}, {HKEY_LOCAL_MACHINE, 2129}};
    for (const Folder& folder : folders) {
        char key[256], value[256], path[256] = "";
        CopyText(key, sizeof key, GetStringByID(2089));
        CopyText(value, sizeof value, GetStringByID(folder.name));
        if (IsBlank(key) || IsBlank(value)) continue;
        RegGetValue(folder.root, key, value, path);
        if (IsPlainAbsolutePath(path) && strlen(path) > 3) places->push_back(path);
    }
}

// A place that a journal names: a directory of its own, never a drive's root, nor the parent of
// the Windows directory or of a folder of the shell.
bool IsAcceptablePlace(const std::string& place, const std::vector<std::string>& own)
{
    if (!IsPlainAbsolutePath(place) || place.size() <= 3) return false;
    for (const std::string& dir : own)
        if (IsPathAtOrBelow(dir, place) && !IsPathAtOrBelow(place, dir)) return false;
    return true;
}

struct Places {
    std::vector<std::string> dirs;
    bool Cover(const std::string& path) const
    {
        if (!IsPlainAbsolutePath(path)) return false;
        for (const std::string& dir : dirs)
            if (IsPathAtOrBelow(path, dir)) return true;
        return false;
    }
};

Places OwnPlaces(const JournalContents& contents)
{
    Places places;
    places.dirs.push_back(GetWindowsDir());
    if (!IsBlank(GetSystemDir())) places.dirs.push_back(GetSystemDir());
    AddShellFolders(&places.dirs);
    std::vector<std::string> own = places.dirs;
    for (const JournalRecord& record : contents.records)
        if (record.kind == JournalKind::Place && IsAcceptablePlace(record.path, own)) places.dirs.push_back(record.path);
    return places;
}

bool IsFollowed(const JournalRecord& record, const Places& places)
{
    switch (record.kind) {
    case JournalKind::Dir:
    case JournalKind::DirGone:
    case JournalKind::New:
    case JournalKind::Temp:
        return places.Cover(record.path) && record.path.size() > 3;
    case JournalKind::Kept:
        return places.Cover(record.path) && places.Cover(record.second);
    case JournalKind::Attributes:
        return places.Cover(record.path);
    case JournalKind::ServiceCreated:
    case JournalKind::ServiceDeleted:
    case JournalKind::ServiceStarted:
    case JournalKind::ServiceStopped:
        return g_OwnService(record.path.c_str());
    default:
        return true;  // the registry's areas and the names were checked by the reader
    }
}

// ---- Files

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A file (not a directory) is at path.
bool IsFileAt(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string SystemError(DWORD error)
{
    char text[64];
    FormatText(text, sizeof text, "Fehler %lu", error);
    return text;
}

// Removes a file now, or (a file in use on Windows NT) at the restart, which is not the whole undo.
bool RemoveFileNow(const std::string& path, std::string* why)
{
    // A directory under the file's name is not the run's file: the write was refused by it, and
    // it was there before the run.
    if (!IsFileAt(path)) return true;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileA(path.c_str())) return true;
    DWORD error = GetLastError();
    if (!IsWin9x() && MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
        *why = "wird beim Neustart entfernt";
    else
        *why = SystemError(error);
    return false;
}

bool PutBack(const std::string& copy, const std::string& path, std::string* why)
{
    if (!Exists(copy)) return true;  // put back already (an undo that was interrupted)
    if (Exists(path)) {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileA(path.c_str())) {
            DWORD error = GetLastError();
            if (!IsWin9x() &&
                MoveFileExA(copy.c_str(), path.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING))
                *why = "wird beim Neustart wiederhergestellt";
            else
                *why = SystemError(error);
            return false;
        }
    }
    if (MoveFileA(copy.c_str(), path.c_str())) return true;
    *why = SystemError(GetLastError());
    return false;
}

// ---- Registry

bool SplitKeyPath(const std::string& keyPath, HKEY* root, std::string* path)
{
    size_t slash = keyPath.find('\\');
    if (slash == std::string::npos) return false;
    std::string rootName = keyPath.substr(0, slash);
    if (CompareNoCase(rootName.c_str(), "HKLM") == 0) *root = HKEY_LOCAL_MACHINE;
    else if (CompareNoCase(rootName.c_str(), "HKCU") == 0) *root = HKEY_CURRENT_USER;
    else return false;
    *path = keyPath.substr(slash + 1);
    return !path->empty();
}

LONG DeleteTree(HKEY root, const char* path)
{
    KeyHandle key;
    LONG result = RegOpenKeyExA(root, path, 0, KEY_READ | KEY_WRITE, key.Receive());
    if (result == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (result != ERROR_SUCCESS) return result;
    for (;;) {
        char name[256];
        DWORD length = sizeof name;
        result = RegEnumKeyExA(key.Get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS) return result;
        result = DeleteTree(key.Get(), name);
        if (result != ERROR_SUCCESS) return result;
    }
    key.Reset();
    result = RegDeleteKeyA(root, path);
    return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

LONG SetValueState(HKEY key, const JournalValue& value)
{
    if (!value.exists) {
        LONG result = RegDeleteValueA(key, value.name.c_str());
        return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
    }
    return RegSetValueExA(key, value.name.c_str(), 0, value.type, reinterpret_cast<const BYTE*>(value.data.data()),
                          static_cast<DWORD>(value.data.size()));
}

LONG RestoreValue(const JournalRecord& record)
{
    HKEY root = nullptr;
    std::string path;
    if (!SplitKeyPath(record.path, &root, &path) || record.values.empty()) return ERROR_INVALID_DATA;
    const JournalValue& value = record.values[0];
    KeyHandle key;
    LONG result = RegOpenKeyExA(root, path.c_str(), 0, KEY_SET_VALUE, key.Receive());
    if (result == ERROR_FILE_NOT_FOUND) {
        if (!value.exists) return ERROR_SUCCESS;  // no key, no value: as before
        result = RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                                 key.Receive(), nullptr);
    }
    return result == ERROR_SUCCESS ? SetValueState(key.Get(), value) : result;
}

LONG RestoreKey(const JournalRecord& record)
{
    HKEY root = nullptr;
    std::string path;
    if (!SplitKeyPath(record.path, &root, &path)) return ERROR_INVALID_DATA;
    KeyHandle key;
    LONG result = RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                                  key.Receive(), nullptr);
    for (size_t i = 0; result == ERROR_SUCCESS && i < record.values.size(); ++i)
        result = SetValueState(key.Get(), record.values[i]);
    return result;
}

LONG RestoreAcl(const JournalRecord& record)
{
    HKEY root = nullptr;
    std::string path;
    if (!SplitKeyPath(record.path, &root, &path)) return ERROR_INVALID_DATA;
    std::string descriptor = record.data;
    if (!IsValidSecurityDescriptor(&descriptor[0])) return ERROR_INVALID_DATA;
    KeyHandle key;
    LONG result = RegOpenKeyExA(root, path.c_str(), 0, WRITE_DAC, key.Receive());
    if (result == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (result != ERROR_SUCCESS) return result;
    return RegSetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, &descriptor[0]);
}

// ---- Services

bool WaitForState(SC_HANDLE service, DWORD wanted)
{
    for (DWORD waited = 0; waited < kServiceWaitMs; waited += 100) {
        SERVICE_STATUS status = {};
        if (!QueryServiceStatus(service, &status)) return false;
        if (status.dwCurrentState == wanted) return true;
        Sleep(100);
    }
    return false;
}

// Stops the service (true when it is stopped, or not there).
bool StopOwnService(const char* name, std::string* why)
{
    ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) {
        *why = SystemError(GetLastError());
        return false;
    }
    ServiceHandle service(OpenServiceA(manager.Get(), name, SERVICE_STOP | SERVICE_QUERY_STATUS));
    if (!service) return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST;
    SERVICE_STATUS status = {};
    if (QueryServiceStatus(service.Get(), &status) && status.dwCurrentState == SERVICE_STOPPED) return true;
    ControlService(service.Get(), SERVICE_CONTROL_STOP, &status);
    if (WaitForState(service.Get(), SERVICE_STOPPED)) return true;
    *why = "h\xe4lt nicht an";
    return false;
}

bool StartOwnService(const char* name, std::string* why)
{
    ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    ServiceHandle service(manager ? OpenServiceA(manager.Get(), name, SERVICE_START | SERVICE_QUERY_STATUS) : nullptr);
    if (!service) {
        *why = SystemError(GetLastError());
        return false;
    }
    SERVICE_STATUS status = {};
    if (QueryServiceStatus(service.Get(), &status) && status.dwCurrentState == SERVICE_RUNNING) return true;
    if (!StartServiceA(service.Get(), 0, nullptr) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) {
        *why = SystemError(GetLastError());
        return false;
    }
    if (WaitForState(service.Get(), SERVICE_RUNNING)) return true;
    *why = "l\xe4uft nicht an";
    return false;
}

bool RemoveService(const char* name, std::string* why)
{
    if (!StopOwnService(name, why)) return false;
    ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    ServiceHandle service(manager ? OpenServiceA(manager.Get(), name, DELETE) : nullptr);
    if (!service) {
        if (GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST) return true;
        *why = SystemError(GetLastError());
        return false;
    }
    if (DeleteService(service.Get()) || GetLastError() == ERROR_SERVICE_MARKED_FOR_DELETE) return true;
    *why = SystemError(GetLastError());
    return false;
}

std::wstring Wide(const std::string& text)
{
    if (text.empty()) return std::wstring();
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

// Makes the deleted service again with its configuration (through the wide form: Wine's
// CreateServiceA spoils dependency lists).
bool RecreateService(const JournalRecord& record, std::string* why)
{
    ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE));
    if (!manager) {
        *why = SystemError(GetLastError());
        return false;
    }
    ServiceHandle existing(OpenServiceA(manager.Get(), record.path.c_str(), SERVICE_QUERY_STATUS));
    if (existing) return true;
    const JournalService& config = record.service;
    std::wstring name = Wide(record.path), display = Wide(config.displayName), binary = Wide(config.binaryPath),
                 group = Wide(config.group);
    std::string list = config.dependencies;
    if (!list.empty() && list.size() < 2) list.append(2 - list.size(), '\0');
    std::wstring dependencies = Wide(list);
    ServiceHandle created(CreateServiceW(manager.Get(), name.c_str(), display.empty() ? nullptr : display.c_str(),
                                         SERVICE_ALL_ACCESS, config.type, config.start, config.errorControl,
                                         binary.c_str(), group.empty() ? nullptr : group.c_str(), nullptr,
                                         dependencies.empty() ? nullptr : dependencies.c_str(), nullptr, nullptr));
    if (created) return true;
    *why = SystemError(GetLastError());
    return false;
}

// ---- One record

bool Done(LONG result, std::string* why)
{
    if (result == ERROR_SUCCESS) return true;
    *why = SystemError(static_cast<DWORD>(result));
    return false;
}

// Undoes one change; the log line says what was done; why says what was not.
bool UndoRecord(const JournalRecord& record, std::string* done, std::string* why)
{
    const char* path = record.path.c_str();
    HKEY root = nullptr;
    std::string subPath;
    switch (record.kind) {
    case JournalKind::Dir:
        *done = "Verzeichnis '" + record.path + "' entfernt";
        if (!Exists(record.path) || RemoveDirectoryA(path)) return true;
        *why = SystemError(GetLastError());
        return false;
    case JournalKind::DirGone:
        *done = "Verzeichnis '" + record.path + "' wiederhergestellt";
        if (Exists(record.path) || CreateDirectoryA(path, nullptr)) return true;
        *why = SystemError(GetLastError());
        return false;
    case JournalKind::New:
    case JournalKind::Temp:
        *done = "Datei '" + record.path + "' entfernt";
        return RemoveFileNow(record.path, why);
    case JournalKind::Kept:
        *done = "Datei '" + record.path + "' wiederhergestellt";
        return PutBack(record.second, record.path, why);
    case JournalKind::Attributes:
        *done = "Attribute von '" + record.path + "' wiederhergestellt";
        if (!Exists(record.path) || SetFileAttributesA(path, record.attributes)) return true;
        *why = SystemError(GetLastError());
        return false;
    case JournalKind::Key:
        *done = "Schl\xfcssel '" + record.path + "' entfernt";
        if (!SplitKeyPath(record.path, &root, &subPath)) return Done(ERROR_INVALID_DATA, why);
        return Done(DeleteTree(root, subPath.c_str()), why);
    case JournalKind::Value:
        *done = "Wert '" + record.path + "','" + (record.values.empty() ? std::string() : record.values[0].name) + "' " +
                (record.values.empty() || !record.values[0].exists ? "entfernt" : "wiederhergestellt");
        return Done(RestoreValue(record), why);
    case JournalKind::KeyGone:
        *done = "Schl\xfcssel '" + record.path + "' wiederhergestellt";
        return Done(RestoreKey(record), why);
    case JournalKind::Acl:
        *done = "Zugriffsrechte von '" + record.path + "' wiederhergestellt";
        return Done(RestoreAcl(record), why);
    case JournalKind::ServiceCreated:
        *done = "Dienst '" + record.path + "' entfernt";
        return RemoveService(path, why);
    case JournalKind::ServiceDeleted:
        *done = "Dienst '" + record.path + "' wiederhergestellt";
        return RecreateService(record, why);
    case JournalKind::ServiceStarted:
        *done = "Dienst '" + record.path + "' angehalten";
        return StopOwnService(path, why);
    case JournalKind::ServiceStopped:
        *done = "Dienst '" + record.path + "' gestartet";
        return StartOwnService(path, why);
    case JournalKind::ProgmanGroup:
        *done = "Programmgruppe '" + record.path + "' entfernt";
        return ProgmanDeleteGroup(path) || Done(ERROR_NOT_READY, why);
    case JournalKind::ProgmanItem:
        *done = "Eintrag '" + record.second + "' der Programmgruppe '" + record.path + "' entfernt";
        ProgmanShowGroup(path, 1);
        return ProgmanDeleteItem(record.second.c_str()) || Done(ERROR_NOT_READY, why);
    case JournalKind::Header:
    case JournalKind::Place:
    case JournalKind::Commit:
        break;
    }
    return true;
}

// What a record is about, as the user is told of what is left: the file, key or service (the
// log has the reason).
std::string Subject(const JournalRecord& record)
{
    if (record.kind == JournalKind::Value && !record.values.empty())
        return record.path + (record.values[0].name.empty() ? std::string() : ", " + record.values[0].name);
    if (record.kind == JournalKind::ProgmanItem) return record.path + ", " + record.second;
    return record.path;
}

bool IsChange(JournalKind kind)
{
    return kind != JournalKind::Header && kind != JournalKind::Place && kind != JournalKind::Commit;
}

bool ReadWholeJournal(const char* path, std::string* bytes)
{
    FileHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file) return false;
    DWORD high = 0;
    DWORD size = GetFileSize(file.Get(), &high);
    if (size == INVALID_FILE_SIZE || high != 0 || size > kLargestJournal) return false;
    bytes->resize(size);
    DWORD got = 0;
    return size == 0 || (ReadFile(file.Get(), &(*bytes)[0], size, &got, nullptr) && got == size);
}

// A committed journal's kept copies go, and then the directories that were removed but held
// them (the end of a commit that was interrupted).
void FinishCommit(const JournalContents& contents, const Places& places, UndoOutcome* outcome)
{
    for (const JournalRecord& record : contents.records) {
        if (record.kind != JournalKind::Kept || !IsFollowed(record, places) || !Exists(record.second)) continue;
        std::string why;
        if (RemoveFileNow(record.second, &why))
            DebugLog().PrintLine("Journal: Kopie '%s' entfernt", record.second.c_str());
        else
            outcome->notUndone.push_back(record.second);
    }
    for (const JournalRecord& record : contents.records) {
        if (record.kind != JournalKind::DirGone || !IsFollowed(record, places) || !Exists(record.path)) continue;
        if (RemoveDirectoryA(record.path.c_str()))
            DebugLog().PrintLine("Journal: Verzeichnis '%s' entfernt", record.path.c_str());
        else
            outcome->notUndone.push_back(record.path);
    }
}

// Keeps the journal that was not followed whole for a look at it, in place of an older one.
void KeepDamagedJournal(const char* path, UndoOutcome* outcome)
{
    std::string kept = DirectoryOf(path) + "\\" + kDamagedJournalName;
    SetFileAttributesA(kept.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(kept.c_str());
    if (MoveFileA(path, kept.c_str())) {
        outcome->keptAs = kept;
        DebugLog().PrintLine("Journal: aufbewahrt als '%s'", kept.c_str());
    } else {
        DeleteFileA(path);
    }
}

}  // namespace

void SetOwnServiceCheck(ServiceNameCheck check) { g_OwnService = check ? check : IsProductService; }

UndoOutcome UndoJournal(const char* path)
{
    UndoOutcome outcome;
    std::string bytes;
    if (IsBlank(path) || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return outcome;
    outcome.found = true;
    DebugLog().PrintLine("Journal '%s' wird r\xfc" "ckg\xe4ngig gemacht", path);
    JournalContents contents;
    JournalError error;
    if (!ReadWholeJournal(path, &bytes) || !ReadJournal(bytes.data(), bytes.size(), &contents, &error)) {
        DebugLog().PrintLine("Journal '%s' Zeile %u: %s - nicht befolgt", path, error.line,
                             error.reason.empty() ? "nicht lesbar" : error.reason.c_str());
        outcome.unreadable = true;
        KeepDamagedJournal(path, &outcome);
        return outcome;
    }
    for (unsigned line : contents.damagedLines) {
        DebugLog().PrintLine("Journal '%s' Zeile %u: besch\xe4" "digt - nicht befolgt", path, line);
        outcome.damagedLines.push_back(line);
    }
    Places places = OwnPlaces(contents);
    for (const JournalRecord& record : contents.records)
        if (IsChange(record.kind)) ++outcome.changes;
    if (contents.committed) {
        outcome.committed = true;
        FinishCommit(contents, places, &outcome);
    } else {
        for (auto record = contents.records.rbegin(); record != contents.records.rend(); ++record) {
            if (!IsChange(record->kind)) continue;
            if (!IsFollowed(*record, places)) {
                DebugLog().PrintLine("Journal Zeile %u: '%s' liegt au\xdf" "erhalb des Produkts - nicht befolgt",
                                     record->number + 1, record->path.c_str());
                outcome.damagedLines.push_back(record->number + 1);
                continue;
            }
            std::string done, why;
            if (UndoRecord(*record, &done, &why)) {
                ++outcome.undone;
                DebugLog().PrintLine("R\xfc" "ckg\xe4ngig: %s", done.c_str());
            } else {
                DebugLog().PrintLine("Nicht r\xfc" "ckg\xe4ngig: %s (%s)", done.c_str(), why.c_str());
                outcome.notUndone.push_back(Subject(*record));
            }
        }
    }
    // The registry's cached keys may name keys that are gone now.
    RegCloseWriteKey();
    RegCloseReadKey();
    if (outcome.damagedLines.empty() && !outcome.unreadable) {
        if (!DeleteFileA(path)) DebugLog().PrintLine("Journal '%s' bleibt, Fehler %lu", path, GetLastError());
    } else {
        KeepDamagedJournal(path, &outcome);
    }
    return outcome;
}
