/*
 * Keeps the wizard's page data in one global block, g_PageData, which the setters fill and the
 * getters read. Edits, statics and group captions have fixed entries, numbered from the tables
 * below; free texts and control states are slots claimed on first use, where control number 0
 * marks an unused one. The block gets its initial state before WinMain runs; ResetPageData
 * restores that state, while ClearPageData empties only part of it.
 */
#include "app/pagedata.h"

#include <cstring>

#include "infra/textutil.h"

namespace {

const int kEditControls[] = {2000, 2001, 1003};
const int kStaticControls[] = {5000, 5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008, 5009, 5011, 5012, 5013};
const int kGroupCaptionControls[] = {3000, 3001};

struct RadioRange {
    int first, last, initial;
};
// Indexed by RadioGroup, so the rows must keep the order of that enum; ranges must not overlap, as
// RadioGroupOf takes the first match.
const RadioRange kRadioRanges[kRadioGroups] = {
    {455, 459, 0},      // controller
    {4001, 4008, 4001}, // option
    {460, 463, 460},    // I/O address
    {464, 472, 464},    // interrupt
    {451, 452, 451},    // mode
    {453, 454, 453},    // autostart
};

// Returns the first match; called with 0 on the free texts, it therefore finds the first unused
// entry.
template <size_t N>
PageText* FindFixed(PageText (&entries)[N], int control)
{
    for (PageText& entry : entries)
        if (entry.control == control) return &entry;
    return nullptr;
}

// Stores text into an entry; false when it had to be cut to the entry.
bool StoreText(PageText* entry, const char* text)
{
    if (!entry) return false;
    return CopyText(entry->text, sizeof entry->text, text);
}

// N is deduced from both arrays, so a table whose length differs from its PageData array does not
// compile.
template <size_t N>
void NumberEntries(PageText (&entries)[N], const int (&controls)[N])
{
    for (size_t i = 0; i < N; ++i) {
        entries[i].control = controls[i];
        entries[i].text[0] = '\0';
    }
}

PageData InitialPageData()
{
    PageData data = PageData();
    NumberEntries(data.edits, kEditControls);
    NumberEntries(data.statics, kStaticControls);
    NumberEntries(data.groupCaptions, kGroupCaptionControls);
    for (int group = 0; group < kRadioGroups; ++group) data.radios[group] = kRadioRanges[group].initial;
    return data;
}

}  // namespace

PageData g_PageData = InitialPageData();

void ResetPageData() { g_PageData = InitialPageData(); }

void ClearPageData()
{
    // Only the text goes: the control number must stay, or FindFixed could not find the entry
    // again.
    for (PageText& entry : g_PageData.statics) entry.text[0] = '\0';
    for (PageText& entry : g_PageData.freeTexts) entry = PageText();
    for (PageControlState& state : g_PageData.states) state = PageControlState();
    g_PageData.helpMessage = 0;
    g_PageData.pageIcon = false;
}

bool SetPageStaticText(int control, const char* text) { return StoreText(FindFixed(g_PageData.statics, control), text); }
bool SetPageEditText(int control, const char* text) { return StoreText(FindFixed(g_PageData.edits, control), text); }
bool SetPageGroupCaption(int control, const char* text)
{
    return StoreText(FindFixed(g_PageData.groupCaptions, control), text);
}

bool SetPageFreeText(int control, const char* text)
{
    if (control == 0) return false;
    PageText* entry = FindFixed(g_PageData.freeTexts, control);
    // The entry is claimed even if the text is then cut, so false means either a shortened text or
    // no entry left.
    if (!entry) entry = FindFixed(g_PageData.freeTexts, 0);
    if (!entry) return false;
    entry->control = control;
    return StoreText(entry, text);
}

bool SetPageControlState(int control, bool enabled, bool visible, bool readOnly)
{
    if (control == 0) return false;
    // The first unused slot is only remembered; it is taken once the whole table shows no entry
    // for the control, so that a control never gets two.
    PageControlState* unused = nullptr;
    for (PageControlState& state : g_PageData.states) {
        if (state.control == control) {
            state = {control, enabled, visible, readOnly};
            return true;
        }
        if (!unused && state.control == 0) unused = &state;
    }
    if (!unused) return false;
    *unused = {control, enabled, visible, readOnly};
    return true;
}

// For a found entry this points into g_PageData itself, so a later setter or clear changes what
// the caller sees.
static const char* TextOf(const PageText* entry) { return entry ? entry->text : ""; }

const char* GetPageStaticText(int control) { return TextOf(FindFixed(g_PageData.statics, control)); }
const char* GetPageEditText(int control) { return TextOf(FindFixed(g_PageData.edits, control)); }
const char* GetPageGroupCaption(int control) { return TextOf(FindFixed(g_PageData.groupCaptions, control)); }
const char* GetPageFreeText(int control)
{
    return control == 0 ? "" : TextOf(FindFixed(g_PageData.freeTexts, control));
}

const PageControlState* GetPageControlState(int control)
{
    if (control == 0) return nullptr;
    for (const PageControlState& state : g_PageData.states)
        if (state.control == control) return &state;
    return nullptr;
}

int RadioGroupOf(int control)
{
    // Both ends count: 459 gives group 0, 460 gives group 2, and 473 gives -1.
    for (int group = 0; group < kRadioGroups; ++group)
        if (control >= kRadioRanges[group].first && control <= kRadioRanges[group].last) return group;
    return -1;
}

bool GetRadioGroupRange(int group, int* first, int* last)
{
    if (group < 0 || group >= kRadioGroups) return false;
    *first = kRadioRanges[group].first;
    *last = kRadioRanges[group].last;
    return true;
}

bool SetPageRadio(int control)
{
    int group = RadioGroupOf(control);
    if (group < 0) return false;
    g_PageData.radios[group] = control;
    return true;
}

void ClearPageRadio(RadioGroup group) { g_PageData.radios[group] = 0; }
int GetPageRadio(RadioGroup group) { return g_PageData.radios[group]; }

void SetHelpMessage(int number) { g_PageData.helpMessage = number; }
void SetPageIconFlag(bool flag) { g_PageData.pageIcon = flag; }
void SetFilesInUse(bool flag) { g_PageData.filesInUse = flag; }
bool GetFilesInUse() { return g_PageData.filesInUse; }

void ClearReportText() { g_PageData.report[0] = '\0'; }

bool AppendReportText(const char* text)
{
    if (!text) return true;
    size_t used = strlen(g_PageData.report);
    size_t length = strlen(text);
    // The comparison keeps room for the terminating zero: with 4000 characters in the 4096 bytes,
    // 95 more fit and 96 are refused whole.
    if (used + length >= sizeof g_PageData.report) return false;
    memcpy(g_PageData.report + used, text, length);
    g_PageData.report[used + length] = '\0';
    return true;
}
