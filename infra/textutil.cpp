#include "infra/textutil.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

const size_t kStaticText = 256;  // 255 characters and the terminating zero

bool NoLeadBytes(unsigned char) { return false; }
LeadByteTest g_IsLeadByte = NoLeadBytes;

// The last whole character of text (a lead byte stands for its pair), or null for "".
const char* LastCharacter(const char* text)
{
    const char* last = nullptr;
    for (const char* p = text; *p; ++p) {
        last = p;
        if (g_IsLeadByte(static_cast<unsigned char>(*p)) && p[1]) ++p;
    }
    return last;
}

// True when the last whole character of text is the single byte c (never the trail byte of a
// two-byte character).
bool EndsWithChar(const char* text, char c)
{
    const char* last = LastCharacter(text);
    return last && last[0] == c && last[1] == '\0';
}

bool EndsWithBackslash(const char* text) { return EndsWithChar(text, '\\'); }

// The end of the path component that starts at p: the next backslash that is a whole character,
// or the end of the text.
const char* EndOfComponent(const char* p)
{
    while (*p && *p != '\\') {
        if (g_IsLeadByte(static_cast<unsigned char>(*p)) && p[1]) ++p;
        ++p;
    }
    return p;
}

// Copies the first len bytes of src; false, and dst empty, when they do not fit.
bool CopyPart(char* dst, size_t size, const char* src, size_t len)
{
    if (size == 0) return false;
    if (len >= size) {
        dst[0] = '\0';
        return false;
    }
    memmove(dst, src, len);
    dst[len] = '\0';
    return true;
}

// Writes head, the separator character (none when sep is 0) and tail into buffer. The tail is
// placed first, so head or tail may be the buffer itself (a path joined into its own directory).
// False, and buffer empty, when the result does not fit.
bool JoinParts(char* buffer, size_t size, const char* head, char sep, const char* tail)
{
    if (!buffer || size == 0) return false;
    size_t headLen = head ? strlen(head) : 0;
    size_t sepLen = sep ? 1 : 0;
    size_t tailLen = tail ? strlen(tail) : 0;
    if (headLen + sepLen + tailLen >= size) {
        buffer[0] = '\0';
        return false;
    }
    if (tailLen) memmove(buffer + headLen + sepLen, tail, tailLen);
    if (headLen) memmove(buffer, head, headLen);
    if (sep) buffer[headLen] = sep;
    buffer[headLen + sepLen + tailLen] = '\0';
    return true;
}

}  // namespace

bool CopyText(char* dst, size_t size, const char* src)
{
    if (!dst || size == 0) return false;
    if (!src) src = "";
    size_t n = strlen(src);
    bool whole = n < size;
    if (!whole) n = size - 1;
    memmove(dst, src, n);
    dst[n] = '\0';
    return whole;
}

bool AppendText(char* dst, size_t size, const char* src)
{
    if (!dst || size == 0) return false;
    size_t used = strnlen(dst, size);
    if (used >= size) {
        dst[size - 1] = '\0';
        return false;
    }
    return CopyText(dst + used, size - used, src);
}

bool FormatText(char* dst, size_t size, const char* format, ...)
{
    if (!dst || size == 0) return false;
    if (!format) {
        dst[0] = '\0';
        return true;
    }
    va_list args;
    va_start(args, format);
    int n = vsnprintf(dst, size, format, args);
    va_end(args);
    if (n < 0) {
        dst[0] = '\0';
        return false;
    }
    return static_cast<size_t>(n) < size;
}

char ToLowerChar(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) u += 0x20;
    return static_cast<char>(u);
}

static char ToUpperChar(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) u -= 0x20;
    return static_cast<char>(u);
}

// Applies change to every single-byte character of text; the bytes of a two-byte character
// are no letters of the Latin-1 table.
static void ChangeCase(char* text, char (*change)(char))
{
    for (char* p = text; p && *p; ++p) {
        if (g_IsLeadByte(static_cast<unsigned char>(*p)) && p[1])
            ++p;
        else
            *p = change(*p);
    }
}

void ToLowerText(char* text) { ChangeCase(text, ToLowerChar); }

void ToUpperText(char* text) { ChangeCase(text, ToUpperChar); }

int CompareNoCase(const char* a, const char* b)
{
    if (!a) a = "";
    if (!b) b = "";
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(ToLowerChar(*a));
        unsigned char cb = static_cast<unsigned char>(ToLowerChar(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) return 0;
    }
}

