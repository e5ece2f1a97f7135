/*
 * Turns journal records into text lines that carry a check sum, and reads a whole journal back
 * while refusing what does not fit the format. Writing runs from FormatJournalRecord through the
 * Append helpers, which add a blank and one escaped field at a time, to the sum at the end.
 * Reading runs the other way: ReadJournal cuts the bytes into lines, ParseLine checks the sum and
 * cuts the fields, and ReadKind and ReadFields take them in order through a FieldReader. Both
 * directions share kKindWords, and the field order in FormatJournalRecord has to stay the same as
 * in ReadFields.
 */
#include "infra/journalformat.h"

#include <cstring>

namespace {

// ---- Fields

// A field is written without blanks and stars: every byte outside the printable ASCII range,
// the blank, "%" and "*" is written as "%" and two hexadecimal digits; the empty field as "%-".
bool NeedsEscape(unsigned char c) { return c <= 0x20 || c >= 0x7F || c == '%' || c == '*'; }

// Lower case matters: ParseLine refuses a check sum written with the digits A to F.
const char kHexDigits[] = "0123456789abcdef";

// The blank goes in front of the field, so the record number, which starts the line, is written
// without this function. The field "a b" becomes " a%20b".
void AppendField(std::string& line, const std::string& field)
{
    line += ' ';
    // An empty field needs a mark of its own because ParseLine takes two blanks in a row as
    // damage. A field that really holds "%-" cannot be mistaken for it, since its "%" is written
    // as "%25".
    if (field.empty()) {
        line += "%-";
        return;
    }
    // The bytes have to be unsigned: 0xE4 as a negative char would pass for a blank's neighbour
    // below 0x20 and give a bad index into kHexDigits. Here it becomes "%e4".
    for (unsigned char c : field) {
        if (NeedsEscape(c)) {
            line += '%';
            line += kHexDigits[c >> 4];
            line += kHexDigits[c & 0xF];
        } else {
            line += static_cast<char>(c);
        }
    }
}

// Bytes as hexadecimal digits, two a byte (the empty field for none).
void AppendHexField(std::string& line, const std::string& bytes)
{
    // Hexadecimal digits need no escape, so AppendField adds only the blank, or "%-" when there
    // are no bytes.
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        hex += kHexDigits[c >> 4];
        hex += kHexDigits[c & 0xF];
    }
    AppendField(line, hex);
}

void AppendNumber(std::string& line, uint32_t number) { AppendField(line, std::to_string(number)); }

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes AppendField. Bytes that AppendField would have escaped are accepted bare as well, so
// callers that care about control characters test the decoded text. After a failure out holds the
// part decoded so far.
bool DecodeField(const std::string& text, std::string* out)
{
    out->clear();
    if (text == "%-") return true;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '%') {
            out->push_back(c);
            continue;
        }
        // Both digits must lie inside the text: in "a%4" the "%" is at 1 and the size is 3, so 1 +
        // 2 >= 3 refuses it.
        if (i + 2 >= text.size()) return false;
        int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out->push_back(static_cast<char>(high * 16 + low));
        // The loop's own step then moves past the second digit.
        i += 2;
    }
    return true;
}

bool DecodeHex(const std::string& hex, std::string* out)
{
    out->clear();
    // Half a byte cannot be restored. Empty text passes and gives no bytes.
    if (hex.size() % 2 != 0) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = HexValue(hex[i]), low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        out->push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

bool DecodeNumber(const std::string& text, uint32_t* out)
{
    // Ten digits are enough for 4294967295, and even 9999999999 fits into 64 bits, so the sum
    // below cannot overflow before the range is tested. Leading zeros are accepted.
    if (text.empty() || text.size() > 10) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFFFFFFull) return false;
    *out = static_cast<uint32_t>(value);
    return true;
}

// ---- The words of the kinds

struct KindWord {
    JournalKind kind;
    const char* word;
    // A null here is what ReadKind and FormatJournalRecord go by to tell a record with one word
    // from one with two.
    const char* subWord;  // the second word of the service and Program Manager records
};

