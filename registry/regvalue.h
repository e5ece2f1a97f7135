#pragma once
// Registry value objects: one value name under one open key handle. An object reads its value
// when it is made, keeps a copy of the data (with one extra zero byte behind it, so texts are
// always terminated) and writes, deletes, compares and searches it. The key handle belongs to
// the caller: a value object never closes it. Errors follow CRegError: the first one stays
// pending and the operations that test validity refuse to work while it is.

#include <windows.h>

#include "registry/regerror.h"

class CRegValue : public CRegError {
public:
    // With neither handle nor name the object stays empty without error; without a handle it
    // records 1, without a name 2. An existing value is read at once.
    CRegValue(HKEY key, const char* name);
    CRegValue(const CRegValue&) = delete;
    CRegValue& operator=(const CRegValue&) = delete;

    // The first operation of a value object is Clear (see below); the error state stays.
    int Reset() override;
    ~CRegValue() override;

    virtual DWORD GetSize();            // size when valid, else 0
    virtual DWORD GetType();            // type when valid, else 0
    virtual const char* GetName();      // name when valid, else null
    // Writes through the system without testing validity; on success keeps a copy.
    virtual int SetData(const void* data, DWORD type, DWORD size);
    virtual int Delete();               // when valid; the copy is dropped on success
    virtual int Read();
    // Copies the data into buffer and sets *type and *size to the value's; null (and nothing
    // copied) when not valid, an argument is missing (10), *size is too small (6) or *type is
    // neither 0 nor the value's type (4).
    virtual void* GetData(void* buffer, DWORD* type, DWORD* size);
    virtual int Write(const void* data, DWORD type, DWORD size);   // SetData when valid
    virtual bool Exists();              // whether the system can query the value
    // True when read (or written), or when the value does not exist yet, so it can be written.
    virtual bool IsValid();

    // Empties the object: no handle, name, data, type or size. The error state is not touched.
    void Clear();

protected:
    // Replaces the copy with size bytes of data plus a terminating zero byte.
    bool KeepCopy(const void* data, DWORD type, DWORD size);
    const char* DataText() const { return reinterpret_cast<const char*>(m_Data); }
    // The operations of the text classes, for their registry type.
    int SetText(const char* text, DWORD type);
    const char* GetText(DWORD type);
    int WriteText(const char* text, DWORD type);
    int WriteChecked(const void* data, DWORD type, DWORD size);
    bool ContainsText(const char* text, bool caseSensitive);

    HKEY m_hKey;
    char* m_Name;
    BYTE* m_Data;
    DWORD m_Type;
    DWORD m_Size;
    bool m_Read;
};

class CRegBinaryValue : public CRegValue {
public:
    CRegBinaryValue(HKEY key, const char* name) : CRegValue(key, name) {}
    using CRegValue::Write;
    virtual int Set(const BYTE* bytes, DWORD size);
    virtual const BYTE* Get();          // null (and 4) unless the stored type is REG_BINARY
    virtual int Write(const BYTE* bytes, DWORD size);
    virtual bool ContainsBytes(const BYTE* bytes, DWORD length);
};

class CRegExpandSzValue : public CRegValue {
public:
    CRegExpandSzValue(HKEY key, const char* name) : CRegValue(key, name) {}
    using CRegValue::Write;
    virtual int Set(const char* text);  // length + 1 bytes
    virtual const char* Get();          // null (and 4) unless the stored type is REG_EXPAND_SZ
    virtual int Write(const char* text);// length bytes, when valid
    // Whether text occurs in the value's text; the caller's text is never changed.
    virtual bool Contains(const char* text, bool caseSensitive);
};

class CRegSzValue : public CRegValue {
public:
    CRegSzValue(HKEY key, const char* name) : CRegValue(key, name) {}
    using CRegValue::Write;
    virtual int Set(const char* text);  // length + 1 bytes
    virtual const char* Get();          // null (and 4) unless the stored type is REG_SZ
    virtual int Write(const char* text);// length bytes, when valid
    virtual bool Contains(const char* text, bool caseSensitive);
};

class CRegDwordValue : public CRegValue {
public:
    CRegDwordValue(HKEY key, const char* name) : CRegValue(key, name) {}
    using CRegValue::Write;
    virtual int Set(DWORD number);
    virtual DWORD Get();                // 0 (and 4) unless the stored type is REG_DWORD
    virtual int Write(DWORD number);
    virtual bool Equals(DWORD number);  // false when there is no data
};

// A list of zero-terminated texts closed by one more zero byte; a text's position is its byte
// offset from the start of the data.
class CRegMultiSzValue : public CRegValue {
public:
    CRegMultiSzValue(HKEY key, const char* name) : CRegValue(key, name), m_Cursor(kNoCursor) {}
    using CRegValue::Write;
    virtual int Set(const char* list, DWORD size);
    virtual const char* Get();          // when valid and the stored type is REG_MULTI_SZ
    virtual const char* GetFirst();     // null for an empty list
    virtual const char* GetNext();      // null at the end; 11 without GetFirst
    virtual int Count();
    virtual int Write(const char* list, DWORD size);
    virtual int InsertAt(const char* text, DWORD offset);
    virtual int RemoveAt(DWORD offset);
    virtual int InsertBefore(const char* text, const char* anchor, bool caseSensitive);
    virtual int RemoveItem(const char* text, bool caseSensitive);
    virtual bool ContainsItem(const char* text, bool caseSensitive);
    // Offset of the first equal text; 0 with 12 pending when there is none.
    virtual DWORD FindItem(const char* text, bool caseSensitive);

private:
    static const DWORD kNoCursor = 0xFFFFFFFF;
    // Offset of the text behind the one at offset, or m_Size when none follows.
    DWORD NextOffset(DWORD offset) const;
    bool IsListEmpty() const { return !m_Data || m_Size == 0 || m_Data[0] == 0; }

    DWORD m_Cursor;
};
