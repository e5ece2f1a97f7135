/*
 * Builds a throwaway installation medium for a test and makes the program's global state point at
 * it. The text builders supply setup.ini, ReplaceIndyTexts changes the message table while it is
 * plain text, and TestMedium::Prepare writes both files before it moves the program directory and
 * creates the controller object. That object and the program directory are process-wide, so one
 * medium must end before the next is made. The two small classes at the end set up the library
 * search folder and the simulation file in their constructors and take them away in their
 * destructors.
 */
#include "support/testmedium.h"

#include <windows.h>

#include <set>

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/msglookup.h"
#include "model/controllerinfo.h"
#include "registry/regaccess.h"

namespace zevtest {

std::string DemoSetupIni()
{
    return "[Setup]\r\n"
           "AddText=Test medium\r\n"
           "IDriver=C:\\ZEV\\ISDN\r\n"
           "ProgGroup=ZEV ISDN\r\n"
           "OS=winnt\r\n"
           "Driver=sys\r\n"
           "CardType=R3pci\r\n"
           "AddInfo0=0\r\n"
           "Sections=Programs\r\n"
           "\r\n"
           "[Programs]\r\n"
           "readme.wri=readme.wri,1,0,0,0,0,0,100\r\n"
           "\r\n"
           "[CardType]\r\n"
           "TeiMode=auto\r\n";
}

std::string Win95SetupIni(const std::string& cardType)
{
    return "[Setup]\r\n"
           "OS=win95\r\n"
           "Driver=vxd\r\n"
           "CardType=" + cardType + "\r\n"
           "Sections=Programs\r\n"
           "\r\n"
           "[Programs]\r\n"
           "readme.wri=readme.wri,1,0,0,0,0,0,100\r\n";
}

namespace {

const char kMessageTableSource[] = ZEV_MEDIUM_SOURCE "\\zevstr.txt";
const size_t kSourceChunk = 200;  // characters of escaped text per line (a line holds at most 254)

// One character as the table source writes it; empty when the table cannot carry it.
std::string EscapedChar(unsigned char c)
{
    switch (c) {
    case '\\': return "\\\\";
    case '"': return "\\\"";
    case '\n': return "\\n";
    case '\t': return "\\t";
    case '\r': return "\\r";
    default: break;
    }
    if (c >= 32 && c < 127) return std::string(1, static_cast<char>(c));
    // A high code is written as \^ and the character 127 below it: 228 becomes \^e, because 228 -
    // 127 is 101. The lowest code, 159, gives a space.
    if (c >= 159 && c <= 254) return std::string("\\^") + static_cast<char>(c - 127);  // umlauts and the like
    return "";
}

// Each character's escape stays a piece of its own, so that EntryLines can break a line between
// pieces and never inside an escape.
bool EscapeText(const std::string& text, std::vector<std::string>& pieces)
{
    for (unsigned char c : text) {
        std::string piece = EscapedChar(c);
        if (piece.empty()) return false;
        pieces.push_back(piece);
    }
    return true;
}

// The entry's lines: the ID with the first chunk, continuation lines with the rest.
std::string EntryLines(unsigned id, const std::vector<std::string>& pieces, const std::string& lineEnd)
{
    std::string lines = std::to_string(id) + "  \"";
    size_t chunk = 0;
    for (const std::string& piece : pieces) {
        // The limit counts escaped characters: 150 line feeds take 300, so 100 of them fill the
        // first line and 50 go into the next.
        if (chunk + piece.size() > kSourceChunk) {
            lines += "\"" + lineEnd + "\"";
            chunk = 0;
        }
        lines += piece;
        chunk += piece.size();
    }
    return lines + "\" ; replaced by the test" + lineEnd;
}

// Line ends do not count as blanks. For a line of CR LF alone the result is 0, and the caller sees
// from textEnd that no text is there.
size_t FirstNonBlank(const std::string& line)
{
    size_t pos = line.find_first_not_of(" \t");
    return pos == std::string::npos ? line.size() : pos;
}

bool IsIndyHeader(const std::string& line, size_t pos)
{
    return _strnicmp(line.c_str() + pos, "[indy]", 6) == 0;
}

}  // namespace

std::string ReplaceIndyTexts(const std::string& source, const std::map<unsigned, std::string>& textOverrides,
                             std::vector<unsigned>* failed)
{
    std::map<unsigned, std::vector<std::string>> escaped;
    for (const auto& entry : textOverrides) {
        std::vector<std::string> pieces;
        if (EscapeText(entry.second, pieces))
            escaped[entry.first] = pieces;
        else if (failed)
            failed->push_back(entry.first);
    }
    std::set<unsigned> replaced;
    std::string result;
    bool inIndy = false, skippingContinuations = false;
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find('\n', start);
        // The line keeps its line end, so that lines copied unchanged stay the same byte for byte.
        end = end == std::string::npos ? source.size() : end + 1;
        std::string line = source.substr(start, end - start);
        start = end;
        size_t textEnd = line.size();
        while (textEnd > 0 && (line[textEnd - 1] == '\n' || line[textEnd - 1] == '\r')) --textEnd;
        std::string lineEnd = line.substr(textEnd);
        size_t pos = FirstNonBlank(line);
        char first = pos < textEnd ? line[pos] : '\0';
        bool isEntry = first >= '0' && first <= '9';
        if (first == '"' && skippingContinuations) continue;  // went with the replaced entry
        // Other lines, such as blank ones, leave the flag set and are copied, so a continuation
        // line after them is still dropped.
        if (isEntry || first == '[') skippingContinuations = false;
        if (first == '[') inIndy = IsIndyHeader(line, pos);
        if (inIndy && isEntry) {
            unsigned id = static_cast<unsigned>(strtoul(line.c_str() + pos, nullptr, 10));
            auto wanted = escaped.find(id);
            if (wanted != escaped.end()) {
                // The new lines take the line end of the line they replace; a last line without
                // one gets CR LF.
                result += EntryLines(id, wanted->second, lineEnd.empty() ? "\r\n" : lineEnd);
                replaced.insert(id);
                skippingContinuations = true;
                continue;
            }
        }
        result += line;
    }
    // Texts that could not be escaped are already in the list and are not in this map, so no ID is
    // reported twice.
    for (const auto& entry : escaped)
        if (!replaced.count(entry.first) && failed) failed->push_back(entry.first);
    return result;
}

