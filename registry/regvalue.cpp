#include "registry/regvalue.h"

#include <cstring>
#include <new>

#include "infra/textutil.h"
#include "registry/regjournal.h"

namespace {

// A zero-filled buffer of size bytes plus one more zero byte: the system's string fix-up
// reads the byte behind the data it is given, and texts stay terminated.
BYTE* NewZeroBuffer(DWORD size) { return new (std::nothrow) BYTE[static_cast<size_t>(size) + 1](); }

// How many zero bytes the list of size bytes lacks to be closed: an empty text behind its last
// text (a single zero byte is the empty list).
DWORD ClosingZerosMissing(const BYTE* list, DWORD size)
{
    if (size == 0) return 1;
    if (list[size - 1] != 0) return 2;                  // its last text lacks its own zero
    if (size == 1 || list[size - 2] == 0) return 0;     // closed already
    return 1;
}

bool TextContains(const char* haystack, const char* text, bool caseSensitive)
{
    return caseSensitive ? strstr(haystack, text) != nullptr : FindNoCase(haystack, text) != nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------- CRegValue

CRegValue::CRegValue(HKEY key, const char* name)
    : m_hKey(nullptr), m_Name(nullptr), m_Data(nullptr), m_Type(0), m_Size(0), m_Read(false)
{
    if (!key && !name) return;
    if (!key) {
        SetLastError(RegErr::Handle);
        return;
    }
    m_hKey = key;
    if (!name) {
        SetLastError(RegErr::ValueName);
        return;
    }
    size_t length = strlen(name);
    m_Name = new (std::nothrow) char[length + 1];
    if (!m_Name) {
        SetLastError(RegErr::MemLow);
        return;
    }
    memcpy(m_Name, name, length + 1);
    m_Read = false;
    // Testing first keeps a value that does not exist yet from counting as an error: Read would
    // record the system's failure, and the object could then not be used to write the value.
    if (Exists()) Read();
}

CRegValue::~CRegValue() { Clear(); }

int CRegValue::Reset()
{
    Clear();
    return 0;
}

void CRegValue::Clear()
{
    m_hKey = nullptr;
    delete[] m_Name;
    m_Name = nullptr;
    delete[] m_Data;
    m_Data = nullptr;
    m_Type = 0;
    m_Size = 0;
    m_Read = false;
}

// The new buffer is filled before the old one is freed, so data may point into the present copy,
// and a failed allocation leaves that copy as it was.
bool CRegValue::KeepCopy(const void* data, DWORD type, DWORD size)
{
    BYTE* copy = NewZeroBuffer(size);
    if (!copy) return false;
    if (data && size) memcpy(copy, data, size);
    delete[] m_Data;
    m_Data = copy;
    m_Type = type;
    m_Size = size;
    m_Read = true;
    return true;
}

DWORD CRegValue::GetSize() { return IsValid() ? m_Size : 0; }

DWORD CRegValue::GetType() { return IsValid() ? m_Type : 0; }

const char* CRegValue::GetName() { return IsValid() ? m_Name : nullptr; }

int CRegValue::SetData(const void* data, DWORD type, DWORD size)
{
    // Without handle or name the system would answer for another key or the default value.
    if (!m_hKey) {
        SetLastError(RegErr::Handle);
        return m_Error;
    }
    if (!m_Name) {
        SetLastError(RegErr::ValueName);
        return m_Error;
    }
    if (!data && size) {
        SetLastError(RegErr::Parameter);
        return m_Error;
    }
    LONG result = JournalBeforeValueChange(m_hKey, m_Name, false);
    if (result == ERROR_SUCCESS) result = RegSetValueExA(m_hKey, m_Name, 0, type, static_cast<const BYTE*>(data), size);
    if (result == ERROR_SUCCESS && !KeepCopy(data, type, size)) SetLastError(RegErr::MemLow);
    SetLastSystemError(result);
    return m_Error;
}

int CRegValue::Delete()
{
    if (!IsValid()) return m_Error;
    LONG result = JournalBeforeValueChange(m_hKey, m_Name, true);
    if (result == ERROR_SUCCESS) result = RegDeleteValueA(m_hKey, m_Name);
    if (result == ERROR_SUCCESS) {
        // The copy follows the registry: the value is gone, and may be written anew.
        delete[] m_Data;
        m_Data = nullptr;
        m_Type = 0;
        m_Size = 0;
        m_Read = false;
    }
    SetLastSystemError(result);
    return m_Error;
}

// Asks the system twice, first for the size and then for the bytes. The members change only after
// both calls succeeded; on failure the former copy stays, but m_Read is already false.
int CRegValue::Read()
{
    m_Read = false;
    if (m_Error) return m_Error;
    if (!m_hKey) {
        SetLastError(RegErr::Handle);
        return m_Error;
    }
    if (!m_Name) {
        SetLastError(RegErr::ValueName);
        return m_Error;
    }
    DWORD type = 0, size = 0;
    LONG result = RegQueryValueExA(m_hKey, m_Name, nullptr, &type, nullptr, &size);
    if (result != ERROR_SUCCESS) {
        SetLastSystemError(result);
        return m_Error;
    }
    BYTE* data = NewZeroBuffer(size);
    if (!data) {
        SetLastError(RegErr::MemLow);
        return m_Error;
    }
    // If the value grew since the first call, the buffer is too small and the system's error is
    // recorded. If it shrank, size now holds the smaller count, and the zero below goes right
    // behind the real data.
    result = RegQueryValueExA(m_hKey, m_Name, nullptr, &type, data, &size);
    if (result != ERROR_SUCCESS) {
        delete[] data;
        SetLastSystemError(result);
        return m_Error;
    }
    data[size] = 0;
    delete[] m_Data;
    m_Data = data;
    m_Type = type;
    m_Size = size;
    m_Read = true;
    return m_Error;
}

void* CRegValue::GetData(void* buffer, DWORD* type, DWORD* size)
{
    if (!IsValid()) return nullptr;
    if (!buffer || !type || !size) {
        SetLastError(RegErr::Parameter);
        return nullptr;
    }
    // On entry *size is the capacity of buffer; on success it becomes the number of bytes copied.
    // With a capacity of 4 and a value of 6 bytes nothing is copied.
    if (*size < m_Size) {
        SetLastError(RegErr::MemLow);
        return nullptr;
    }
    // Type 0 accepts whatever is stored. A value that does not exist yet has m_Type 0, so asking
    // for a specific type fails here, while asking with 0 succeeds and yields size 0.
    if (*type != 0 && *type != m_Type) {
        SetLastError(RegErr::TypeMismatch);
        return nullptr;
    }
    if (m_Data && m_Size) memcpy(buffer, m_Data, m_Size);
    *size = m_Size;
    *type = m_Type;
    return buffer;
}

int CRegValue::Write(const void* data, DWORD type, DWORD size)
{
    if (!IsValid()) return m_Error;
    return SetData(data, type, size);
}

bool CRegValue::Exists()
{
    if (m_Error) return false;
    if (!m_hKey) {
        SetLastError(RegErr::Handle);
        return false;
    }
    if (!m_Name) {
        SetLastError(RegErr::ValueName);
        return false;
    }
    // With no output pointers the call only tells whether the query works. Its failure is not
    // recorded, and any failure, not just a missing value, gives false.
    return RegQueryValueExA(m_hKey, m_Name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool CRegValue::IsValid()
{
    if (m_Error) return false;
    if (!m_hKey) {
        SetLastError(RegErr::Handle);
        return false;
    }
    if (!m_Name) {
        SetLastError(RegErr::ValueName);
        return false;
    }
    // A copy already held settles the matter without asking the system again. Without one, a value
    // that cannot be queried counts as valid because it may still be written; one that exists but
    // was not read is refused with NoInit.
    if (m_Read || !Exists()) return true;
    SetLastError(RegErr::NoInit);
    return false;
}

// ---------------------------------------------------------------------------- CRegBinaryValue

int CRegBinaryValue::Set(const BYTE* bytes, DWORD size) { return SetData(bytes, REG_BINARY, size); }

const BYTE* CRegBinaryValue::Get()
{
    if (m_Type == REG_BINARY) return m_Data;
    SetLastError(RegErr::TypeMismatch);
    return nullptr;
}

int CRegBinaryValue::Write(const BYTE* bytes, DWORD size) { return WriteChecked(bytes, REG_BINARY, size); }

// Tries each start at which the whole pattern still fits: with 5 stored bytes and a pattern of 2,
// starts 0 to 3. An empty pattern never matches.
bool CRegBinaryValue::ContainsBytes(const BYTE* bytes, DWORD length)
{
    if (!IsValid() || !bytes || length == 0 || !m_Data || length > m_Size) return false;
    for (DWORD start = 0; start + length <= m_Size; ++start)
        if (memcmp(m_Data + start, bytes, length) == 0) return true;
    return false;
}

// ------------------------------------------------------------------- the two text classes

// The text classes differ only in their registry type.
int CRegValue::SetText(const char* text, DWORD type)
{
    if (!text) {
        SetLastError(RegErr::Parameter);
        return m_Error;
    }
    return SetData(text, type, static_cast<DWORD>(strlen(text) + 1));
}

// Looks only at the kept copy and its type, so it still returns the text while an error is
// pending.
const char* CRegValue::GetText(DWORD type)
{
    if (m_Type == type && m_Data) return DataText();
    SetLastError(RegErr::TypeMismatch);
    return nullptr;
}

// The typed writes: a missing argument records 10; otherwise written when the object is valid.
int CRegValue::WriteChecked(const void* data, DWORD type, DWORD size)
{
    if (!data) {
        SetLastError(RegErr::Parameter);
        // Returns the code itself rather than m_Error, which may hold an earlier error.
        return RegErr::Parameter;
    }
    if (!IsValid()) return m_Error;
    return SetData(data, type, size);
}

// Write hands the system the text without its terminating zero (Set includes it).
int CRegValue::WriteText(const char* text, DWORD type)
{
    // "abc" goes out as 3 bytes here and as 4 through SetText. The kept copy still ends in a zero
    // because KeepCopy adds one. Null text gets size 0 so that strlen is not reached, and
    // WriteChecked then rejects it.
    return WriteChecked(text, type, text ? static_cast<DWORD>(strlen(text)) : 0);
}

bool CRegValue::ContainsText(const char* text, bool caseSensitive)
{
    // This test comes before IsValid, so a value without data, such as one that does not exist
    // yet, records Parameter.
    if (!text || !m_Data) {
        SetLastError(RegErr::Parameter);
        return false;
    }
    return IsValid() && TextContains(DataText(), text, caseSensitive);
}

int CRegExpandSzValue::Set(const char* text) { return SetText(text, REG_EXPAND_SZ); }
const char* CRegExpandSzValue::Get() { return GetText(REG_EXPAND_SZ); }
int CRegExpandSzValue::Write(const char* text) { return WriteText(text, REG_EXPAND_SZ); }
bool CRegExpandSzValue::Contains(const char* text, bool caseSensitive) { return ContainsText(text, caseSensitive); }

int CRegSzValue::Set(const char* text) { return SetText(text, REG_SZ); }
const char* CRegSzValue::Get() { return GetText(REG_SZ); }
int CRegSzValue::Write(const char* text) { return WriteText(text, REG_SZ); }
bool CRegSzValue::Contains(const char* text, bool caseSensitive) { return ContainsText(text, caseSensitive); }

// ----------------------------------------------------------------------------- CRegDwordValue

int CRegDwordValue::Set(DWORD number) { return SetData(&number, REG_DWORD, sizeof number); }

DWORD CRegDwordValue::Get()
{
    if (m_Type != REG_DWORD || !m_Data) {
        SetLastError(RegErr::TypeMismatch);
        return 0;
    }
    DWORD number = 0;
    // Data shorter than four bytes fills only the low part, as number starts at 0: the bytes 34 12
    // (hex) give 0x1234. Longer data is cut to its first four bytes.
    memcpy(&number, m_Data, m_Size < sizeof number ? m_Size : sizeof number);
    return number;
}

int CRegDwordValue::Write(DWORD number)
{
    if (!IsValid()) return m_Error;
    return SetData(&number, REG_DWORD, sizeof number);
}

// Compares size and bytes only; neither the stored type nor a pending error plays a part.
bool CRegDwordValue::Equals(DWORD number)
{
    return m_Data && m_Size == sizeof number && memcmp(m_Data, &number, sizeof number) == 0;
}

// --------------------------------------------------------------------------- CRegMultiSzValue

int CRegMultiSzValue::Set(const char* list, DWORD size) { return SetData(list, REG_MULTI_SZ, size); }

const char* CRegMultiSzValue::Get()
{
    if (!IsValid()) return nullptr;
    if (m_Type == REG_MULTI_SZ && m_Data) return DataText();
    SetLastError(RegErr::TypeMismatch);
    return nullptr;
}

// In the 6 bytes "a\0bc\0\0" offset 0 leads to 2, and 2 leads to 5, the closing zero. The search
// stays inside the data, so a last text without its own zero ends at m_Size: for the 2 bytes "ab"
// the sum is 3 and is cut to 2.
DWORD CRegMultiSzValue::NextOffset(DWORD offset) const
{
    if (offset >= m_Size) return m_Size;
    DWORD next = offset + static_cast<DWORD>(strnlen(DataText() + offset, m_Size - offset)) + 1;
    return next < m_Size ? next : m_Size;
}

const char* CRegMultiSzValue::GetFirst()
{
    if (!IsValid()) return nullptr;
    // Set even for an empty list, so that a following GetNext reports the end instead of
    // NoGetFirst.
    m_Cursor = 0;
    return IsListEmpty() ? nullptr : DataText();
}

const char* CRegMultiSzValue::GetNext()
{
    if (!IsValid()) return nullptr;
    if (m_Cursor == kNoCursor) {
        SetLastError(RegErr::NoGetFirst);
        return nullptr;
    }
    // The cursor is an offset, not a pointer, so it survives a replaced copy; if the data became
    // shorter, NextOffset brings it back to m_Size. After an insertion or removal it may no longer
    // stand at the same text.
    m_Cursor = NextOffset(m_Cursor);
    if (m_Cursor >= m_Size || m_Data[m_Cursor] == 0) {
        m_Cursor = m_Size;  // stays at the closing zero
        return nullptr;
    }
    return DataText() + m_Cursor;
}

int CRegMultiSzValue::Count()
{
    if (!IsValid() || IsListEmpty()) return 0;
    int count = 0;
    // Stops at the first empty text or at the end of the data, whichever comes first: "a\0bc\0\0"
    // counts 2.
    for (DWORD offset = 0; offset < m_Size && m_Data[offset]; offset = NextOffset(offset)) ++count;
    return count;
}

int CRegMultiSzValue::Write(const char* list, DWORD size) { return WriteChecked(list, REG_MULTI_SZ, size); }

// Compares whole texts, not parts of them. Offset 0 is also a genuine hit on the first text, so
// callers must look at m_Error to tell it from a failure.
DWORD CRegMultiSzValue::FindItem(const char* text, bool caseSensitive)
{
    if (!IsValid()) return 0;
    if (!text) {
        SetLastError(RegErr::Parameter);
        return 0;
    }
    if (m_Data) {
        for (DWORD offset = 0; offset < m_Size && m_Data[offset]; offset = NextOffset(offset)) {
            const char* item = DataText() + offset;
            if (caseSensitive ? strcmp(item, text) == 0 : CompareNoCase(item, text) == 0) return offset;
        }
    }
    SetLastError(RegErr::NotFound);
    return 0;
}

// Inserting "x" at offset 2 of "a\0bc\0\0" makes 6 + 1 + 1 = 8 bytes, "a\0x\0bc\0\0". The offset
// is checked only against the size, so the caller must pass the start of a text, as FindItem
// returns it.
int CRegMultiSzValue::InsertAt(const char* text, DWORD offset)
{
    if (!IsValid()) return m_Error;
    if (!text || offset > m_Size) {
        SetLastError(RegErr::Parameter);
        return m_Error;
    }
    DWORD length = static_cast<DWORD>(strlen(text));
    // An empty list gets its closing zero too, so the result is a proper list.
    DWORD newSize = m_Size + length + 1 + (m_Size == 0 ? 1 : 0);
    BYTE* list = NewZeroBuffer(newSize);
    if (!list) {
        SetLastError(RegErr::MemLow);
        return m_Error;
    }
    if (offset) memcpy(list, m_Data, offset);
    memcpy(list + offset, text, length + 1);
    // The tail carries the list's closing zero along.
    if (m_Size > offset) memcpy(list + offset + length + 1, m_Data + offset, m_Size - offset);
    // Write stores the list and takes its own copy, so the temporary buffer can be freed whatever
    // the result.
    int result = Write(reinterpret_cast<const char*>(list), newSize);
    delete[] list;
    return result;
}

int CRegMultiSzValue::RemoveAt(DWORD offset)
{
    if (!IsValid()) return m_Error;
    if (offset >= m_Size) {  // no text starts at or behind the end
        SetLastError(RegErr::Parameter);
        return m_Error;
    }
    DWORD removed = NextOffset(offset) - offset;
    DWORD rest = m_Size - offset - removed;
    DWORD kept = m_Size - removed;
    // The list stays closed even when its last text lost its own zero, and it does not grow:
    // zero bytes are added only where the kept bytes do not already close it (a list that is
    // taken out of and put back into gets back the very bytes it had).
    BYTE* list = NewZeroBuffer(kept + 2);
    if (!list) {
        SetLastError(RegErr::MemLow);
        return m_Error;
    }
    if (offset) memcpy(list, m_Data, offset);
    if (rest) memcpy(list + offset, m_Data + offset + removed, rest);
    DWORD newSize = kept + ClosingZerosMissing(list, kept);
    int result = Write(reinterpret_cast<const char*>(list), newSize);
    delete[] list;
    return result;
}

int CRegMultiSzValue::InsertBefore(const char* text, const char* anchor, bool caseSensitive)
{
    // FindItem checks only the anchor, so a null text is caught here before any search.
    if (!text || !anchor) {
        SetLastError(RegErr::Parameter);
        return m_Error;
    }
    DWORD offset = FindItem(anchor, caseSensitive);
    if (m_Error) return m_Error;
    return InsertAt(text, offset);
}

int CRegMultiSzValue::RemoveItem(const char* text, bool caseSensitive)
{
    DWORD offset = FindItem(text, caseSensitive);
    // Without this test a text that was not found would come back as offset 0 and the first text
    // would be removed.
    if (m_Error) return m_Error;
    return RemoveAt(offset);
}

bool CRegMultiSzValue::ContainsItem(const char* text, bool caseSensitive)
{
    FindItem(text, caseSensitive);
    // The answer is read from the error state: an error pending beforehand gives false, and a miss
    // leaves NotFound pending, so clear it before the next question.
    return m_Error == RegErr::NoError;
}
