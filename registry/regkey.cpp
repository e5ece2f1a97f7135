#include "registry/regkey.h"

#include <cstring>
#include <new>

#include "infra/debugfile.h"
#include "infra/textutil.h"
#include "registry/keypath.h"
#include "registry/regjournal.h"

// The fallback of CreateSubKey when the caller gives no security object. Being global, it lives as
// long as the program, so the attributes pointer it hands out stays usable.
CRegSecurity g_RegSecurity;

namespace {

OwnKeyTest g_OwnKeyTest = nullptr;

bool IsPredefinedRoot(HKEY root)
{
    return root == HKEY_LOCAL_MACHINE || root == HKEY_CURRENT_USER || root == HKEY_CLASSES_ROOT ||
           root == HKEY_USERS || root == HKEY_CURRENT_CONFIG;
}

// For the log lines only: on 64-bit Windows the cast cuts the handle to its low 32 bits, so the
// number must not be turned back into a handle.
int HandleNumber(HKEY key) { return static_cast<int>(reinterpret_cast<INT_PTR>(key)); }

const char* OrNull(const char* text) { return text ? text : "NULL"; }

const char* TrueFalse(bool value) { return value ? "TRUE" : "FALSE"; }

// A copy of text on the heap, or null when no memory is left.
char* CopyOnHeap(const char* text, size_t length)
{
    // length counts the characters without the terminating zero and may be shorter than text:
    // CreateSubKey copies just the 8 characters "Software" out of "Software\Vendor". The caller
    // frees the copy with delete[].
    char* copy = new (std::nothrow) char[length + 1];
    if (!copy) return nullptr;
    memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

const char* TypeName(DWORD type)
{
    // Names some of the types for which GetCurrentValue has no value class; the rest are logged by
    // the default text.
    switch (type) {
    case REG_NONE: return "REG_NONE";
    case REG_DWORD_BIG_ENDIAN: return "REG_DWORD_BIG_ENDIAN";
    case REG_LINK: return "REG_LINK";
    case REG_RESOURCE_LIST: return "REG_RESOURCE_LIST";
    default: return "unbekannt";
    }
}

// Security identifiers and the access list of CRegKey::ChangeRights, freed on every path.
struct RightsParts {
    PSID interactive = nullptr;
    PSID administrators = nullptr;
    PACL acl = nullptr;
    // Each part goes back to the allocator it came from: the list was made with LocalAlloc, the
    // identifiers with AllocateAndInitializeSid. Parts that were not reached are still null and
    // are skipped.
    ~RightsParts()
    {
        if (acl) LocalFree(acl);
        if (administrators) FreeSid(administrators);
        if (interactive) FreeSid(interactive);
    }
};

}  // namespace

// ------------------------------------------------------------------------- opening, closing

void SetOwnKeyTest(OwnKeyTest test) { g_OwnKeyTest = test; }

CRegKey::CRegKey(HKEY root, const char* path, REGSAM access)
    : m_hRoot(root), m_Path(nullptr), m_hTopRoot(nullptr), m_FullPath(nullptr), m_Access(access), m_hKey(nullptr),
      m_Values(), m_ValueType(0), m_SubKeys()
{
    if (IsPredefinedRoot(root)) {
        m_hTopRoot = root;
        m_FullPath = CopyOnHeap(path ? path : "", path ? strlen(path) : 0);
    }
    Construct(path, access);
}

CRegKey::CRegKey(const CRegKey& parent, const char* path, REGSAM access)
    : m_hRoot(parent.m_hKey), m_Path(nullptr), m_hTopRoot(nullptr), m_FullPath(nullptr), m_Access(access),
      m_hKey(nullptr), m_Values(), m_ValueType(0), m_SubKeys()
{
    char full[1024];
    if (parent.m_hTopRoot && parent.m_FullPath && path &&
        JoinKeyPath(full, sizeof full, {parent.m_FullPath, path})) {
        m_hTopRoot = parent.m_hTopRoot;
        m_FullPath = CopyOnHeap(full, strlen(full));
    }
    Construct(path, access);
}

void CRegKey::Construct(const char* path, REGSAM access)
{
    m_FoundPath[0] = '\0';
    DebugLog().PrintLine("----------------------");
    if (path) {
        DebugLog().PrintLine("Pfad: '%s'", path);
        m_Path = CopyOnHeap(path, strlen(path));
        if (!m_Path) {
            SetLastError(RegErr::MemLow);
            return;
        }
    } else {
        DebugLog().PrintLine("Kein Pfad");
    }
    Open(access);
}

CRegKey::~CRegKey()
{
    Close();
    delete[] m_Path;
    delete[] m_FullPath;
}

bool CRegKey::Open(REGSAM access)
{
    DebugLog().PrintLine("CRegKey::Open ");
    if (m_hKey) Close();  // never two handles for one object
    HKEY key = nullptr;
    LONG result = RegOpenKeyExA(m_hRoot, m_Path, 0, access, &key);
    if (result == ERROR_ACCESS_DENIED) {
        DebugLog().PrintLine("first chance access denied");
        if (ChangeRights()) {
            result = RegOpenKeyExA(m_hRoot, m_Path, 0, access, &key);
            if (result != ERROR_SUCCESS) DebugLog().PrintLine("no way");
        } else {
            DebugLog().PrintLine("Cannot change rights");
        }
    }
    SetLastSystemError(result);
    if (result != ERROR_SUCCESS) {
        m_hKey = nullptr;
        DebugLog().PrintLine("FALSE ,0");
        return false;
    }
    m_hKey = key;
    RememberKeyName(key, m_hRoot, m_Path);
    DebugLog().PrintLine("TRUE, %d", HandleNumber(key));
    return true;
}

bool CRegKey::ChangeRights()
{
    DebugLog().PrintLine("CRegKey::ChangeRights ");
    // The access list of a key that is not the product's own is the system's or another
    // program's: it is never rewritten, the refusal stands.
    if (!m_hTopRoot || !m_FullPath || !g_OwnKeyTest || !g_OwnKeyTest(m_hTopRoot, m_FullPath)) {
        DebugLog().PrintLine("kein eigener Schl\xfcssel: '%s'", OrNull(m_FullPath));
        return false;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExA(m_hRoot, m_Path, 0, WRITE_DAC, &key) != ERROR_SUCCESS) return false;

    RightsParts parts;
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    bool ok = AllocateAndInitializeSid(&ntAuthority, 1, SECURITY_INTERACTIVE_RID, 0, 0, 0, 0, 0, 0, 0,
                                       &parts.interactive) &&
              AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                       DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &parts.administrators);
    if (ok) {
        DWORD aclSize = sizeof(ACL) + 2 * (sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD)) +
                        GetLengthSid(parts.interactive) + GetLengthSid(parts.administrators);
        parts.acl = static_cast<PACL>(LocalAlloc(LPTR, aclSize));
        ok = parts.acl && InitializeAcl(parts.acl, aclSize, ACL_REVISION) &&
             AddAccessAllowedAce(parts.acl, ACL_REVISION, KEY_READ, parts.interactive) &&
             AddAccessAllowedAce(parts.acl, ACL_REVISION, KEY_ALL_ACCESS, parts.administrators);
    }
    SECURITY_DESCRIPTOR descriptor;
    ok = ok && InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
         SetSecurityDescriptorDacl(&descriptor, TRUE, parts.acl, FALSE) &&
         JournalBeforeSetSecurity(m_hRoot, m_Path) == ERROR_SUCCESS &&
         RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool CRegKey::Close()
{
    DebugLog().PrintLine("CRegKey::Close %d", HandleNumber(m_hKey));
    if (!m_hKey) return false;
    ForgetKeyName(m_hKey);
    LONG result = RegCloseKey(m_hKey);
    m_hKey = nullptr;
    SetLastSystemError(result);
    return result == ERROR_SUCCESS;
}

