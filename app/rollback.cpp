#include "app/rollback.h"

#include <string>

#include "app/services/msgbox.h"
#include "app/services/waitwindow.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/journal.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "sysconfig/journalundo.h"

namespace {

const int kMsgRunUndone = 1080;
const int kMsgRunUndoIncomplete = 1081;
const int kMsgKilledRunUndone = 1082;
const int kMsgKilledRunUndoIncomplete = 1083;
const int kMsgJournalDamaged = 1084;
const size_t kShownLeftovers = 8;  // what is left, listed in the message; the log has them all

unsigned g_StartUpChanges = 0;

// What is left after the undo, one per line, for the message.
std::string Leftovers(const UndoOutcome& outcome)
{
    std::string list;
    size_t shown = 0;
    for (const std::string& left : outcome.notUndone) {
        if (shown++ == kShownLeftovers) {
            list += "...\n";
            break;
        }
        list += left + "\n";
    }
    if (!outcome.keptAs.empty()) {
        char damaged[512];
        FormatMessageArgs(damaged, sizeof damaged, GetStringByID(kMsgJournalDamaged), {outcome.keptAs.c_str()});
        list += std::string(damaged) + "\n";
    }
    if (!list.empty()) list.pop_back();
    return list;
}

void Tell(HWND owner, const UndoOutcome& outcome, int completeMessage, int incompleteMessage)
{
    char text[2048];
    if (outcome.Complete()) {
        FormatMessageArgs(text, sizeof text, GetStringByID(completeMessage), {outcome.undone});
        ShowWarning(owner, completeMessage, text);
    } else {
        std::string left = Leftovers(outcome);
        FormatMessageArgs(text, sizeof text, GetStringByID(incompleteMessage), {left.c_str()});
        ShowWarning(owner, incompleteMessage, text);
    }
}

// The undo shows the wait cursor: services stop and start, files move.
UndoOutcome UndoUnderWaitCursor(const char* journal)
{
    SetWaitCursor(true);
    UndoOutcome outcome = UndoJournal(journal);
    SetWaitCursor(false);
    return outcome;
}

// A journal that another setup writes right now (one started in another session of the machine,
// which the single-instance semaphore does not see) refuses to be opened alone.
bool IsWrittenNow(const std::string& journal)
{
    HANDLE file = CreateFileA(journal.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace

void RecoverAndBeginJournal(HWND owner)
{
    FetchSystemDirectories();
    JournalSetPath(GetWindowsDir());
    std::string journal = JournalFilePath();
    if (IsWrittenNow(journal)) {
        DebugLog().PrintLine("Journal '%s' wird von einem laufenden Setup geschrieben", journal.c_str());
    } else if (GetFileAttributesA(journal.c_str()) != INVALID_FILE_ATTRIBUTES) {
        DebugLog().PrintLine("Journal eines unterbrochenen Laufs gefunden: '%s'", journal.c_str());
        UndoOutcome outcome = UndoUnderWaitCursor(journal.c_str());
        // A run that was ended while it removed its kept copies had finished: nothing to tell.
        if (!outcome.committed || !outcome.Complete())
            Tell(owner, outcome, kMsgKilledRunUndone, kMsgKilledRunUndoIncomplete);
    }
    JournalBeginRun(GetWindowsDir(), GetOsId());
    g_StartUpChanges = 0;
}

void MarkStartUpChanges()
{
    // Start-up's clean-up of older installations is taken back only for an installation that
    // ends before it has copied anything; the runs of the other modes keep it, as they always did.
    if (CurrentProgramMode() != InstallMode && JournalChangeCount() != 0) {
        DebugLog().PrintLine("Journal: Aufr\xe4umen beim Start bleibt");
        JournalKeepSoFar();
    }
    g_StartUpChanges = JournalChangeCount();
}

RunChanges EndRunChanges(HWND owner, bool finished)
{
    if (!JournalIsActive()) return RunChanges::Kept;
    if (finished) {
        if (!JournalCommit()) DebugLog().PrintLine("Journal: Abschluss unvollst\xe4ndig");
        return RunChanges::Kept;
    }
    unsigned changes = JournalChangeCount();
    std::string journal = JournalFilePath();
    if (!JournalCloseForUndo()) return RunChanges::Kept;  // nothing was changed
    UndoOutcome outcome = UndoUnderWaitCursor(journal.c_str());
    // The start-up's clean-up alone (a run cancelled on its first page) is undone without a word.
    if (changes > g_StartUpChanges || !outcome.Complete())
        Tell(owner, outcome, kMsgRunUndone, kMsgRunUndoIncomplete);
    if (changes <= g_StartUpChanges && outcome.Complete()) return RunChanges::Kept;
    return outcome.Complete() ? RunChanges::Undone : RunChanges::Incomplete;
}
