#pragma once
// Text and path helpers shared by the whole program. Texts are byte strings of the ANSI code
// page; paths use the backslash. Pure functions without Win32 calls, so they also build natively.
//
// Functions that return a "static buffer" keep their result in a buffer of their own (at most
// 255 characters) that the next call of the same function overwrites. A result that does not
// fit its buffer is never cut: the function fails as its comment says.

#include <cstddef>

// Bounded copy and append: never write more than size bytes, always terminate (when size > 0).
// A null source counts as the empty text. False when the text was cut (dst holds the part that
// fits): a caller that uses the text as a name must treat that as failure.
bool CopyText(char* dst, size_t size, const char* src);
bool AppendText(char* dst, size_t size, const char* src);
// Formats into dst like snprintf. False when the result was cut to size - 1 characters.
bool FormatText(char* dst, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Letter case of the ANSI code page (Latin-1 letters included), in place or as a comparison.
// ToLowerText and ToUpperText change only single-byte characters: a two-byte character (lead
// byte test below) stays as it is.
void ToLowerText(char* text);
void ToUpperText(char* text);
char ToLowerChar(char c);
int  CompareNoCase(const char* a, const char* b);
const char* FindNoCase(const char* text, const char* part);   // first occurrence, or null

// A space, tab, CR or LF: the characters that IsBlank and RemoveBlanks pass over.
bool IsBlankChar(char c);
// True when the text is absent or consists only of spaces, tabs, CR and LF.
bool IsBlank(const char* text);
// True when the text is present and contains a space.
bool HasBlank(const char* text);
// Removes the last character when it is c (a whole character: the trail byte of a two-byte
// character is never taken for c).
void CutTrailingChar(char* text, char c);
// In place, removes every space, tab, CR and LF.
void RemoveBlanks(char* text);
// In place, removes the CRs and LFs at the end of text; true when there were any.
bool CutTrailingLineBreaks(char* text);
// In place, cuts the first occurrence of part out of text; the rest behind it is appended
// again only when it is not blank.
void RemoveSubText(char* text, const char* part);
// The blank join: the text alone when the addition is blank, "" when the text is blank,
// else text, one blank, addition (static buffer). Null (the buffer empty) when the result is
// longer than 255 characters.
const char* BlankJoin(const char* text, const char* addition);
// Splits at c: a call with a text copies it (at most 254 characters) and returns its first field;
// each call with null returns the next field; empty fields between separators come back empty;
// null when nothing is left (also for an empty last field). A text longer than 254 characters
// gives null at once and leaves nothing to read; the separator '\0' leaves the text one field.
const char* NextToken(const char* text, char c);
// True when the first character that is not a space or tab is ';'.
bool IsCommentLine(const char* line);
// In place (text has room for size bytes): rebuilds text from its tokens, split at any of the
// separator characters with empty tokens skipped, each preceded by prefix. True when done;
// false, text unchanged, when the result does not fit (size bytes, at most 1023 characters).
bool PrefixTokens(char* text, size_t size, const char* separators, const char* prefix);

// Lead byte test of the code page; by default no byte is a lead byte (single-byte code pages).
// The Windows build installs the system's test at start-up.
typedef bool (*LeadByteTest)(unsigned char byte);
void SetLeadByteTest(LeadByteTest test);

// In place (room for size bytes): appends a backslash unless the last whole character is one;
// an empty path becomes a lone backslash.
void AddBackslash(char* path, size_t size);
// The path join: a blank directory gives the name; a blank name gives the directory with a
// backslash ensured; otherwise directory, a backslash unless it ends in one, and name.
// With a buffer (of size bytes) the result goes there; with null into static buffer 1;
// the two-argument form has its own static buffer 2, so two joins fit in one expression.
// Returns the buffer; null (the buffer empty) when the result does not fit.
const char* JoinPath(const char* dir, const char* name);
const char* JoinPath(const char* dir, const char* name, char* buffer, size_t size);
// As JoinPath, after removing blanks from (a copy of) the directory; null (the buffer empty)
// also when the directory is longer than 511 characters.
const char* JoinPathNoBlanks(const char* dir, const char* name, char* buffer, size_t size);
// The last backslash of path that is a whole character (not the trail byte of a lead byte),
// or null.
const char* FindLastBackslash(const char* path);
// Cuts path after its last backslash (the backslash stays): into buffer when given, else in place.
// Returns the text written (buffer, or path when there is none); null, and the buffer empty,
// when the directory part does not fit the buffer.
char* GetDirPart(char* path, char* buffer, size_t size);
// In place (room for size bytes): joins the non-empty parts between backslashes with two
// backslashes, for paths stored inside registry texts. False, path unchanged, when the result
// does not fit (size bytes, at most 511 characters).
bool DoubleBackslashes(char* path, size_t size);
// Position of the first (n-th, from 1) component between backslashes that equals name without
// regard to case (a two-byte character matches only itself), or null.
const char* FindPathComponent(const char* path, const char* name);
const char* FindNthPathComponent(const char* path, const char* name, int n);

// A path taken apart: drive ("C:" or ""), directory (up to and with the last backslash or slash),
// name, and extension (from the last dot of the name, with the dot).
struct PathParts {
    char drive[3];
    char dir[256];
    char name[256];
    char ext[256];
};
// False, and all parts empty, when a part does not fit its buffer.
bool SplitPath(const char* path, PathParts* parts);
// Puts the parts together into path (room for size bytes); false, and path untouched, when the
// result does not fit.
bool MakePath(char* path, size_t size, const PathParts& parts);
