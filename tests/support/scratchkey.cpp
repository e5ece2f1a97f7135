/*
 * Sets up, reads and clears registry keys below HKEY_LOCAL_MACHINE through direct Win32 calls.
 * ScratchKey empties and creates a key named after the running test. FixedKey takes over a given
 * path: a tree that is already there is copied to a holding key below the scratch root, and the
 * destructor copies it back. The value helpers open and close the key on each call, so they share
 * no handle with each other or with the two fixtures.
 */
#include "support/scratchkey.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/regscratch.h"

namespace zevtest {

const char* const kScratchRoot = "SOFTWARE\\ZEVTest";

namespace {

// Closes a key handle at the end of a scope.
class KeyHandle {
public:
    KeyHandle() = default;
    ~KeyHandle()
    {
        if (m_Key) RegCloseKey(m_Key);
    }
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;
    // Meant for one open per object: a second one would overwrite the first handle without closing
    // it.
    HKEY* Out() { return &m_Key; }
    HKEY Get() const { return m_Key; }

private:
    HKEY m_Key = nullptr;
};

std::string CurrentTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "global";
    // Parameterized tests have slashes in their names, and a backslash would nest keys:
    // "Inst/Suite.Case/0" becomes "Inst_Suite.Case_0", a single key.
    for (char& c : name)
        if (c == '/' || c == '\\') c = '_';
    return name;
}

// Copies every value and subkey of source into target (both open).
bool CopyRegTree(HKEY source, HKEY target)
{
    // Values are copied first, then subkeys by recursion. A value name too long for the 256-byte
    // buffer ends the copy with false, and what was copied by then stays in target.
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameLength = sizeof name, type = 0, size = 0;
        LONG result = RegEnumValueA(source, i, name, &nameLength, nullptr, &type, nullptr, &size);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS) return false;
        // The spare byte keeps data() from being null for an empty value; given a null pointer,
        // the call would report the size and copy nothing.
        std::vector<BYTE> data(size + 1);
        // The first call replaced the buffer size with the length of the name, so it is set again.
        nameLength = sizeof name;
        if (RegEnumValueA(source, i, name, &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS ||
            RegSetValueExA(target, name, 0, type, data.data(), size) != ERROR_SUCCESS)
            return false;
    }
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameLength = sizeof name;
        LONG result = RegEnumKeyExA(source, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        KeyHandle from, to;
        if (result != ERROR_SUCCESS || RegOpenKeyExA(source, name, 0, KEY_READ, from.Out()) != ERROR_SUCCESS ||
            RegCreateKeyExA(target, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, to.Out(), nullptr) != ERROR_SUCCESS ||
            !CopyRegTree(from.Get(), to.Get()))
            return false;
    }
    return true;
}

// Merges into a key that already exists: values found only in the target survive. FixedKey
// therefore deletes the target tree before each copy.
bool CopyRegTree(const std::string& from, const std::string& to)
{
    KeyHandle source, target;
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE, from.c_str(), 0, KEY_READ, source.Out()) == ERROR_SUCCESS &&
           RegCreateKeyExA(HKEY_LOCAL_MACHINE, to.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, target.Out(),
                           nullptr) == ERROR_SUCCESS &&
           CopyRegTree(source.Get(), target.Get());
}

// Removes the key when nothing is left in it (the scratch root, the folder of keys put aside).
void RemoveKeyIfEmpty(const std::string& path)
{
    {
        // The inner scope closes this handle before the key is deleted.
        KeyHandle key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS) return;
        // Both counts start at 1, so a failed query reads as "not empty" and the key stays. Values
        // have to be checked here because RegDeleteKeyA refuses only a key that has subkeys.
        DWORD subKeys = 1, values = 1;
        RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                         nullptr, nullptr, nullptr);
        if (subKeys != 0 || values != 0) return;
    }
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
}

}  // namespace

bool RegKeyPresent(const std::string& path)
{
    KeyHandle key;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, key.Out());
    return result == ERROR_SUCCESS || result == ERROR_ACCESS_DENIED;
}

RawValue QueryRawValue(const std::string& path, const std::string& name)
{
    RawValue value;
    KeyHandle key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, key.Out()) != ERROR_SUCCESS) return value;
    DWORD size = 0;
    if (RegQueryValueExA(key.Get(), name.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS) return value;
    std::vector<BYTE> data(size + 1);
    // A value that grew since its size was asked makes this call fail. Then exists stays false
    // although type is already filled, so callers go by exists.
    if (RegQueryValueExA(key.Get(), name.c_str(), nullptr, &value.type, data.data(), &size) != ERROR_SUCCESS)
        return value;
    value.exists = true;
    value.bytes.assign(reinterpret_cast<const char*>(data.data()), size);
    return value;
}