TestMedium::TestMedium(int osId, const std::string& setupIni) : m_Dir()
{
    Prepare(osId, setupIni, ReadFile(kMessageTableSource));
}

TestMedium::TestMedium(int osId, const std::string& setupIni, const std::map<unsigned, std::string>& textOverrides)
    : m_Dir()
{
    std::vector<unsigned> failed;
    std::string table = ReplaceIndyTexts(ReadFile(kMessageTableSource), textOverrides, &failed);
    // ADD_FAILURE does not end the test, so the medium is still built, with the old texts under
    // the failed IDs.
    for (unsigned id : failed)
        ADD_FAILURE() << "the test medium cannot replace message " << id
                      << ": [indy] of the message table holds no such entry, or the text holds a character the "
                         "table cannot carry";
    Prepare(osId, setupIni, table);
}

void TestMedium::Prepare(int osId, const std::string& setupIni, const std::string& messageTable)
{
    m_OldProgramDir = GetProgramDir();
    SetOsId(osId);
    m_Dir.Write("setup.ini", setupIni);
    m_Dir.Write("ZEVstr.bin", messageTable);
    // Both files are in place before the program directory points at them. The controller object
    // comes last, so its constructor already runs with the new OS id and directories.
    SetProgramDir(m_Dir.Path().c_str());
    FetchSystemDirectories();
    delete g_ControllerList;
    g_ControllerList = new CControllerInfo;
}

TestMedium::~TestMedium()
{
    // This body runs before the members are destroyed, so the keys are closed and the controller
    // object is gone while the scratch folder and the log still exist.
    RegCloseWriteKey();
    RegCloseReadKey();
    delete g_ControllerList;
    // Prepare deletes whatever this pointer holds, so it must not keep the address of the freed
    // object.
    g_ControllerList = nullptr;
    ReleaseStringRing();
    SetProgramDir(m_OldProgramDir.c_str());
}

CControllerInfo& TestMedium::Info() { return *g_ControllerList; }

int TestMedium::Read() { return g_ControllerList->GetInformation(IniPath().c_str(), nullptr); }

VendorLibraries::VendorLibraries(const std::string& variant)
{
    std::string dir = ZEV_BINARY_DIR "\\standins";
    if (!variant.empty()) dir += "\\" + variant;
    // This is one setting for the whole process. It acts on libraries loaded from now on, so the
    // object must exist before the tested code loads one.
    SetDllDirectoryA(dir.c_str());
}

VendorLibraries::~VendorLibraries() { SetDllDirectoryA(nullptr); }

std::string Simulation::Path()
{
    char windowsDir[MAX_PATH];
    GetWindowsDirectoryA(windowsDir, sizeof windowsDir);
    return std::string(windowsDir) + "\\zevsim.ini";
}

Simulation::Simulation(const std::string& content) { WriteFile(Path(), content); }
Simulation::~Simulation() { DeleteFileA(Path().c_str()); }

}  // namespace zevtest
