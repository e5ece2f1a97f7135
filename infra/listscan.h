#pragma once
// The text side of the section list files: recognising section headers and splitting one line
// of a list into its fields. No Win32 calls, so it also builds natively.
//
// Blanks are spaces, tabs, CR and LF. All copies are bounded by the sizes given; a field longer
// than its buffer is cut.

#include <cstddef>
#include <cstdio>

// What the reader of a list file learns of one physical line, of which it keeps the first piece.
struct ListLineShape {
    bool commentOrBlank = false;  // the whole line is blank, or its first character that is not
                                  // a blank is ';' (or a zero byte, behind which nothing is read)
    bool longer = false;          // something else than blanks follows the piece kept
};

// Reads one physical line of file: its first size - 1 characters (with the line end when it
// fits) into line, as fgets would, and the rest of a longer line up to its end, so that the
// next call begins with the next line. A comment longer than the piece stays one comment; an
// entry longer than the piece is told by shape->longer. False at the end of the file.
bool ReadListLine(FILE* file, char* line, size_t size, ListLineShape* shape);

// The header searched for a section: "[section]", lower-cased, without blanks (into pattern,
// size bytes).
void MakeSectionPattern(const char* section, char* pattern, size_t size);

// True when the lower-cased line holds the pattern and no ';' stands before it.
bool IsSectionHeader(const char* lowerLine, const char* pattern);

// True when the line is blank or its first character that is not a blank is ';'.
bool IsSkippedLine(const char* line);

// A line of a file name list: the name is the text up to the first comma, blanks removed.
// False (nothing written) for a blank line.
bool ScanFileNameLine(const char* line, char* fileName, size_t size);

// Results of ScanKeyValueLine.
enum KeyValueScan { KeyValueOk, KeyValueNoEquals, KeyValueBlankValue };

// A key=value line: the key is the text before the first "=", the value the text after it up to
// the next comma, both with blanks removed.
KeyValueScan ScanKeyValueLine(const char* line, char* key, size_t keySize, char* value, size_t valueSize);

// The fields of a copy list line "source = target, number, packed, expand, read-only, backup,
// verify, size". Blank fields keep their defaults.
struct ObjLineFields {
    char sourceName[255];
    char targetName[256];  // the source name when the field is blank
    int number;            // 1
    bool packed;           // flags: true when the decimal value is not 0; default false
    bool expand;
    bool readOnly;
    bool backup;
    bool verify;
    bool hasSize;          // false when the size field is blank (the caller measures the file)
    int size;              // 0 unless given
};

// False (fields reset to their defaults) for a line without "=".
bool ScanObjLine(const char* line, ObjLineFields* fields);
