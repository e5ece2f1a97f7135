#pragma once
// The error convention of the program's data classes (registry keys, values, security
// attributes): an object keeps the first error that happens to it, refuses further work while
// it is pending, and gives its code and an English or German text to the caller. Every recorded
// error goes to the debug log. Pure logic: system error numbers are plain integers here.

// The error codes. Their names are the texts the log shows ("ERROR_NO_ITEM"...).
namespace RegErr {
enum Code {
    NoError = 0,       // "ERROR_NO"
    Handle = 1,        // "ERROR_HANDLE": no (valid) registry handle
    ValueName = 2,     // "ERROR_VALUENAME": no value name
    InvalidPath = 3,   // "ERROR_INVALID_PATH": key or path not found
    TypeMismatch = 4,  // "ERROR_TYPEMISMATCH"
    Access = 5,        // "ERROR_ACCESS": access denied (or an invalid handle)
    MemLow = 6,        // "ERROR_MEM_LOW": no memory, or a buffer too small
    NoItem = 7,        // "ERROR_NO_ITEM": an enumeration ran to its end
    NoInit = 8,        // "ERROR_NO_INIT": a value exists but was not read
    Unspecified = 9,   // "ERROR_UNSPECIFIED": any other system error
    Parameter = 10,    // "ERROR_PARAMETER": missing argument or offset out of range
    NoGetFirst = 11,   // "ERROR_NO_GETFIRST": a walk was continued without being started
    NotFound = 12,     // "ERROR_NOT_FOUND"
    Descriptor = 13,   // "ERROR_DESCRIPTOR"
    InitDesc = 14,     // "ERROR_INIT_DESC"
    AclInit = 15,      // "ERROR_ACL_INIT"
    LessMemAlloc = 16, // "ERROR_LESS_MEM_ALLOC": more data than room (also: a path too long)
    MoreSubKeys = 17,  // "ERROR_MORE_SUBKEYS"
    AlreadyExist = 18, // "ERROR_ALREADY_EXIST"
    RootDir = 19,      // "ERROR_ROOTDIR": what the system's "invalid parameter" maps to
    LastError = 20     // "ERROR_LASTERROR"
};
}  // namespace RegErr

// Size in bytes of the text buffer that CRegError::GetLastError fills (the text is cut to fit).
const int kRegErrorTextSize = 199;

class CRegError {
public:
    CRegError();

    // Clears the pending code and the multi-error flag. Returns 0.
    virtual int Reset();
    // Returns the pending code. With a text buffer (kRegErrorTextSize bytes) writes the code's
    // text in the chosen language, its "%s" filled with "TRUE" or "FALSE" (m_MultiError);
    // codes without a text give an empty text.
    virtual int GetLastError(char* text);
    // Records the code that a system error number maps to; 0 records nothing and returns 0,
    // otherwise the result of SetLastError.
    virtual int SetLastSystemError(long systemCode);
    // Records code unless one is pending (then only m_MultiError is set). Returns 1.
    virtual int SetLastError(int code);
    // Clears the pending code only (m_MultiError stays). Returns 0.
    virtual int ClearError();
    // German texts when non-zero, English otherwise. Returns 1.
    virtual int SetLanguage(int german);

    virtual ~CRegError();

    bool IsMultiError() const { return m_MultiError; }

    // The code a system error number maps to (0 for 0).
    static int MapSystemError(long systemCode);
    // The code's name as logged ("ERROR_NO_ITEM"), or null for codes above 20.
    static const char* GetCodeName(int code);

protected:
    int m_Error;
    bool m_MultiError;
    int m_Language;
};
