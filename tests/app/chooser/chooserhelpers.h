#pragma once
// Helpers of the chooser's tests: the message texts the user sees, paths compared as the chooser
// writes its drive and tree entries (in lower case), and directories made for it to walk.

#include <windows.h>

#include <cctype>
#include <string>

#include "infra/msglookup.h"
#include "infra/safeformat.h"

namespace zevtest {
namespace chooser {

inline std::string Message(int id) { return GetStringByID(static_cast<unsigned>(id)); }

// Message id formatted with one text argument, as the chooser formats it.
inline std::string MessageWith(int id, const std::string& argument)
{
    char text[1024];
    FormatMessageArgs(text, sizeof text, GetStringByID(static_cast<unsigned>(id)), {argument.c_str()});
    return text;
}

inline std::string Lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

// Creates base joined with relative ("a\\b\\c"), each missing level in turn; base ends with a
// backslash.
inline void MakeDirsBelow(const std::string& base, const std::string& relative)
{
    std::string path = base;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('\\', start);
        if (end == std::string::npos) end = relative.size();
        path += relative.substr(start, end - start) + "\\";
        CreateDirectoryA(path.c_str(), nullptr);
        start = end + 1;
    }
}

}  // namespace chooser
}  // namespace zevtest
