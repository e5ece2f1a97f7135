#pragma once
// A scratch subtree under HKLM\HARDWARE\RESOURCEMAP for tests of the resource map.
//
// The resource map is read whole, so the tests that use it run one at a time: ScratchResourceMap
// holds a named mutex of the prefix for its lifetime (CTest runs test cases as parallel processes).

#include <windows.h>

#include <string>
#include <vector>

#include "support/regscratch.h"

namespace zevtest {

// A scratch subtree HKLM\HARDWARE\RESOURCEMAP\<name>, removed before and after; the
// RESOURCEMAP key itself is removed again when it did not exist before.
class ScratchResourceMap {
public:
    static constexpr const char* kRoot = "HARDWARE\\RESOURCEMAP";

    explicit ScratchResourceMap(const std::string& name = "ZevTest") : m_Name(name)
    {
        m_Lock = CreateMutexA(nullptr, FALSE, "zevtest-resourcemap");
        if (m_Lock) WaitForSingleObject(m_Lock, 120000);
        HKEY root;
        m_RootExisted = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRoot, 0, KEY_READ, &root) == ERROR_SUCCESS;
        if (m_RootExisted) RegCloseKey(root);
        DeleteRegistryTree(HKEY_LOCAL_MACHINE, Path());
    }
    ~ScratchResourceMap()
    {
        Remove();
        if (m_Lock) {
            ReleaseMutex(m_Lock);
            CloseHandle(m_Lock);
        }
    }
    ScratchResourceMap(const ScratchResourceMap&) = delete;
    ScratchResourceMap& operator=(const ScratchResourceMap&) = delete;

    bool RootExisted() const { return m_RootExisted; }
    // The full key path below HKLM of a key of the subtree ("" is the subtree itself).
    std::string Path(const std::string& sub = "") const
    {
        return std::string(kRoot) + "\\" + m_Name + (sub.empty() ? "" : "\\" + sub);
    }
    // Writes value into key sub (created with its parents) with the given type.
    bool Write(const std::string& sub, const std::string& value, const std::vector<unsigned char>& data,
               DWORD type = REG_RESOURCE_LIST) const
    {
        HKEY key = CreateKeyPath(Path(sub));
        if (!key) return false;
        LONG rc = RegSetValueExA(key, value.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
        RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }
    // Removes the subtree (and RESOURCEMAP when this object brought it).
    void Remove() const
    {
        DeleteRegistryTree(HKEY_LOCAL_MACHINE, Path());
        if (!m_RootExisted) DeleteRegistryTree(HKEY_LOCAL_MACHINE, kRoot);
    }

private:
    // Creates the keys of path one by one (the ANSI registry calls take at most 260 characters
    // of path at once, and the tests need longer ones). HARDWARE is volatile (rebuilt at every
    // start), so keys below it must be volatile as well.
    static HKEY CreateKeyPath(const std::string& path)
    {
        HKEY key = HKEY_LOCAL_MACHINE;
        size_t begin = 0;
        while (begin <= path.size()) {
            size_t end = path.find('\\', begin);
            if (end == std::string::npos) end = path.size();
            std::string name = path.substr(begin, end - begin);
            HKEY next = nullptr;
            LONG rc = RegCreateKeyExA(key, name.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                      &next, nullptr);
            if (key != HKEY_LOCAL_MACHINE) RegCloseKey(key);
            if (rc != ERROR_SUCCESS) return nullptr;
            key = next;
            begin = end + 1;
        }
        return key;
    }

    std::string m_Name;
    HANDLE m_Lock = nullptr;
    bool m_RootExisted = false;
};

}  // namespace zevtest
