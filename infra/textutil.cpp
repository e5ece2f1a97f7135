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

// True when the last whole character of text (not a trail byte) is a backslash.
bool EndsWithBackslash(const char* text)
{
    const char* last = LastCharacter(text);
    return last && *last == '\\';
}

// Copies the first len bytes of src (cut to the buffer).
void CopyPart(char* dst, size_t size, const char* src, size_t len)
{
    if (size == 0) return;
    if (len >= size) len = size - 1;
    memcpy(dst, src, len);
    dst[len] = '\0';
}

}  // namespace

void CopyText(char* dst, size_t size, const char* src)
{
    if (!dst || size == 0) return;
    if (!src) src = "";
    size_t n = strlen(src);
    if (n >= size) n = size - 1;
    memmove(dst, src, n);
    dst[n] = '\0';
}

void AppendText(char* dst, size_t size, const char* src)
{
    if (!dst || size == 0) return;
    size_t used = strnlen(dst, size);
    if (used >= size) {
        dst[size - 1] = '\0';
        return;
    }
    CopyText(dst + used, size - used, src);
}

void FormatText(char* dst, size_t size, const char* format, ...)
{
    if (!dst || size == 0) return;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(dst, size, format ? format : "", args);
    va_end(args);
    if (n < 0) dst[0] = '\0';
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

void ToLowerText(char* text)
{
    for (char* p = text; p && *p; ++p) *p = ToLowerChar(*p);
}

void ToUpperText(char* text)
{
    for (char* p = text; p && *p; ++p) *p = ToUpperChar(*p);
}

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
    size_t n = strlen(text);
    if (text[n - 1] == c) text[n - 1] = '\0';
}

void RemoveBlanks(char* text)
{
    if (IsBlank(text)) return;
    char* out = text;
    for (const char* p = text; *p; ++p)
        if (!IsBlankChar(*p)) *out++ = *p;
    *out = '\0';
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
    if (IsBlank(addition)) {
        CopyText(buffer, sizeof buffer, text);
    } else if (IsBlank(text)) {
        buffer[0] = '\0';
    } else {
        CopyText(buffer, sizeof buffer, text);
        AppendText(buffer, sizeof buffer, " ");
        AppendText(buffer, sizeof buffer, addition);
    }
    return buffer;
}

const char* NextToken(const char* text, char c)
{
    static char buffer[255];
    static char* next = nullptr;
    if (text) {
        CopyText(buffer, sizeof buffer, text);
        next = buffer;
    }
    if (!next) return nullptr;
    char* field = next;
    char* sep = strchr(field, c);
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
    char source[kStaticText * 4];
    CopyText(source, sizeof source, text);
    text[0] = '\0';
    const char* p = source;
    while (*p) {
        size_t skip = strspn(p, separators ? separators : "");
        p += skip;
        if (!*p) break;
        size_t len = strcspn(p, separators ? separators : "");
        AppendText(text, size, prefix);
        size_t used = strlen(text);
        if (used + 1 < size) {
            size_t room = size - 1 - used;
            size_t n = len < room ? len : room;
            memcpy(text + used, p, n);
            text[used + n] = '\0';
        }
        p += len;
    }
    return true;
}

void SetLeadByteTest(LeadByteTest test) { g_IsLeadByte = test ? test : NoLeadBytes; }

void AddBackslash(char* path, size_t size)
{
    if (!path || size == 0) return;
    if (EndsWithBackslash(path)) return;
    AppendText(path, size, "\\");
}

const char* JoinPath(const char* dir, const char* name, char* buffer, size_t size)
{
    static char own[kStaticText];
    if (!buffer) {
        buffer = own;
        size = sizeof own;
    }
    if (size == 0) return buffer;
    char result[kStaticText * 2];
    if (IsBlank(dir)) {
        CopyText(result, sizeof result, name);
    } else {
        CopyText(result, sizeof result, dir);
        if (!EndsWithBackslash(result)) AppendText(result, sizeof result, "\\");
        if (!IsBlank(name)) AppendText(result, sizeof result, name);
    }
    CopyText(buffer, size, result);
    return buffer;
}

const char* JoinPath(const char* dir, const char* name)
{
    static char own[kStaticText];
    return JoinPath(dir, name, own, sizeof own);
}

const char* JoinPathNoBlanks(const char* dir, const char* name, char* buffer, size_t size)
{
    char copy[kStaticText * 2];
    CopyText(copy, sizeof copy, dir);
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
    char* target = path;
    if (buffer) {
        if (size == 0) return buffer;
        CopyText(buffer, size, path);
        target = buffer;
    }
    char* last = const_cast<char*>(FindLastBackslash(target));
    if (last) last[1] = '\0';
    return target;
}

void DoubleBackslashes(char* path, size_t size)
{
    if (!path || size == 0) return;
    char source[kStaticText * 2];
    CopyText(source, sizeof source, path);
    path[0] = '\0';
    size_t used = 0;
    for (const char* p = source; *p;) {
        size_t len = strcspn(p, "\\");
        if (len > 0) {
            // A separator that does not fit whole ends the text: a lone backslash at the end
            // would escape whatever the registry text puts behind it.
            if (used > 0) {
                if (used + 3 >= size) break;  // two backslashes and one character
                path[used++] = '\\';
                path[used++] = '\\';
            }
            size_t room = size - 1 - used;
            size_t n = len < room ? len : room;
            memcpy(path + used, p, n);
            used += n;
            path[used] = '\0';
            if (n < len) break;
        }
        p += len;
        if (*p == '\\') ++p;
    }
    path[used] = '\0';
}

const char* FindNthPathComponent(const char* path, const char* name, int n)
{
    if (!path || !name || !*name || n < 1) return nullptr;
    size_t nameLen = strlen(name);
    int seen = 0;
    for (const char* p = path;;) {
        size_t len = strcspn(p, "\\");
        if (len == nameLen) {
            size_t i = 0;
            while (i < len && ToLowerChar(p[i]) == ToLowerChar(name[i])) ++i;
            if (i == len && ++seen == n) return p;
        }
        p += len;
        if (!*p) return nullptr;
        ++p;
    }
}

const char* FindPathComponent(const char* path, const char* name)
{
    return FindNthPathComponent(path, name, 1);
}

void SplitPath(const char* path, PathParts* parts)
{
    if (!parts) return;
    parts->drive[0] = parts->dir[0] = parts->name[0] = parts->ext[0] = '\0';
    if (!path) return;
    if (path[0] && path[1] == ':') {
        CopyText(parts->drive, sizeof parts->drive, path);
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
    CopyPart(parts->dir, sizeof parts->dir, path, static_cast<size_t>(nameStart - path));
    CopyPart(parts->name, sizeof parts->name, nameStart, static_cast<size_t>(extStart - nameStart));
    CopyText(parts->ext, sizeof parts->ext, extStart);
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
