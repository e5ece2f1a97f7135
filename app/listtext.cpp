#include "app/listtext.h"

#include <cstring>

namespace {

bool IsBlankText(const std::string& text)
{
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

// The starts of the whole characters of text: a lead byte and the byte after it are one.
std::vector<size_t> CharacterStarts(const std::string& text, LeadByteCheck isLeadByte)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i) {
        starts.push_back(i);
        if (isLeadByte && isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ++i;
    }
    return starts;
}

// The working copy: at most kWrapWorkingCopy bytes, never half a character.
std::string WorkingCopy(const char* text, LeadByteCheck isLeadByte, bool* cut)
{
    std::string copy = text ? text : "";
    *cut = copy.size() > kWrapWorkingCopy;
    if (!*cut) return copy;
    std::vector<size_t> starts = CharacterStarts(copy, isLeadByte);
    size_t keep = 0;
    for (size_t k = 0; k < starts.size(); ++k) {
        size_t end = k + 1 < starts.size() ? starts[k + 1] : copy.size();
        if (end > kWrapWorkingCopy) break;
        keep = end;
    }
    copy.resize(keep);
    return copy;
}

// A line without the carriage return of a CR LF pair.
std::string WithoutReturn(std::string line)
{
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Where the piece [0, length) of rest is cut next while it does not fit: its last line feed,
// else its last blank (the separator is dropped: the rest continues after it), else one whole
// character before its end (nothing dropped). next is where the following rest begins.
void CutPiece(const std::string& rest, size_t* length, size_t* next, LeadByteCheck isLeadByte)
{
    const std::string piece = rest.substr(0, *length);
    size_t at = piece.rfind('\n');
    if (at == std::string::npos) at = piece.rfind(' ');
    if (at != std::string::npos) {
        *length = at;
        *next = at + 1;
        return;
    }
    std::vector<size_t> starts = CharacterStarts(piece, isLeadByte);
    *length = starts.empty() ? 0 : starts.back();
    *next = *length;
}

}  // namespace

WrappedText WrapText(const char* text, int width, const TextWidth& measure, LeadByteCheck isLeadByte)
{
    WrappedText result;
    std::string rest = WorkingCopy(text, isLeadByte, &result.cut);
    if (IsBlankText(rest)) return result;
    while (!rest.empty()) {
        size_t length = rest.size();
        size_t next = rest.size();
        while (length > 0 && measure(rest.data(), length) > width) CutPiece(rest, &length, &next, isLeadByte);
        if (length == 0 && next == 0) {
            // Not even one character fits: it takes a line of its own all the same.
            std::vector<size_t> starts = CharacterStarts(rest, isLeadByte);
            length = next = starts.size() > 1 ? starts[1] : rest.size();
        }
        // A piece that fits may still hold line feeds: each ends a line.
        std::string piece = rest.substr(0, length);
        size_t from = 0;
        for (size_t at = piece.find('\n'); at != std::string::npos; at = piece.find('\n', from)) {
            result.lines.push_back(WithoutReturn(piece.substr(from, at - from)));
            from = at + 1;
        }
        result.lines.push_back(WithoutReturn(piece.substr(from)));
        rest.erase(0, next);
    }
    return result;
}

std::vector<std::string> ReportListEntries(const char* text, const std::string& separatorLine)
{
    std::vector<std::string> entries;
    std::string rest = text ? text : "";
    if (rest.empty()) return entries;
    if (rest.back() == '\n') rest.pop_back();
    size_t from = 0;
    while (true) {
        size_t at = rest.find('\n', from);
        std::string line = rest.substr(from, at == std::string::npos ? std::string::npos : at - from);
        entries.push_back(line.find("SEPARATOR") != std::string::npos ? separatorLine : "    " + line);
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return entries;
}
