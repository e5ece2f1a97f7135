// The rules for names and paths from outside. Every name that the medium's lists can yield (the
// file names of an INF file's list as the list keeps them, the source and target of a copy list
// line, a text of the message table taken as a name), once the rule lets it pass, joined to its
// directory names a file inside that directory: checked against a model of how Windows resolves
// a path (parts of dots, final dots and blanks, devices, drives and streams). Also the entries
// of a search list, absolute paths, roots and parents.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "infra/lists.h"
#include "infra/listscan.h"
#include "infra/pathrules.h"
#include "infra/textutil.h"

namespace {

const char* const kDirectories[] = {"C:\\ZEV\\ISDN", "C:\\WINNT\\system32\\drivers", "D:\\", "\\\\server\\share\\zev"};

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::vector<std::string> Parts(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path + "\\") {
        if (c != '\\' && c != '/') {
            part += c;
            continue;
        }
        parts.push_back(part);
        part.clear();
    }
    return parts;
}

bool IsDevice(const std::string& part)
{
    std::string stem = Upper(part.substr(0, part.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CLOCK$"})
        if (stem == device) return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1' &&
           stem[3] <= '9';
}

// Whether name, joined to directory, names a file strictly inside it, as Windows resolves the
// path: empty parts and "." stay, ".." goes up one level, n dots go up n - 1 levels (the
// Windows 95 family), final dots and blanks of a part are dropped; a drive or stream (a colon),
// a start at the root (a leading separator) and a device all lead out.
bool ResolvesInside(const std::string& directory, const std::string& name)
{
    if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos) return false;
    std::vector<std::string> base;
    for (const std::string& part : Parts(directory))
        if (!part.empty()) base.push_back(Upper(part));
    std::vector<std::string> resolved = base;
    for (const std::string& part : Parts(name)) {
        std::string kept = part;
        while (!kept.empty() && (kept.back() == '.' || kept.back() == ' ')) kept.pop_back();
        if (kept.empty()) {
            size_t up = part.find_first_not_of('.') == std::string::npos && part.size() > 1 ? part.size() - 1 : 0;
            for (; up > 0; --up) {
                if (resolved.empty()) return false;
                resolved.pop_back();
            }
            continue;
        }
        if (IsDevice(kept)) return false;
        resolved.push_back(Upper(kept));
    }
    if (resolved.size() <= base.size()) return false;  // the directory itself or above it
    for (size_t i = 0; i < base.size(); ++i)
        if (resolved[i] != base[i]) return false;
    return true;
}

void ExpectInsideWhenPlain(const std::string& name)
{
    if (!IsPlainRelativeName(name.c_str())) return;
    for (const char* directory : kDirectories) {
        if (!ResolvesInside(directory, name)) abort();
        char joined[600];
        if (JoinPath(directory, name.c_str(), joined, sizeof joined) && !IsPathAtOrAbove(directory, joined)) abort();
    }
}

// The copy list's line scanner with the copy list's rule, inside the list machinery (the copy
// list itself measures the medium's files and knows the controller types).
class CopyLines : public CList {
public:
    bool ScanLine(const char*, const char* line) override
    {
        ObjLineFields fields;
        if (!ScanObjLine(line, &fields)) return false;
        for (const char* name : {fields.sourceName, fields.targetName}) {
            if (!IsPlainRelativeName(name)) return false;
            ExpectInsideWhenPlain(name);
        }
        return true;
    }
};

void SearchList(const std::string& list, size_t room)
{
    fuzz::ExactBuffer entry(room);
    int guard = 0;
    for (const char* next = NextSearchListEntry(list.c_str(), entry.Get(), entry.Size()); next;
         next = NextSearchListEntry(next, entry.Get(), entry.Size())) {
        if (++guard > 10000) abort();  // every call moves on
        if (room == 0) continue;
        std::string got = entry.Get();
        if (got.find_first_of(";\"") != std::string::npos) abort();
        if (!got.empty() && (IsBlankChar(got.front()) || IsBlankChar(got.back()))) abort();
        IsAbsolutePath(got.c_str());
    }
}

// A command of the message table run from a directory: the program on the command line is a
// file inside that directory.
void Commands(const std::string& command, size_t room)
{
    for (const char* directory : kDirectories) {
        fuzz::ExactBuffer line(room);
        if (!CommandLineInDirectory(directory, command.c_str(), line.Get(), line.Size())) continue;
        char program[600];
        if (!ProgramOfCommandLine(line.Get(), program, sizeof program) || line.Get()[0] != '"') abort();
        std::string prefix = directory;
        if (prefix.back() != '\\') prefix += '\\';
        if (std::string(program).compare(0, prefix.size(), prefix) != 0) abort();
        if (!ResolvesInside(directory, program + prefix.size())) abort();
    }
}

void PlacesOf(const std::string& a, const std::string& b)
{
    IsRootPath(a.c_str());
    IsAbsolutePath(a.c_str());
    bool above = IsPathAtOrAbove(a.c_str(), b.c_str());
    // Above b and b above a: the same place.
    if (above && IsPathAtOrAbove(b.c_str(), a.c_str()) != IsPathAtOrAbove(b.c_str(), (a + "\\").c_str())) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzz::ScratchFile file("pathrules");
    FuzzedDataProvider input(data, size);
    std::string name = fuzz::Text(input, 300);
    std::string other = fuzz::Text(input, 300);
    size_t room = input.ConsumeIntegralInRange<size_t>(0, 300);
    std::string rest = input.ConsumeRemainingBytesAsString();

    ExpectInsideWhenPlain(name);  // a text of the message table (an extension, a folder) as a name
    ObjLineFields fields;
    if (ScanObjLine(name.c_str(), &fields)) {
        ExpectInsideWhenPlain(fields.sourceName);
        ExpectInsideWhenPlain(fields.targetName);
    }
    SearchList(name, room);
    Commands(name, room);
    char program[300];
    ProgramOfCommandLine(other.c_str(), program, room < sizeof program ? room : sizeof program);
    PlacesOf(name, other);

    if (!file.Write(rest.data(), rest.size())) return 0;
    const std::string sections = other.empty() ? "Files" : other;
    CFNList files;
    files.FillListFromFile(file.Path(), sections.c_str());
    for (CListNode* node = files.GetFirstNode(); node; node = node->next) {
        const char* kept = static_cast<const CFname*>(node->element)->fileName;
        for (const char* directory : kDirectories)
            if (!ResolvesInside(directory, kept)) abort();
    }
    CopyLines copy;
    copy.FillListFromFile(file.Path(), sections.c_str());
    return 0;
}
