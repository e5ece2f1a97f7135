/*
 * Gives each test a registry key of its own, named after the running test, and direct Win32 access
 * below it. RegScratch removes leftovers, creates the key and holds it open until its destructor
 * closes and deletes it. Most of its helpers open a handle of their own for each call through
 * OpenKey, with just the access they need, and depend on m_Root and m_Path rather than on the held
 * handle. The free functions delete and create keys, count the process's handles and build or
 * split value data.
 */
#include "support/regscratch.h"

#include <gtest/gtest.h>

namespace zevtest {

namespace {

std::string ScratchName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no test info, and all such callers share the name "global".
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "global";
    // Parameterized tests have names with slashes, such as "Suite/Case.Name/0". A backslash would
    // split the name into nested keys.
    for (char& c : name)
        if (c == '/' || c == '\\') c = '_';
    return name;
}

// An open key handle, closed at the end of the scope.
class OpenKey {
public:
    OpenKey(HKEY root, const std::string& path, REGSAM access) : m_Key(nullptr)
    {
        // A failed open leaves the handle null; callers see this through Get(), and the destructor
        // then closes nothing.
        if (RegOpenKeyExA(root, path.c_str(), 0, access, &m_Key) != ERROR_SUCCESS) m_Key = nullptr;
    }
    ~OpenKey()
    {
        if (m_Key) RegCloseKey(m_Key);
    }
    // A copy would close the same handle a second time.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY Get() const { return m_Key; }

private:
    HKEY m_Key;
};

}  // namespace

