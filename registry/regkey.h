#pragma once
// One open registry key, with creation, enumeration, copying, renaming, recursive deletion and
// searching of its subkeys and values, and the security attributes for keys it creates.
// A CRegKey is the handle's owner: opened at construction, closed at destruction.
//
// Errors follow CRegError: while a code is pending every operation (unless noted) does nothing
// and returns it (0, null or false for counts, names and booleans); successes never clear it.
// Enumerations that run to their end record 7, which the caller clears (ClearError or Reset)
// before using the key again.

#include <windows.h>

#include "registry/regerror.h"
#include "registry/regvalue.h"

class CRegSecurity;

// Whether a key is one of the product's own, by its predefined root and its path below it: the
// only keys whose access list CRegKey::ChangeRights may rewrite (the list of any other key is the
// system's or another program's). The controller model installs the test; without one no key
// is the product's own.
typedef bool (*OwnKeyTest)(HKEY root, const char* path);
void SetOwnKeyTest(OwnKeyTest test);

class CRegKey : public CRegError {
public:
    // Opens path (or, without one, a new handle of root itself) under root with access; that
    // access is also used for every key opened from this one. A failure stays pending.
    CRegKey(HKEY root, const char* path, REGSAM access);
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;

    ~CRegKey() override;
    // Creates path below this key, every missing part outermost first, with the class name
    // "OwnClass" and security (the global default when null).
    virtual int CreateSubKey(const char* path, CRegSecurity* security = nullptr);
    virtual int Update();                           // logs, nothing else; 0
    virtual DWORD GetNumOfValues();                 // 0 on failure
    virtual const char* GetFirstValue();            // name, or null (7 when there is none)
    // A new value object of the current value's type (the caller deletes it); 9 for the types
    // without a class, 11 without GetFirstValue, 10 without out.
    virtual int GetCurrentValue(CRegValue** out);
    virtual const char* GetNextValue();             // null at the end (7) or without a start (11)
    virtual bool IsLastValue();
    virtual DWORD GetNumOfSubKeys();                // 0 on failure; no pending-error test
    virtual const char* GetFirstSubKey();
    // A new key for the current subkey (the caller deletes it), with this key's access.
    virtual int GetCurrentKey(CRegKey** out);
    virtual const char* GetNextSubKey();
    virtual bool IsLastSubKey();
    virtual const char* GetPath();                  // null while an error is pending
    virtual HKEY GetHandle();                       // null while an error is pending
    // Copies values (type and size kept) and subkeys recursively: 10 for a blank name, 18 when
    // newName exists, 12 when oldName does not, 3 when newName is oldName or a key below it;
    // nothing is written then. A copy that fails further down returns that failure and leaves
    // what it had copied so far.
    virtual int CopyKey(const char* oldName, const char* newName);
    virtual int DeleteSubKey(const char* name);     // 17 (nothing deleted) when it has subkeys
    // The whole tree, deepest keys first. A child that cannot be deleted ends the walk: it and
    // the children after it stay, and so does name itself, with 17 reported.
    virtual int DeleteAllSubKey(const char* name);
    // CopyKey, then DeleteAllSubKey of oldName only when the copy succeeded.
    virtual int RenameKey(const char* oldName, const char* newName);
    virtual int DeleteValue(const char* name);
    // Copies then deletes; the old value stays when the copy failed.
    virtual int RenameValue(const char* oldName, const char* newName, CRegKey* target = nullptr);
    // 12 when oldName does not exist, 5 when newName exists in target (or here).
    virtual int CopyValue(const char* oldName, const char* newName, CRegKey* target = nullptr);
    virtual bool DoesSubKeyExist(const char* name);  // false while an error is pending
    virtual bool DoesValueExist(const char* name);
    virtual bool Exist();                            // opens the own path again; no pending test
    // Searches this key and every key below it for a REG_SZ value of that name whose text
    // holds text (ignoring case); GetFoundPath then tells where, relative to this key's root.
    virtual bool FindValueInAllSubKeys(const char* valueName, const char* text, bool caseSensitive);
    virtual bool FindKeyInAllSubKeys(const char* name, bool caseSensitive);
    virtual bool FindSubKey(const char* name, bool caseSensitive);   // false leaves 7 pending
    virtual bool FindValue(const char* name, bool caseSensitive);    // false leaves 7 pending
    virtual bool FindDataInValue(const char* valueName, const BYTE* bytes, DWORD length);  // REG_BINARY
    virtual bool FindDataInValue(const char* valueName, long number);                      // REG_DWORD
    virtual bool FindDataInValue(const char* valueName, const char* text);                 // REG_SZ
    virtual int Flush();

