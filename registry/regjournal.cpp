#include "registry/regjournal.h"

#include <utility>
#include <vector>

#include "infra/debugfile.h"
#include "infra/journal.h"
#include "infra/handle.h"

namespace {

std::vector<std::pair<HKEY, std::string>> g_OpenKeys;

const char* RootName(HKEY key)
{
    if (key == HKEY_LOCAL_MACHINE) return "HKLM";
    if (key == HKEY_CURRENT_USER) return "HKCU";
    if (key == HKEY_CLASSES_ROOT) return "HKCR";
    if (key == HKEY_USERS) return "HKU";
    return nullptr;
}

std::string Below(const std::string& parent, const char* name)
{
    if (parent.empty()) return std::string();
    if (!name || !*name) return parent;
    return parent + "\\" + name;
}

// Every value of the key, as it is now.
bool ReadAllValues(HKEY key, std::vector<JournalValue>* values)
{
    for (DWORD index = 0;; ++index) {
        char name[16384];
        DWORD nameLength = sizeof name;
        LONG result = RegEnumValueA(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) return true;
        if (result != ERROR_SUCCESS) return false;
        JournalValue value;
        if (!JournalReadValue(key, name, &value)) return false;
        values->push_back(value);
    }
}

LONG Refused(const char* what, const std::string& path)
{
    DebugLog().PrintLine("Journal: %s '%s' nicht aufgeschrieben, die \xc4nderung unterbleibt", what, path.c_str());
    return ERROR_WRITE_FAULT;
}

// The keys of the tree at path below root, deepest first, each with its values.
LONG RecordTree(HKEY root, const char* path, const std::string& fullName)
{
    KeyHandle key;
    LONG result = RegOpenKeyExA(root, path, 0, KEY_READ, key.Receive());
    if (result == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (result != ERROR_SUCCESS) return result;
    std::vector<std::string> children;
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD length = sizeof name;
        result = RegEnumKeyExA(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS) return result;
        children.push_back(name);
    }
    for (const std::string& child : children) {
        result = RecordTree(key.Get(), child.c_str(), fullName + "\\" + child);
        if (result != ERROR_SUCCESS) return result;
    }
    std::vector<JournalValue> values;
    if (!ReadAllValues(key.Get(), &values)) return ERROR_READ_FAULT;
    return JournalRecordKeyGone(fullName.c_str(), values) ? ERROR_SUCCESS : Refused("Schl\xfcssel", fullName);
}

}  // namespace

void RememberKeyName(HKEY key, HKEY root, const char* path)
{
    if (!key) return;
    ForgetKeyName(key);
    g_OpenKeys.emplace_back(key, Below(KeyNameOf(root), path));
}

void ForgetKeyName(HKEY key)
{
    for (size_t i = 0; i < g_OpenKeys.size(); ++i) {
        if (g_OpenKeys[i].first == key) {
            g_OpenKeys.erase(g_OpenKeys.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

std::string KeyNameOf(HKEY key)
{
    if (const char* root = RootName(key)) return root;
    for (const auto& open : g_OpenKeys)
        if (open.first == key) return open.second;
    return std::string();
}

LONG JournalBeforeCreateKey(HKEY parent, const char* name)
{
    if (!JournalIsActive()) return ERROR_SUCCESS;
    std::string path = Below(KeyNameOf(parent), name);
    if (path.empty()) {
        DebugLog().PrintLine("Journal: Schl\xfcssel '%s' ohne bekannten Pfad", name ? name : "");
        return ERROR_SUCCESS;
    }
    if (!JournalNeedsRecordFor(path.c_str())) return ERROR_SUCCESS;
    // Only a key that is not there is new: one that is there but refused to us is not ours.
    HKEY existing = nullptr;
    LONG result = RegOpenKeyExA(parent, name, 0, KEY_QUERY_VALUE, &existing);
    if (result == ERROR_SUCCESS) RegCloseKey(existing);
    if (result != ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    return JournalRecordKeyCreated(path.c_str()) ? ERROR_SUCCESS : Refused("Schl\xfcssel", path);
}

LONG JournalBeforeValueChange(HKEY key, const char* name, bool deleting)
{
    if (!JournalIsActive()) return ERROR_SUCCESS;
    std::string path = KeyNameOf(key);
    if (path.empty()) {
        DebugLog().PrintLine("Journal: Wert '%s' ohne bekannten Schl\xfcssel", name ? name : "");
        return ERROR_SUCCESS;
    }
    if (!JournalNeedsValueRecord(path.c_str(), name)) return ERROR_SUCCESS;
    JournalValue before;
    if (!JournalReadValue(key, name, &before)) return Refused("Wert", path);
    if (deleting && !before.exists) return ERROR_SUCCESS;  // nothing to delete, nothing to undo
    return JournalRecordValue(path.c_str(), before) ? ERROR_SUCCESS : Refused("Wert", path);
}

LONG JournalBeforeDeleteKey(HKEY parent, const char* name)
{
    if (!JournalIsActive()) return ERROR_SUCCESS;
    std::string path = Below(KeyNameOf(parent), name);
    if (path.empty() || !JournalNeedsRecordFor(path.c_str())) return ERROR_SUCCESS;
    return RecordTree(parent, name, path);
}

LONG JournalBeforeSetSecurity(HKEY root, const char* path)
{
    if (!JournalIsActive()) return ERROR_SUCCESS;
    std::string name = Below(KeyNameOf(root), path);
    if (name.empty() || !JournalNeedsRecordFor(name.c_str())) return ERROR_SUCCESS;
    KeyHandle key;
    LONG result = RegOpenKeyExA(root, path, 0, READ_CONTROL, key.Receive());
    if (result != ERROR_SUCCESS) return result;
    DWORD size = 0;
    result = RegGetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, nullptr, &size);
    if (result != ERROR_INSUFFICIENT_BUFFER || size == 0) return result == ERROR_SUCCESS ? ERROR_READ_FAULT : result;
    std::string descriptor(size, '\0');
    result = RegGetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, &descriptor[0], &size);
    if (result != ERROR_SUCCESS) return result;
    descriptor.resize(size);
    return JournalRecordAcl(name.c_str(), descriptor) ? ERROR_SUCCESS : Refused("Zugriffsrechte", name);
}

LONG JournalBeforeTreeRemoval(HKEY root, const char* path)
{
    if (!JournalIsActive()) return ERROR_SUCCESS;
    std::string name = Below(KeyNameOf(root), path);
    if (name.empty() || !JournalNeedsRecordFor(name.c_str())) return ERROR_SUCCESS;
    return RecordTree(root, path, name);
}
