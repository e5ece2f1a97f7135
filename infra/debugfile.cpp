#include "infra/debugfile.h"

#include <cstdarg>
#include <cstring>
#include <ctime>

#include "infra/environment.h"
#include "infra/msgboxseam.h"
#include "infra/textutil.h"

CDebugFile* g_DebugFile = nullptr;

CDebugFile& DebugLog()
{
    static CDebugFile standBy;  // never opened
    return g_DebugFile ? *g_DebugFile : standBy;
}

namespace {

void LocalClock(CDebugFile::Clock* now)
{
    time_t t = time(nullptr);
    struct tm local = {};
    if (const struct tm* p = localtime(&t)) local = *p;
    now->hour = local.tm_hour;
    now->minute = local.tm_min;
    now->second = local.tm_sec;
    now->month = local.tm_mon + 1;
    now->day = local.tm_mday;
    now->year = local.tm_year + 1900;
}

CDebugFile::ClockSource g_Clock = LocalClock;

// A log name of only spaces and tabs names no file; unlike IsBlank, CR and LF are no blanks here.
bool IsBlankName(const char* name)
{
    if (!name) return true;
    for (; *name; ++name)
        if (*name != ' ' && *name != '\t') return false;
    return true;
}

}  // namespace

void CDebugFile::SetClockSource(ClockSource source) { g_Clock = source ? source : LocalClock; }

CDebugFile::CDebugFile() : m_File(nullptr), m_LastError(1), m_AutoFlush(false)
{
    m_Path[0] = '\0';
    m_Line[0] = '\0';
}

CDebugFile::~CDebugFile() { Close(); }

const char* CDebugFile::GetErrorText(int code)
{
    switch (code) {
    case 1: return "No Error occured!";
    case 2: return "Cannot open File to append!";
    case 3: return "Cannot open File to rewrite!";
    case 4: return "No filename specified!";
    case 5: return "Could not write file! Disk full?";
    default: return "Unknown error code";
    }
}

bool CDebugFile::Open(const char* name, bool rewrite)
{
    if (m_File) return true;
    if (IsBlankName(name)) {
        m_LastError = 4;
        return false;
    }
    m_File = ResolvePath(name) ? fopen(m_Path, rewrite ? "w" : "a") : nullptr;
    if (!m_File) {
        m_LastError = rewrite ? 3 : 2;
        return false;
    }
    WriteStamp("opened");
    return true;
}

// The full path of the log: name itself when it holds a backslash, else name in the Windows
// directory. False, and the path empty, when the Windows directory is unknown or the path does
// not fit: a cut path would create or empty another file.
bool CDebugFile::ResolvePath(const char* name)
{
    bool whole;
    if (strchr(name, '\\')) {
        whole = CopyText(m_Path, sizeof m_Path, name);
    } else {
        char windowsDir[256];
        QueryWindowsDirectory(windowsDir, sizeof windowsDir);
        // Without the directory the name would land in the current directory.
        whole = !IsBlank(windowsDir) && JoinPath(windowsDir, name, m_Path, sizeof m_Path);
    }
    if (!whole) m_Path[0] = '\0';
    return whole;
}

void CDebugFile::Close()
{
    if (!m_File) return;
    WriteStamp("closed");
    if (m_File) {
        fclose(m_File);
        m_File = nullptr;
    }
}

void CDebugFile::WriteStamp(const char* what)
{
    Clock now = {};
    g_Clock(&now);
    char stamp[64];
    snprintf(stamp, sizeof stamp, "%s %02d:%02d:%02d %02d/%02d/%02d\n", what, now.hour % 100,
             now.minute % 100, now.second % 100, now.month % 100, now.day % 100, now.year % 100);
    Write(stamp);
}

void CDebugFile::Write(const char* text)
{
    if (!m_File) return;
    if (fputs(text, m_File) < 0 || ferror(m_File)) {
        m_LastError = 5;
        fclose(m_File);
        m_File = nullptr;
        return;
    }
    if (m_AutoFlush && fflush(m_File) != 0) {
        m_LastError = 5;
        fclose(m_File);
        m_File = nullptr;
    }
}

// Ends the text in exactly one newline: blanks behind a final newline are dropped, a text
// without one (or only blanks) gets one.
void CDebugFile::WriteWithNewlineRule(const char* text)
{
    size_t n = strlen(text);
    size_t i = n;
    while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t')) --i;
    if (i > 0 && text[i - 1] == '\n') {
        char* cut = const_cast<char*>(text) + i;  // always our own line buffer
        *cut = '\0';
        Write(text);
        return;
    }
    Write(text);
    Write("\n");
}

void CDebugFile::Print(const char* format, ...)
{
    if (!m_File) return;
    if (!format) {
        Write("NULL\n");
        return;
    }
    va_list args;
    va_start(args, format);
    vsnprintf(m_Line, sizeof m_Line, format, args);
    va_end(args);
    Write(m_Line);
}

void CDebugFile::PrintLine(const char* format, ...)
{
    if (!m_File) return;
    if (!format) {
        Write("NULL\n");
        return;
    }
    va_list args;
    va_start(args, format);
    vsnprintf(m_Line, sizeof m_Line, format, args);
    va_end(args);
    WriteWithNewlineRule(m_Line);
}

void CDebugFile::PrintValue(int value, const char* format)
{
    if (!m_File) return;
    snprintf(m_Line, sizeof m_Line, format ? format : "%i", value);
    WriteWithNewlineRule(m_Line);
}

void CDebugFile::ShowError()
{
    ShowSystemMessageBox(nullptr, GetErrorText(m_LastError), "ErrorMessage", kMbIconWarning | kMbOk);
}