const char* FindNoCase(const char* text, const char* part)
{
    if (!text || !part) return nullptr;
    size_t n = strlen(part);
    for (const char* p = text;; ++p) {
        size_t i = 0;
        while (i < n && p[i] && ToLowerChar(p[i]) == ToLowerChar(part[i])) ++i;
        if (i == n) return p;
        if (!*p) return nullptr;
    }
}

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsBlank(const char* text)
{
    if (!text) return true;
    for (; *text; ++text)
        if (!IsBlankChar(*text)) return false;
    return true;
}

bool HasBlank(const char* text) { return text && strchr(text, ' ') != nullptr; }

void CutTrailingChar(char* text, char c)
{
    if (!text || !*text) return;
    if (EndsWithChar(text, c)) text[strlen(text) - 1] = '\0';
}

void RemoveBlanks(char* text)
{
    if (IsBlank(text)) return;
    char* out = text;
    for (const char* p = text; *p; ++p)
        if (!IsBlankChar(*p)) *out++ = *p;
    *out = '\0';
}

bool CutTrailingLineBreaks(char* text)
{
    if (!text) return false;
    size_t length = strlen(text);
    bool cut = false;
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) {
        text[--length] = '\0';
        cut = true;
    }
    return cut;
}

void RemoveSubText(char* text, const char* part)
{
    if (!text || !part || !*part) return;
    char* found = strstr(text, part);
    if (!found) return;
    const char* rest = found + strlen(part);
    if (IsBlank(rest))
        *found = '\0';
    else
        memmove(found, rest, strlen(rest) + 1);
}

const char* BlankJoin(const char* text, const char* addition)
{
    static char buffer[kStaticText];
    bool fits = true;
    if (IsBlank(addition))
        fits = JoinParts(buffer, sizeof buffer, text, 0, nullptr);
    else if (IsBlank(text))
        buffer[0] = '\0';
    else
        fits = JoinParts(buffer, sizeof buffer, text, ' ', addition);
    return fits ? buffer : nullptr;
}

const char* NextToken(const char* text, char c)
{
    static char buffer[255];
    static char* next = nullptr;
    if (text) next = CopyText(buffer, sizeof buffer, text) ? buffer : nullptr;
    if (!next) return nullptr;
    char* field = next;
    // strchr finds the terminating zero itself when c is '\0': that is no separator.
    char* sep = c ? strchr(field, c) : nullptr;
    if (sep) {
        *sep = '\0';
        next = sep + 1;
        return field;
    }
    next = nullptr;
    return *field ? field : nullptr;
}

bool IsCommentLine(const char* line)
{
    if (!line) return false;
    while (*line == ' ' || *line == '\t') ++line;
    return *line == ';';
}

bool PrefixTokens(char* text, size_t size, const char* separators, const char* prefix)
{
    if (!text || size == 0) return true;
    if (!separators) separators = "";
    if (!prefix) prefix = "";
    char result[kStaticText * 4];
    size_t limit = size < sizeof result ? size : sizeof result;
    size_t prefixLen = strlen(prefix);
    size_t used = 0;
    for (const char* p = text + strspn(text, separators); *p; p += strspn(p, separators)) {
        size_t len = strcspn(p, separators);
        if (used + prefixLen + len >= limit) return false;
        memcpy(result + used, prefix, prefixLen);
        memcpy(result + used + prefixLen, p, len);
        used += prefixLen + len;
        p += len;
    }
    result[used] = '\0';
    memcpy(text, result, used + 1);
    return true;
}

void SetLeadByteTest(LeadByteTest test) { g_IsLeadByte = test ? test : NoLeadBytes; }

void AddBackslash(char* path, size_t size)
{
    if (!path || size == 0) return;
    if (EndsWithBackslash(path)) return;
    AppendText(path, size, "\\");
}

namespace {

// Static buffer 1 of the path join, used when the caller gives no buffer.
char g_JoinBuffer[kStaticText];

// The buffer a join writes into: the caller's, or static buffer 1 when there is none.
char* JoinTarget(char* buffer, size_t* size)
{
    if (buffer) return buffer;
    *size = sizeof g_JoinBuffer;
    return g_JoinBuffer;
}

}  // namespace

const char* JoinPath(const char* dir, const char* name, char* buffer, size_t size)
{
    buffer = JoinTarget(buffer, &size);
    bool fits;
    if (IsBlank(dir))
        fits = JoinParts(buffer, size, name, 0, nullptr);
    else
        fits = JoinParts(buffer, size, dir, EndsWithBackslash(dir) ? 0 : '\\', IsBlank(name) ? nullptr : name);
    return fits ? buffer : nullptr;
}

const char* JoinPath(const char* dir, const char* name)
{
    static char own[kStaticText];
    return JoinPath(dir, name, own, sizeof own);
}