    bool Open(REGSAM access);
    bool Close();
    // Gives the key an access list that lets interactive users read and administrators do
    // everything; true only when every step succeeded. Only a key of the product's own (the
    // own-key test above) is changed: for any other key nothing is written and the result is
    // false.
    bool ChangeRights();
    // a and b joined by one backslash (a blank: b; b blank: a with a final backslash), in a
    // static buffer that the next call overwrites; null and 16 for 256 characters or more.
    const char* JoinPath(const char* a, const char* b);

    const char* GetFoundPath() const { return m_FoundPath; }
    REGSAM GetAccess() const { return m_Access; }

private:
    static const int kNameSize = 256;  // 255 characters and the terminating zero

    // A key below parent (path relative to it), which knows where it lies: parent's predefined
    // root and parent's full path joined with path.
    CRegKey(const CRegKey& parent, const char* path, REGSAM access);
    // Copies the path (a failure stays pending) and opens the key.
    void Construct(const char* path, REGSAM access);

    // The searched name copied into buffer (lower-cased unless caseSensitive); false with 16
    // pending when it has 256 characters or more.
    bool PrepareSearchName(const char* name, bool caseSensitive, char* buffer);
    bool NameMatches(const char* found, const char* wanted, bool caseSensitive);
    // The value walk (subKeys false) or the subkey walk (subKeys true): reading the entry at
    // the walk's index into its name, starting, stepping, and asking whether it has ended.
    LONG ReadEntry(bool subKeys);
    const char* StartEnumeration(bool subKeys);
    const char* StepEnumeration(bool subKeys);
    bool IsEnumerationEnd(bool subKeys);
    // FindSubKey (subKeys true) and FindValue.
    bool FindName(const char* name, bool caseSensitive, bool subKeys);
    // Creates one key below this one unless it exists; the result is recorded.
    void CreateOneKey(const char* name, CRegSecurity* security);

    HKEY m_hRoot;
    char* m_Path;
    // Where the key lies for the own-key test: the predefined root it was opened below (null when
    // it was opened below a handle of unknown origin) and its path below that root.
    HKEY m_hTopRoot;
    char* m_FullPath;
    REGSAM m_Access;
    HKEY m_hKey;
    char m_FoundPath[kNameSize];

    // One walk through the values or the subkeys.
    struct Enumeration {
        char name[kNameSize];  // the current name
        long index;            // signed: DeleteAllSubKey steps the subkey walk back
        bool started;
        bool end;
    };
    Enumeration m_Values;
    DWORD m_ValueType;  // the registry type of the current value
    Enumeration m_SubKeys;
};

// Security attributes for new keys: a descriptor without an access list of its own, so a new
// key inherits the rights of its parent; handles inheritable. 13, 14 or 15 when it could not
// be made (the attributes are then null, and keys get the system's default).
class CRegSecurity : public CRegError {
public:
    CRegSecurity();
    CRegSecurity(const CRegSecurity&) = delete;
    CRegSecurity& operator=(const CRegSecurity&) = delete;

    ~CRegSecurity() override;
    virtual SECURITY_ATTRIBUTES* GetSecurityAttributes();

protected:
    virtual bool InitSecurity();

private:
    void FreeDescriptor();

    PSECURITY_DESCRIPTOR m_Descriptor;
    SECURITY_ATTRIBUTES m_Attributes;
};

// The security of keys that CRegKey::CreateSubKey creates when the caller gives none.
extern CRegSecurity g_RegSecurity;
