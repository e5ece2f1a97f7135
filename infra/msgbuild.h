#pragma once
// The text side of the message lookup: filling a message's placeholders from its insert codes,
// and the ring of results that keeps the last ten messages alive. The global lookup combines
// these with the message table and the controller info object.

#include <cstddef>
#include <cstdint>

struct CStringEntry;

// The working text of one message holds at most this many characters.
const size_t kMessageTextMax = 1023;

// Gives the text for insert code 1 (product title), 2 (program group) or 3 (manufacturer
// class); null counts as empty.
typedef const char* (*InsertSource)(int code);

// Builds the message of entry into result (size bytes; the text is cut to kMessageTextMax and to
// size - 1 characters). The entry's text is the working text; for each insert code in order a
// code 1 to 3 puts the source's text in place of the first "%s" (an empty text leaves the "%s"
// for the next code); any other code writes "Falscher Index in GetStringByID() für String-ID
// %u!" to the debug log and ends the substitution. A text that had to be cut is logged.
void BuildMessage(const CStringEntry& entry, InsertSource source, char* result, size_t size);

// In place (text holds at most kMessageTextMax characters): replaces the first "%s" with insert;
// every other "%" is copied together with the character after it. The result is cut to
// kMessageTextMax characters (*cut, when given, tells whether it was). Returns false when there
// was no "%s".
bool ReplaceFirstPlaceholder(char* text, const char* insert, bool* cut = nullptr);

// Ten slots of returned texts. Each Store moves to the next slot (the first Store of a fresh or
// released ring uses slot 0), frees what that slot held and keeps a fresh copy of text there, so
// a returned text stays valid for the next nine stores.
class CStringRing {
public:
    static constexpr int kSlots = 10;

    CStringRing();
    ~CStringRing();
    CStringRing(const CStringRing&) = delete;
    CStringRing& operator=(const CStringRing&) = delete;

    // The ring's copy of text (null counts as empty); "" when no memory could be had.
    const char* Store(const char* text);
    // Frees every slot; the next Store starts again at slot 0.
    void Release();
    // The slot of the last Store, -1 before the first.
    int CurrentSlot() const { return m_Current; }

private:
    char* m_Slots[kSlots];
    int m_Current;
};
