/*
 * Writes drive C: and three registry trees out as text lines and compares two such captures as
 * sets. CaptureMachine starts two recursive walks, one over folders and one over keys, which
 * append to the vectors of one MachineState. MachineDifference then looks up the lines of each
 * state in the other and lets the rules drop some of them. A line holds a path together with what
 * was read from it, so a changed file or value shows up twice: in its old form after "- " and in
 * its new form after "+ ".
 */
#include "machinestate.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "infra/journalformat.h"

namespace zevtest {

namespace {

const char kScratch[] = "C:\\zevtest";

// "<size> bytes <crc32>" of a file; "unreadable (<error>)" when it cannot be opened.
std::string ContentOf(const std::string& path)
{
    // Granting all three share modes lets a file be read that another program holds open for
    // writing. If that program itself denies reading, the open fails and the error becomes part of
    // the line, such as "unreadable (32)" for a sharing violation.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    char text[64];
    if (file == INVALID_HANDLE_VALUE) {
        snprintf(text, sizeof text, "unreadable (%lu)", GetLastError());
        return text;
    }
    std::vector<unsigned char> buffer(1 << 16);
    unsigned long long size = 0;
    uint32_t crc = 0;
    DWORD read = 0;
    // Crc32 gets the sum so far, so the chunks of 65536 bytes yield one sum for the whole file. A
    // successful read of 0 bytes is the end; an empty file gives "0 bytes 00000000".
    while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) && read > 0) {
        crc = Crc32(buffer.data(), read, crc);
        size += read;
    }
    CloseHandle(file);
    snprintf(text, sizeof text, "%llu bytes %08x", size, crc);
    return text;
}

// Whether a folder lies on drive C: itself: Wine links the user's shell folders (Desktop,
// Documents...) to the home folder of the Unix user, which is no part of the machine.
bool IsOnDriveC(const std::string& folder)
{
    // Without FILE_FLAG_BACKUP_SEMANTICS CreateFile opens no directory. A folder that cannot be
    // opened counts as not on C:, so ListFolder names it but does not enter it.
    HANDLE handle = CreateFileA(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    // Not in the headers of the systems the program is built for; the test machine has it.
    typedef DWORD(WINAPI * FinalPathName)(HANDLE, LPSTR, DWORD, DWORD);
    auto finalPathName = reinterpret_cast<FinalPathName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleA")));
    char final[MAX_PATH * 2] = "";
    DWORD n = finalPathName ? finalPathName(handle, final, sizeof final, 0) : 0;
    CloseHandle(handle);
    return n > 0 && n < sizeof final && _strnicmp(final, "\\\\?\\C:\\", 7) == 0;
}

// Expects folder without a trailing backslash: "C:" becomes the search "C:\*". A folder that
// cannot be searched adds nothing beyond the line its parent wrote for it.
void ListFolder(const std::string& folder, std::vector<std::string>* lines)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> folders;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (_stricmp(path.c_str(), kScratch) == 0) continue;
            // The line is written before the test for links, so a link that appears or vanishes
            // still counts as a difference although its target is not entered.
            lines->push_back(path);
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !IsOnDriveC(path)) continue;
            folders.push_back(path);
        } else {
            std::string attributes;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) attributes += " read-only";
            if (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) attributes += " hidden";
            if (found.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) attributes += " system";
            lines->push_back(path + " = " + ContentOf(path) + attributes);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // Going down only after FindClose keeps one search open at a time, however deep the tree is.
    for (const std::string& sub : folders) ListFolder(sub, lines);
}

std::string Hex(const std::vector<unsigned char>& bytes, DWORD size)
{
    std::string text;
    char byte[4];
    for (DWORD i = 0; i < size && i < bytes.size(); ++i) {
        snprintf(byte, sizeof byte, "%02x", bytes[i]);
        text += byte;
    }
    return text;
}

std::string ValueText(DWORD type, const std::vector<unsigned char>& data, DWORD size)
{
    char number[32];
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        // Built by length, so a terminating zero stays in the text. The hex after it makes such
        // details visible: "ab" stored with its terminator ends in 616200, without it in 6162.
        std::string text(reinterpret_cast<const char*>(data.data()), size);
        return std::string(type == REG_SZ ? "text \"" : "expand \"") + text + "\" " + Hex(data, size);
    }
    // A REG_DWORD of another size than 4 bytes falls through to the general form, "type 4 " and
    // its bytes.
    case REG_DWORD:
        if (size == 4) {
            DWORD value;
            memcpy(&value, data.data(), 4);
            snprintf(number, sizeof number, "number %lu", value);
            return number;
        }
        break;
    default:
        break;
    }
    snprintf(number, sizeof number, "type %lu ", type);
    return number + Hex(data, size);
}

