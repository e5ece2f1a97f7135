#pragma once
// The journal of a run: every change that a run of setup makes to the machine, written down
// before the change is made, so that a run that fails, is cancelled or is killed can be undone.
// This part is the journal's text: its records, how one is written as a line, how a whole
// journal is read back (defensively: it is read after a crash, and anything may be in it), and
// the checks that keep an undo inside the product's own places. Free of <windows.h>, so that it
// builds natively for the sanitizers and the fuzzer. The format is described in docs/journal.md.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

const int kJournalVersion = 1;
// Limits of the reader: a line (a deleted key with its values), the records of one journal.
const size_t kJournalLongestLine = 1024 * 1024;
const size_t kJournalMostRecords = 100000;

enum class JournalKind {
    Header,          // the first line: format version and the system of the run
    Place,           // a directory of the run outside the Windows directory (the install directory)
    Dir,             // a directory created
    DirGone,         // a directory removed (empty: what was in it went before it, each a record)
    New,             // a file created where there was none
    Temp,            // a temporary file of the run created
    Kept,            // a file replaced or deleted: its earlier content kept as a copy beside it
    Attributes,      // a file's attributes changed: the earlier ones
    Key,             // a registry key created
    Value,           // a registry value written or deleted: its earlier state
    KeyGone,         // a registry key deleted: its values (its subkeys went before it, each a record)
    Acl,             // the access list of a registry key changed: the earlier security descriptor
    ServiceCreated,  // a Windows NT service created
    ServiceDeleted,  // a service deleted: its configuration (its key went before it, as KeyGone records)
    ServiceStarted,  // a service started that was stopped
    ServiceStopped,  // a service stopped that was running
    ProgmanGroup,    // a Program Manager group created
    ProgmanItem,     // a Program Manager item added
    Commit,          // the run finished: nothing is undone, the kept copies go
};

// A registry value's state: its type and bytes, or that it did not exist.
struct JournalValue {
    std::string name;
    bool exists = false;
    uint32_t type = 0;
    std::string data;
};

// The configuration of a deleted service, as it is given back to the service manager.
struct JournalService {
    uint32_t type = 0;
    uint32_t start = 0;
    uint32_t errorControl = 0;
    std::string binaryPath;
    std::string group;
    std::string dependencies;  // zero-terminated names closed by an empty one (empty: none)
    std::string displayName;
};

struct JournalRecord {
    JournalKind kind = JournalKind::Header;
    unsigned number = 0;  // its place in the journal: 0 the header, then 1, 2, ...
    // Place, Dir, New, Temp, Kept: the path; Key, Value, KeyGone, Acl: the key path
    // ("HKLM\SOFTWARE\..."); Service*: the service name; Progman*: the group.
    std::string path;
    // Kept: the path of the copy; ProgmanItem: the item.
    std::string second;
    std::vector<JournalValue> values;  // Value: one; KeyGone: the key's values
    std::string data;                  // Acl: the security descriptor, self-relative
    uint32_t attributes = 0;           // Attributes
    JournalService service;            // ServiceDeleted
    int version = 0;                   // Header
    int osId = 0;                      // Header
};

// The record as one line of the journal, with its number, its check sum and CR LF.
std::string FormatJournalRecord(const JournalRecord& record);

// What a journal holds. A last line that is not whole (the run was ended while writing it, so
// its change was never made) is dropped without counting as damage.
struct JournalContents {
    JournalRecord header;
    std::vector<JournalRecord> records;    // the whole, valid lines after the header, in order
    std::vector<unsigned> damagedLines;    // lines (from 1) that are not valid records
    bool torn = false;                     // the last line was not whole and was dropped
    bool committed = false;                // a Commit record ends it
};

// Why a journal cannot be followed at all (the header is missing or damaged, a line is longer
// than the reader takes, too many records); line from 1, 0 for the whole file.
struct JournalError {
    unsigned line = 0;
    std::string reason;
};

// Reads size bytes of a journal. False (and why) when the journal cannot be followed at all;
// otherwise true, with the damaged lines listed in contents.
bool ReadJournal(const char* bytes, size_t size, JournalContents* contents, JournalError* error);

// CRC-32 (the polynomial of zip and Ethernet) of size bytes, continued from crc, the sum of
// the bytes before them (0 for the first).
uint32_t Crc32(const void* bytes, size_t size, uint32_t crc = 0);
// A line's check sum: its CRC-32.
uint32_t JournalChecksum(const char* bytes, size_t size);

// The name of a record kind as the log and the journal write it.
const char* JournalKindName(JournalKind kind);

// ---- The places an undo may touch

// A full path of a drive ("C:\dir\file"), without empty, "." or ".." parts, wildcards, a second
// colon, control characters, a final backslash (but for the drive's root) or more than 259
// characters.
bool IsPlainAbsolutePath(const std::string& path);
// path is dir or lies below it (without regard to case of the letters A-Z, part by part).
bool IsPathAtOrBelow(const std::string& path, const std::string& dir);
// A file name as the system's temporary file names are made: up to three characters of prefix,
// one to four hexadecimal digits and ".tmp" (any case).
bool IsTemporaryFileName(const std::string& name);
// path's directory (up to its last backslash, without it), and its file name.
std::string DirectoryOf(const std::string& path);
std::string FileNameOf(const std::string& path);
// A key path below one of the areas the product writes (HKLM\SOFTWARE,
// HKLM\SYSTEM\CurrentControlSet, HKLM\Enum, HKCU\Software), never the area itself, without
// empty parts and of at most 255 characters below its root.
bool IsProductRegistryPath(const std::string& keyPath);
// A service name: 1 to 256 characters, neither "/" nor "\" nor control characters.
bool IsPlainServiceName(const std::string& name);
