#pragma once
// The text side of the section list files: recognising section headers and splitting one line
// of a list into its fields. No Win32 calls, so it also builds natively.
//
// Blanks are spaces, tabs, CR and LF. All copies are bounded by the sizes given; a field longer
// than its buffer is cut.

#include <cstddef>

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