// Asks the registry anew through root and path instead of m_hKey, so it also answers for an object
// that is closed or has an error pending, and it records no error. A key that refuses query access
// counts as not existing.
bool CRegKey::Exist()
{
    DebugLog().PrintLine("CRegKey::Exist ");
    HKEY key = nullptr;
    bool exists = RegOpenKeyExA(m_hRoot, m_Path, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS;
    if (exists) RegCloseKey(key);
    DebugLog().PrintLine("%s", TrueFalse(exists));
    return exists;
}

// Null means either that an error is pending or that the object was made without a path; GetHandle
// likewise hides an open handle while an error is pending.
const char* CRegKey::GetPath() { return m_Error ? nullptr : m_Path; }

HKEY CRegKey::GetHandle() { return m_Error ? nullptr : m_hKey; }

int CRegKey::Update()
{
    DebugLog().PrintLine("CRegKey::Update");
    return 0;
}

int CRegKey::Flush()
{
    DebugLog().PrintLine("CRegKey::Flush");
    if (m_Error) return m_Error;
    // RegFlushKey returns only when the changes are written to disk, which makes this slow
    // compared with the other calls.
    SetLastSystemError(RegFlushKey(m_hKey));
    return m_Error;
}

const char* CRegKey::JoinPath(const char* a, const char* b)
{
    // One buffer serves all objects: the next JoinPath call on any key overwrites it, so callers
    // copy the result before they join again. It is also not fit for use from several threads at
    // once.
    static char joined[kNameSize];
    char work[2 * kNameSize + 2];
    // The 1 stands for the backslash between the parts. Parts with 2 * kNameSize - 1 characters
    // together reach the limit and are refused unjoined; anything shorter fits into work with its
    // terminating zero.
    size_t lengths = (a ? strlen(a) : 0) + (b ? strlen(b) : 0) + 1;
    if (lengths < 2 * kNameSize) ::JoinPath(a, b, work, sizeof work);
    // The order of the two tests matters: work is filled only when lengths is below the limit, and
    // the || keeps strlen from reading it otherwise. A result must leave room for the zero in
    // kNameSize bytes, or LessMemAlloc (16) is recorded.
    if (lengths >= 2 * kNameSize || strlen(work) >= static_cast<size_t>(kNameSize)) {
        SetLastError(RegErr::LessMemAlloc);
        return nullptr;
    }
    CopyText(joined, sizeof joined, work);
    return joined;
}

// -------------------------------------------------------------------------------- creation

int CRegKey::CreateSubKey(const char* path, CRegSecurity* security)
{
    DebugLog().PrintLine("CRegKey::CreateSubKey '%s'", OrNull(path));
    if (m_Error) return m_Error;
    if (!path) {
        SetLastError(RegErr::Parameter);
        return m_Error;
    }
    if (!security) security = &g_RegSecurity;
    const char* backslash = strchr(path, '\\');
    if (!backslash) {
        CreateOneKey(path, security);
        return m_Error;
    }
    char* first = CopyOnHeap(path, static_cast<size_t>(backslash - path));
    if (!first) {
        SetLastError(RegErr::MemLow);
        return m_Error;
    }
    CreateOneKey(first, security);
    if (m_Error) {
        delete[] first;
        return m_Error;
    }
    CRegKey* part = new (std::nothrow) CRegKey(*this, first, m_Access);
    delete[] first;
    if (!part) {
        SetLastError(RegErr::MemLow);
        return m_Error;
    }
    int result = part->GetLastError(nullptr);
    if (result == RegErr::NoError) result = part->CreateSubKey(backslash + 1, nullptr);
    delete part;
    return result;
}

void CRegKey::CreateOneKey(const char* name, CRegSecurity* security)
{
    if (DoesSubKeyExist(name)) return;
    char className[] = "OwnClass";
    HKEY created = nullptr;
    DWORD disposition = 0;
    LONG result = JournalBeforeCreateKey(m_hKey, name);
    if (result != ERROR_SUCCESS) {
        SetLastSystemError(result);
        return;
    }
    result = RegCreateKeyExA(m_hKey, name, 0, className, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  security->GetSecurityAttributes(), &created, &disposition);
    if (result == ERROR_SUCCESS) RegCloseKey(created);
    SetLastSystemError(result);
}

// ------------------------------------------------------------------------------ enumeration

DWORD CRegKey::GetNumOfValues()
{
    // A result of 0 means no values, a pending error or a failed query; the error code tells them
    // apart.
    if (m_Error) return 0;
    DWORD count = 0;
    LONG result = RegQueryInfoKeyA(m_hKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                                   nullptr, nullptr, nullptr, nullptr);
    SetLastSystemError(result);
    return result == ERROR_SUCCESS ? count : 0;
}

DWORD CRegKey::GetNumOfSubKeys()
{
    // Unlike GetNumOfValues this asks the system even while an error is pending.
    DWORD count = 0;
    LONG result = RegQueryInfoKeyA(m_hKey, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr);
    SetLastSystemError(result);
    return result == ERROR_SUCCESS ? count : 0;
}

// The value walk and the subkey walk work the same way, each on its own name, index and flags;
// subKeys chooses the walk.
LONG CRegKey::ReadEntry(bool subKeys)
{
    Enumeration& walk = subKeys ? m_SubKeys : m_Values;
    // Set anew for each read, since the call replaces the buffer size with the length of the name
    // it found.
    DWORD length = kNameSize;
    DWORD index = static_cast<DWORD>(walk.index);
    // The value walk also stores the type of the entry in m_ValueType, from which GetCurrentValue
    // later chooses the class. The data itself is not read here.
    LONG result = subKeys ? RegEnumKeyExA(m_hKey, index, walk.name, &length, nullptr, nullptr, nullptr, nullptr)
                          : RegEnumValueA(m_hKey, index, walk.name, &length, nullptr, &m_ValueType, nullptr, nullptr);
    walk.name[kNameSize - 1] = '\0';
    if (result != ERROR_SUCCESS) walk.name[0] = '\0';
    // The end of the list is an error for the system too, so a walk that ran to its end leaves
    // NoItem (7) pending, and Reset or ClearError is needed before another walk can start.
    SetLastSystemError(result);
    if (result == ERROR_NO_MORE_ITEMS) walk.end = true;
    return result;
}

const char* CRegKey::StartEnumeration(bool subKeys)
{
    Enumeration& walk = subKeys ? m_SubKeys : m_Values;
    bool read = false;
    // With an error pending the walk is not touched at all: its old position and name survive and
    // the caller gets null.
    if (!m_Error) {
        walk.started = false;
        walk.end = false;
        walk.index = 0;
        read = ReadEntry(subKeys) == ERROR_SUCCESS;
    }
    if (!read) {
        if (subKeys) DebugLog().PrintLine("'NULL'");  // only the subkey walk tells that it found none
        return nullptr;
    }
    // Set only after a first entry was read, so a walk over an empty key does not count as started
    // and a following step records NoGetFirst (11).
    walk.started = true;
    DebugLog().PrintLine("'%s'", walk.name);
    return walk.name;
}

const char* CRegKey::StepEnumeration(bool subKeys)
{
    Enumeration& walk = subKeys ? m_SubKeys : m_Values;
    // Only started is checked here, not the pending code, so a walk can go on after an error that
    // its loop body left in the object.
    if (!walk.started) {
        DebugLog().PrintLine("GetFirst nicht aufgerufen");
        SetLastError(RegErr::NoGetFirst);
        return nullptr;
    }
    ++walk.index;
    DebugLog().PrintLine("Count %d", static_cast<int>(walk.index));
    if (ReadEntry(subKeys) != ERROR_SUCCESS) {
        // After the end, or after a failed read, the walk has to begin again with its first entry;
        // a further step gives NoGetFirst.
        walk.index = 0;
        walk.started = false;
        return nullptr;
    }
    DebugLog().PrintLine(subKeys ? "next:'%s'" : "'%s'", walk.name);
    return walk.name;
}

bool CRegKey::IsEnumerationEnd(bool subKeys)
{
    const Enumeration& walk = subKeys ? m_SubKeys : m_Values;
    // After a full walk NoItem is still pending and gives true here. The code is shared by both
    // walks, so the end of one also answers for the other until it is cleared; any other pending
    // error gives false.
    if (m_Error) return m_Error == RegErr::NoItem;
    if (!walk.started) {
        DebugLog().PrintLine("GetFirst nicht aufgerufen");
        SetLastError(RegErr::NoGetFirst);
        return false;
    }
    DebugLog().PrintLine("%s", TrueFalse(walk.end));
    return walk.end;
}

const char* CRegKey::GetFirstValue()
{
    DebugLog().PrintLine("CRegKey::GetFirstValue ");
    return StartEnumeration(false);
}

const char* CRegKey::GetNextValue()
{
    DebugLog().PrintLine("CRegKey::GetNextValue");
    return StepEnumeration(false);
}

bool CRegKey::IsLastValue() { return IsEnumerationEnd(false); }

const char* CRegKey::GetFirstSubKey()
{
    DebugLog().PrintLine("CRegKey::GetFirstSubKey ");
    return StartEnumeration(true);
}

const char* CRegKey::GetNextSubKey()
{
    DebugLog().PrintLine("CRegKey::GetNextSubKey");
    return StepEnumeration(true);
}

bool CRegKey::IsLastSubKey() { return IsEnumerationEnd(true); }

int CRegKey::GetCurrentValue(CRegValue** out)
{
    // With an error pending, out is not written; from the null assignment below onwards a failure
    // leaves null in it. On success the caller owns the new object and must delete it.
    if (m_Error) return m_Error;
    if (!out) {
        SetLastError(RegErr::Parameter);
        return m_Error;
    }
    *out = nullptr;
    if (!m_Values.started) {
        DebugLog().PrintLine("GetFirst nicht aufgerufen");
        SetLastError(RegErr::NoGetFirst);
        return m_Error;
    }
    CRegValue* value = nullptr;
    // m_ValueType belongs to the entry read last by the value walk. A type without a class of its
    // own, such as REG_NONE, records Unspecified (9), and that code then blocks the next call
    // until it is cleared.
    switch (m_ValueType) {
    case REG_SZ: value = new (std::nothrow) CRegSzValue(m_hKey, m_Values.name); break;
    case REG_EXPAND_SZ: value = new (std::nothrow) CRegExpandSzValue(m_hKey, m_Values.name); break;
    case REG_BINARY: value = new (std::nothrow) CRegBinaryValue(m_hKey, m_Values.name); break;
    case REG_DWORD: value = new (std::nothrow) CRegDwordValue(m_hKey, m_Values.name); break;
    case REG_MULTI_SZ: value = new (std::nothrow) CRegMultiSzValue(m_hKey, m_Values.name); break;
    default:
        DebugLog().PrintLine("Type %s", TypeName(m_ValueType));
        SetLastError(RegErr::Unspecified);
        return RegErr::Unspecified;
    }
    if (!value) {
        SetLastError(RegErr::MemLow);
        return RegErr::MemLow;
    }
    *out = value;
    return RegErr::NoError;
}

int CRegKey::GetCurrentKey(CRegKey** out)
{
    DebugLog().PrintLine("CRegKey::GetCurrentKey Act:'%s' , Sub:'%s' Access:%d", OrNull(m_Path), m_SubKeys.name,
                         static_cast<int>(m_Access));
    if (m_Error) return m_Error;
    if (!out) {
        SetLastError(RegErr::Parameter);
        return m_Error;
    }
    *out = nullptr;
    // Without a started walk the name is empty, and an empty name would open this key again.
    if (!m_SubKeys.started) {
        DebugLog().PrintLine("GetFirst nicht aufgerufen");
        SetLastError(RegErr::NoGetFirst);
        return m_Error;
    }
    CRegKey* key = new (std::nothrow) CRegKey(*this, m_SubKeys.name, m_Access);
    if (!key) {
        SetLastError(RegErr::MemLow);
        return RegErr::MemLow;
    }
    *out = key;
    return RegErr::NoError;
}

// ------------------------------------------------------------------------ deleting, copying

int CRegKey::DeleteSubKey(const char* name)
{
    DebugLog().Print("CRegKey::DeleteSubKey ");
    DebugLog().PrintLine(name ? "'%s'" : "NULL", name);
    if (m_Error) return m_Error;
    if (!name) {
        SetLastError(RegErr::Parameter);
        return m_Error;
    }
    {
        CRegKey subKey(m_hKey, name, m_Access);
        int openError = subKey.GetLastError(nullptr);
        if (openError) return openError;
        if (subKey.GetNumOfSubKeys() > 0) {
            DebugLog().PrintLine("++SubKeys");
            SetLastError(RegErr::MoreSubKeys);
            return RegErr::MoreSubKeys;
        }
    }
    LONG journal = JournalBeforeDeleteKey(m_hKey, name);
    SetLastSystemError(journal == ERROR_SUCCESS ? RegDeleteKeyA(m_hKey, name) : journal);
    return m_Error;
}

int CRegKey::DeleteAllSubKey(const char* name)
{
    DebugLog().PrintLine("CRegKey::DeleteAllSubKey");
    DebugLog().PrintLine(name ? "'%s'" : "NULL", name);
    if (m_Error) return m_Error;
    if (!name) {
        SetLastError(RegErr::Parameter);
        return m_Error;
    }
    CRegKey* subKey = new (std::nothrow) CRegKey(*this, name, m_Access);
    if (!subKey) {
        SetLastError(RegErr::MemLow);
        return RegErr::MemLow;
    }
    int openError = subKey->GetLastError(nullptr);
    if (openError) {
        delete subKey;
        return openError;
    }
    if (subKey->GetNumOfSubKeys() > 0) {
        for (const char* child = subKey->GetFirstSubKey(); child; child = subKey->GetNextSubKey()) {
            if (subKey->DeleteAllSubKey(child) != RegErr::NoError) break;
            subKey->Flush();
            --subKey->m_SubKeys.index;  // the next subkey has moved into the freed position
        }
    } else {
        DebugLog().PrintLine("no more SubKeys");
    }
    delete subKey;
    return DeleteSubKey(name);
}

int CRegKey::CopyKey(const char* oldName, const char* newName)
{
    DebugLog().PrintLine("CRegKey::CopyKey");
    DebugLog().PrintLine("Alt: '%s' Neu:'%s'", OrNull(oldName), OrNull(newName));
    if (m_Error) return m_Error;
    // A blank old name would open this key itself, and copy it into its own new child.
    if (IsBlank(oldName) || IsBlank(newName)) {
        SetLastError(RegErr::Parameter);
        return m_Error;
    }
    if (DoesSubKeyExist(newName)) {
        SetLastError(RegErr::AlreadyExist);
        return m_Error;
    }
    if (!DoesSubKeyExist(oldName)) {
        SetLastError(RegErr::NotFound);
        return m_Error;
    }
    // A target inside the source would be copied into itself again, one level deeper each
    // time, until the path limit.
    if (IsKeyPathAtOrBelow(newName, oldName)) {
        SetLastError(RegErr::InvalidPath);
        return m_Error;
    }
    if (CreateSubKey(newName) != RegErr::NoError) return m_Error;
    CRegKey* source = new (std::nothrow) CRegKey(*this, oldName, m_Access);
    CRegKey* target = new (std::nothrow) CRegKey(*this, newName, m_Access);
    if (!source || !target) {
        delete source;
        delete target;
        SetLastError(RegErr::MemLow);
        return RegErr::MemLow;
    }

    int result = RegErr::NoError;
    for (const char* value = source->GetFirstValue(); value; value = source->GetNextValue()) {
        result = source->CopyValue(value, value, target);
        if (result != RegErr::NoError) break;
    }
    if (result == RegErr::NoError) {
        if (source->GetLastError(nullptr) == RegErr::NoItem) source->Reset();
        char oldPath[kNameSize];
        char newPath[kNameSize];
        for (const char* sub = source->GetFirstSubKey(); sub; sub = source->GetNextSubKey()) {
            const char* joined = JoinPath(oldName, sub);
            if (!joined) {
                result = m_Error;
                break;
            }
            CopyText(oldPath, sizeof oldPath, joined);
            joined = JoinPath(newName, sub);
            if (!joined) {
                result = m_Error;
                break;
            }
            CopyText(newPath, sizeof newPath, joined);
            result = CopyKey(oldPath, newPath);
            if (result != RegErr::NoError) break;
        }
        if (result == RegErr::NoError) {
            if (source->GetLastError(nullptr) == RegErr::NoItem) source->Reset();
            result = source->GetLastError(nullptr);
        }
    }
    delete source;
    delete target;
    return result;
}

int CRegKey::RenameKey(const char* oldName, const char* newName)
{
    DebugLog().PrintLine("CRegKey::RenameKey");
    DebugLog().PrintLine("Alt: '%s' Neu:'%s'", OrNull(oldName), OrNull(newName));
    if (m_Error) return m_Error;
    if (IsBlank(oldName) || IsBlank(newName)) {
        SetLastError(RegErr::Parameter);
        return m_Error;
    }
    // The returned result decides, not m_Error, because errors of the source and target objects
    // are not all recorded here. The old tree is deleted only after a complete copy; if the
    // deletion fails, both trees remain in whole or in part.
    int result = CopyKey(oldName, newName);
    if (result != RegErr::NoError) return result;
    return DeleteAllSubKey(oldName);
}

int CRegKey::DeleteValue(const char* name)
{
    DebugLog().PrintLine("CRegKey::DeleteValue '%s'", OrNull(name));
    if (m_Error) return m_Error;
    if (!name) {
        SetLastError(RegErr::Parameter);
        return m_Error;
    }
    LONG journal = JournalBeforeValueChange(m_hKey, name, true);
    SetLastSystemError(journal == ERROR_SUCCESS ? RegDeleteValueA(m_hKey, name) : journal);
    return m_Error;
}

int CRegKey::CopyValue(const char* oldName, const char* newName, CRegKey* target)
{
    DebugLog().PrintLine("CRegKey::CopyValue");
    DebugLog().PrintLine("Alt: '%s' Neu:'%s'", OrNull(oldName), OrNull(newName));
    if (m_Error) return m_Error;
    if (!oldName || !newName) {
        SetLastError(RegErr::Parameter);
        return m_Error;
    }
    if (!DoesValueExist(oldName)) {
        SetLastError(RegErr::NotFound);
        return m_Error;
    }
    // Without a target the copy goes into this same key under the new name.
    if (!target) target = this;
    if (target->DoesValueExist(newName)) {
        // An existing value is not overwritten. The code is Access (5), where CopyKey uses
        // AlreadyExist (18) for an existing key.
        SetLastError(RegErr::Access);
        return m_Error;
    }
    // Failures of the value objects are recorded here too, so RenameValue keeps the old value.
    CRegValue source(m_hKey, oldName);
    if (int error = source.GetLastError(nullptr)) {
        SetLastError(error);
        return error;
    }
    DWORD size = source.GetSize();
    DWORD type = 0;
    // The extra byte makes the allocation at least 1 byte for a value without data, and the ()
    // sets the whole buffer to zero. The cast comes first so that the addition is done in size_t.
    BYTE* buffer = new (std::nothrow) BYTE[static_cast<size_t>(size) + 1]();
    if (!buffer) {
        SetLastError(RegErr::MemLow);
        return RegErr::MemLow;
    }
    if (!source.GetData(buffer, &type, &size)) {
        delete[] buffer;
        int error = source.GetLastError(nullptr);
        SetLastError(error);
        return error;
    }
    CRegValue copy(target->GetHandle(), newName);
    // Type and size go over as they were read, so the bytes are not interpreted and kinds of
    // values without a class of their own are handled the same way.
    copy.Write(buffer, type, size);
    delete[] buffer;
    int error = copy.GetLastError(nullptr);
    if (error) SetLastError(error);
    return error;
}

int CRegKey::RenameValue(const char* oldName, const char* newName, CRegKey* target)
{
    DebugLog().PrintLine("CRegKey::RenameValue");
    if (m_Error) return m_Error;
    if (!oldName || !newName) {
        SetLastError(RegErr::Parameter);
        return m_Error;
    }
    CopyValue(oldName, newName, target);
    // Deletes the old value from this key even when the copy went into another one, which makes
    // the call a move. Any error during the copy keeps the old value.
    if (m_Error == RegErr::NoError) DeleteValue(oldName);
    return m_Error;
}

// -------------------------------------------------------------------- existence, searching

bool CRegKey::DoesSubKeyExist(const char* name)
{
    DebugLog().PrintLine("CRegKey::DoesSubKeyExist '%s' ", OrNull(name));
    if (m_Error) return false;
    if (!name) {
        SetLastError(RegErr::Parameter);
        return false;
    }
    HKEY key = nullptr;
    // name may be a path with several levels; CopyKey passes such paths. A failed open is not
    // recorded, and a refused one also counts as not existing.
    bool exists = RegOpenKeyExA(m_hKey, name, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS;
    if (exists) RegCloseKey(key);
    DebugLog().PrintLine("%s", TrueFalse(exists));
    return exists;
}

bool CRegKey::DoesValueExist(const char* name)
{
    DebugLog().PrintLine("CRegKey::DoesValueExist '%s' ", OrNull(name));
    if (m_Error) return false;
    if (!name) {
        SetLastError(RegErr::Parameter);
        return false;
    }
    // The value object has an error code of its own, so asking for a missing value leaves none
    // pending in this key and CopyValue can use the answer freely.
    CRegValue value(m_hKey, name);
    bool exists = value.Exists();
    DebugLog().PrintLine("%s", TrueFalse(exists));
    return exists;
}

bool CRegKey::PrepareSearchName(const char* name, bool caseSensitive, char* buffer)
{
    // The callers have ruled out a null name, and buffer must have kNameSize bytes. A name of
    // exactly kNameSize characters is already refused, as its terminating zero would not fit.
    if (strlen(name) >= static_cast<size_t>(kNameSize)) {
        DebugLog().PrintLine("'%s' zu lang!", name);
        SetLastError(RegErr::LessMemAlloc);
        return false;
    }
    CopyText(buffer, kNameSize, name);
    if (!caseSensitive) ToLowerText(buffer);
    return true;
}

bool CRegKey::NameMatches(const char* found, const char* wanted, bool caseSensitive)
{
    return caseSensitive ? strcmp(found, wanted) == 0 : CompareNoCase(found, wanted) == 0;
}

// The walk of FindSubKey (subKeys true) and FindValue: from the first name of the subkeys or
// values to the first one equal to name; at the end the walk leaves 7 pending.
bool CRegKey::FindName(const char* name, bool caseSensitive, bool subKeys)
{
    if (m_Error) return false;
    if (!name) {
        SetLastError(RegErr::Parameter);
        return false;
    }
    char wanted[kNameSize];
    if (!PrepareSearchName(name, caseSensitive, wanted)) return false;
    const char* found = subKeys ? GetFirstSubKey() : GetFirstValue();
    for (; found; found = subKeys ? GetNextSubKey() : GetNextValue()) {
        if (NameMatches(found, wanted, caseSensitive)) {
            DebugLog().PrintLine("TRUE");
            // Returning in the middle of the walk leaves it standing on the match, so
            // GetCurrentKey or GetCurrentValue can open what was found.
            return true;
        }
    }
    DebugLog().PrintLine("FALSE");
    return false;
}

bool CRegKey::FindSubKey(const char* name, bool caseSensitive)
{
    DebugLog().PrintLine("CRegKey::FindSubKey '%s'", OrNull(name));
    return FindName(name, caseSensitive, true);
}

bool CRegKey::FindValue(const char* name, bool caseSensitive)
{
    DebugLog().PrintLine("CRegKey::FindValue '%s'", OrNull(name));
    return FindName(name, caseSensitive, false);
}

bool CRegKey::FindKeyInAllSubKeys(const char* name, bool caseSensitive)
{
    // Searches depth first: a subkey's name is compared, then everything below it, before the next
    // subkey is tried. The result says only whether the name occurs, not where. A search without a
    // hit leaves NoItem pending when the key has subkeys.
    DebugLog().PrintLine("CRegKey::FindKeyInAllSubKeys '%s'", OrNull(name));
    if (m_Error) return false;
    if (!name) {
        SetLastError(RegErr::Parameter);
        return false;
    }
    char wanted[kNameSize];
    if (!PrepareSearchName(name, caseSensitive, wanted)) return false;
    if (GetNumOfSubKeys() == 0) {
        DebugLog().PrintLine("keine SubKeys mehr");
        // Matters for the key the search was started on, whose whole path is compared. For a
        // deeper key the path is the single name that its parent has just compared without a
        // match.
        return m_Path && NameMatches(m_Path, wanted, caseSensitive);
    }
    for (const char* found = GetFirstSubKey(); found; found = GetNextSubKey()) {
        if (NameMatches(found, wanted, caseSensitive)) {
            DebugLog().PrintLine("TRUE");
            return true;
        }
        CRegKey* subKey = nullptr;
        if (GetCurrentKey(&subKey) != RegErr::NoError) continue;
        // A subkey that could not be opened has its own error pending and answers false at once,
        // so the search passes over it and goes on with the next one.
        bool inside = subKey->FindKeyInAllSubKeys(name, caseSensitive);
        delete subKey;
        if (inside) {
            DebugLog().PrintLine("TRUE");
            return true;
        }
    }
    DebugLog().PrintLine("FALSE");
    return false;
}

bool CRegKey::FindValueInAllSubKeys(const char* valueName, const char* text, bool caseSensitive)
{
    DebugLog().PrintLine("CRegKey::FindValueInAllSubKeys '%s','%s'", OrNull(valueName), OrNull(text));
    if (m_Error) return false;
    if (!valueName || !text) {
        SetLastError(RegErr::Parameter);
        return false;
    }
    char wantedName[kNameSize];
    char wantedText[kNameSize];
    if (!PrepareSearchName(valueName, caseSensitive, wantedName)) return false;
    if (!PrepareSearchName(text, caseSensitive, wantedText)) return false;
    // Forgets the place of an earlier hit. The calls on subkeys do the same in their own objects,
    // so a stale path cannot be joined below.
    m_FoundPath[0] = '\0';

    // FindDataInValue gives false without recording an error for a missing value or another type.
    // That is needed here, because a pending code would keep the subkey walk from starting.
    bool found = FindDataInValue(wantedName, wantedText);
    if (found) {
        const char* own = m_Path ? m_Path : "";
        if (strlen(own) >= static_cast<size_t>(kNameSize)) {
            SetLastError(RegErr::LessMemAlloc);  // the place cannot be told in full
            return false;
        }
        CopyText(m_FoundPath, sizeof m_FoundPath, own);
    }
    DWORD subKeys = GetNumOfSubKeys();
    // A hit in this key ends the search before its subkeys are looked at, so the place reported is
    // the first one met on the way down.
    if (found || subKeys == 0) {
        DebugLog().PrintLine("%d found:%s  SubKey:%d", 1, TrueFalse(found), static_cast<int>(subKeys));
        return found;
    }
    for (const char* name = GetFirstSubKey(); name; name = GetNextSubKey()) {
        CRegKey* subKey = nullptr;
        if (GetCurrentKey(&subKey) != RegErr::NoError) continue;
        if (!subKey->FindValueInAllSubKeys(valueName, text, caseSensitive)) {
            delete subKey;
            continue;
        }
        // The place is built on the way back up: a hit in B below A gives "B" in B, "A\B" in A,
        // and the path of the starting key in front of that at the top. The join reads the
        // subkey's buffer and so must come before the delete; its result lies in the static buffer
        // and outlives it.
        const char* joined = JoinPath(m_Path, subKey->m_FoundPath);
        delete subKey;
        if (!joined) return false;  // 16 is pending: the place is too long to tell
        CopyText(m_FoundPath, sizeof m_FoundPath, joined);
        DebugLog().PrintLine("%d found:%s", 2, "TRUE");
        return true;
    }
    DebugLog().PrintLine("%d found:%s", 3, "FALSE");
    return false;
}

bool CRegKey::FindDataInValue(const char* valueName, const char* text)
{
    DebugLog().PrintLine("CRegKey::FindDataInValue char '%s','%s' ", OrNull(valueName), OrNull(text));
    if (m_Error) return false;
    // Blank text is refused as a missing parameter (10) instead of being looked for.
    if (IsBlank(valueName) || IsBlank(text)) {
        SetLastError(RegErr::Parameter);
        return false;
    }
    CRegSzValue value(m_hKey, valueName);
    if (!value.Exists()) {
        DebugLog().PrintLine("FALSE");
        return false;
    }
    // REG_EXPAND_SZ and REG_MULTI_SZ values are passed over as well, although they hold text. The
    // answer is false with no code pending in this key.
    if (value.GetType() != REG_SZ) {
        DebugLog().PrintLine("Type mismatch ignore search");
        return false;
    }
    bool found = FindNoCase(value.Get(), text) != nullptr;
    DebugLog().PrintLine("%s", TrueFalse(found));
    return found;
}

bool CRegKey::FindDataInValue(const char* valueName, long number)
{
    DebugLog().PrintLine("CRegKey::FindDataInValue long '%s',%d", OrNull(valueName), static_cast<int>(number));
    if (m_Error) return false;
    if (!valueName) {
        SetLastError(RegErr::Parameter);
        return false;
    }
    CRegDwordValue value(m_hKey, valueName);
    if (!value.Exists()) {
        DebugLog().PrintLine("FALSE");
        return false;
    }
    if (value.GetType() != REG_DWORD) {
        DebugLog().PrintLine("Type mismatch ignore search");
        return false;
    }
    // The number is compared as an unsigned 32-bit value, so -1 looks for 4294967295.
    bool equal = value.Equals(static_cast<DWORD>(number));
    DebugLog().PrintLine("%s", TrueFalse(equal));
    return equal;
}

bool CRegKey::FindDataInValue(const char* valueName, const BYTE* bytes, DWORD length)
{
    DebugLog().PrintLine("CRegKey::FindDataInValue bin '%s'", OrNull(valueName));
    if (m_Error) return false;
    // A null pointer is a missing parameter; length is not checked here but handed on to
    // ContainsBytes, and the caller must make sure that many bytes can be read.
    if (!valueName || !bytes) {
        SetLastError(RegErr::Parameter);
        return false;
    }
    CRegBinaryValue value(m_hKey, valueName);
    if (!value.Exists()) {
        DebugLog().PrintLine("FALSE");
        return false;
    }
    if (value.GetType() != REG_BINARY) {
        DebugLog().PrintLine("Type mismatch ignore search");
        return false;
    }
    bool found = value.ContainsBytes(bytes, length);
    DebugLog().PrintLine("%s", TrueFalse(found));
    return found;
}

// ------------------------------------------------------------------------------ CRegSecurity

CRegSecurity::CRegSecurity() : m_Descriptor(nullptr), m_Attributes() { InitSecurity(); }

CRegSecurity::~CRegSecurity() { FreeDescriptor(); }

// The pointer leads into this object and is valid no longer than the object. After a failed
// InitSecurity it is null, with which RegCreateKeyExA gives a new key the default security, so
// keys can still be created.
SECURITY_ATTRIBUTES* CRegSecurity::GetSecurityAttributes() { return m_Descriptor ? &m_Attributes : nullptr; }

void CRegSecurity::FreeDescriptor()
{
    if (m_Descriptor) LocalFree(m_Descriptor);
    // Descriptor and attributes are cleared together, so that neither the attributes nor a second
    // call can use the freed memory.
    m_Descriptor = nullptr;
    m_Attributes = SECURITY_ATTRIBUTES();
}

bool CRegSecurity::InitSecurity()
{
    // Makes a repeated call possible: the old descriptor is released before a new one takes its
    // place.
    FreeDescriptor();
    m_Descriptor = LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH);
    if (!m_Descriptor) {
        SetLastError(RegErr::Descriptor);
        return false;
    }
    if (!InitializeSecurityDescriptor(m_Descriptor, SECURITY_DESCRIPTOR_REVISION)) {
        // Every failure after the allocation frees the descriptor, so GetSecurityAttributes gives
        // either a finished one or null.
        FreeDescriptor();
        SetLastError(RegErr::InitDesc);
        return false;
    }
    // No access list of its own (not a null one, which would let everybody in): a key created
    // with it gets the rights it inherits from its parent.
    if (!SetSecurityDescriptorDacl(m_Descriptor, FALSE, nullptr, FALSE)) {
        FreeDescriptor();
        SetLastError(RegErr::AclInit);
        return false;
    }
    m_Attributes.nLength = sizeof m_Attributes;
    m_Attributes.lpSecurityDescriptor = m_Descriptor;
    // Lets child processes inherit a handle opened with these attributes. CreateOneKey closes its
    // handle at once, so there the flag has hardly any effect.
    m_Attributes.bInheritHandle = TRUE;
    return true;
}