// Header has to stay first, because WordOf falls back to the first entry. A new kind needs a row
// here and its cases in ReadFields and FormatJournalRecord.
const KindWord kKindWords[] = {
    {JournalKind::Header, "journal", nullptr},
    {JournalKind::Place, "place", nullptr},
    {JournalKind::Dir, "dir", nullptr},
    {JournalKind::DirGone, "dirgone", nullptr},
    {JournalKind::New, "new", nullptr},
    {JournalKind::Temp, "temp", nullptr},
    {JournalKind::Kept, "kept", nullptr},
    {JournalKind::Attributes, "attrib", nullptr},
    {JournalKind::Key, "key", nullptr},
    {JournalKind::Value, "value", nullptr},
    {JournalKind::KeyGone, "keygone", nullptr},
    {JournalKind::Acl, "acl", nullptr},
    {JournalKind::ServiceCreated, "service", "created"},
    {JournalKind::ServiceDeleted, "service", "deleted"},
    {JournalKind::ServiceStarted, "service", "started"},
    {JournalKind::ServiceStopped, "service", "stopped"},
    {JournalKind::ProgmanGroup, "progman", "group"},
    {JournalKind::ProgmanItem, "progman", "item"},
    {JournalKind::Commit, "commit", nullptr},
};

const KindWord& WordOf(JournalKind kind)
{
    for (const KindWord& word : kKindWords)
        if (word.kind == kind) return word;
    return kKindWords[0];
}

// Writes "none" for a value that did not exist, otherwise the type and the bytes. As a type is
// written in decimal digits, "none" cannot be confused with one. An existing value of type 1
// without data gives "1 %-".
void AppendValueState(std::string& line, const JournalValue& value)
{
    if (!value.exists) {
        AppendField(line, "none");
        return;
    }
    AppendNumber(line, value.type);
    AppendHexField(line, value.data);
}

// ---- Reading a line

class FieldReader {
public:
    // Only a reference is kept, so the vector must outlive the reader; in ParseLine both live to
    // the end of the function.
    explicit FieldReader(const std::vector<std::string>& fields) : m_Fields(fields) {}
    // A field is used up even when it does not decode, and past the end the call fails without
    // moving. Callers therefore chain the reads with && and give up at the first failure.
    bool Text(std::string* out) { return m_At < m_Fields.size() && DecodeField(m_Fields[m_At++], out); }
    bool Number(uint32_t* out)
    {
        std::string text;
        return Text(&text) && DecodeNumber(text, out);
    }
    bool Hex(std::string* out)
    {
        std::string text;
        return Text(&text) && DecodeHex(text, out);
    }
    bool Word(const char* word)
    {
        std::string text;
        return Text(&text) && text == word;
    }
    bool AtEnd() const { return m_At == m_Fields.size(); }
    size_t Left() const { return m_Fields.size() - m_At; }

private:
    const std::vector<std::string>& m_Fields;
    // Never goes beyond the number of fields, which keeps the subtraction in Left from wrapping.
    size_t m_At = 0;
};

