#pragma once
// Registry fixtures of the tests: a private scratch key per test, direct registry access that
// bypasses the program's classes (to set up and to check), and the process's handle count.

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace zevtest {

// <root>\Software\ZEVTest\<suite.test> (SOFTWARE under HKEY_LOCAL_MACHINE), deleted with
// everything below it before the test and again at destruction; it exists in between.
class RegScratch {
public:
    explicit RegScratch(HKEY root = HKEY_CURRENT_USER);
    ~RegScratch();
    RegScratch(const RegScratch&) = delete;
    RegScratch& operator=(const RegScratch&) = delete;

    HKEY Root() const { return m_Root; }
    const std::string& Path() const { return m_Path; }        // relative to the root
    std::string PathOf(const std::string& sub) const;         // Path() joined with sub
    HKEY Key() const { return m_Key; }                        // the scratch key, all access

    // Direct access below the scratch key ("" is the scratch key itself).
    void CreateKey(const std::string& sub) const;
    bool KeyExists(const std::string& sub) const;
    void SetValue(const std::string& sub, const std::string& name, DWORD type, const std::string& bytes) const;
    void SetText(const std::string& sub, const std::string& name, const std::string& text) const;  // REG_SZ, with its zero
    void SetNumber(const std::string& sub, const std::string& name, DWORD number) const;
    // False when the value cannot be read; else its type and bytes as stored.
    bool QueryValue(const std::string& sub, const std::string& name, DWORD* type, std::string* bytes) const;
    bool ValueExists(const std::string& sub, const std::string& name) const;
    std::string KeyClass(const std::string& sub) const;
    std::vector<std::string> SubKeys(const std::string& sub) const;

private:
    HKEY m_Root;
    std::string m_Path;
    HKEY m_Key;
};

// Deletes path under root with everything below it; nothing when it does not exist.
bool DeleteRegistryTree(HKEY root, const std::string& path);  // true when the key is gone
// Creates path below root with its missing parents; true on success.
bool CreateRegistryKey(HKEY root, const std::string& path);

// The number of handles of all kinds this process holds, from the system's handle table;
// -1 when the system cannot tell.
long CountProcessHandles();

// The texts of a REG_MULTI_SZ list up to its first empty text.
std::vector<std::string> SplitMultiSz(const std::string& bytes);
// Texts joined into list data: each with its zero, and one more zero at the end.
// Bytes of the given values, as a value's data.
std::string Bytes(std::initializer_list<int> values);

std::string MakeMultiSz(const std::vector<std::string>& texts);

}  // namespace zevtest
