/*
 * Reads an answer file into a list of page and box entries, writes such a list back as text, and
 * cuts a switch with its file name out of a command line. ReadAnswerFile runs a Reader over the
 * bytes line by line: a section line appends an entry, and the key lines below it fill that entry
 * until the next section. The first fault ends the reading with its line, column and reason. The
 * page, button and answer tables serve both directions, so the names that WriteAnswerFile writes
 * are the ones the reader accepts.
 */
#include "app/unattended/answerfile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/res/resource.h"
#include "infra/msgboxseam.h"
#include "infra/textutil.h"

namespace {

// The pages of the wizard and the controls an answer may set on each (the templates of
// setup.rc; the tests hold the table against the real dialogs). The copy dialog has no input:
// its entry only says whether the copy runs (Next) or not (Cancel). The controller page's Info
// button opens the report of the checked controller.
const AnswerPage kPages[] = {
    {IDD_WELCOME, "Welcome", {0, 0}, {0, 0}, {0, 0}, false, false},
    {IDD_INSTALL_PATH, "InstallPath", {0, 0}, {0, 0}, {IDC_EDIT_PATH, 0}, false, false},
    {IDD_PROTOCOL3, "Protocol", {4001, 0}, {4003, 0}, {0, 0}, true, false},
    {IDD_COPY, "Copy", {0, 0}, {0, 0}, {0, 0}, false, false},
    {IDD_IO_IRQ, "IoAndIrq", {IDC_RADIO_IO_FIRST, IDC_RADIO_IRQ_FIRST}, {IDC_RADIO_IO_LAST, IDC_RADIO_IRQ_LAST},
     {0, 0}, false, false},
    {IDD_CONTROLLER, "Controller", {IDC_RADIO_CONTROLLER1, 0}, {IDC_RADIO_NEW_CONTROLLER, 0}, {0, 0}, false, true},
    {IDD_DELETE_SUCCESS, "DeleteSuccess", {0, 0}, {0, 0}, {0, 0}, false, false},
    {IDD_MODE, "Mode", {IDC_RADIO_INSTALL, 0}, {IDC_RADIO_DEINSTALL, 0}, {0, 0}, false, false},
    {IDD_AUTOSTART, "Autostart", {IDC_RADIO_AUTOSTART_ON, 0}, {IDC_RADIO_AUTOSTART_OFF, 0}, {0, 0}, false, false},
    {IDD_SPID_DN, "SpidAndDn", {0, 0}, {0, 0}, {IDC_EDIT_PATH, IDC_EDIT_SECOND}, false, false},
    {IDD_CONTROLLER_INFO, "ControllerInfo", {0, 0}, {0, 0}, {0, 0}, false, false},
    {IDD_PROTOCOL5, "ServerProtocol", {4001, 0}, {4005, 0}, {0, 0}, true, false},
};

// In the order of RadioGroup.
const char* const kGroupKeys[kRadioGroups] = {"Controller", "Option", "IoAddress", "Interrupt", "Mode", "Autostart"};

// The value is what an entry stores, the name is what the file says. ReadPageKey looks up by name
// without regard to case, PageButtonName by value.
const struct { int value; const char* name; } kButtons[] = {{1, "Next"}, {2, "Cancel"}, {1002, "Back"}};
const struct { int value; const char* name; } kAnswers[] = {
    {kIdOk, "OK"}, {kIdCancel, "Cancel"}, {kIdYes, "Yes"}, {kIdNo, "No"}};

const int kLargestNumber = 65535;  // dialog and message numbers are 16 bits

bool IsBlankByte(char c) { return c == ' ' || c == '\t'; }

// One line of the file while it is read: its text (not terminated) and its number.
struct Line {
    // Points into the caller's bytes, so it is valid only while they are; text must be bounded by
    // length, as no zero ends it.
    const char* text;
    size_t length;
    int number;
};

// The reader's state: the entry being filled and the keys it has had.
class Reader {
public:
    // Neither pointer is checked or owned; both objects must outlive the reader.
    Reader(AnswerFile* file, AnswerFileError* error) : m_File(file), m_Error(error) {}
    bool Read(const char* bytes, size_t length);

private:
    // The attribute lets the compiler check the arguments against the format; the hidden this
    // pointer counts as argument 1, which makes format number 4.
    bool Fail(int line, size_t column, const char* format, ...) __attribute__((format(printf, 4, 5)));
    bool ReadLine(const Line& line);
    bool ReadSection(const Line& line, size_t at);
    bool ReadKey(const Line& line, size_t at);
    bool ReadPageKey(const Line& line, const std::string& key, size_t keyAt, size_t valueAt, size_t valueEnd);
    bool ReadBoxKey(const Line& line, const std::string& key, size_t keyAt, size_t valueAt, size_t valueEnd);
    bool ReadNumber(const Line& line, size_t from, size_t to, int* number);
    bool ReadInfos(const Line& line, size_t keyAt, size_t valueAt, size_t valueEnd);

