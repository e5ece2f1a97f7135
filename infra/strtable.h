#pragma once
// The message table: every user-visible text of the program, read by number from the file
// ZEVstr.bin beside the program. The file is plain 7-bit text, optionally packed by byte-pair
// substitution (CPackedFile); CStringTable loads the section "indy" and one language section
// into memory. Only stdio is used, so the loader also builds and runs natively.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CDebugFile;

// One line as the packed-file reader delivers it.
struct CPackedLine {
    static constexpr size_t kMaxLength = 254;
    char text[kMaxLength + 1];   // zero-terminated; may itself hold zero bytes (see length)
    size_t length;               // characters kept, at most kMaxLength
    size_t fullLength;           // characters the whole line had, those dropped after kMaxLength too
    bool cut;                    // a character other than a blank was dropped after kMaxLength
    unsigned number;             // physical line (from 1) of the file on which the line begins
};

// Reads the text of a message table file, expanding byte pairs and the character escapes.
//
// Head: a first byte below 128 is already text; a first byte 128 + n is followed by a table of
// n byte pairs. In the text a byte 128 + k stands for pair k, whose bytes are expanded again
// when they are codes themselves. Expanded bytes wait on a stack of 16; a code is taken apart
// only while fewer than 15 bytes are pending, otherwise reading stops as at the end of the file.
// Reading also stops at a code the table does not hold, at a pair whose expansion never ends
// (a pair that contains itself), and after kMaxTextBytes expanded bytes, so that no file can
// make the reader run away.
class CPackedFile {
public:
    static constexpr int kMaxPairs = 127;
    static constexpr int kStackSize = 16;
    static constexpr int kExpandBelow = 15;  // a code is taken apart only below this many pending bytes
    static constexpr size_t kMaxTextBytes = 16u * 1024 * 1024;  // far above any real message table

    CPackedFile();
    ~CPackedFile();
    CPackedFile(const CPackedFile&) = delete;
    CPackedFile& operator=(const CPackedFile&) = delete;

    // Opens the file for binary reading and reads its head. False when it cannot be opened.
    // A pair table cut short by the end of the file leaves an empty text.
    bool Open(const char* path);
    void Close();

    // The next expanded byte (always below 128), or -1 when the text has ended or reading stopped.
    int ReadByte();

    // The next line, without its line feed (and the carriage return directly before it), with
    // the escapes of this level applied: backslash, caret, c gives the character c + 127;
    // backslash and line end are dropped, so the line goes on; a backslash and any other
    // character pass on unchanged. A longer line is cut after kMaxLength characters: the rest up
    // to its line end is dropped (never read as a line of its own); line->cut is set when that
    // rest held anything but blanks, since only then was something of meaning lost.
    // False when the text has ended before any character of a new line.
    bool ReadLine(CPackedLine* line);

    // Why reading stopped before the end of the file.
    enum StopReason {
        kNotStopped,
        kHeadCutShort,    // the file ended inside the pair table
        kCodeOutside,     // a code above the pairs the table holds
        kEndlessPair,     // a pair that contains itself
        kNestingTooDeep,  // an expansion that needs more than the 16 pending bytes
        kSizeLimit,       // more than kMaxTextBytes of text
    };

    // True when reading stopped early; StopReasonText says why, StopOffset and StopLine where.
    bool Stopped() const { return m_Stopped; }
    StopReason GetStopReason() const { return m_StopReason; }
    const char* StopReasonText() const;
    // Byte offset (from 0) in the file of the code whose expansion stopped the reading; for a
    // pair table cut short, the file's size.
    unsigned long StopOffset() const { return m_StopOffset; }
    // The physical line (from 1) that was being read when the reading stopped.
    unsigned StopLine() const { return m_StopLine; }

private:
    int NextLineByte();          // ReadByte behind a one-byte push-back
    void PushBack(int c) { m_PushedBack = c; }
    void MarkEndlessPairs();
    int Stop(StopReason reason);
    int ReadFileByte();          // fgetc, counting the bytes taken from the file

