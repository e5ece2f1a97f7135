// The list machinery shared by all section lists, and the file name and key/value lists.
// The copy list (CObjList) lives in objlist.cpp, since it asks the controller model.

#include "infra/lists.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "infra/debugfile.h"
#include "infra/listscan.h"
#include "infra/pathrules.h"
#include "infra/textutil.h"
#include "infra/uniquehandle.h"

namespace {

const char* TextOrEmpty(const char* text) { return text ? text : ""; }

// A line is kept in a buffer of this size; of a longer physical line the rest is read past.
const int kLineBuffer = 130;

}  // namespace

// ---- elements

CListElement::CListElement() : section{} {}

CFname::CFname() : fileName{} { DebugLog().PrintLine("CFname()"); }

CObjEntry::CObjEntry()
    : sourceName{}, targetName{}, number(1), packed(false), expand(false), readOnly(false), backup(false),
      verify(false), size(0), protocolCode(16)
{
}

CKVEntry::CKVEntry() : key{}, value{} {}

// ---- CList

CList::CList() : m_Count(0), m_LastError(0), m_Name{}, m_Head(nullptr), m_Cursor(nullptr)
{
    DebugLog().PrintLine("CList");
}

CList::~CList()
{
    DebugLog().PrintLine("~CList");
    if (m_Count) CList::RemoveAll();
    m_Count = 0;
    m_LastError = 0;
}

unsigned CList::GetCount() const { return m_Count; }

// Takes the sections in the order given, not in file order, and appends what each one yields. The
// first section that fails ends the call; elements added before that stay in the list, so a caller
// that gives up on the result has to clear it.
bool CList::FillListFromFile(const char* path, const char* sections)
{
    DebugLog().PrintLine("CList::FillListFromFile '%s','%s'", TextOrEmpty(path), TextOrEmpty(sections));
    if (IsBlank(sections)) {
        m_LastError = 1003;
        return false;
    }
    // FillListFromSection opens the file by this member, so it must be set before the loop.
    // GetFilesFromSection later reuses the same member for a section name, which overwrites the
    // path.
    CopyText(m_Name, sizeof m_Name, path);

    // Split by hand: ScanLine may use the shared tokenizer of the text helpers.
    const char* piece = sections;
    for (;;) {
        const char* comma = strchr(piece, ',');
        size_t length = comma ? static_cast<size_t>(comma - piece) : strlen(piece);
        char section[255];
        if (length >= sizeof section) length = sizeof section - 1;
        memcpy(section, piece, length);
        section[length] = '\0';
        if (!FillListFromSection(section)) {
            // A ScanLine that fails on memory sets no code of its own; 1005 stands in when none
            // has been recorded.
            if (m_LastError == 0) m_LastError = 1005;
            return false;
        }
        if (!comma) return true;
        // For "A,B" the first round finds the comma at offset 1, copies "A" and moves piece to
        // "B"; the second finds no comma, copies "B" and returns. Blanks around a comma stay part
        // of the name, and a final comma makes an empty last name that is looked up as well.
        piece = comma + 1;
    }
}

bool CList::FillListFromSection(const char* section)
{
    DebugLog().PrintLine("CList::FillListFromSection '%s'", TextOrEmpty(section));
    char pattern[260];
    MakeSectionPattern(section, pattern, sizeof pattern);
    DebugLog().PrintLine("Suche Sektion:%s", pattern);

    StreamHandle file(fopen(m_Name, "rt"));
    if (!file) {
        DebugLog().PrintLine("'%s' nicht gefunden", m_Name);
        m_LastError = 1001;
        return false;
    }

    bool found = false;
    char line[kLineBuffer];
    char lowerLine[kLineBuffer];
    ListLineShape shape;
    while (ReadListLine(file.Get(), line, sizeof line, &shape)) {
        CopyText(lowerLine, sizeof lowerLine, line);
        ToLowerText(lowerLine);
        if (found && lowerLine[0] == '[') break;  // the next section begins
        if (IsSectionHeader(lowerLine, pattern)) {
            found = true;
            continue;
        }
        if (!found || shape.commentOrBlank) continue;
        // An entry that does not fit the line buffer would be read cut, and its rest would be
        // no line of its own: the list is not valid.
        if (shape.longer) {
            m_LastError = 1006;
            DebugLog().PrintLine("Zeile zu lang: '%s'", line);
            return false;
        }
        if (!ScanLine(TextOrEmpty(section), line)) {
            DebugLog().PrintLine("Scan Fehler %d", m_LastError);
            return false;
        }
    }
    file.Reset();

    if (!found) {
        m_LastError = 1005;
        DebugLog().PrintLine("'%s' nicht gefunden", TextOrEmpty(section));
        return false;
    }
    return true;
}

