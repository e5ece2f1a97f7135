#include "infra/strtable.h"

#include <cstdarg>
#include <cstring>
#include <utility>

#include "infra/debugfile.h"
#include "infra/textutil.h"

namespace {

// White space of the message table's syntax: the C locale's set, vertical tab and form feed included.
bool IsSpaceChar(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
bool IsLetterChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsCommentChar(char c) { return c == ';' || c == '#'; }

// The column (from 1) of the character at pos; at the end of the line that of the line's
// length + 1, counting the blanks that the reader dropped after the cut.
unsigned ColumnOf(const CPackedLine& line, size_t pos)
{
    return static_cast<unsigned>((pos >= line.length ? line.fullLength : pos) + 1);
}

size_t SkipBlanks(const CPackedLine& line, size_t pos)
{
    while (pos < line.length && IsSpaceChar(line.text[pos])) ++pos;
    return pos;
}

// Every ID of these ranges must have a text; the program relies on them.
const struct { uint32_t first, last; } kRequiredIds[] = {
    {10, 16}, {20, 90}, {500, 508}, {600, 618}, {1000, 1063}, {1080, 1084}, {1200, 1202},
    {2000, 2142}, {3000, 3011}, {4000, 4001}, {5000, 5015}, {5500, 5558},
};
const uint32_t kMissingIdFormatId = 1056;  // the table's own wording of the missing-ID error

}  // namespace

// ---------------------------------------------------------------------------------------------
// CPackedFile

CPackedFile::CPackedFile()
    : m_File(nullptr), m_PairCount(0), m_PendingCount(0), m_Ended(true), m_Stopped(false),
      m_StopReason(kNotStopped), m_FileOffset(0), m_StopOffset(0), m_StopLine(0), m_Delivered(0),
      m_PushedBack(-2), m_PhysicalLine(1)
{
}

CPackedFile::~CPackedFile() { Close(); }

bool CPackedFile::Open(const char* path)
{
    Close();
    m_PairCount = 0;
    m_PendingCount = 0;
    m_Ended = true;
    m_Stopped = false;
    m_StopReason = kNotStopped;
    m_FileOffset = 0;
    m_StopOffset = 0;
    m_StopLine = 0;
    m_Delivered = 0;
    m_PushedBack = -2;
    m_PhysicalLine = 1;
    if (!path) return false;
    m_File = fopen(path, "rb");
    if (!m_File) return false;

    int first = ReadFileByte();
    if (first == EOF) return true;  // an empty file is an empty text
    m_Ended = false;
    if (first < 128) {
        ungetc(first, m_File);
        --m_FileOffset;
        return true;
    }
    m_PairCount = first - 128;
    size_t tableSize = 2 * static_cast<size_t>(m_PairCount);
    size_t got = fread(m_Pairs, 1, tableSize, m_File);
    m_FileOffset += static_cast<unsigned long>(got);
    if (got != tableSize) {
        m_PairCount = 0;
        m_Ended = true;  // a broken head: there is no text to read
        m_Stopped = true;
        m_StopReason = kHeadCutShort;
        m_StopOffset = m_FileOffset;
        m_StopLine = m_PhysicalLine;
        return true;
    }
    MarkEndlessPairs();
    return true;
}

void CPackedFile::Close()
{
    if (m_File) {
        fclose(m_File);
        m_File = nullptr;
    }
    m_Ended = true;
}

// A pair is usable when its expansion ends: it refers only to codes of the table, and not to
// itself through any chain of pairs. Meeting an unusable pair stops the reading; without this a
// pair whose second byte is itself would deliver bytes for ever without filling the stack. Each
// unusable pair keeps the fault found at the bottom of its chain, for the report of the stop.
void CPackedFile::MarkEndlessPairs()
{
    enum { kUnvisited, kVisiting, kDone };
    unsigned char state[kMaxPairs] = {};
    for (int k = 0; k < m_PairCount; ++k) m_PairFault[k] = kNotStopped;
    // Iterative depth-first walk; frames hold the pair and how many of its bytes are done.
    struct Frame { int pair; int next; };
    Frame stack[kMaxPairs + 1];
    for (int root = 0; root < m_PairCount; ++root) {
        if (state[root] != kUnvisited) continue;
        int depth = 0;
        stack[depth++] = {root, 0};
        state[root] = kVisiting;
        while (depth > 0) {
            Frame& top = stack[depth - 1];
            if (m_PairFault[top.pair] != kNotStopped || top.next == 2) {
                state[top.pair] = kDone;
                int done = top.pair;
                --depth;
                if (depth > 0 && m_PairFault[done] != kNotStopped && m_PairFault[stack[depth - 1].pair] == kNotStopped)
                    m_PairFault[stack[depth - 1].pair] = m_PairFault[done];
                continue;
            }
            int b = m_Pairs[2 * top.pair + top.next++];
            if (b < 128) continue;
            int k = b - 128;
            if (k >= m_PairCount) {
                m_PairFault[top.pair] = kCodeOutside;
            } else if (state[k] == kVisiting) {
                m_PairFault[top.pair] = kEndlessPair;
            } else if (state[k] == kDone) {
                if (m_PairFault[k] != kNotStopped) m_PairFault[top.pair] = m_PairFault[k];
            } else {
                state[k] = kVisiting;
                stack[depth++] = {k, 0};
            }
        }
    }
}

// The code that stops the reading is always the byte last taken from the file: pending bytes
// all stem from it, since the stack is empty before the next file byte is read.
int CPackedFile::Stop(StopReason reason)
{
    m_Stopped = true;
    m_StopReason = reason;
    m_StopOffset = m_FileOffset > 0 ? m_FileOffset - 1 : 0;
    m_StopLine = m_PhysicalLine;
    return -1;
}

const char* CPackedFile::StopReasonText() const
{
    switch (m_StopReason) {
    case kNotStopped:     return "not stopped";
    case kHeadCutShort:   return "the pair table is cut short";
    case kCodeOutside:    return "a code outside the pair table";
    case kEndlessPair:    return "a pair that contains itself";
    case kNestingTooDeep: return "pairs nested deeper than the 16 pending bytes";
    case kSizeLimit:      return "the text exceeds the size limit";
    }
    return "";
}

int CPackedFile::ReadFileByte()
{
    int b = fgetc(m_File);
    if (b != EOF) ++m_FileOffset;
    return b;
}

int CPackedFile::ReadByte()
{
    if (m_Stopped) return -1;
    for (;;) {
        int b;
        if (m_PendingCount > 0) {
            b = m_Pending[--m_PendingCount];
        } else {
            if (m_Ended || !m_File) return -1;
            b = ReadFileByte();
            if (b == EOF) {
                m_Ended = true;
                return -1;
            }
        }
        if (b < 128) {
            if (m_Delivered >= kMaxTextBytes) return Stop(kSizeLimit);
            ++m_Delivered;
            return b;
        }
        int k = b - 128;
        if (k >= m_PairCount) return Stop(kCodeOutside);
        if (m_PairFault[k] != kNotStopped) return Stop(m_PairFault[k]);
        if (m_PendingCount >= kExpandBelow) return Stop(kNestingTooDeep);  // deeper than the stack
        m_Pending[m_PendingCount++] = m_Pairs[2 * k + 1];
        m_Pending[m_PendingCount++] = m_Pairs[2 * k];
    }
}

int CPackedFile::NextLineByte()
{
    if (m_PushedBack != -2) {
        int c = m_PushedBack;
        m_PushedBack = -2;
        return c;
    }
    return ReadByte();
}

bool CPackedFile::ReadLine(CPackedLine* line)
{
    line->length = 0;
    line->fullLength = 0;
    line->cut = false;
    line->number = m_PhysicalLine;
    line->text[0] = '\0';
    int c = NextLineByte();
    if (c < 0) return false;

    // Blanks past the cut are dropped without harm: the syntax gives trailing blanks no meaning,
    // and a line made of them only is an empty line.
    auto put = [line](int ch) {
        ++line->fullLength;
        if (line->length < CPackedLine::kMaxLength)
            line->text[line->length++] = static_cast<char>(ch);
        else if (!IsSpaceChar(static_cast<char>(ch)))
            line->cut = true;
    };
    for (; c >= 0; c = NextLineByte()) {
        if (c == '\n') {
            ++m_PhysicalLine;
            break;
        }
        if (c == '\r') {
            int d = NextLineByte();
            if (d == '\n') {
                ++m_PhysicalLine;
                break;
            }
            PushBack(d);
            put('\r');
            continue;
        }
        if (c != '\\') {
            put(c);
            continue;
        }
        int d = NextLineByte();
        if (d == '\n') {  // backslash and line end: the line goes on
            ++m_PhysicalLine;
            continue;
        }
        if (d == '\r') {
            int e = NextLineByte();
            if (e == '\n') {
                ++m_PhysicalLine;
                continue;
            }
            PushBack(e);
            put('\\');
            put('\r');
            continue;
        }
        if (d == '^') {
            int e = NextLineByte();
            if (e < 0 || e == '\n' || e == '\r') {  // nothing to raise: pass on as it stands
                PushBack(e);
                put('\\');
                put('^');
                continue;
            }
            put(e + 127);  // e is below 128, so the result is at most 254
            continue;
        }
        put('\\');
        if (d < 0) break;
        put(d);
    }
    line->text[line->length] = '\0';
    return true;
}

// ---------------------------------------------------------------------------------------------
// CStringTable

CStringTable::CStringTable(const char* path, const char* language, CDebugFile* log)
    : m_FileName(path ? path : ""), m_Log(log), m_HighestId(0), m_HasError(false),
      m_SawIndy(false), m_SawLanguage(false), m_Section(kOutside)
{
    m_ErrorText[0] = '\0';
    if (!language || !*language) {
        SetError("Section [%s] not found in file \"%s\"", "unknLanguage", m_FileName.c_str());
        return;
    }
    if (!log) {
        SetError("Invalid pointer to Debug-File!");
        return;
    }
    Load(language);
}

void CStringTable::SetError(const char* format, ...)
{
    m_HasError = true;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(m_ErrorText, sizeof m_ErrorText, format, args);
    va_end(args);
    if (n < 0) m_ErrorText[0] = '\0';
    if (m_Log) m_Log->PrintLine("%s", m_ErrorText);
}

bool CStringTable::Load(const char* language)
{
    CPackedFile file;
    if (!file.Open(m_FileName.c_str())) {
        SetError("Couldn't open file \"%s\" : file not found!", m_FileName.c_str());
        return false;
    }
    CPackedLine line;
    bool parsed = true;
    while (parsed && file.ReadLine(&line)) parsed = ParseLine(line, language);
    // Also after a syntax error: the line cut short by the stop may be what the parser refused.
    if (file.Stopped()) LogEarlyStop(file);
    if (!parsed) return false;
    file.Close();

    for (CStringEntry& entry : m_Entries) UnescapeText(&entry.text);
    BuildIndex();

    if (!m_SawIndy) {
        SetError("Section [%s] not found in file \"%s\"", "indy", m_FileName.c_str());
        return false;
    }
    if (!m_SawLanguage) {
        SetError("Section [%s] not found in file \"%s\"", language, m_FileName.c_str());
        return false;
    }
    return CheckRequiredIds();
}

// Reading that stops early reads as the end of the file, so the texts after the stop are simply
// not there; the log says where and why, so that the missing texts can be traced to the file.
void CStringTable::LogEarlyStop(const CPackedFile& file)
{
    m_Log->PrintLine("Reading of file \"%s\" stopped at byte %lu (line %u): %s", m_FileName.c_str(),
                     file.StopOffset(), file.StopLine(), file.StopReasonText());
}

bool CStringTable::LineError(const CPackedLine& line, const char* what)
{
    SetError("Error in line %u of file \"%s\": %s", line.number, m_FileName.c_str(), what);
    return false;
}

// The column is that of the offending character, or the line's length + 1 when the line ended
// too early. Running into the end of a line that was cut for length means the content did not
// fit: that is a buffer overflow, not a syntax error.
bool CStringTable::SyntaxError(const CPackedLine& line, size_t pos)
{
    if (pos >= line.length && line.cut) return LineError(line, "buffer overflow");
    SetError("Error in column %u line %u of file \"%s\": %s", ColumnOf(line, pos), line.number,
             m_FileName.c_str(), "wrong syntax");
    return false;
}

bool CStringTable::UnknownToken(const CPackedLine& line, size_t pos)
{
    if (pos >= line.length && line.cut) return LineError(line, "buffer overflow");
    SetError("Error in column %u line %u of file \"%s\": %s", ColumnOf(line, pos), line.number,
             m_FileName.c_str(), "unknown token type");
    return false;
}

bool CStringTable::ParseLine(const CPackedLine& line, const char* language)
{
    if (m_Section == kOutside) return ParseOutsideLine(line, language);

    size_t pos = SkipBlanks(line, 0);
    if (pos >= line.length) return !line.cut || LineError(line, "buffer overflow");
    char c = line.text[pos];
    if (IsCommentChar(c)) return true;
    if (c == '[') return ParseHeader(line, pos, language);
    if (c == '"') return ParseContinuation(line, pos);
    if (IsDigitChar(c)) return ParseEntry(line, pos);
    return SyntaxError(line, pos);
}

// Before the first header and in skipped sections only a "[" before any comment character
// counts: it begins a header. (The part of an over-long line after the cut is not examined.)
bool CStringTable::ParseOutsideLine(const CPackedLine& line, const char* language)
{
    for (size_t pos = 0; pos < line.length; ++pos) {
        char c = line.text[pos];
        if (IsCommentChar(c)) return true;
        if (c == '[') return ParseHeader(line, pos, language);
    }
    return true;
}

bool CStringTable::ParseHeader(const CPackedLine& line, size_t pos, const char* language)
{
    std::string name;
    for (++pos;; ++pos) {
        if (pos >= line.length) return UnknownToken(line, pos);
        char c = line.text[pos];
        if (c == ']') break;
        if (!IsLetterChar(c)) return SyntaxError(line, pos);
        if (name.size() >= kMaxSectionName) return LineError(line, "buffer overflow");
        name.push_back(c);
    }
    bool isIndy = CompareNoCase(name.c_str(), "indy") == 0;
    bool isLanguage = CompareNoCase(name.c_str(), language) == 0;
    m_SawIndy = m_SawIndy || isIndy;
    m_SawLanguage = m_SawLanguage || isLanguage;
    m_Section = isIndy ? kIndy : isLanguage ? kLanguage : kOutside;
    return true;
}

bool CStringTable::ParseEntry(const CPackedLine& line, size_t pos)
{
    CStringEntry entry;
    entry.id = 0;
    for (; pos < line.length && IsDigitChar(line.text[pos]); ++pos) {
        uint32_t digit = static_cast<uint32_t>(line.text[pos] - '0');
        if (entry.id > (UINT32_MAX - digit) / 10) return SyntaxError(line, pos);  // beyond 32 bits
        entry.id = entry.id * 10 + digit;
    }
    if (pos >= line.length || !IsSpaceChar(line.text[pos])) return SyntaxError(line, pos);
    pos = SkipBlanks(line, pos);
    if (pos >= line.length || line.text[pos] != '"') return SyntaxError(line, pos);
    if (!ReadQuoted(line, &pos, &entry.text)) return false;
    if (!ReadInsertCodes(line, pos, &entry.insertCodes)) return false;
    if (entry.id > m_HighestId) m_HighestId = entry.id;
    m_Entries.push_back(std::move(entry));
    return true;
}

bool CStringTable::ParseContinuation(const CPackedLine& line, size_t pos)
{
    if (m_Entries.empty()) return LineError(line, "unreferenced continuation line");
    std::string text;
    std::vector<int32_t> codes;
    if (!ReadQuoted(line, &pos, &text)) return false;
    if (!ReadInsertCodes(line, pos, &codes)) return false;
    CStringEntry& last = m_Entries.back();
    last.text += text;
    last.insertCodes.insert(last.insertCodes.end(), codes.begin(), codes.end());
    return true;
}

// pos stands on the opening quote; on success it is moved behind the closing one. A backslash
// and double quote stand for one double quote; every other backslash stays for the unescaping.
bool CStringTable::ReadQuoted(const CPackedLine& line, size_t* pos, std::string* text)
{
    for (size_t p = *pos + 1;; ++p) {
        if (p >= line.length) return SyntaxError(line, p);
        char c = line.text[p];
        if (c == '"') {
            *pos = p + 1;
            return true;
        }
        if (c == '\\' && p + 1 < line.length && line.text[p + 1] == '"') {
            c = '"';
            ++p;
        }
        if (text->size() >= kMaxQuotedText) return LineError(line, "buffer overflow");
        text->push_back(c);
    }
}

// Decimal numbers, each ended by a blank, a comment character or the line end; other characters
// inside a number are skipped, and a token without any digit gives no code. Values beyond the
// 32-bit range are held at its largest value (every code above 3 is refused at lookup anyway).
bool CStringTable::ReadInsertCodes(const CPackedLine& line, size_t pos, std::vector<int32_t>* codes)
{
    for (;;) {
        pos = SkipBlanks(line, pos);
        if (pos >= line.length) return !line.cut || LineError(line, "buffer overflow");
        if (IsCommentChar(line.text[pos])) return true;
        int64_t value = 0;
        bool anyDigit = false;
        for (; pos < line.length; ++pos) {
            char c = line.text[pos];
            if (IsSpaceChar(c) || IsCommentChar(c)) break;
            if (!IsDigitChar(c)) continue;
            anyDigit = true;
            value = value * 10 + (c - '0');
            if (value > INT32_MAX) value = INT32_MAX;
        }
        if (anyDigit) codes->push_back(static_cast<int32_t>(value));
    }
}

bool CStringTable::CheckRequiredIds()
{
    bool missing = false;
    uint32_t missingId = 0;
    for (const auto& range : kRequiredIds) {
        for (uint32_t id = range.first; id <= range.last; ++id) {
            if (!Find(id)) {
                missing = true;
                missingId = id;
                break;
            }
        }
    }
    if (!missing) return true;

    // The table may word this error itself; its text is data, so it is used as a format only
    // when it cannot ask printf for more than the one number it gets.
    const CStringEntry* own = Find(kMissingIdFormatId);
    if (own && !own->text.empty() && IsSafeIdFormat(own->text.c_str()))
        SetError(own->text.c_str(), static_cast<int>(missingId));
    else
        SetError("Internal string table isn't consistent. No string for ID #%d found!",
                 static_cast<int>(missingId));
    return false;
}

void CStringTable::BuildIndex()
{
    m_Index.clear();
    if (m_HighestId > kMaxIndexedId) return;
    m_Index.assign(m_HighestId + 1, -1);
    for (size_t i = 0; i < m_Entries.size(); ++i) m_Index[m_Entries[i].id] = static_cast<int>(i);
}

const CStringEntry* CStringTable::Find(uint32_t id) const
{
    if (id > m_HighestId) return nullptr;
    if (!m_Index.empty()) {
        int i = m_Index[id];
        return i < 0 ? nullptr : &m_Entries[static_cast<size_t>(i)];
    }
    for (const CStringEntry& entry : m_Entries)
        if (entry.id == id) return &entry;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

bool IsSafeIdFormat(const char* format)
{
    if (!format) return false;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        bool alternate = false;  // '#' is defined only for o, x and X
        for (; *p && strchr("-+ #0", *p); ++p) alternate = alternate || *p == '#';
        for (int digits = 0; IsDigitChar(*p); ++p)
            if (++digits > 3) return false;
        if (*p == '.') {
            ++p;
            for (int digits = 0; IsDigitChar(*p); ++p)
                if (++digits > 3) return false;
        }
        if (!*p || !strchr("diuxXo", *p)) return false;
        if (alternate && strchr("diu", *p)) return false;
        ++conversions;
    }
    return conversions == 1;
}

void UnescapeText(std::string* text)
{
    std::string out;
    out.reserve(text->size());
    for (size_t i = 0; i < text->size(); ++i) {
        char c = (*text)[i];
        if (c != '\\' || i + 1 == text->size()) {
            out.push_back(c);
            continue;
        }
        char control;
        switch ((*text)[i + 1]) {
        case 'a':  control = '\a'; break;
        case 'b':  control = '\b'; break;
        case 'f':  control = '\f'; break;
        case 'v':  control = '\v'; break;
        case 't':  control = '\t'; break;
        case 'n':  control = '\n'; break;
        case 'r':  control = '\r'; break;
        case '\\': control = '\\'; break;
        default:
            out.push_back(c);  // the backslash stays; the next character is taken as it is
            continue;
        }
        out.push_back(control);
        ++i;
    }
    text->swap(out);
}