// Bytes from 0x80 up pass, so names with letters outside ASCII are accepted.
bool HasControlCharacter(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// A value's name as the registry takes it: at most 255 characters, no control characters.
bool IsValueName(const std::string& name) { return name.size() <= 255 && !HasControlCharacter(name); }

// A name for a Program Manager command: the command's own brackets, parentheses, quotes and
// commas would change the command.
bool IsProgmanName(const std::string& name)
{
    if (name.empty() || name.size() > 255 || HasControlCharacter(name)) return false;
    return name.find_first_of("[]()\",") == std::string::npos;
}

// The first field is read as text because it holds either "none" or the type. After "none" no data
// field is read, just as AppendValueState writes none.
bool ReadValueState(FieldReader& fields, JournalValue* value)
{
    std::string type;
    if (!fields.Text(&type)) return false;
    if (type == "none") {
        value->exists = false;
        return true;
    }
    value->exists = true;
    return DecodeNumber(type, &value->type) && fields.Hex(&value->data);
}

// The fields after the kind's word(s), checked for the kind.
bool ReadFields(JournalKind kind, FieldReader& fields, JournalRecord* record)
{
    // Each case takes its fields in the order FormatJournalRecord writes them. Fields left over
    // are not noticed here but by the AtEnd test in ParseLine.
    switch (kind) {
    case JournalKind::Header: {
        uint32_t version = 0, osId = 0;
        // The bounds make the casts to int exact. A version from 2 to 1000 still parses, so
        // ReadJournal can report an unknown version rather than a missing header.
        if (!fields.Number(&version) || !fields.Number(&osId) || version > 1000 || osId > 1000) return false;
        record->version = static_cast<int>(version);
        record->osId = static_cast<int>(osId);
        return true;
    }
    case JournalKind::Place:
    case JournalKind::Dir:
    case JournalKind::DirGone:
    case JournalKind::New:
        return fields.Text(&record->path) && IsPlainAbsolutePath(record->path);
    case JournalKind::Temp:
        return fields.Text(&record->path) && IsPlainAbsolutePath(record->path) &&
               IsTemporaryFileName(FileNameOf(record->path));
    // The two directories are compared byte for byte, so "C:\Dir" and "C:\dir" count as different
    // here, unlike in IsPathAtOrBelow.
    case JournalKind::Kept:
        // The copy lies beside the file, under a temporary file name.
        return fields.Text(&record->path) && fields.Text(&record->second) && IsPlainAbsolutePath(record->path) &&
               IsPlainAbsolutePath(record->second) && IsTemporaryFileName(FileNameOf(record->second)) &&
               DirectoryOf(record->second) == DirectoryOf(record->path) && record->second != record->path;
    case JournalKind::Attributes:
        return fields.Text(&record->path) && IsPlainAbsolutePath(record->path) && fields.Number(&record->attributes);
    case JournalKind::Key:
        return fields.Text(&record->path) && IsProductRegistryPath(record->path);
    case JournalKind::Value: {
        JournalValue value;
        if (!fields.Text(&record->path) || !IsProductRegistryPath(record->path)) return false;
        if (!fields.Text(&value.name) || !IsValueName(value.name) || !ReadValueState(fields, &value)) return false;
        record->values.push_back(value);
        return true;
    }
    case JournalKind::KeyGone: {
        uint32_t count = 0;
        if (!fields.Text(&record->path) || !IsProductRegistryPath(record->path) || !fields.Number(&count)) return false;
        // Each value takes three fields: a count beyond what the line holds is damage.
        if (count > fields.Left() / 3) return false;
        // With 7 fields left a count of 3 is refused above; a count of 2 gets through, and the
        // seventh field then fails the AtEnd test in ParseLine.
        for (uint32_t i = 0; i < count; ++i) {
            JournalValue value;
            // The line has no "none" form for this kind: every value listed existed when the key
            // was deleted.
            value.exists = true;
            if (!fields.Text(&value.name) || !IsValueName(value.name) || !fields.Number(&value.type) ||
                !fields.Hex(&value.data))
                return false;
            record->values.push_back(value);
        }
        return true;
    }
    case JournalKind::Acl:
        return fields.Text(&record->path) && IsProductRegistryPath(record->path) && fields.Hex(&record->data) &&
               !record->data.empty();
    case JournalKind::ServiceCreated:
    case JournalKind::ServiceStarted:
    case JournalKind::ServiceStopped:
        return true;  // the name was read with the kind
    // The service name is already in path. The dependencies travel as hexadecimal digits and are
    // not tested for control characters, because zero bytes separate the names in them.
    case JournalKind::ServiceDeleted: {
        JournalService& service = record->service;
        return fields.Number(&service.type) && fields.Number(&service.start) && fields.Number(&service.errorControl) &&
               fields.Text(&service.binaryPath) && fields.Text(&service.group) && fields.Hex(&service.dependencies) &&
               fields.Text(&service.displayName) && !HasControlCharacter(service.binaryPath) &&
               !HasControlCharacter(service.group) && !HasControlCharacter(service.displayName) &&
               service.binaryPath.size() < 1024 && service.group.size() <= 256 && service.displayName.size() <= 256 &&
               service.dependencies.size() < 2048;
    }
    case JournalKind::ProgmanGroup:
        return true;  // the group was read with the kind
    case JournalKind::ProgmanItem:
        return fields.Text(&record->second) && IsProgmanName(record->second);
    case JournalKind::Commit:
        return true;
    }
    return false;
}

// The kind from the first word(s); the service and Program Manager records carry their name
// between the two words ("service r3cbase created", "progman group ZEV ISDN").
bool ReadKind(FieldReader& fields, JournalRecord* record)
{
    std::string word;
    if (!fields.Text(&word)) return false;
    // The name is read before the second word, so the kind is known only once all three fields are
    // in. Until then record is partly filled, and callers must not use it after a failure.
    if (word == "service") {
        std::string sub;
        if (!fields.Text(&record->path) || !IsPlainServiceName(record->path) || !fields.Text(&sub)) return false;
        for (const KindWord& k : kKindWords) {
            if (k.subWord && word == k.word && sub == k.subWord) {
                record->kind = k.kind;
                return true;
            }
        }
        return false;
    }
    // Here the second word comes before the group name, the reverse of the service records.
    if (word == "progman") {
        std::string sub;
        if (!fields.Text(&sub) || !fields.Text(&record->path) || !IsProgmanName(record->path)) return false;
        if (sub == "group") record->kind = JournalKind::ProgmanGroup;
        else if (sub == "item") record->kind = JournalKind::ProgmanItem;
        else return false;
        return true;
    }
    // Kinds with a second word are skipped, as both of their first words were dealt with above.
    for (const KindWord& k : kKindWords) {
        if (!k.subWord && word == k.word) {
            record->kind = k.kind;
            return true;
        }
    }
    return false;
}

// One line without its line end: "<number> <kind> <fields> *<check sum>".
bool ParseLine(const std::string& line, JournalRecord* record)
{
    // AppendField escapes stars, so in a line written by FormatJournalRecord the only star is the
    // one before the sum.
    size_t star = line.rfind(" *");
    // Exactly eight digits must follow, so a sum that was cut short, or has anything after it, is
    // refused.
    if (star == std::string::npos || line.size() != star + 2 + 8) return false;
    uint32_t sum = 0;
    for (size_t i = star + 2; i < line.size(); ++i) {
        int digit = HexValue(line[i]);
        if (digit < 0 || (line[i] >= 'A' && line[i] <= 'F')) return false;
        sum = sum * 16 + static_cast<uint32_t>(digit);
    }
    // The sum covers the bytes up to, but without, the blank before the star, the same range
    // FormatJournalRecord sums. It is tested before any field is decoded.
    if (sum != JournalChecksum(line.data(), star)) return false;
    std::vector<std::string> parts;
    size_t start = 0;
    // For "3 dir C:\x" followed by its sum, star is 10 and the parts are "3", "dir" and "C:\x".
    // The position star is itself a blank, so it ends the last field.
    for (;;) {
        size_t blank = line.find(' ', start);
        if (blank == std::string::npos || blank > star) blank = star;
        if (blank == start) return false;  // an empty field: two blanks
        parts.push_back(line.substr(start, blank - start));
        if (blank == star) break;
        start = blank + 1;
    }
    FieldReader fields(parts);
    uint32_t number = 0;
    if (!fields.Number(&number)) return false;
    record->number = number;
    // The order counts: ReadKind sets the kind that ReadFields switches on, and for service and
    // Program Manager records the name as well.
    return ReadKind(fields, record) && ReadFields(record->kind, fields, record) && fields.AtEnd();
}

// Only A to Z are folded, independent of the locale; other bytes must match exactly.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Does not test lengths: the caller makes sure that a reaches to aStart + length and b to length.
bool EqualNoCase(const std::string& a, size_t aStart, const std::string& b, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (LowerAscii(a[aStart + i]) != LowerAscii(b[i])) return false;
    return true;
}

}  // namespace