    AnswerFile* m_File;
    AnswerFileError* m_Error;
    // Null until the first section has been read, which is how ReadKey notices a key that stands
    // too early.
    AnswerEntry* m_Entry = nullptr;
    // Set for a page section and null for a box; ReadPageKey and ReadInfos dereference it
    // unchecked, so they may run only for page entries.
    const AnswerPage* m_Page = nullptr;
    std::vector<std::string> m_Keys;  // of the current section
};

// Returns false in every case, so a caller can record the fault and leave in one statement.
// Columns count from 1, so callers add 1 to their zero-based index. A reason longer than 199
// characters is cut.
bool Reader::Fail(int line, size_t column, const char* format, ...)
{
    char reason[200];
    va_list args;
    va_start(args, format);
    vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    m_Error->line = line;
    m_Error->column = static_cast<int>(column);
    m_Error->reason = reason;
    return false;
}

// An empty text is valid and gives no entries. The last line needs no line end: the inner loop
// stops at length, and start then passes it.
bool Reader::Read(const char* bytes, size_t length)
{
    size_t start = 0;
    int number = 0;
    while (start < length) {
        ++number;
        size_t end = start;
        while (end < length && bytes[end] != '\n') ++end;
        size_t lineLength = end - start;
        // Only one carriage return goes, the one before the line feed; any other stays part of the
        // line.
        if (lineLength > 0 && bytes[start + lineLength - 1] == '\r') --lineLength;
        // Tested before the line is parsed, so the steps below never see more than kAnswerLine
        // characters.
        if (lineLength > kAnswerLine)
            return Fail(number, kAnswerLine + 1, "Zeile l\xe4nger als %u Zeichen", static_cast<unsigned>(kAnswerLine));
        // A zero byte is refused here because the keys and names are later compared as C strings,
        // which would end at it and ignore the rest.
        const char* zero = static_cast<const char*>(memchr(bytes + start, '\0', lineLength));
        if (zero) return Fail(number, static_cast<size_t>(zero - (bytes + start)) + 1, "Nullzeichen in der Zeile");
        if (!ReadLine({bytes + start, lineLength, number})) return false;
        start = end + 1;
    }
    return true;
}

bool Reader::ReadLine(const Line& line)
{
    size_t at = 0;
    while (at < line.length && IsBlankByte(line.text[at])) ++at;
    // Blank lines and comments are accepted anywhere, also before the first section. A ';' or '#'
    // further on in a line has no special meaning and belongs to the key or value.
    if (at == line.length || line.text[at] == ';' || line.text[at] == '#') return true;
    if (line.text[at] == '[') return ReadSection(line, at);
    return ReadKey(line, at);
}

// Digits only, at most five, 1 to 65535.
bool Reader::ReadNumber(const Line& line, size_t from, size_t to, int* number)
{
    // The limit of five digits also keeps the sum below from overflowing, as 99999 is its largest
    // value. An empty range is refused here too, so a missing number needs no test of its own in
    // the callers.
    if (from >= to || to - from > 5) return Fail(line.number, from + 1, "Zahl erwartet");
    int value = 0;
    for (size_t i = from; i < to; ++i) {
        char c = line.text[i];
        if (c < '0' || c > '9') return Fail(line.number, i + 1, "Zahl erwartet");
        value = value * 10 + (c - '0');
    }
    // Leading zeros pass: "00455" gives 455, while "0" and "65536" are refused.
    if (value < 1 || value > kLargestNumber) return Fail(line.number, from + 1, "Zahl au\xdf" "erhalb 1 bis 65535");
    *number = value;
    return true;
}

// In "[Page 12 ]" with at 0, closeAt is 9, the word runs from 1 to 5 and the digits from 6 to 8.
// "[Page12]" is refused, since the whole "Page12" is taken as the kind.
bool Reader::ReadSection(const Line& line, size_t at)
{
    const char* close = static_cast<const char*>(memchr(line.text + at, ']', line.length - at));
    if (!close) return Fail(line.number, line.length + 1, "']' fehlt");
    size_t closeAt = static_cast<size_t>(close - line.text);
    // Only blanks may follow the bracket, so a comment behind a section head is refused as well.
    for (size_t i = closeAt + 1; i < line.length; ++i)
        if (!IsBlankByte(line.text[i])) return Fail(line.number, i + 1, "Text hinter ']'");
    size_t word = at + 1;
    while (word < closeAt && IsBlankByte(line.text[word])) ++word;
    size_t wordEnd = word;
    while (wordEnd < closeAt && !IsBlankByte(line.text[wordEnd])) ++wordEnd;
    std::string kind(line.text + word, wordEnd - word);
    AnswerKind entryKind;
    if (CompareNoCase(kind.c_str(), "Page") == 0)
        entryKind = AnswerKind::Page;
    else if (CompareNoCase(kind.c_str(), "Box") == 0)
        entryKind = AnswerKind::Box;
    else
        return Fail(line.number, word + 1, "unbekannter Abschnitt '%.40s' (Page oder Box)", kind.c_str());
    size_t digits = wordEnd;
    while (digits < closeAt && IsBlankByte(line.text[digits])) ++digits;
    size_t digitsEnd = closeAt;
    while (digitsEnd > digits && IsBlankByte(line.text[digitsEnd - 1])) --digitsEnd;
    int number = 0;
    if (!ReadNumber(line, digits, digitsEnd, &number)) return false;
    const AnswerPage* page = nullptr;
    if (entryKind == AnswerKind::Page) {
        // A page number must be in kPages. A box number is not looked up: anything from 1 to 65535
        // is taken.
        page = FindAnswerPage(number);
        if (!page) return Fail(line.number, digits + 1, "Dialog %d ist keine Seite des Assistenten", number);
    }
    // Checked before the entry is appended, so the list never exceeds kAnswerEntries. The same
    // page or box number may come again; each section becomes an entry of its own, in file order.
    if (m_File->entries.size() >= kAnswerEntries)
        return Fail(line.number, at + 1, "mehr als %u Abschnitte", static_cast<unsigned>(kAnswerEntries));
    AnswerEntry entry;
    entry.kind = entryKind;
    entry.number = number;
    entry.line = line.number;
    m_File->entries.push_back(entry);
    // Taken anew after each push_back, because growing the vector may move the entries and leave
    // the former pointer dangling.
    m_Entry = &m_File->entries.back();
    m_Page = page;
    // Duplicates are looked for within one section only, so the next section may use the same keys
    // again.
    m_Keys.clear();
    return true;
}

bool Reader::ReadKey(const Line& line, size_t at)
{
    if (!m_Entry) return Fail(line.number, at + 1, "Schl\xfcssel vor dem ersten Abschnitt");
    // The first '=' separates key and value; later ones belong to the value, so an edit text may
    // contain them.
    const char* equals = static_cast<const char*>(memchr(line.text + at, '=', line.length - at));
    if (!equals) return Fail(line.number, line.length + 1, "'=' fehlt");
    size_t equalsAt = static_cast<size_t>(equals - line.text);
    size_t keyEnd = equalsAt;
    while (keyEnd > at && IsBlankByte(line.text[keyEnd - 1])) --keyEnd;
    if (keyEnd == at) return Fail(line.number, at + 1, "Schl\xfcssel fehlt vor '='");
    std::string key(line.text + at, keyEnd - at);
    // Compared without regard to case, as the keys are everywhere else: "button" after "Button" is
    // a duplicate.
    for (const std::string& seen : m_Keys)
        if (CompareNoCase(seen.c_str(), key.c_str()) == 0)
            return Fail(line.number, at + 1, "Schl\xfcssel '%.40s' doppelt im Abschnitt", key.c_str());
    m_Keys.push_back(key);
    // The value starts directly behind '=', blanks included. The edit keys need it so; the others
    // trim it themselves.
    size_t valueAt = equalsAt + 1;
    if (m_Entry->kind == AnswerKind::Page) return ReadPageKey(line, key, at, valueAt, line.length);
    return ReadBoxKey(line, key, at, valueAt, line.length);
}

// A value without the blanks around it (the edit texts keep theirs).
std::string Trimmed(const Line& line, size_t* from, size_t to)
{
    while (*from < to && IsBlankByte(line.text[*from])) ++*from;
    while (to > *from && IsBlankByte(line.text[to - 1])) --to;
    // The caller's from has moved to the first character that is no blank, so a fault is reported
    // at the value itself and not at the blanks before it.
    return std::string(line.text + *from, to - *from);
}

bool Reader::ReadPageKey(const Line& line, const std::string& key, size_t keyAt, size_t valueAt, size_t valueEnd)
{
    const AnswerPage& page = *m_Page;
    // Name is only compared with the page's name and not stored. It catches a section whose number
    // was changed without its name.
    if (CompareNoCase(key.c_str(), "Name") == 0) {
        std::string name = Trimmed(line, &valueAt, valueEnd);
        if (CompareNoCase(name.c_str(), page.name) != 0)
            return Fail(line.number, valueAt + 1, "Seite %d hei\xdft %s, nicht '%.40s'", page.number, page.name,
                        name.c_str());
        return true;
    }
    if (CompareNoCase(key.c_str(), "Button") == 0) {
        std::string name = Trimmed(line, &valueAt, valueEnd);
        for (const auto& button : kButtons)
            if (CompareNoCase(name.c_str(), button.name) == 0) {
                m_Entry->button = button.value;
                return true;
            }
        return Fail(line.number, valueAt + 1, "Button Next, Back oder Cancel erwartet");
    }
    if (CompareNoCase(key.c_str(), "CheckBox") == 0) {
        if (!page.checkBox) return Fail(line.number, keyAt + 1, "Seite %d hat kein Kontrollk\xe4stchen", page.number);
        std::string value = Trimmed(line, &valueAt, valueEnd);
        if (value != "0" && value != "1") return Fail(line.number, valueAt + 1, "0 oder 1 erwartet");
        m_Entry->checkBox = value == "1" ? 1 : 0;
        return true;
    }
    // The key alone picks the group; whether the page has that group at all shows only when the
    // control number is checked below.
    for (int group = 0; group < kRadioGroups; ++group) {
        if (CompareNoCase(key.c_str(), kGroupKeys[group]) != 0) continue;
        size_t from = valueAt;
        std::string value = Trimmed(line, &from, valueEnd);
        int control = 0;
        // Trimmed moved from, so from plus the size of the value is the end of the digits in the
        // line.
        if (!ReadNumber(line, from, from + value.size(), &control)) return false;
        // Both tests are needed. On the IoAndIrq page an interrupt radio belongs to the page, yet
        // must not be accepted under IoAddress; the group test alone would let in a radio of
        // another page.
        if (RadioGroupOf(control) != group || !PageHasControl(page, control))
            return Fail(line.number, from + 1, "Seite %d hat in %s kein Feld %d", page.number, kGroupKeys[group], control);
        m_Entry->radios[group] = control;
        return true;
    }
    if (CompareNoCase(key.c_str(), "Info") == 0) return ReadInfos(line, keyAt, valueAt, valueEnd);
    // A bare "Edit" has no number and falls through to the unknown key at the end.
    if (key.size() > 4 && CompareNoCase(key.substr(0, 4).c_str(), "Edit") == 0) {
        int control = 0;
        Line keyLine = line;
        // The number is read out of the key, so a fault's column points into the key. "Edit 2000"
        // is refused at its blank.
        if (!ReadNumber(keyLine, keyAt + 4, keyAt + key.size(), &control)) return false;
        // PageHasControl also accepts radios and the check box, hence the comparison with the edit
        // fields. An unused field is 0 in the table and cannot match, since ReadNumber gives at
        // least 1.
        if (!PageHasControl(page, control) || (control != page.edits[0] && control != page.edits[1]))
            return Fail(line.number, keyAt + 1, "Seite %d hat kein Eingabefeld %d", page.number, control);
        // "Edit2000" and "Edit02000" are two spellings of one field: which text would count?
        for (const AnswerEdit& edit : m_Entry->edits)
            if (edit.control == control)
                return Fail(line.number, keyAt + 1, "Eingabefeld %d doppelt im Abschnitt", control);
        size_t length = valueEnd - valueAt;
        // The text may fill kPageText - 1 characters, which leaves one for a terminating zero. The
        // reported column is that of the first character too many.
        if (length > kPageText - 1)
            return Fail(line.number, valueAt + kPageText, "Text l\xe4nger als %u Zeichen",
                        static_cast<unsigned>(kPageText - 1));
        // A tab counts as a control character here, although it is a blank elsewhere in the line.
        for (size_t i = valueAt; i < valueEnd; ++i)
            if (static_cast<unsigned char>(line.text[i]) < 0x20)
                return Fail(line.number, i + 1, "Steuerzeichen im Text");
        m_Entry->edits.push_back({control, std::string(line.text + valueAt, length)});
        return true;
    }
    return Fail(line.number, keyAt + 1, "unbekannter Schl\xfcssel '%.40s' einer Seite", key.c_str());
}

// The controllers whose Info button was pressed: radios 455 to 458, comma separated.
bool Reader::ReadInfos(const Line& line, size_t keyAt, size_t valueAt, size_t valueEnd)
{
    if (!m_Page->infoButton) return Fail(line.number, keyAt + 1, "Seite %d hat keine Info-Taste", m_Page->number);
    size_t at = valueAt;
    for (;;) {
        while (at < valueEnd && IsBlankByte(line.text[at])) ++at;
        size_t end = at;
        while (end < valueEnd && line.text[end] != ',' && !IsBlankByte(line.text[end])) ++end;
        int control = 0;
        // An empty item fails here, so "455,,457" and a trailing comma as in "455," are both
        // refused.
        if (!ReadNumber(line, at, end, &control)) return false;
        if (control < IDC_RADIO_CONTROLLER1 || control > IDC_RADIO_CONTROLLER4)
            return Fail(line.number, at + 1, "Info geh\xf6rt zu einem Controller %d bis %d, nicht zu %d",
                        IDC_RADIO_CONTROLLER1, IDC_RADIO_CONTROLLER4, control);
        if (m_Entry->infos.size() >= kAnswerInfos)
            return Fail(line.number, at + 1, "mehr als %u Info", static_cast<unsigned>(kAnswerInfos));
        m_Entry->infos.push_back(control);
        at = end;
        while (at < valueEnd && IsBlankByte(line.text[at])) ++at;
        // Blanks alone do not separate items: after "455 457" has given 455, the second number
        // stands where a comma is expected.
        if (at == valueEnd) return true;
        if (line.text[at] != ',') return Fail(line.number, at + 1, "',' erwartet");
        ++at;
    }
}

bool Reader::ReadBoxKey(const Line& line, const std::string& key, size_t keyAt, size_t valueAt, size_t valueEnd)
{
    // A box knows this one key, and ReadKey has already refused a second one, so the answer is set
    // at most once.
    if (CompareNoCase(key.c_str(), "Answer") != 0)
        return Fail(line.number, keyAt + 1, "unbekannter Schl\xfcssel '%.40s' einer Frage", key.c_str());
    std::string name = Trimmed(line, &valueAt, valueEnd);
    for (const auto& answer : kAnswers)
        if (CompareNoCase(name.c_str(), answer.name) == 0) {
            m_Entry->answer = answer.value;
            return true;
        }
    return Fail(line.number, valueAt + 1, "Antwort OK, Cancel, Yes oder No erwartet");
}

// A text as one comment line: line ends and other control characters become blanks, and it is
// cut to leave room for the comment's head.
std::string CommentText(const std::string& text)
{
    std::string line;
    // A line end left in the text would start a new line of the file that no longer begins with
    // ';' and would be read as a key or section.
    for (char c : text) {
        if (line.size() >= 900) break;
        line += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
    return line;
}

// An edit text stays one line of the file whatever it holds (a field never gives a line end,
// but what the file says must never become a second key).
std::string EditValue(const std::string& text)
{
    std::string value;
    // One character replaces one, so the text keeps its length and stays within the reader's limit
    // if it was within it before.
    for (char c : text) value += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return value;
}

// Values that were not set are left out: 0 for a radio group, a negative number for the check box,
// an empty list for infos and edits.
void WritePage(std::string& out, const AnswerEntry& entry)
{
    const AnswerPage* page = FindAnswerPage(entry.number);
    char line[64];
    // Fits with five-digit numbers and the longest page names of 14 letters: 43 characters of the
    // 64.
    snprintf(line, sizeof line, "; Seite %d: %s\n[Page %d]\n", entry.number, page ? page->name : "?", entry.number);
    out += line;
    if (page) out += std::string("Name=") + page->name + "\n";
    for (int group = 0; group < kRadioGroups; ++group) {
        if (!entry.radios[group]) continue;
        snprintf(line, sizeof line, "%s=%d\n", kGroupKeys[group], entry.radios[group]);
        out += line;
    }
    if (entry.checkBox >= 0) out += entry.checkBox ? "CheckBox=1\n" : "CheckBox=0\n";
    // Builds one line piece by piece: 455 and 457 give "Info=455", then ",457", then the line end
    // after the last.
    for (size_t i = 0; i < entry.infos.size(); ++i) {
        snprintf(line, sizeof line, "%s%d", i == 0 ? "Info=" : ",", entry.infos[i]);
        out += line;
        if (i + 1 == entry.infos.size()) out += "\n";
    }
    for (const AnswerEdit& edit : entry.edits) {
        snprintf(line, sizeof line, "Edit%d=", edit.control);
        // Nothing is put between '=' and the text, since the reader would take an added blank as
        // part of it.
        out += line + EditValue(edit.text) + "\n";
    }
    // A value without a name in kButtons gives an empty text, and the key is left out.
    if (*PageButtonName(entry.button)) out += std::string("Button=") + PageButtonName(entry.button) + "\n";
}

void WriteBox(std::string& out, const AnswerEntry& entry)
{
    char line[64];
    snprintf(line, sizeof line, "; Frage %d: ", entry.number);
    // The question's text goes only into this comment, so reading the file back does not restore
    // it.
    out += line + CommentText(entry.text) + "\n";
    snprintf(line, sizeof line, "[Box %d]\n", entry.number);
    out += line;
    if (*BoxAnswerName(entry.answer)) out += std::string("Answer=") + BoxAnswerName(entry.answer) + "\n";
}

}  // namespace

const AnswerPage* FindAnswerPage(int number)
{
    for (const AnswerPage& page : kPages)
        if (page.number == number) return &page;
    return nullptr;
}

// True for a control inside one of the page's radio ranges, for its edit fields and for its check
// box. The tests for zero skip the unused slots of the table, so control 0 never matches.
bool PageHasControl(const AnswerPage& page, int control)
{
    for (int i = 0; i < 2; ++i) {
        if (page.radioFirst[i] && control >= page.radioFirst[i] && control <= page.radioLast[i]) return true;
        if (page.edits[i] && control == page.edits[i]) return true;
    }
    return page.checkBox && control == IDC_CHECKBOX;
}

const char* PageButtonName(int button)
{
    for (const auto& entry : kButtons)
        if (entry.value == button) return entry.name;
    // Empty and not null, so callers may look at the first character without a test.
    return "";
}

const char* BoxAnswerName(int answer)
{
    for (const auto& entry : kAnswers)
        if (entry.value == answer) return entry.name;
    return "";
}

// An index outside the groups gives an empty text instead of a read past the table.
const char* RadioGroupKey(int group) { return group >= 0 && group < kRadioGroups ? kGroupKeys[group] : ""; }

// Both results are optional. On success the error is reset; on failure the file comes back empty.
bool ReadAnswerFile(const char* bytes, size_t length, AnswerFile* file, AnswerFileError* error)
{
    // Read into a local object, so the entries gathered before a fault never reach the caller.
    AnswerFile read;
    AnswerFileError fault;
    Reader reader(&read, &fault);
    // A null pointer is accepted only with length 0, where the reader never touches it.
    bool ok = (bytes || length == 0) && reader.Read(bytes, length);
    if (!bytes && length) fault.reason = "kein Text";
    if (file) *file = ok ? read : AnswerFile();
    if (error) *error = ok ? AnswerFileError() : fault;
    return ok;
}

std::string WriteAnswerFile(const AnswerFile& file)
{
    std::string out =
        "; Antwortdatei des Setups: der Weg durch den Assistenten, Seite f\xfcr Seite und Frage f\xfcr Frage,\n"
        "; in der gezeigten Reihenfolge. \"setup.exe -Answer <Datei>\" geht ihn ohne Benutzer noch einmal.\n";
    for (const AnswerEntry& entry : file.entries) {
        out += "\n";
        if (entry.kind == AnswerKind::Page)
            WritePage(out, entry);
        else
            WriteBox(out, entry);
    }
    return out;
}

namespace {

bool IsWordBoundary(const char* text, const char* at, size_t length)
{
    // At the start of the text the first test decides, and the byte before it is not read.
    bool before = at == text || IsBlankByte(at[-1]);
    // The match guarantees length characters from at, so this is at worst the terminating zero.
    char after = at[length];
    return before && (after == '\0' || IsBlankByte(after));
}

// Cuts [from, to) out of text, and one blank with it so that words stay apart by one.
void CutRange(char* text, size_t from, size_t to)
{
    // With "-Log -Answer a.txt -Test", from 5 and to 18, the blank at 18 goes too and "-Log -Test"
    // remains.
    size_t length = strlen(text);
    while (to < length && IsBlankByte(text[to])) ++to;
    // The + 1 moves the terminating zero along. The ranges may overlap, which memcpy would not
    // allow.
    memmove(text + from, text + to, length - to + 1);
    size_t rest = strlen(text);
    while (rest > 0 && IsBlankByte(text[rest - 1])) text[--rest] = '\0';
}

}  // namespace

// Returns 0 when the switch is absent, with text and file untouched; 1 when file holds the name;
// -1 when the switch is there without a usable name. In the last two cases the first occurrence is
// cut out of text, so later parsing of the command line does not meet it. The name of the switch
// is case-sensitive.
int TakeFileSwitch(char* text, const char* name, char* file, size_t size)
{
    if (!text || !name || !*name) return 0;
    size_t nameLength = strlen(name);
    // A hit inside a longer word is passed over and the search goes on one character later, so
    // "-Answers" does not count as "-Answer".
    const char* at = strstr(text, name);
    while (at && !IsWordBoundary(text, at, nameLength)) at = strstr(at + 1, name);
    if (!at) return 0;
    if (file && size) file[0] = '\0';
    size_t from = static_cast<size_t>(at - text);
    size_t start = from + nameLength;
    while (text[start] && IsBlankByte(text[start])) ++start;
    size_t end = start;
    size_t valueFrom = start, valueTo = start;
    bool usable = true;
    // Quotes allow blanks in the name. They are cut with it but not copied to file.
    if (text[start] == '"') {
        const char* close = strchr(text + start + 1, '"');
        if (close) {
            valueFrom = start + 1;
            valueTo = static_cast<size_t>(close - text);
            end = valueTo + 1;
        } else {
            // Without a closing quote the first word is still cut. valueTo stays at start, so
            // nothing is copied.
            usable = false;
            while (text[end] && !IsBlankByte(text[end])) ++end;
        }
    } else {
        while (text[end] && !IsBlankByte(text[end])) ++end;
        valueTo = end;
    }
    size_t valueLength = valueTo - valueFrom;
    // A name of exactly size characters is refused, since its terminating zero would not fit; it
    // is never shortened. An empty pair of quotes counts as no name.
    if (valueLength == 0 || !file || valueLength >= size) usable = false;
    if (usable) {
        memcpy(file, text + valueFrom, valueLength);
        file[valueLength] = '\0';
    }
    CutRange(text, from, end);
    return usable ? 1 : -1;
}
