#include "machine.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "support/regtree.h"

namespace zevtest {

namespace {

// What Wine writes by itself while programs start and end, whatever they do: the display
// adapter's and monitor's keys and their time stamps (written again at each start of a program
// with windows), the device interfaces that go with them, the per-session system parameters, and
// the service manager's count of the services it started (which Windows keeps in the same
// volatile key).
const char* const kWinesOwn[] = {
    "SYSTEM\\CurrentControlSet\\Control\\ServiceCurrent",
    "SYSTEM\\CurrentControlSet\\Control\\Video",
    "SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current\\System\\CurrentControlSet\\Control\\Video",
    "SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\",
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}",
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e96e-e325-11ce-bfc1-08002be10318}",
    "SYSTEM\\CurrentControlSet\\Enum\\DISPLAY",
    "SYSTEM\\CurrentControlSet\\Enum\\PCI",
    "Software\\Wine\\Temporary System Parameters",
};

// Files the runs write that are no change of the machine: the debug log of setup.exe.
const char* const kNotCompared[] = {
    "C:\\windows\\zev.log",
};

// The folders of a Wine user that are links to the Unix user's home: not the machine's.
const char* const kHomeLinks[] = {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos", "Templates"};

bool IsHomeLink(const std::string& path, const std::string& name)
{
    if (path.compare(0, 9, "C:\\users\\") != 0) return false;
    for (const char* link : kHomeLinks)
        if (lstrcmpiA(link, name.c_str()) == 0) return true;
    return false;
}

bool IsWinesOwn(const std::string& line)
{
    for (const char* own : kWinesOwn) {
        std::string prefix = own;
        // "HKLM\SYSTEM\...": the part after the root's name.
        size_t at = line.find('\\');
        if (at != std::string::npos && line.size() > at + prefix.size() &&
            CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, line.c_str() + at + 1, static_cast<int>(prefix.size()),
                           prefix.c_str(), static_cast<int>(prefix.size())) == CSTR_EQUAL)
            return true;
    }
    return false;
}

void AddRegistry(MachineSnapshot* snapshot, HKEY root, const char* rootName, const std::string& path)
{
    for (const std::string& line : RegistryTree(root, path)) {
        std::string full = std::string(rootName) + "\\" + path + "\\" + line;
        if (!IsWinesOwn(full)) snapshot->lines.push_back("reg " + full);
    }
}

void AddFiles(MachineSnapshot* snapshot, const std::string& dir)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> subdirs;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = dir + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A link to a Unix folder (Wine's drive and profile links) is not followed.
            snapshot->lines.push_back("dir " + path);
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && !IsHomeLink(path, name))
                subdirs.push_back(path);
            continue;
        }
        if (std::find_if(std::begin(kNotCompared), std::end(kNotCompared), [&](const char* skip) {
                return lstrcmpiA(skip, path.c_str()) == 0;
            }) != std::end(kNotCompared))
            continue;
        char line[64];
        unsigned long long size = (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        snprintf(line, sizeof line, " %llu %08lx%08lx %lx", size, found.ftLastWriteTime.dwHighDateTime,
                 found.ftLastWriteTime.dwLowDateTime, found.dwFileAttributes & ~FILE_ATTRIBUTE_ARCHIVE);
        snapshot->lines.push_back("file " + path + line);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    for (const std::string& subdir : subdirs) AddFiles(snapshot, subdir);
}

}  // namespace

MachineSnapshot TakeMachineSnapshot(const std::vector<std::string>& extraDrives)
{
    MachineSnapshot snapshot;
    AddRegistry(&snapshot, HKEY_LOCAL_MACHINE, "HKLM", "SOFTWARE");
    AddRegistry(&snapshot, HKEY_LOCAL_MACHINE, "HKLM", "SYSTEM\\CurrentControlSet");
    // The hardware tree of the Windows 95 family, where the removal deletes the card's device key.
    AddRegistry(&snapshot, HKEY_LOCAL_MACHINE, "HKLM", "Enum");
    AddRegistry(&snapshot, HKEY_CURRENT_USER, "HKCU", "Software");
    AddFiles(&snapshot, "C:");
    for (const std::string& drive : extraDrives) AddFiles(&snapshot, drive);
    std::sort(snapshot.lines.begin(), snapshot.lines.end());
    return snapshot;
}

std::string MachineDifference(const MachineSnapshot& before, const MachineSnapshot& after, size_t limit)
{
    std::vector<std::string> gone, added;
    std::set_difference(before.lines.begin(), before.lines.end(), after.lines.begin(), after.lines.end(),
                        std::back_inserter(gone));
    std::set_difference(after.lines.begin(), after.lines.end(), before.lines.begin(), before.lines.end(),
                        std::back_inserter(added));
    std::string text;
    size_t shown = 0;
    for (const std::string& line : gone)
        if (shown++ < limit) text += "- " + line + "\n";
    for (const std::string& line : added)
        if (shown++ < limit) text += "+ " + line + "\n";
    if (shown > limit) text += "... " + std::to_string(shown - limit) + " more\n";
    return text;
}

}  // namespace zevtest