// Works a byte at a time from a table made on the first call. Inverting crc on entry and on return
// lets sums be chained: the sum of one block passed in with the next gives the sum of both
// together. The nine bytes "123456789" give cbf43926.
uint32_t Crc32(const void* bytes, size_t size, uint32_t crc)
{
    static uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // The lowest bit goes first, which is why the polynomial stands in its reversed form
            // and the shifts go right.
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        made = true;
    }
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t JournalChecksum(const char* bytes, size_t size) { return Crc32(bytes, size); }

// For a kind with two words only the second is returned: ServiceCreated gives "created", not
// "service".
const char* JournalKindName(JournalKind kind)
{
    const KindWord& word = WordOf(kind);
    return word.subWord ? word.subWord : word.word;
}

// Checks nothing itself: a record whose path or name ReadFields would refuse is still written,
// with a correct sum, and fails only on reading.
std::string FormatJournalRecord(const JournalRecord& record)
{
    std::string line = std::to_string(record.number);
    const KindWord& word = WordOf(record.kind);
    if (record.kind == JournalKind::ProgmanGroup || record.kind == JournalKind::ProgmanItem) {
        AppendField(line, word.word);
        AppendField(line, word.subWord);
        AppendField(line, record.path);
    } else if (word.subWord) {
        AppendField(line, word.word);
        AppendField(line, record.path);
        AppendField(line, word.subWord);
    } else {
        AppendField(line, word.word);
    }
    switch (record.kind) {
    case JournalKind::Header:
        AppendNumber(line, static_cast<uint32_t>(record.version));
        AppendNumber(line, static_cast<uint32_t>(record.osId));
        break;
    case JournalKind::Place:
    case JournalKind::Dir:
    case JournalKind::DirGone:
    case JournalKind::New:
    case JournalKind::Temp:
    case JournalKind::Key:
        AppendField(line, record.path);
        break;
    case JournalKind::Kept:
        AppendField(line, record.path);
        AppendField(line, record.second);
        break;
    case JournalKind::Attributes:
        AppendField(line, record.path);
        AppendNumber(line, record.attributes);
        break;
    case JournalKind::Value:
        AppendField(line, record.path);
        // A Value record without a value is written with an empty name and the state "none".
        AppendField(line, record.values.empty() ? std::string() : record.values[0].name);
        AppendValueState(line, record.values.empty() ? JournalValue() : record.values[0]);
        break;
    case JournalKind::KeyGone:
        AppendField(line, record.path);
        // The count comes before the values so that the reader can hold it against the fields that
        // are left.
        AppendNumber(line, static_cast<uint32_t>(record.values.size()));
        for (const JournalValue& value : record.values) {
            AppendField(line, value.name);
            AppendNumber(line, value.type);
            AppendHexField(line, value.data);
        }
        break;
    case JournalKind::Acl:
        AppendField(line, record.path);
        AppendHexField(line, record.data);
        break;
    case JournalKind::ServiceDeleted:
        AppendNumber(line, record.service.type);
        AppendNumber(line, record.service.start);
        AppendNumber(line, record.service.errorControl);
        AppendField(line, record.service.binaryPath);
        AppendField(line, record.service.group);
        AppendHexField(line, record.service.dependencies);
        AppendField(line, record.service.displayName);
        break;
    case JournalKind::ProgmanItem:
        AppendField(line, record.second);
        break;
    // Nothing more to write: the name or group, where there is one, went out with the kind.
    case JournalKind::ServiceCreated:
    case JournalKind::ServiceStarted:
    case JournalKind::ServiceStopped:
    case JournalKind::ProgmanGroup:
    case JournalKind::Commit:
        break;
    }
    char sum[12];
    // Has to be taken before " *" is added, since ParseLine sums only what stands before it.
    uint32_t crc = JournalChecksum(line.data(), line.size());
    // Filled from the last digit to the first, always eight, so leading zeros stay: 0x1a becomes
    // "0000001a".
    for (int i = 7; i >= 0; --i) {
        sum[i] = kHexDigits[crc & 0xF];
        crc >>= 4;
    }
    sum[8] = '\0';
    line += " *";
    line += sum;
    line += "\r\n";
    return line;
}