    FILE* m_File;
    int m_PairCount;
    unsigned char m_Pairs[2 * kMaxPairs];
    StopReason m_PairFault[kMaxPairs];  // kNotStopped for a usable pair, else why it cannot be expanded
    unsigned char m_Pending[kStackSize];
    int m_PendingCount;
    bool m_Ended;
    bool m_Stopped;
    StopReason m_StopReason;
    unsigned long m_FileOffset;         // bytes taken from the file so far
    unsigned long m_StopOffset;
    unsigned m_StopLine;
    size_t m_Delivered;
    int m_PushedBack;                   // -2 when empty
    unsigned m_PhysicalLine;
};

// One message: its number, its text (owned) and its insert codes in the order read.
struct CStringEntry {
    uint32_t id;
    std::string text;
    std::vector<int32_t> insertCodes;
};

class CStringTable {
public:
    static constexpr size_t kMaxErrorText = 511;
    static constexpr size_t kMaxSectionName = 255;
    static constexpr size_t kMaxQuotedText = 255;
    static constexpr uint32_t kMaxIndexedId = 9998;

    // Loads the sections "indy" and language of the file at path. Never throws; on failure
    // HasError is true, GetErrorText holds the reason (also written to log) and the table keeps
    // what was read up to the failure. log is required.
    CStringTable(const char* path, const char* language, CDebugFile* log);
    CStringTable(const CStringTable&) = delete;
    CStringTable& operator=(const CStringTable&) = delete;

    bool HasError() const { return m_HasError; }
    const char* GetErrorText() const { return m_ErrorText; }

    // The entry of id, or null. With the index (every ID at most 9998) a later entry of the same
    // ID wins; without it the first in file order does.
    const CStringEntry* Find(uint32_t id) const;

    size_t GetCount() const { return m_Entries.size(); }
    const CStringEntry& GetEntry(size_t i) const { return m_Entries[i]; }
    uint32_t GetHighestId() const { return m_HighestId; }
    bool HasIndex() const { return !m_Index.empty(); }

private:
    enum Section { kOutside, kIndy, kLanguage };

    bool Load(const char* language);
    bool ParseLine(const CPackedLine& line, const char* language);
    bool ParseOutsideLine(const CPackedLine& line, const char* language);
    bool ParseHeader(const CPackedLine& line, size_t pos, const char* language);
    bool ParseEntry(const CPackedLine& line, size_t pos);
    bool ParseContinuation(const CPackedLine& line, size_t pos);
    bool ReadQuoted(const CPackedLine& line, size_t* pos, std::string* text);
    bool ReadInsertCodes(const CPackedLine& line, size_t pos, std::vector<int32_t>* codes);
    bool SyntaxError(const CPackedLine& line, size_t pos);
    bool UnknownToken(const CPackedLine& line, size_t pos);
    bool LineError(const CPackedLine& line, const char* what);
    void LogEarlyStop(const CPackedFile& file);
    bool CheckRequiredIds();
    void BuildIndex();
    void SetError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::string m_FileName;
    CDebugFile* m_Log;
    std::vector<CStringEntry> m_Entries;
    uint32_t m_HighestId;
    std::vector<int> m_Index;           // entry position per ID, -1 for none; empty: no index
    bool m_HasError;
    char m_ErrorText[kMaxErrorText + 1];
    bool m_SawIndy;
    bool m_SawLanguage;
    Section m_Section;
};

// True when format, given one int, is safe for printf: exactly one integer conversion
// (d, i, u, x, X or o with flags ('#' only for o, x, X), width and precision of at most three
// digits, no length modifier and no '*') and no other conversion besides "%%".
bool IsSafeIdFormat(const char* format);

// Resolves the two-character escapes of an entry's text: backslash with a, b, f, v, t, n, r
// gives the control character, two backslashes one; a backslash with anything else stays.
void UnescapeText(std::string* text);
