/*
 * Fills message texts and keeps finished ones alive. BuildMessage copies the entry's text into a
 * work buffer and runs ReplaceFirstPlaceholder once for each usable insert code, every pass
 * scanning the text that the pass before left. CStringRing works independently of this: it stores
 * heap copies of the texts it is given and reuses its slots in turn.
 */
#include "infra/msgbuild.h"

#include <cstdlib>
#include <cstring>

#include "infra/debugfile.h"
#include "infra/strtable.h"
#include "infra/textutil.h"

bool ReplaceFirstPlaceholder(char* text, const char* insert, bool* cut)
{
    char out[kMessageTextMax + 1];
    size_t used = 0;
    bool lost = false;
    auto put = [&out, &used, &lost](char c) {
        if (used < kMessageTextMax)
            out[used++] = c;
        else
            lost = true;
    };
    bool replaced = false;
    for (const char* p = text; *p; ++p) {
        // A "%" at the very end has no partner and is copied alone. Other pairs are consumed
        // whole, so "%%s" is read as "%%" and "s", not as a placeholder.
        if (*p != '%' || p[1] == '\0') {
            put(*p);
            continue;
        }
        if (!replaced && p[1] == 's') {
            for (const char* q = insert ? insert : ""; *q; ++q) put(*q);
            replaced = true;
        } else {
            put(p[0]);
            put(p[1]);
        }
        ++p;
    }
    out[used] = '\0';
    memcpy(text, out, used + 1);
    if (cut) *cut = lost;
    return replaced;
}

void BuildMessage(const CStringEntry& entry, InsertSource source, char* result, size_t size)
{
    char work[kMessageTextMax + 1];
    CopyText(work, sizeof work, entry.text.c_str());
    bool cut = entry.text.size() > kMessageTextMax;
    for (int32_t code : entry.insertCodes) {
        if (code < 1 || code > 3) {
            DebugLog().PrintLine("Falscher Index in GetStringByID() f\xfcr String-ID %u!",
                                 static_cast<unsigned>(entry.id));
            break;
        }
        const char* insert = source ? source(code) : nullptr;
        bool insertCut = false;
        // An insert that itself contains "%s" offers that placeholder to the next code.
        if (insert && *insert) ReplaceFirstPlaceholder(work, insert, &insertCut);
        cut = cut || insertCut;
    }
    // With size 100, a text of 99 characters fits and one of 100 counts as cut.
    if (size > 0 && strlen(work) >= size) cut = true;
    CopyText(result, size, work);
    // The cut itself is the design's choice; that it happened must not go unseen.
    if (cut)
        DebugLog().PrintLine("GetStringByID()::Text der String-ID %u gek\xfcrzt auf %u Zeichen!",
                             static_cast<unsigned>(entry.id), static_cast<unsigned>(size > 0 ? strlen(result) : 0));
}

CStringRing::CStringRing() : m_Current(-1)
{
    for (char*& slot : m_Slots) slot = nullptr;
}

CStringRing::~CStringRing() { Release(); }

const char* CStringRing::Store(const char* text)
{
    m_Current = (m_Current + 1) % kSlots;
    // The old text is freed before the new one is read, so text must not point into the slot being
    // reused.
    free(m_Slots[m_Current]);
    if (!text) text = "";
    size_t n = strlen(text);
    m_Slots[m_Current] = static_cast<char*>(malloc(n + 1));
    if (!m_Slots[m_Current]) return "";
    memcpy(m_Slots[m_Current], text, n + 1);
    return m_Slots[m_Current];
}

void CStringRing::Release()
{
    for (char*& slot : m_Slots) {
        free(slot);
        slot = nullptr;
    }
    m_Current = -1;
}