const char* JoinPathNoBlanks(const char* dir, const char* name, char* buffer, size_t size)
{
    char copy[kStaticText * 2];
    if (!CopyText(copy, sizeof copy, dir)) {
        buffer = JoinTarget(buffer, &size);
        if (size > 0) buffer[0] = '\0';
        return nullptr;
    }
    RemoveBlanks(copy);
    return JoinPath(copy, name, buffer, size);
}

const char* FindLastBackslash(const char* path)
{
    if (!path) return nullptr;
    const char* found = nullptr;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\')
            found = p;
        else if (g_IsLeadByte(static_cast<unsigned char>(*p)) && p[1])
            ++p;  // the trail byte may be 0x5C without being a backslash
    }
    return found;
}

char* GetDirPart(char* path, char* buffer, size_t size)
{
    if (!path) return buffer;
    const char* last = FindLastBackslash(path);
    size_t len = last ? static_cast<size_t>(last - path) + 1 : strlen(path);
    if (!buffer) {
        path[len] = '\0';
        return path;
    }
    return CopyPart(buffer, size, path, len) ? buffer : nullptr;
}

bool DoubleBackslashes(char* path, size_t size)
{
    if (!path || size == 0) return false;
    char result[kStaticText * 2];
    size_t limit = size < sizeof result ? size : sizeof result;
    size_t used = 0;
    for (const char* p = path; *p;) {
        while (*p == '\\') ++p;  // empty parts: leading, trailing and doubled backslashes
        if (!*p) break;
        const char* end = EndOfComponent(p);
        size_t len = static_cast<size_t>(end - p);
        size_t separator = used ? 2 : 0;
        if (used + separator + len >= limit) return false;
        memcpy(result + used, "\\\\", separator);
        memcpy(result + used + separator, p, len);
        used += separator + len;
        p = end;
    }
    result[used] = '\0';
    memcpy(path, result, used + 1);
    return true;
}

namespace {

// True when the len bytes at component spell name without regard to case; a two-byte character
// must match byte for byte (its trail byte is no letter of the Latin-1 table).
bool ComponentEquals(const char* component, size_t len, const char* name)
{
    if (strlen(name) != len) return false;
    for (size_t i = 0; i < len; ++i) {
        if (g_IsLeadByte(static_cast<unsigned char>(component[i])) && i + 1 < len) {
            if (component[i] != name[i] || component[i + 1] != name[i + 1]) return false;
            ++i;
        } else if (ToLowerChar(component[i]) != ToLowerChar(name[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

const char* FindNthPathComponent(const char* path, const char* name, int n)
{
    if (!path || !name || !*name || n < 1) return nullptr;
    int seen = 0;
    for (const char* p = path;;) {
        const char* end = EndOfComponent(p);
        if (ComponentEquals(p, static_cast<size_t>(end - p), name) && ++seen == n) return p;
        if (!*end) return nullptr;
        p = end + 1;
    }
}

const char* FindPathComponent(const char* path, const char* name)
{
    return FindNthPathComponent(path, name, 1);
}

bool SplitPath(const char* path, PathParts* parts)
{
    if (!parts) return false;
    parts->drive[0] = parts->dir[0] = parts->name[0] = parts->ext[0] = '\0';
    if (!path) return true;
    if (path[0] && path[1] == ':') {
        CopyPart(parts->drive, sizeof parts->drive, path, 2);
        path += 2;
    }
    // The directory runs up to the last separator (backslash or slash, whole characters only),
    // the extension from the last dot of the rest.
    const char* nameStart = path;
    const char* lastDot = nullptr;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/') {
            nameStart = p + 1;
            lastDot = nullptr;
        } else if (*p == '.') {
            lastDot = p;
        } else if (g_IsLeadByte(static_cast<unsigned char>(*p)) && p[1]) {
            ++p;
        }
    }
    const char* extStart = lastDot ? lastDot : nameStart + strlen(nameStart);
    bool fits = CopyPart(parts->dir, sizeof parts->dir, path, static_cast<size_t>(nameStart - path)) &&
                CopyPart(parts->name, sizeof parts->name, nameStart, static_cast<size_t>(extStart - nameStart)) &&
                CopyText(parts->ext, sizeof parts->ext, extStart);
    if (!fits) parts->drive[0] = parts->dir[0] = parts->name[0] = parts->ext[0] = '\0';
    return fits;
}

bool MakePath(char* path, size_t size, const PathParts& parts)
{
    if (!path || size == 0) return false;
    char result[kStaticText * 4];
    CopyText(result, sizeof result, parts.drive);
    AppendText(result, sizeof result, parts.dir);
    AppendText(result, sizeof result, parts.name);
    AppendText(result, sizeof result, parts.ext);
    if (strlen(result) >= size) return false;
    CopyText(path, size, result);
    return true;
}
