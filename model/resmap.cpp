#include "model/resmap.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "infra/debugfile.h"
#include "infra/handle.h"
#include "infra/textutil.h"
#include "model/resdecode.h"

namespace {

const char kResourceMapPath[] = "HARDWARE\\RESOURCEMAP";
const size_t kPathBufferSize = 256;      // key paths of at most 255 characters are walked
const DWORD kSubkeyNameSize = 80;        // subkey names of at most 79 characters
const DWORD kValueNameSize = 256;
const DWORD kValueDataSize = 1024;

// The seven I/O ranges of the ISA cards with the E5 chip set, as offsets from the base, in the
// order they are checked.
struct E5Range { uint32_t offset, length; };
const E5Range kE5Ranges[] = {
    {0x1800, 4}, {0x1000, 31}, {0x1400, 28}, {0x400, 28}, {0x800, 31}, {0xC00, 28}, {0x0, 31},
};

// A singly linked list that owns its entries and their owner texts.
template <class Entry>
class EntryList {
public:
    EntryList() = default;
    EntryList(const EntryList&) = delete;
    EntryList& operator=(const EntryList&) = delete;
    ~EntryList() { Clear(); }

    const Entry* First() const { return m_Head; }

    // Appends a copy of entry with its own copy of owner; an entry that finds no memory is dropped.
    void Append(const Entry& entry, const char* owner)
    {
        Entry* added = new (std::nothrow) Entry(entry);
        char* ownerCopy = new (std::nothrow) char[strlen(owner) + 1];
        if (!added || !ownerCopy) {
            delete added;
            delete[] ownerCopy;
            return;
        }
        strcpy(ownerCopy, owner);
        added->owner = ownerCopy;
        added->next = nullptr;
        if (m_Tail)
            m_Tail->next = added;
        else
            m_Head = added;
        m_Tail = added;
    }

    void Clear()
    {
        while (m_Head) {
            Entry* next = m_Head->next;
            delete[] m_Head->owner;
            delete m_Head;
            m_Head = next;
        }
        m_Tail = nullptr;
    }

private:
    Entry* m_Head = nullptr;
    Entry* m_Tail = nullptr;
};

EntryList<QResIoRange> g_IoRanges;
EntryList<QResInterrupt> g_Interrupts;
char* g_KeyPath = nullptr;  // the key being walked; from QResOpen to QResClose

void AddEntries(const DecodedResources& found, const char* owner)
{
    for (const ResPortRange& port : found.ports)
        g_IoRanges.Append({nullptr, port.shareDisposition, port.start, port.length, nullptr}, owner);
    for (const ResInterrupt& irq : found.interrupts)
        g_Interrupts.Append({nullptr, irq.shareDisposition, irq.level, nullptr}, owner);
}

// Reads the resource lists of the key at path: the values of type REG_RESOURCE_LIST whose name
// contains ".Raw". The first value that cannot be read (one larger than the data buffer among
// them) ends the key's values.
void ReadResourceValues(const char* path)
{
    KeyHandle key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS) return;
    for (DWORD i = 0;; ++i) {
        char name[kValueNameSize];
        DWORD nameLength = sizeof name;
        DWORD type = 0;
        unsigned char data[kValueDataSize];
        DWORD dataLength = sizeof data;
        if (RegEnumValueA(key.Get(), i, name, &nameLength, nullptr, &type, data, &dataLength) != ERROR_SUCCESS) break;
        if (type != REG_RESOURCE_LIST || !strstr(name, ".Raw")) continue;
        DecodedResources found;
        DecodeResourceList(data, dataLength, &found);  // a cut list still gives what lies within it
        AddEntries(found, path);
    }
}

