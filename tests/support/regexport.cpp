/*
 * Turns whole keys under HKEY_LOCAL_MACHINE into text that can be compared line by line with a
 * hand-written file. ExportTree walks down from each given path and makes one block per key, its
 * header line followed by its value lines already in name order. ExportKeys then sorts the blocks
 * as units, so values stay below their own header, and joins them. On the other side
 * ReadExpectedExport loads the expected file and passes it through WithoutComments, which leaves
 * only lines of the same form, each ended by a single line feed.
 */
#include "support/regexport.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace zevtest {

namespace {

std::string Lower(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can be.
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

bool LessNoCase(const std::string& a, const std::string& b) { return Lower(a) < Lower(b); }

// Paths compared part by part, so that a key is followed by its own subkeys.
std::vector<std::string> PartsOf(const std::string& path)
{
    // Comparing whole strings would put "A-C" between "A" and "A\B", since '-' is a lower byte
    // than the backslash. As parts, {a} is followed by {a, b} and then {a-c}, which keeps the
    // subtree together.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = path.find('\\', start);
        parts.push_back(Lower(path.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        // The last part is pushed before this test, so a path without a backslash gives one part
        // and an empty path gives one empty part.
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

bool PathLess(const std::string& a, const std::string& b) { return PartsOf(a) < PartsOf(b); }

std::string Readable(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        // Reading the bytes as unsigned keeps the hex at two digits: a stored line feed becomes
        // <0a> and the byte 0xE9 becomes <e9>.
        if (c < 32 || c > 126) {
            char code[8];
            snprintf(code, sizeof code, "<%02x>", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A text of stored bytes: up to the first zero.
std::string TextOf(const std::string& bytes)
{
    size_t end = bytes.find('\0');
    return end == std::string::npos ? bytes : bytes.substr(0, end);
}

std::string DataLine(DWORD type, const std::string& bytes)
{
    switch (type) {
    case REG_SZ: return "text \"" + Readable(TextOf(bytes)) + "\"";
    case REG_EXPAND_SZ: return "expand text \"" + Readable(TextOf(bytes)) + "\"";
    case REG_DWORD:
        // A REG_DWORD of another size leaves the switch and is shown as raw bytes. The two bytes
        // 01 00 give "binary type 4 01 00", so malformed data stays visible.
        if (bytes.size() == 4) {
            DWORD number = 0;
            memcpy(&number, bytes.data(), 4);
            return "number " + std::to_string(number);
        }
        break;
    case REG_MULTI_SZ: {
        std::string line = "list";
        size_t at = 0;
        // For the bytes a, 0, b, 0, 0 the loop takes "a" at 0 and "b" at 2, then finds a zero
        // right at 4 and stops. A last text without its zero runs to the end of the data.
        while (at < bytes.size()) {
            size_t end = bytes.find('\0', at);
            if (end == std::string::npos) end = bytes.size();
            if (end == at) break;
            line += " \"" + Readable(bytes.substr(at, end - at)) + "\"";
            at = end + 1;
        }
        return line;
    }
    default: break;
    }
    std::string line = "binary type " + std::to_string(type);
    for (unsigned char c : bytes) {
        char hex[4];
        snprintf(hex, sizeof hex, " %02x", c);
        line += hex;
    }
    return line;
}

void ExportValues(HKEY key, std::vector<std::string>& lines)
{
    // Pairs of the raw name and the finished line, so that the sort goes by the stored name and
    // not by its quoted or escaped form.
    std::vector<std::pair<std::string, std::string>> values;
    // Buffers as large as the key's longest name and data; asking for the sizes alone (a null
    // data buffer) does not give every value back under Wine.
    DWORD count = 0, longestName = 0, longestData = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                         &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    // The longest name is reported without its terminating zero, hence one more.
    std::vector<char> name(longestName + 1);
    std::string bytes;
    for (DWORD index = 0; index < count; ++index) {
        DWORD nameSize = static_cast<DWORD>(name.size()), type = 0;
        // Refilled for each value, because the resize below shrinks it to the data just read. The
        // extra byte keeps the buffer from being empty when no value has data.
        bytes.assign(longestData + 1, '\0');
        DWORD size = static_cast<DWORD>(bytes.size());
        LONG result = RegEnumValueA(key, index, name.data(), &nameSize, nullptr, &type,
                                    reinterpret_cast<BYTE*>(&bytes[0]), &size);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS) {
            // An unreadable value still gets a line, so it shows up in a comparison. The name 0xFF
            // places it behind names in plain ASCII.
            values.emplace_back("\xff", "(value " + std::to_string(index) + " unreadable: error " +
                                              std::to_string(result) + ")");
            continue;
        }
        // Cut to the size really read; otherwise the filler zeros would appear in the binary form.
        bytes.resize(size);
        std::string valueName(name.data(), nameSize);
        std::string shown = nameSize == 0 ? "@" : "\"" + Readable(valueName) + "\"";
        // The default value (no name) sorts first.
        values.emplace_back(valueName, shown + " = " + DataLine(type, bytes));
    }
    std::sort(values.begin(), values.end(),
              [](const std::pair<std::string, std::string>& a, const std::pair<std::string, std::string>& b) {
                  return LessNoCase(a.first, b.first);
              });
    for (const auto& value : values) lines.push_back(value.second);
}

std::vector<std::string> SubKeyNames(HKEY key)
{
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        char name[256];
        // The call overwrites the size with the name's length, so it is set to the full buffer
        // again for each index.
        DWORD size = sizeof name;
        if (RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, size);
    }
    return names;
}

// The key and its subkeys as (path, lines) blocks.
void ExportTree(const std::string& path, std::vector<std::pair<std::string, std::vector<std::string>>>& blocks)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        // Any failure to open the key ends here, and the walk goes on with the remaining paths.
        blocks.push_back({path, {"[" + path + "] missing"}});
        return;
    }
    std::vector<std::string> lines{"[" + path + "]"};
    ExportValues(key, lines);
    // The names are gathered before the key is closed, so the recursion below holds no handle of
    // its parents.
    std::vector<std::string> subKeys = SubKeyNames(key);
    RegCloseKey(key);
    blocks.push_back({path, lines});
    for (const std::string& sub : subKeys) ExportTree(path + "\\" + sub, blocks);
}

}  // namespace

std::string ExportKeys(const std::vector<std::string>& hklmPaths)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> blocks;
    for (const std::string& path : hklmPaths) ExportTree(path, blocks);
    // Nothing is merged: giving both "A" and "A\B" lists A\B twice. Blocks of equal paths keep the
    // order in which they were gathered.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const std::pair<std::string, std::vector<std::string>>& a,
                        const std::pair<std::string, std::vector<std::string>>& b) {
                         return PathLess(a.first, b.first);
                     });
    std::string text;
    for (const auto& block : blocks)
        for (const std::string& line : block.second) text += line + "\n";
    return text;
}

std::string WithoutComments(const std::string& text)
{
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        // Handles files with CR LF line ends, since getline removes only the line feed. It comes
        // before the test for empty lines, which would otherwise miss a line holding just the CR.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        out += line + "\n";
    }
    return out;
}

std::string ReadExpectedExport(const std::string& relativePath)
{
    std::string path = std::string(ZEV_TEST_DATA) + "\\" + relativePath;
    std::ifstream in(path, std::ios::binary);
    // The message is returned as the text itself, so a comparison with an export fails and shows
    // the path that was tried.
    if (!in) return "(file missing: " + path + ")";
    std::stringstream content;
    content << in.rdbuf();
    return WithoutComments(content.str());
}

}  // namespace zevtest