bool DeleteRegistryTree(HKEY root, const std::string& path)
{
    {
        // The inner scope closes this handle before the key itself is deleted. Subkeys have to go
        // first, because RegDeleteKeyA refuses a key that still has any.
        OpenKey key(root, path, KEY_ALL_ACCESS);
        if (key.Get()) {
            char name[256];
            DWORD length = sizeof name;
            // Always entry 0: each deletion moves the next subkey into its place.
            while (RegEnumKeyExA(key.Get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
                // The result is not used; reopening the child below shows whether it is still
                // there. Without that check an undeletable child would stay entry 0 and the loop
                // would never end.
                DeleteRegistryTree(key.Get(), name);
                length = sizeof name;
                if (OpenKey(key.Get(), name, KEY_READ).Get()) break;  // could not delete: give up
            }
        }
    }
    // Also a key that refuses to be opened (an empty access list) can be deleted when it is a leaf.
    LONG result = RegDeleteKeyA(root, path.c_str());
    // A path that was missing from the start counts as success. A key that kept a subkey gives
    // false.
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool CreateRegistryKey(HKEY root, const std::string& path)
{
    HKEY key;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // Only the key's existence is wanted. A key that was there already is opened by the call and
    // also counts as success.
    RegCloseKey(key);
    return true;
}

RegScratch::RegScratch(HKEY root)
    : m_Root(root),
      m_Path(std::string(root == HKEY_LOCAL_MACHINE ? "SOFTWARE" : "Software") + "\\ZEVTest\\" + ScratchName()),
      m_Key(nullptr)
{
    // A run that was broken off may have left keys behind; the test must start from an empty one.
    DeleteRegistryTree(m_Root, m_Path);
    LONG result = RegCreateKeyExA(m_Root, m_Path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_Key, nullptr);
    if (result != ERROR_SUCCESS) {
        m_Key = nullptr;
        // The ASSERT macros return from the function and cannot be used in a constructor. This
        // marks the test as failed but lets it continue, with Key() null.
        ADD_FAILURE() << "cannot create the scratch key " << m_Path << ": " << result;
    }
}

RegScratch::~RegScratch()
{
    // Closed before the deletion, since Windows keeps a deleted key around until its last handle
    // is closed.
    if (m_Key) RegCloseKey(m_Key);
    DeleteRegistryTree(m_Root, m_Path);
}

std::string RegScratch::PathOf(const std::string& sub) const { return sub.empty() ? m_Path : m_Path + "\\" + sub; }

void RegScratch::CreateKey(const std::string& sub) const
{
    HKEY key = nullptr;
    LONG result = RegCreateKeyExA(m_Root, PathOf(sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    ASSERT_EQ(ERROR_SUCCESS, result) << sub;
    RegCloseKey(key);
}

bool RegScratch::KeyExists(const std::string& sub) const
{
    // Also false for a key that exists but refuses query access.
    return OpenKey(m_Root, PathOf(sub), KEY_QUERY_VALUE).Get() != nullptr;
}

void RegScratch::SetValue(const std::string& sub, const std::string& name, DWORD type, const std::string& bytes) const
{
    // Makes the key and its parents when needed, so a test can set a value without creating its
    // key first.
    CreateKey(sub);
    OpenKey key(m_Root, PathOf(sub), KEY_SET_VALUE);
    // The bytes are stored exactly as given, with no zero added and no check against the type, so
    // odd data can be set up too.
    LONG result = RegSetValueExA(key.Get(), name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size()));
    ASSERT_EQ(ERROR_SUCCESS, result) << sub << " " << name;
}

void RegScratch::SetText(const std::string& sub, const std::string& name, const std::string& text) const
{
    // The size plus one takes in the terminating zero: "ab" is stored as three bytes.
    SetValue(sub, name, REG_SZ, std::string(text.c_str(), text.size() + 1));
}

void RegScratch::SetNumber(const std::string& sub, const std::string& name, DWORD number) const
{
    // The number's four bytes as they lie in memory: 4 is stored as 04 00 00 00.
    SetValue(sub, name, REG_DWORD, std::string(reinterpret_cast<const char*>(&number), sizeof number));
}

bool RegScratch::QueryValue(const std::string& sub, const std::string& name, DWORD* type, std::string* bytes) const
{
    OpenKey key(m_Root, PathOf(sub), KEY_QUERY_VALUE);
    // The first call asks only for the size, the second fetches the data into a buffer of that
    // size. The caller's bytes are written only after both succeed.
    DWORD size = 0;
    if (!key.Get() || RegQueryValueExA(key.Get(), name.c_str(), nullptr, type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    std::string data(size, '\0');
    if (RegQueryValueExA(key.Get(), name.c_str(), nullptr, type, reinterpret_cast<BYTE*>(&data[0]), &size) !=
        ERROR_SUCCESS)
        return false;
    data.resize(size);
    *bytes = data;
    return true;
}

bool RegScratch::ValueExists(const std::string& sub, const std::string& name) const
{
    DWORD type = 0;
    std::string bytes;
    return QueryValue(sub, name, &type, &bytes);
}

std::string RegScratch::KeyClass(const std::string& sub) const
{
    OpenKey key(m_Root, PathOf(sub), KEY_QUERY_VALUE);
    char name[256] = "";
    DWORD length = sizeof name;
    // "?" tells a key that could not be queried from one whose class is empty.
    if (!key.Get() || RegQueryInfoKeyA(key.Get(), name, &length, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return "?";
    return name;
}

std::vector<std::string> RegScratch::SubKeys(const std::string& sub) const
{
    std::vector<std::string> names;
    OpenKey key(m_Root, PathOf(sub), KEY_ENUMERATE_SUB_KEYS);
    char name[256];
    DWORD length = sizeof name;
    // The step resets the length, which each call overwrites. Names come in the registry's own
    // order, and a key that cannot be opened gives an empty list.
    for (DWORD i = 0; key.Get() && RegEnumKeyExA(key.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) ==
                                      ERROR_SUCCESS;
         ++i, length = sizeof name)
        names.push_back(name);
    return names;
}

long CountProcessHandles()
{
    // GetProcessHandleCount answers 0 under Wine; the system handle table (class 16, one
    // entry per handle with the owner's process id) is exact there and on Windows.
    typedef LONG(WINAPI * QuerySystemInformation)(ULONG, PVOID, ULONG, PULONG);
    struct HandleEntry {
        ULONG ownerPid;
        BYTE objectType;
        BYTE flags;
        USHORT handle;
        PVOID object;
        ACCESS_MASK access;
    };
    // The table is declared with one entry, but as many as count says follow it in the buffer.
    struct HandleTable {
        ULONG count;
        HandleEntry entries[1];
    };
    // Looked up by name at run time, and only once because it is static; without the function the
    // count is -1.
    static QuerySystemInformation query = reinterpret_cast<QuerySystemInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return -1;
    // The table lists the handles of all processes, so its size does not depend on this one. The
    // buffer starts at 65536 bytes and grows fourfold after each failure, to 262144, then 1048576,
    // for at most eight tries.
    std::vector<BYTE> buffer(1 << 16);
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG needed = 0;
        LONG status = query(16, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == 0) {
            const HandleTable* table = reinterpret_cast<const HandleTable*>(buffer.data());
            long own = 0;
            for (ULONG i = 0; i < table->count; ++i)
                if (table->entries[i].ownerPid == GetCurrentProcessId()) ++own;
            return own;
        }
        buffer.resize(buffer.size() * 4);  // the table did not fit
    }
    return -1;
}

std::vector<std::string> SplitMultiSz(const std::string& bytes)
{
    std::vector<std::string> texts;
    size_t start = 0;
    // Reads a, 0, b, 0, 0 as "a" and "b". A last text without its zero is taken up to the end of
    // the bytes.
    while (start < bytes.size() && bytes[start] != '\0') {
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos) end = bytes.size();
        texts.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return texts;
}

std::string MakeMultiSz(const std::vector<std::string>& texts)
{
    std::string bytes;
    // The zero is added as a character; as a string literal it would add nothing. {"a", "b"}
    // becomes a, 0, b, 0, 0, and an empty list becomes a single zero.
    for (const std::string& text : texts) bytes += text + '\0';
    return bytes + '\0';
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    // Values are ints so that 0xff can be written in the braces without a narrowing error; zeros
    // are kept as bytes.
    for (int v : values) bytes += static_cast<char>(v);
    return bytes;
}

}  // namespace zevtest
