/*
 * Lists a registry subtree as sorted UTF-8 lines, and makes and removes keys whose names the ANSI
 * calls may not be able to express. RegistryTree opens the top key and CollectTree adds a line per
 * subkey and per value, so two states of a tree can be compared as lists. WideNamedKey and
 * SetWideNamedText write through the wide-character calls, while AnsiNames reads names through the
 * ANSI calls and tries each one again. Paths arrive in the ANSI code page and pass through Wide
 * first.
 */
#include "support/regtree.h"

#include <algorithm>
#include <cstdio>

namespace zevtest {

namespace {

std::wstring Wide(const std::string& text)
{
    // One wide character per byte is enough room for the conversion; the result is then cut to the
    // length really written. A failed conversion gives an empty text.
    std::wstring wide(text.size(), L'\0');
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                                     static_cast<int>(wide.size()));
    wide.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return wide;
}

std::string Utf8(const std::wstring& wide)
{
    // The conversion call fails for a length of zero, so an empty text is answered here.
    if (wide.empty()) return std::string();
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                     nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &text[0], length, nullptr, nullptr);
    return text;
}

// An open key handle, closed at the end of the scope.
class WideKey {
public:
    WideKey(HKEY root, const std::wstring& path, REGSAM access)
    {
        if (RegOpenKeyExW(root, path.c_str(), 0, access, &m_Key) != ERROR_SUCCESS) m_Key = nullptr;
    }
    ~WideKey()
    {
        if (m_Key) RegCloseKey(m_Key);
    }
    WideKey(const WideKey&) = delete;
    WideKey& operator=(const WideKey&) = delete;
    HKEY Get() const { return m_Key; }

private:
    HKEY m_Key = nullptr;
};

// Lines are relative to the key where the walk began, whose own prefix is empty. Values come
// before subkeys here, but RegistryTree sorts everything at the end.
void CollectTree(HKEY key, const std::string& prefix, std::vector<std::string>& lines)
{
    // On the heap: value names may have 16383 characters, and the walk may go deep.
    std::vector<wchar_t> name(16384);
    for (DWORD i = 0;; ++i) {
        // The first call learns the data size, the second reads the same index again with a buffer
        // that fits. The name length has to be restored in between, as the first call overwrote
        // it.
        DWORD nameLength = static_cast<DWORD>(name.size()), type = 0, size = 0;
        if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        // One spare byte, so that a value without data still gets a real buffer and not a null
        // pointer.
        std::vector<BYTE> data(size + 1);
        nameLength = static_cast<DWORD>(name.size());
        if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            break;
        // A REG_DWORD value N of 4 in the key A gives "A: N = 4 04000000": the type number, then
        // the data in hex without gaps.
        std::string line = prefix + ": " + Utf8(name.data()) + " = " + std::to_string(type) + " ";
        for (DWORD b = 0; b < size; ++b) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x", data[b]);
            line += hex;
        }
        lines.push_back(line);
    }
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // Without this case the keys at the top would begin with a backslash.
        std::string sub = prefix.empty() ? Utf8(name.data()) : prefix + "\\" + Utf8(name.data());
        lines.push_back(sub);
        // A subkey that cannot be opened keeps the line just added, with nothing listed below it.
        WideKey child(key, name.data(), KEY_READ);
        if (child.Get()) CollectTree(child.Get(), sub, lines);
    }
}

// Removes name below parent with everything below it, by the wide-character calls.
void DeleteWideTree(HKEY parent, const std::wstring& name)
{
    {
        // The name may be a whole path, as the destructor of WideNamedKey passes it. The handle is
        // closed at the end of this scope, before the key is deleted.
        WideKey key(parent, name, KEY_ALL_ACCESS);
        wchar_t child[256];
        DWORD length = 256;
        while (key.Get() && RegEnumKeyExW(key.Get(), 0, child, &length, nullptr, nullptr, nullptr, nullptr) ==
                                ERROR_SUCCESS) {
            // Entry 0 is taken each time because the next subkey moves up. The check below ends
            // the loop when the child survived.
            DeleteWideTree(key.Get(), child);
            length = 256;
            if (WideKey(key.Get(), child, KEY_READ).Get()) break;  // could not delete: give up
        }
    }
    RegDeleteKeyW(parent, name.c_str());
}

}  // namespace

std::vector<std::string> RegistryTree(HKEY root, const std::string& path)
{
    std::vector<std::string> lines;
    WideKey key(root, Wide(path), KEY_READ);
    // A missing key and an empty one both give an empty list.
    if (key.Get()) CollectTree(key.Get(), "", lines);
    std::sort(lines.begin(), lines.end());
    return lines;
}

WideNamedKey::WideNamedKey(HKEY root, const std::string& parent, const std::wstring& name)
    : m_Root(root), m_Path(Wide(parent) + L"\\" + name), m_Made(false)
{
    HKEY key = nullptr;
    // Also true when the key existed before. Missing parents are created along with it.
    m_Made = RegCreateKeyExW(root, m_Path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
             ERROR_SUCCESS;
    // No handle is held while the object lives, so the key stays free for the code under test.
    if (key) RegCloseKey(key);
}

// Removes the key with everything below it, whether or not this object made it; parents stay.
WideNamedKey::~WideNamedKey() { DeleteWideTree(m_Root, m_Path); }

bool SetWideNamedText(HKEY root, const std::string& path, const std::wstring& name, const std::string& text)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, Wide(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    std::wstring data = Wide(text);
    // The size is in bytes and includes the terminating zero: "ab" takes (2 + 1) * 2 = 6.
    LONG result = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                 static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

std::vector<AnsiName> AnsiNames(HKEY root, const std::string& path, bool values)
{
    std::vector<AnsiName> names;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD length = sizeof name;
        // A character outside the ANSI code page comes back as a substitute, so the name given
        // here may differ from the stored one.
        LONG result = values ? RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr)
                             : RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result != ERROR_SUCCESS) break;
        bool reachable = false;
        if (values) {
            // Asks for neither type nor data, only whether the value is found under the name just
            // listed. With a substituted character the lookup normally fails, and reachable stays
            // false.
            reachable = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        } else {
            HKEY sub = nullptr;
            reachable = RegOpenKeyExA(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS;
            if (sub) RegCloseKey(sub);
        }
        names.push_back({name, reachable});
    }
    RegCloseKey(key);
    return names;
}

}  // namespace zevtest
