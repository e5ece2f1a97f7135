#include "infra/listscan.h"

#include <cstdlib>
#include <cstring>

#include "infra/textutil.h"

namespace {

// Copies the characters of [begin, end) that are not blanks into dst (size bytes), cut to fit.
// Blanks are dropped before cutting, so a long run of blanks never costs room.
void CopyWithoutBlanks(char* dst, size_t size, const char* begin, const char* end)
{
    if (size == 0) return;
    size_t n = 0;
    for (const char* p = begin; p < end && *p; ++p) {
        if (IsBlankChar(*p)) continue;
        if (n + 1 >= size) break;
        dst[n++] = *p;
    }
    dst[n] = '\0';
}

const char* EndOfField(const char* p)
{
    const char* comma = strchr(p, ',');
    return comma ? comma : p + strlen(p);
}

// The next comma-separated field of a copy list line. *cursor is null once the line is used up,
// and every later field is blank.
void NextField(const char** cursor, char* field, size_t size)
{
    const char* p = *cursor;
    if (!p) {
        CopyText(field, size, "");
        return;
    }
    const char* end = EndOfField(p);
    size_t length = static_cast<size_t>(end - p);
    if (size > 0) {
        // Only the stored text is cut. The cursor moves on from end, so an overlong field does not
        // shift the fields after it.
        if (length >= size) length = size - 1;
        memcpy(field, p, length);
        field[length] = '\0';
    }
    *cursor = *end == ',' ? end + 1 : nullptr;
}

// Only a leading number counts: "12ab" gives 12, and text without one gives 0, so a flag written
// as "yes" reads as false.
int DecimalValue(const char* field) { return static_cast<int>(strtol(field, nullptr, 10)); }

}  // namespace

bool ReadListLine(FILE* file, char* line, size_t size, ListLineShape* shape)
{
    *shape = ListLineShape();
    if (size == 0) return false;
    line[0] = '\0';
    size_t n = 0;
    bool any = false;        // a character was read
    bool content = false;    // a character that is not a blank was met
    int c = 0;
    while ((c = getc(file)) != EOF) {
        any = true;
        bool kept = n + 1 < size;
        if (kept) line[n++] = static_cast<char>(c);
        if (c == '\n') break;
        if (IsBlankChar(static_cast<char>(c))) continue;
        if (!content) shape->commentOrBlank = c == ';' || c == '\0';
        if (!kept) shape->longer = true;
        content = true;
    }
    if (!any) return false;
    line[n] = '\0';
    if (!content) shape->commentOrBlank = true;
    return true;
}

void MakeSectionPattern(const char* section, char* pattern, size_t size)
{
    FormatText(pattern, size, "[%s]", section ? section : "");
    ToLowerText(pattern);
    RemoveBlanks(pattern);
}

bool IsSectionHeader(const char* lowerLine, const char* pattern)
{
    // The pattern holds no blanks, so "[Card Type]" in a file matches only if the line's own
    // blanks were removed too.
    const char* found = strstr(lowerLine, pattern);
    if (!found) return false;
    const char* comment = strchr(lowerLine, ';');
    return !comment || comment > found;
}

bool IsSkippedLine(const char* line)
{
    if (!line) return true;
    while (IsBlankChar(*line)) ++line;
    return *line == '\0' || *line == ';';
}

bool ScanFileNameLine(const char* line, char* fileName, size_t size)
{
    if (IsBlank(line)) return false;
    CopyWithoutBlanks(fileName, size, line, EndOfField(line));
    return true;
}

KeyValueScan ScanKeyValueLine(const char* line, char* key, size_t keySize, char* value, size_t valueSize)
{
    const char* equals = line ? strchr(line, '=') : nullptr;
    if (!equals) return KeyValueNoEquals;
    const char* valueStart = equals + 1;
    char valueText[256];
    // The value goes to a local buffer first, so that key and value stay untouched when it turns
    // out blank.
    CopyWithoutBlanks(valueText, sizeof valueText, valueStart, EndOfField(valueStart));
    if (valueText[0] == '\0') return KeyValueBlankValue;
    CopyWithoutBlanks(key, keySize, line, equals);
    CopyText(value, valueSize, valueText);
    return KeyValueOk;
}

bool ScanObjLine(const char* line, ObjLineFields* fields)
{
    *fields = ObjLineFields();
    fields->number = 1;
    const char* equals = line ? strchr(line, '=') : nullptr;
    if (!equals) return false;

    CopyWithoutBlanks(fields->sourceName, sizeof fields->sourceName, line, equals);

    const char* cursor = equals + 1;
    char field[256];
    NextField(&cursor, field, sizeof field);
    // For "a.sys = , 2" the target becomes "a.sys", number becomes 2, and the used-up cursor
    // leaves the flags false and hasSize false.
    if (IsBlank(field))
        CopyText(fields->targetName, sizeof fields->targetName, fields->sourceName);
    else
        CopyWithoutBlanks(fields->targetName, sizeof fields->targetName, field, field + strlen(field));

    NextField(&cursor, field, sizeof field);
    if (!IsBlank(field)) fields->number = DecimalValue(field);

    // The array follows the column order of the line; reordering it would assign the values to the
    // wrong flags.
    bool* flags[] = {&fields->packed, &fields->expand, &fields->readOnly, &fields->backup, &fields->verify};
    for (bool* flag : flags) {
        NextField(&cursor, field, sizeof field);
        if (!IsBlank(field)) *flag = DecimalValue(field) != 0;
    }

    NextField(&cursor, field, sizeof field);
    if (!IsBlank(field)) {
        fields->hasSize = true;
        fields->size = DecimalValue(field);
    }
    return true;
}