// The bytes are passed on as given. Text needs its own terminating zero, which SetTextValue adds:
// "abc" goes in as 4 bytes.
bool SetRawValue(const std::string& path, const std::string& name, DWORD type, const std::string& bytes)
{
    KeyHandle key;
    return RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(),
                           nullptr) == ERROR_SUCCESS &&
           RegSetValueExA(key.Get(), name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

bool SetDwordValue(const std::string& path, const std::string& name, DWORD number)
{
    return SetRawValue(path, name, REG_DWORD, DwordBytes(number));
}

bool SetTextValue(const std::string& path, const std::string& name, const std::string& text, DWORD type)
{
    return SetRawValue(path, name, type, text + std::string(1, '\0'));
}

void DeleteRawValue(const std::string& path, const std::string& name)
{
    KeyHandle key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, key.Out()) == ERROR_SUCCESS)
        RegDeleteValueA(key.Get(), name.c_str());
}

std::string DwordBytes(DWORD number)
{
    // Takes the lowest byte first: 0x12345678 gives 78 56 34 12.
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((number >> (8 * i)) & 0xFF);
    return bytes;
}

ScratchKey::ScratchKey() : m_Path(std::string(kScratchRoot) + "\\" + CurrentTestName())
{
    // A run that was cut short may have left the key behind with its values.
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, m_Path);
    EXPECT_TRUE(CreateRegistryKey(HKEY_LOCAL_MACHINE, m_Path)) << m_Path;
}

ScratchKey::~ScratchKey()
{
    EXPECT_TRUE(DeleteRegistryTree(HKEY_LOCAL_MACHINE, m_Path)) << "scratch key left behind: " << m_Path;
    // The root stays while another key is in it, such as one FixedKey has put aside.
    RemoveKeyIfEmpty(kScratchRoot);
}

FixedKey::FixedKey(const std::string& path, bool create) : m_Path(path)
{
    // The outermost missing key along the path is the one to remove at the end.
    for (size_t end = 0; end != std::string::npos;) {
        // Tests each longer prefix in turn. For "SOFTWARE\A\B" these are "SOFTWARE", "SOFTWARE\A"
        // and the whole path; if "SOFTWARE\A" is the first one missing, it is recorded and the
        // search ends.
        end = m_Path.find('\\', end + 1);
        std::string part = m_Path.substr(0, end);
        if (!RegKeyPresent(part)) {
            m_OutermostMade = part;
            break;
        }
    }
    // Nothing missing means that the key itself exists. So one of m_OutermostMade and m_AsidePath
    // gets filled and the other stays empty, which tells the destructor what to undo.
    if (m_OutermostMade.empty()) {
        // Put aside what an earlier run or program left there.
        std::string aside = m_Path;
        for (char& c : aside)
            if (c == '\\') c = '_';
        // The path is flattened into one key name: "SOFTWARE\A" waits in "aside\SOFTWARE_A".
        m_AsidePath = std::string(kScratchRoot) + "\\aside\\" + aside;
        DeleteRegistryTree(HKEY_LOCAL_MACHINE, m_AsidePath);
        EXPECT_TRUE(CopyRegTree(m_Path, m_AsidePath)) << "cannot put aside " << m_Path;
        EXPECT_TRUE(DeleteRegistryTree(HKEY_LOCAL_MACHINE, m_Path)) << m_Path;
    }
    if (create) {
        EXPECT_TRUE(CreateRegistryKey(HKEY_LOCAL_MACHINE, m_Path)) << m_Path;
    }
}

FixedKey::~FixedKey()
{
    // The test's own tree goes first, so that none of its values mix with those put back below.
    EXPECT_TRUE(DeleteRegistryTree(HKEY_LOCAL_MACHINE, m_OutermostMade.empty() ? m_Path : m_OutermostMade))
        << "left behind: " << m_Path;
    if (!m_AsidePath.empty()) {
        EXPECT_TRUE(CopyRegTree(m_AsidePath, m_Path)) << "cannot put back " << m_Path;
        DeleteRegistryTree(HKEY_LOCAL_MACHINE, m_AsidePath);
        // The inner folder goes before the root, which is not empty while the folder exists.
        RemoveKeyIfEmpty(std::string(kScratchRoot) + "\\aside");
        RemoveKeyIfEmpty(kScratchRoot);
    }
}

}  // namespace zevtest
