#pragma once
// How the pages' list boxes split a text into entries: the word wrapper of the description and
// text lists (1025, 1027) and the lines of the controller report (1036). Free of <windows.h>:
// the caller measures text widths (in pixels of the list's font) through a function.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The width of the first length bytes of text.
typedef std::function<int(const char* text, size_t length)> TextWidth;
// True when byte is the first of a two-byte character (null: no such bytes).
typedef bool (*LeadByteCheck)(unsigned char byte);

// The word wrapper works on a copy of at most this many characters; a longer text is cut to it
// (at a whole character).
const size_t kWrapWorkingCopy = 255;

struct WrappedText {
    std::vector<std::string> lines;
    bool cut = false;  // the text was longer than the working copy
};

// Splits text into lines no wider than width. While the rest does not fit, it is cut at its
// last line feed, else at its last blank (both dropped), else one character before its end,
// and measured again; a piece that fits but still holds line feeds gives one line per line
// feed. A carriage return before a line feed is dropped with it. Every line takes at least one
// character, however narrow the width. A blank text (only blanks, tabs and line breaks) gives
// no lines.
WrappedText WrapText(const char* text, int width, const TextWidth& measure, LeadByteCheck isLeadByte = nullptr);

// The entries of the report list: one per line of text (split at "\n"), each indented by four
// blanks, except that a line containing "SEPARATOR" becomes the separator line. A line feed at
// the very end starts no further line.
std::vector<std::string> ReportListEntries(const char* text, const std::string& separatorLine);