// A call with a name starts a search and returns the first element whose section contains it;
// calls with null then step on from m_Cursor. Null is returned at the end, and again on further
// null calls, until a new name is given.
CListElement* CList::GetFilesFromSection(const char* section)
{
    DebugLog().PrintLine("CList::GetFilesFromSection '%s'", TextOrEmpty(section));
    if (section) {
        CopyText(m_Name, sizeof m_Name, section);
        m_Cursor = nullptr;
    }
    if (IsBlank(m_Name)) {
        m_LastError = 1003;
        return nullptr;
    }
    if (section) {
        for (CListNode* node = m_Head; node; node = node->next) {
            if (strstr(node->element->section, m_Name)) {
                m_Cursor = node;
                return node->element;
            }
        }
        // With the name blanked, a following null call fails with 1003 instead of continuing a
        // search that found nothing.
        m_Name[0] = '\0';
        m_LastError = 1005;
        return nullptr;
    }
    // Only the direct neighbour is looked at, which relies on the elements of a section standing
    // together, as the reader appends them. With sections A, A, B, A a search for A returns the
    // first two and stops at B.
    CListNode* next = m_Cursor ? m_Cursor->next : nullptr;
    if (next && strstr(next->element->section, m_Name)) {
        m_Cursor = next;
        return next->element;
    }
    m_Cursor = nullptr;
    return nullptr;
}

CListElement* CList::GetFirst() const { return m_Head ? m_Head->element : nullptr; }

CListElement* CList::GetLast() const
{
    CListNode* last = GetLastNode();
    return last ? last->element : nullptr;
}

CListElement* CList::GetAt(unsigned index) const
{
    CListNode* node = GetNodeAt(index);
    return node ? node->element : nullptr;
}

CListNode* CList::GetFirstNode() const { return m_Head; }

CListNode* CList::GetLastNode() const { return m_Count ? CList::GetNodeAt(m_Count - 1) : nullptr; }

void CList::Clear() { RemoveAll(); }

// Successful calls in this class do not reset the code, so it is worth reading only after a call
// has failed.
int CList::GetError() const { return m_LastError; }

// On true the list owns element and deletes it on removal. On false, ownership stays with the
// caller, which is why the ScanLine methods delete it themselves.
bool CList::AddElement(CListElement* element)
{
    DebugLog().Print("CList::AddElement");
    if (m_Count == 0)
        DebugLog().PrintLine("erstes");
    else
        DebugLog().PrintLine(" %d", static_cast<int>(m_Count));
    if (!element) return false;
    CListNode* node = new (std::nothrow) CListNode{element, nullptr, nullptr};
    if (!node) return false;
    CListNode* last = GetLastNode();
    if (last) {
        last->next = node;
        node->prev = last;
    } else {
        m_Head = node;
    }
    ++m_Count;
    return true;
}

// The loop ends only because m_Count matches the number of linked nodes: were it 0 with a node
// left, GetNodeAt(0) would refuse and m_Head would never change.
bool CList::RemoveAll()
{
    DebugLog().PrintLine("CList::RemoveAll");
    while (m_Head) CList::RemoveAt(0);
    m_Count = 0;
    m_Cursor = nullptr;
    return true;
}