// Sorts trouble into three outcomes. A journal without a usable header, or beyond the limits,
// gives false; a bad line in the middle is listed in damagedLines and reading goes on; a bad last
// line only sets torn. Both results are reset first, so nothing from an earlier call remains.
bool ReadJournal(const char* bytes, size_t size, JournalContents* contents, JournalError* error)
{
    *contents = JournalContents();
    *error = JournalError();
    // The lines, each with whether it ended with a line feed.
    struct Line {
        std::string text;
        bool whole;
    };
    std::vector<Line> lines;
    size_t start = 0;
    while (start < size) {
        // The bytes may hold zeros, so the search goes by size and not to a terminator.
        const void* found = memchr(bytes + start, '\n', size - start);
        size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - bytes) : size;
        size_t length = end - start;
        // Measured with the carriage return still on, before the text is copied.
        if (length > kJournalLongestLine) {
            error->line = static_cast<unsigned>(lines.size() + 1);
            error->reason = "line too long";
            return false;
        }
        std::string text(bytes + start, length);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back({text, found != nullptr});
        // One more than the record limit, because the header is a line too.
        if (lines.size() > kJournalMostRecords + 1) {
            error->line = static_cast<unsigned>(lines.size());
            error->reason = "too many records";
            return false;
        }
        start = end + 1;
    }
    // What follows the last line feed, when it is only zero bytes (a file that grew before its
    // data were written), is no line at all.
    if (!lines.empty() && !lines.back().whole && lines.back().text.find_first_not_of('\0') == std::string::npos) {
        // The line before now counts as the last one. It did end with a line feed, so it is kept
        // if it is valid.
        lines.pop_back();
        contents->torn = true;
    }
    if (lines.empty()) {
        error->line = 1;
        error->reason = "empty";
        return false;
    }
    // A header that is the only line and lacks its line feed is refused even if its sum fits.
    JournalRecord header;
    if (!ParseLine(lines[0].text, &header) || header.kind != JournalKind::Header || header.number != 0 ||
        (!lines[0].whole && lines.size() == 1)) {
        error->line = 1;
        error->reason = "no journal header";
        return false;
    }
    if (header.version != kJournalVersion) {
        error->line = 1;
        error->reason = "unknown version";
        return false;
    }
    contents->header = header;
    // The index is also the number the record must carry. If the line of record 5 were lost,
    // record 6 would stand at index 5, and it and those after it would no longer count as valid.
    for (size_t i = 1; i < lines.size(); ++i) {
        bool last = i + 1 == lines.size();
        JournalRecord record;
        bool valid = ParseLine(lines[i].text, &record) && record.number == i && record.kind != JournalKind::Header &&
                     !contents->committed;
        // A last line without its line feed is dropped even when its sum is right. Lines after a
        // Commit are not valid, as committed is already set.
        if (valid && (lines[i].whole || !last)) {
            if (record.kind == JournalKind::Commit) contents->committed = true;
            contents->records.push_back(record);
            continue;
        }
        // The last line of a run that was ended while writing it: its change was never made.
        if (last) {
            contents->torn = true;
            break;
        }
        contents->damagedLines.push_back(static_cast<unsigned>(i + 1));
    }
    return true;
}