void ListKey(HKEY root, const std::string& rootName, const std::string& path, std::vector<std::string>* lines)
{
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    std::string name = rootName + "\\" + path;
    lines->push_back(name);
    for (DWORD index = 0;; ++index) {
        char valueName[16384];
        DWORD nameSize = sizeof valueName, type = 0, size = 0;
        // Without a data buffer this call only asks for the size of the value; the second call
        // below fetches the data.
        LONG result = RegEnumValueA(key, index, valueName, &nameSize, nullptr, &type, nullptr, &size);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) break;
        // The two spare bytes keep the buffer from being empty when a value has no data. Only
        // dataSize bytes go into the line.
        std::vector<unsigned char> data(size + 2);
        // The first call has replaced nameSize with the length of the name, so it must be set back
        // to the buffer's size.
        nameSize = sizeof valueName;
        DWORD dataSize = size;
        if (RegEnumValueA(key, index, valueName, &nameSize, nullptr, &type, data.data(), &dataSize) != ERROR_SUCCESS)
            continue;
        // The doubled backslash tells a value from a subkey of the same name; "@" stands for the
        // key's unnamed value.
        lines->push_back(name + "\\\\" + (nameSize == 0 ? "@" : std::string(valueName, nameSize)) + " = " +
                         ValueText(type, data, dataSize));
    }
    // The names are collected first so that the key can be closed before the recursion opens its
    // subkeys.
    std::vector<std::string> subkeys;
    for (DWORD index = 0;; ++index) {
        char sub[1024];
        DWORD subSize = sizeof sub;
        if (RegEnumKeyExA(key, index, sub, &subSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subkeys.emplace_back(sub, subSize);
    }
    RegCloseKey(key);
    for (const std::string& sub : subkeys) ListKey(root, rootName, path + "\\" + sub, lines);
}

bool BeginsWithNoCase(const std::string& line, const std::string& begin)
{
    return line.size() >= begin.size() && _strnicmp(line.c_str(), begin.c_str(), begin.size()) == 0;
}

// One matching rule is enough. The beginning is compared without regard to case, but part must
// occur exactly as written, anywhere in the line.
bool IsIgnored(const std::string& line, const std::vector<IgnoredLines>& ignored)
{
    for (const IgnoredLines& rule : ignored)
        if (BeginsWithNoCase(line, rule.begin) && (rule.part.empty() || line.find(rule.part) != std::string::npos))
            return true;
    return false;
}

void AddDifference(const std::vector<std::string>& from, const std::vector<std::string>& to, const char* mark,
                   const std::vector<IgnoredLines>& ignored, std::string* text)
{
    // Lines are looked up whole in a set, so the order in which folders and keys were listed has
    // no effect on the result.
    std::set<std::string> other(to.begin(), to.end());
    for (const std::string& line : from)
        if (!other.count(line) && !IsIgnored(line, ignored)) *text += std::string(mark) + line + "\n";
}

}  // namespace

MachineState CaptureMachine()
{
    MachineState state;
    ListFolder("C:", &state.files);
    ListKey(HKEY_LOCAL_MACHINE, "HKLM", "SOFTWARE", &state.registry);
    ListKey(HKEY_LOCAL_MACHINE, "HKLM", "SYSTEM\\CurrentControlSet", &state.registry);
    ListKey(HKEY_CURRENT_USER, "HKCU", "Software", &state.registry);
    return state;
}

std::string MachineDifference(const MachineState& before, const MachineState& after,
                              const std::vector<IgnoredLines>& ignored)
{
    std::string text;
    AddDifference(before.files, after.files, "- ", ignored, &text);
    AddDifference(after.files, before.files, "+ ", ignored, &text);
    AddDifference(before.registry, after.registry, "- ", ignored, &text);
    AddDifference(after.registry, before.registry, "+ ", ignored, &text);
    return text;
}

const std::vector<IgnoredLines>& WindowsOwnChanges()
{
    // The two display driver rules begin with a whole branch of the registry, and part narrows
    // them to the DriverDateData values; any other change in those branches is still reported. The
    // first rule names its value in full and needs no part.
    static const std::vector<IgnoredLines> rules = {
        {"HKLM\\SYSTEM\\CurrentControlSet\\Control\\ServiceCurrent\\\\@ = ", "the service manager counts its starts", ""},
        {"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}\\",
         "the display driver's date, written at each start of the desktop", "\\\\DriverDateData = "},
        {"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Video\\", "the display driver's date, written at each start of the desktop",
         "\\\\DriverDateData = "},
    };
    return rules;
}

}  // namespace zevtest
