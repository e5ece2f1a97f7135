/*
 * Keeps the first error of an object as a small code, maps Windows error numbers to these codes,
 * and turns a code into a log name or a message in English or German. System results enter through
 * SetLastSystemError, which sends failures by way of MapSystemError to SetLastError; that logs the
 * name and stores the code or, when one is already pending, raises the multi-error flag.
 * GetLastError reads the state without clearing it, so an object stays in error until Reset or
 * ClearError is called.
 */
#include "registry/regerror.h"

#include "infra/debugfile.h"
#include "infra/textutil.h"

namespace {

// The position of a row in kErrors is its RegErr code, so the rows must keep the order of that
// enum: NoItem is 7 and picks the eighth row, ERROR_NO_ITEM.
struct ErrorEntry {
    const char* name;
    const char* english;
    const char* german;
};

// Umlauts as bytes of the ANSI code page; split literals keep a following letter out of the
// hex escape.
const ErrorEntry kErrors[] = {
    {"ERROR_NO", "No Error %s", "Kein Fehler %s"},
    {"ERROR_HANDLE", "Invalid registry handle! %s", "Ung\xfc" "ltiger Registry-Handle! %s"},
    {"ERROR_VALUENAME", "Invalid value name! %s", "Ung\xfc" "ltiger Value-Name! %s"},
    {"ERROR_INVALID_PATH", "Invalid path! %s", "Ung\xfc" "ltiger Pfad! %s"},
    {"ERROR_TYPEMISMATCH", "Type mismatch! %s", "Typen stimmen nicht \xfc" "berein! %s"},
    {"ERROR_ACCESS", "Access denied! %s", "Zugriffsfehler! %s"},
    {"ERROR_MEM_LOW", "Memory is low! %s", "Speicher ist knapp! %s"},
    {"ERROR_NO_ITEM", "No more items! %s", "Keine weiteren Eintr\xe4" "ge! %s"},
    {"ERROR_NO_INIT", "update() was not called! %s", "Update() nicht aufgerufen! %s"},
    {"ERROR_UNSPECIFIED", "unspecified error! %s", "Unspezifizierter Fehler %s"},
    {"ERROR_PARAMETER", "a required parameter is missing! %s", "Ein ben\xf6" "tigter Parameter fehlt! %s"},
    {"ERROR_NO_GETFIRST", "GetFirst() was not called %s", "GetFirst() wurde nicht aufgerufen %s"},
    {"ERROR_NOT_FOUND", "String not found %s", "String nicht gefunden %s"},
    {"ERROR_DESCRIPTOR", "Descriptor was not allocated %s", "Descriptor konnte nicht erzeugt werden %s"},
    {"ERROR_INIT_DESC", "Descriptor was not initialized %s", "Descriptor wurde nicht initialisiert %s"},
    {"ERROR_ACL_INIT", "ERROR_ACL_INIT %s", "ERROR_ACL_INIT %s"},
    {"ERROR_LESS_MEM_ALLOC", "More data available, variable too small %s",
     "Es sind mehr Daten vorhanden, als in der Variablen gespeichert werden k\xf6" "nnen %s"},
    {"ERROR_MORE_SUBKEYS", "There are more subkeys %s", "Es gibt weitere SubKeys %s"},
    {"ERROR_ALREADY_EXIST", "Subkey or value already exist. %s", "Subkey oder Value existiert bereits %s"},
    {"ERROR_ROOTDIR", "Cannot create subdirectory in root directory",
     "Im Rootverzeichnis k\xf6" "nnen keine Unterverzeichnisse erzeugt werden."},
    {"ERROR_LASTERROR", "", ""},
};
const int kErrorCount = sizeof kErrors / sizeof kErrors[0];

// System error numbers (winerror.h) that have a code of their own.
enum SystemError {
    kFileNotFound = 2, kPathNotFound = 3, kAccessDenied = 5, kInvalidHandle = 6,
    kNotEnoughMemory = 8, kInvalidParameter = 87, kMoreData = 234, kNoMoreItems = 259
};

}  // namespace

CRegError::CRegError() : m_Error(RegErr::NoError), m_MultiError(false), m_Language(0) {}

CRegError::~CRegError() = default;

int CRegError::Reset()
{
    m_Error = RegErr::NoError;
    m_MultiError = false;
    return 0;
}

int CRegError::GetLastError(char* text)
{
    if (text) {
        text[0] = '\0';
        // A code outside the table must not index it; such a code leaves the empty text set above.
        if (m_Error >= 0 && m_Error < kErrorCount) {
            const ErrorEntry& entry = kErrors[m_Error];
            FormatText(text, kRegErrorTextSize, m_Language ? entry.german : entry.english,
                       m_MultiError ? "TRUE" : "FALSE");
        }
    }
    return m_Error;
}

int CRegError::MapSystemError(long systemCode)
{
    switch (systemCode) {
    case 0: return RegErr::NoError;
    case kFileNotFound:
    case kPathNotFound: return RegErr::InvalidPath;
    case kAccessDenied:
    case kInvalidHandle: return RegErr::Access;
    case kNotEnoughMemory: return RegErr::MemLow;
    // System error 87 gets the root directory text, not ERROR_PARAMETER, which the classes record
    // themselves when an argument is missing.
    case kInvalidParameter: return RegErr::RootDir;
    case kMoreData: return RegErr::LessMemAlloc;
    case kNoMoreItems: return RegErr::NoItem;
    default: return RegErr::Unspecified;
    }
}

const char* CRegError::GetCodeName(int code)
{
    return code >= 0 && code < kErrorCount ? kErrors[code].name : nullptr;
}

int CRegError::SetLastSystemError(long systemCode)
{
    // Success stops here, so a call that works neither clears a pending code nor raises the
    // multi-error flag.
    if (systemCode == 0) return 0;
    return SetLastError(MapSystemError(systemCode));
}

int CRegError::SetLastError(int code)
{
    if (const char* name = GetCodeName(code))
        DebugLog().PrintLine("CRegError::SetLastError() %s", name);
    else
        DebugLog().PrintLine("CRegError::SetLastError() unknown %d", code);
    // The pending code stays as it is: after 5 and then 3 the caller still reads 5, with
    // IsMultiError true.
    if (m_Error != RegErr::NoError) {
        DebugLog().PrintLine("m_MultiError = TRUE!!!!");
        m_MultiError = true;
    } else {
        m_Error = code;
    }
    return 1;
}

int CRegError::ClearError()
{
    // m_MultiError is left alone, so the message texts go on saying TRUE until Reset.
    m_Error = RegErr::NoError;
    return 0;
}

int CRegError::SetLanguage(int german)
{
    m_Language = german ? 1 : 0;
    return 1;
}