// ---- Places

bool IsPlainAbsolutePath(const std::string& path)
{
    // 259 characters are the system's MAX_PATH of 260 less the closing zero.
    if (path.size() < 3 || path.size() > 259) return false;
    char drive = LowerAscii(path[0]);
    if (drive < 'a' || drive > 'z' || path[1] != ':' || path[2] != '\\') return false;
    // Has to come before the next test, which would refuse the root for its final backslash.
    if (path.size() == 3) return true;  // the root
    if (path.back() == '\\') return false;
    if (HasControlCharacter(path) || path.find_first_of("*?\"<>|/", 0) != std::string::npos) return false;
    // The search starts behind the drive's own colon at 1. This also keeps out names of NTFS
    // streams such as "a.txt:b".
    if (path.find(':', 2) != std::string::npos) return false;
    size_t start = 3;
    for (;;) {
        size_t end = path.find('\\', start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        // Trailing dots and blanks are dropped by the system: "a." names "a".
        if (part.back() == '.' || part.back() == ' ') return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// Compares text only and does not resolve "..": "C:\a\..\b" would count as below "C:\a". Both
// paths should have passed IsPlainAbsolutePath before.
bool IsPathAtOrBelow(const std::string& path, const std::string& dir)
{
    if (dir.empty()) return false;
    std::string base = dir;
    // Turns the root "C:\" into "C:", so that the backslash test below works for it as for other
    // directories.
    if (base.back() == '\\') base.pop_back();
    if (path.size() < base.size() || !EqualNoCase(path, 0, base, base.size())) return false;
    // Without this test "C:\ab" would count as below "C:\a"; the byte after the common part is
    // "b", not a backslash.
    return path.size() == base.size() || path[base.size()] == '\\';
}

bool IsTemporaryFileName(const std::string& name)
{
    // "ZEV1A2B.tmp": a prefix of up to three characters, up to four hexadecimal digits.
    if (name.size() < 5 || name.size() > 11) return false;
    std::string ending = name.substr(name.size() - 4);
    if (!EqualNoCase(ending, 0, ".tmp", 4)) return false;
    std::string stem = name.substr(0, name.size() - 4);
    // Counted from the end, at most four. Letters of the prefix may count as digits: in "ABC12"
    // the digits are "BC12" and the prefix is "A", which still fits.
    size_t digits = 0;
    while (digits < stem.size() && digits < 4 && HexValue(stem[stem.size() - 1 - digits]) >= 0) ++digits;
    if (digits == 0 || stem.size() - digits > 3) return false;
    for (char c : stem)
        if (static_cast<unsigned char>(c) < 0x21 || c == '\\' || c == ':' || c == '.') return false;
    return true;
}

// A file in the root gives "C:" without the backslash, and a path without a backslash gives an
// empty string.
std::string DirectoryOf(const std::string& path)
{
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path)
{
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsProductRegistryPath(const std::string& keyPath)
{
    static const char* const kAreas[] = {"HKLM\\SOFTWARE\\", "HKLM\\SYSTEM\\CurrentControlSet\\", "HKLM\\Enum\\",
                                         "HKCU\\Software\\"};
    if (HasControlCharacter(keyPath)) return false;
    for (const char* area : kAreas) {
        size_t length = strlen(area);
        // Each area ends with a backslash, so a key must be longer than it to lie below; this also
        // refuses the area itself.
        if (keyPath.size() <= length || !EqualNoCase(keyPath, 0, area, length)) continue;
        // Below the root (HKLM\ or HKCU\): at most 255 characters, no empty part.
        if (keyPath.size() - 5 > 255) return false;
        if (keyPath.back() == '\\' || keyPath.find("\\\\") != std::string::npos) return false;
        return true;
    }
    return false;
}

// Blanks are accepted, since AppendField escapes them in the line.
bool IsPlainServiceName(const std::string& name)
{
    return !name.empty() && name.size() <= 256 && !HasControlCharacter(name) &&
           name.find_first_of("/\\") == std::string::npos;
}
