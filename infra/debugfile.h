#pragma once
// The optional diagnostic trace: one plain text file into which every part of the program writes
// one-line reports. While the file is not open every write is ignored, so callers log
// unconditionally. Start-up creates the one object first and destroys it last.

#include <cstdio>

class CDebugFile {
public:
    CDebugFile();
    ~CDebugFile();
    CDebugFile(const CDebugFile&) = delete;
    CDebugFile& operator=(const CDebugFile&) = delete;

    // Opens name (a full path when it holds a backslash, else in the Windows directory),
    // truncated or for appending. True at once when already open. On failure the last error
    // is 4 (blank name), 3 (rewrite) or 2 (append), also when the full path is longer than
    // 254 characters or the Windows directory is unknown (the path is then empty).
    bool Open(const char* name, bool rewrite);
    void Close();
    bool IsOpen() const { return m_File != nullptr; }

    // Writes the formatted text exactly (no newline added).
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes the formatted text, ending it in exactly one newline (the newline rule).
    void PrintLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes one number with format ("%i" when absent), by the newline rule.
    void PrintValue(int value, const char* format = nullptr);

    void ShowError();  // box with the text of the last error, caption "ErrorMessage"
    void SetAutoFlush(bool on) { m_AutoFlush = on; }
    int GetLastError() const { return m_LastError; }
    const char* GetPath() const { return m_Path; }
    static const char* GetErrorText(int code);

    // Test seam for the clock of the opening and closing lines.
    struct Clock { int hour, minute, second, month, day, year; };
    typedef void (*ClockSource)(Clock* now);
    static void SetClockSource(ClockSource source);

private:
    bool ResolvePath(const char* name);
    void WriteWithNewlineRule(const char* text);
    void Write(const char* text);
    void WriteStamp(const char* what);

    FILE* m_File;
    int m_LastError;
    char m_Path[255];
    char m_Line[256];
    bool m_AutoFlush;
};

// The one log object of the run (null before start-up creates it and after shutdown).
extern CDebugFile* g_DebugFile;
// The log to write to: the one object, or a closed stand-by that writes nothing.
CDebugFile& DebugLog();
