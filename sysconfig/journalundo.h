#pragma once
// The undo of a run's journal (infra/journal.h): every change the journal holds is undone in
// reverse order (a created file or key removed, a replaced or deleted file put back from its
// kept copy, a value given its earlier type and data, a removed key and its values made again,
// a service removed, made again, stopped or started as it was), each undone change logged on a
// line of its own. The journal is read defensively: a line that is damaged, or that names
// anything outside the product's own places (the Windows directory, the Programs and Startup
// folders, the run's install directory; the product's registry areas; the product's services),
// is not followed but reported. A journal that ends with its commit is not undone: only the
// copies it kept are removed.

#include <string>
#include <vector>

struct UndoOutcome {
    bool found = false;        // there was a journal
    bool unreadable = false;   // the journal could not be followed at all (no header, too long)
    bool committed = false;    // it ended with its commit: nothing was undone
    unsigned changes = 0;      // the changes it holds
    unsigned undone = 0;       // changes undone (or found already undone)
    std::vector<std::string> notUndone;  // what could not be undone (the file, key, service), a line each
    std::vector<unsigned> damagedLines;  // lines not followed: damaged, or outside the product's places
    std::string keptAs;        // a journal that was not followed whole is kept under this name

    bool Complete() const { return !unreadable && notUndone.empty() && damagedLines.empty(); }
};

// Undoes the journal file at path (the current run's, closed by JournalCloseForUndo, or the
// journal of a run that was killed) and removes it; one that was not followed whole is kept
// beside it as zevsetup.bad. Nothing happens (found false) when there is no file.
UndoOutcome UndoJournal(const char* path);

// The product's own services, which an undo may make, remove, start and stop: the driver
// services of the controller types and the load service. Test seam: null gives them back.
typedef bool (*ServiceNameCheck)(const char* name);
void SetOwnServiceCheck(ServiceNameCheck check);