bool CList::RemoveAt(unsigned index)
{
    CListNode* node = GetNodeAt(index);
    if (!node) return false;
    m_Found = nullptr;
    if (node->prev)
        node->prev->next = node->next;
    else
        m_Head = node->next;
    if (node->next) node->next->prev = node->prev;
    // The cursor of GetFilesFromSection must not point at a freed node.
    if (m_Cursor == node) m_Cursor = nullptr;
    delete node->element;
    delete node;
    --m_Count;
    return true;
}

CListNode* CList::GetNodeAt(unsigned index) const
{
    if (index >= m_Count) return nullptr;
    CListNode* node = m_Head;
    unsigned i = 0;
    if (m_Found && m_FoundIndex <= index) {
        node = m_Found;
        i = m_FoundIndex;
    }
    for (; node && i < index; ++i) node = node->next;
    m_Found = node;
    m_FoundIndex = index;
    return node;
}

// ---- CFNList

CFNList::CFNList() { DebugLog().PrintLine("CFNList()"); }

CFNList::~CFNList() = default;

bool CFNList::ScanLine(const char* section, const char* line)
{
    DebugLog().PrintLine("CFNList::ScanLine '%s'", TextOrEmpty(line));
    char fileName[255];
    if (!ScanFileNameLine(line, fileName, sizeof fileName)) {
        m_LastError = 1006;
        return false;
    }
    // The names are joined to the install and uninstall directories: one that leads out of
    // them (or is empty) makes the list not valid.
    if (!IsPlainRelativeName(fileName)) {
        DebugLog().PrintLine("Dateiname nicht zul\xe4ssig: '%s'", fileName);
        m_LastError = 1006;
        return false;
    }
    CFname* element = new (std::nothrow) CFname;
    if (!element) return false;
    CopyText(element->section, sizeof element->section, section);
    CopyText(element->fileName, sizeof element->fileName, fileName);
    if (!AddElement(element)) {
        delete element;
        return false;
    }
    return true;
}

// Names are compared exactly, including case, and without regard to section. Each entry of other
// removes at most one element: a, b, a less a leaves b, a.
void CFNList::RemoveFilesOf(const CFNList& other)
{
    if (&other == this) {  // every element would remove itself
        RemoveAll();
        return;
    }
    for (CListNode* keep = other.GetFirstNode(); keep && m_Count; keep = keep->next) {
        const char* name = static_cast<const CFname*>(keep->element)->fileName;
        unsigned index = 0;
        // index runs along with node because RemoveAt takes a position, not a node.
        for (CListNode* node = m_Head; node; node = node->next, ++index) {
            if (strcmp(static_cast<const CFname*>(node->element)->fileName, name) == 0) {
                RemoveAt(index);
                // Leaving at once is required: RemoveAt has freed node, and the loop step would
                // read its next pointer.
                break;
            }
        }
    }
}

// ---- CKVList

CKVList::CKVList() { DebugLog().PrintLine("CKVList"); }

CKVList::~CKVList() { DebugLog().PrintLine("~CKVList"); }

// Keys are not checked against those already present, so a repeated key gives a further element,
// in file order.
bool CKVList::ScanLine(const char* section, const char* line)
{
    DebugLog().PrintLine("CKVList::ScanLine '%s'", TextOrEmpty(line));
    char key[255];
    char value[255];
    switch (ScanKeyValueLine(line, key, sizeof key, value, sizeof value)) {
    case KeyValueNoEquals:
        m_LastError = 1006;
        return false;
    case KeyValueBlankValue:
        // A line in error like the one without "=": left without a code, the reader would take
        // the failure for a missing section, which the setup configuration accepts, and every
        // later line of the section would be lost while the reading counted as a success.
        m_LastError = 1006;
        return false;
    case KeyValueOk:
        break;
    }
    CKVEntry* element = new (std::nothrow) CKVEntry;
    if (!element) return false;
    CopyText(element->section, sizeof element->section, section);
    CopyText(element->key, sizeof element->key, key);
    CopyText(element->value, sizeof element->value, value);
    if (!AddElement(element)) {
        delete element;
        return false;
    }
    return true;
}
