#pragma once
// Registry helpers of the key class's tests that see keys as the system holds them: the whole
// tree below a key for before-and-after comparisons, and keys and values whose names the
// program's ANSI calls cannot give back (names outside the code page), read and removed through
// the wide-character calls.

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

namespace zevtest {

// Every key and value below path, one line each, sorted: "Sub\Deeper" for a key and
// "Sub\Deeper: name = type bytes-in-hex" for a value (names as UTF-8, relative to path).
// Empty when path cannot be opened.
std::vector<std::string> RegistryTree(HKEY root, const std::string& path);

// A key named by a wide-character name below parent, created (with its missing parents) for the
// life of the object and removed with everything below it at the end.
class WideNamedKey {
public:
    WideNamedKey(HKEY root, const std::string& parent, const std::wstring& name);
    ~WideNamedKey();
    WideNamedKey(const WideNamedKey&) = delete;
    WideNamedKey& operator=(const WideNamedKey&) = delete;

    bool Made() const { return m_Made; }

private:
    HKEY m_Root;
    std::wstring m_Path;
    bool m_Made;
};

// Writes a REG_SZ value with a wide-character name; true on success.
bool SetWideNamedText(HKEY root, const std::string& path, const std::wstring& name, const std::string& text);

// The names the ANSI enumeration gives for the subkeys (or, with values true, the values) of
// path, in the order of the enumeration, and whether each name opens (or queries) anything: the
// precondition of the tests that need a name the ANSI calls cannot reach.
struct AnsiName {
    std::string name;
    bool reachable;
    bool operator==(const AnsiName& o) const { return name == o.name && reachable == o.reachable; }
    friend std::ostream& operator<<(std::ostream& out, const AnsiName& n)
    {
        return out << "'" << n.name << (n.reachable ? "' reachable" : "' unreachable");
    }
};
std::vector<AnsiName> AnsiNames(HKEY root, const std::string& path, bool values);

}  // namespace zevtest