// Walks the key whose path (length characters) is in g_KeyPath: its subkeys first, and the
// values only of a key without subkeys. A key that cannot be opened is skipped.
void WalkKey(size_t length)
{
    bool hasSubkeys = false;
    {
        KeyHandle key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_KeyPath, 0, KEY_ENUMERATE_SUB_KEYS, key.Receive()) != ERROR_SUCCESS)
            return;
        for (DWORD i = 0;; ++i) {
            char name[kSubkeyNameSize];
            DWORD nameLength = sizeof name;
            LONG result = RegEnumKeyExA(key.Get(), i, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
            if (result == ERROR_MORE_DATA) {
                hasSubkeys = true;  // a name too long for us: that subkey is not walked
                continue;
            }
            if (result != ERROR_SUCCESS) break;
            hasSubkeys = true;
            size_t subLength = length + 1 + nameLength;
            if (subLength >= kPathBufferSize) continue;  // the path would pass 255 characters
            g_KeyPath[length] = '\\';
            memcpy(g_KeyPath + length + 1, name, nameLength + 1);
            WalkKey(subLength);
            g_KeyPath[length] = '\0';
        }
    }
    if (!hasSubkeys) ReadResourceValues(g_KeyPath);
}

void FreeKeyPath()
{
    delete[] g_KeyPath;
    g_KeyPath = nullptr;
}

void CopyOwner(char* owner, size_t ownerSize, const char* text)
{
    if (owner && ownerSize > 0) CopyText(owner, ownerSize, text);
}

}  // namespace

int QResOpen()
{
    DebugLog().PrintLine("QResOpen");
    g_IoRanges.Clear();
    g_Interrupts.Clear();
    FreeKeyPath();
    g_KeyPath = new (std::nothrow) char[kPathBufferSize];
    if (!g_KeyPath) {
        DebugLog().PrintLine("Fehler HARDWARE\\RESOURCEMAP");
        return 1;
    }
    CopyText(g_KeyPath, kPathBufferSize, kResourceMapPath);
    WalkKey(strlen(g_KeyPath));
    return 0;
}

void QResClose()
{
    DebugLog().PrintLine("QResClose");
    g_IoRanges.Clear();
    g_Interrupts.Clear();
    FreeKeyPath();
}

const QResIoRange* QResFirstIoRange() { return g_IoRanges.First(); }
const QResInterrupt* QResFirstInterrupt() { return g_Interrupts.First(); }

bool QResIsInterruptAvail(uint32_t irq, bool allowShared, char* owner, size_t ownerSize)
{
    DebugLog().Print("QResIsInterruptAvail: %x ", irq);
    for (const QResInterrupt* entry = g_Interrupts.First(); entry; entry = entry->next) {
        if (entry->level != irq) continue;
        if (allowShared && entry->shareDisposition == kResourceShared) continue;
        CopyOwner(owner, ownerSize, entry->owner);
        DebugLog().PrintLine("belegt: %s", entry->owner);
        return false;
    }
    DebugLog().PrintLine("frei");
    return true;
}

bool QResIsIoSpaceAvail(uint32_t base, uint32_t length, bool allowShared, char* owner, size_t ownerSize)
{
    DebugLog().Print("QResIsIoSpaceAvail: %x, %x ", base, length);
    // 64-bit sums: a range at the top of the address space must not wrap around to 0.
    const uint64_t end = static_cast<uint64_t>(base) + length;
    for (const QResIoRange* entry = g_IoRanges.First(); entry; entry = entry->next) {
        const uint64_t entryEnd = static_cast<uint64_t>(entry->start) + entry->length;
        bool overlaps = entry->start < end && entryEnd > base;
        if (!overlaps) continue;
        if (allowShared && entry->shareDisposition == kResourceShared) continue;
        CopyOwner(owner, ownerSize, entry->owner);
        DebugLog().PrintLine("belegt: %s", entry->owner);
        return false;
    }
    DebugLog().PrintLine("frei");
    return true;
}

bool QResIsIoSpaceAvailE5(uint32_t base, char* owner, size_t ownerSize)
{
    DebugLog().PrintLine("QResIsIoSpaceAvailE5");
    for (const E5Range& range : kE5Ranges)
        if (!QResIsIoSpaceAvail(base + range.offset, range.length, false, owner, ownerSize)) return false;
    return true;
}
