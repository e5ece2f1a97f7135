// The journal of a run, as the next start of setup reads it after a crash: anything may be in
// it. A journal that is read gives records that are written again and read back alike, and none
// of them names a path or key outside the shapes the undo accepts.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzzsupport.h"
#include "infra/journalformat.h"

namespace {

bool PathsHold(const JournalRecord& record)
{
    switch (record.kind) {
    case JournalKind::Place:
    case JournalKind::Dir:
    case JournalKind::DirGone:
    case JournalKind::New:
    case JournalKind::Attributes:
        return IsPlainAbsolutePath(record.path);
    case JournalKind::Temp:
        return IsPlainAbsolutePath(record.path) && IsTemporaryFileName(FileNameOf(record.path));
    case JournalKind::Kept:
        return IsPlainAbsolutePath(record.path) && IsPlainAbsolutePath(record.second) &&
               DirectoryOf(record.path) == DirectoryOf(record.second);
    case JournalKind::Key:
    case JournalKind::Value:
    case JournalKind::KeyGone:
    case JournalKind::Acl:
        return IsProductRegistryPath(record.path);
    case JournalKind::ServiceCreated:
    case JournalKind::ServiceDeleted:
    case JournalKind::ServiceStarted:
    case JournalKind::ServiceStopped:
        return IsPlainServiceName(record.path);
    default:
        return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly the input's bytes: the reader is given the length, never a terminating zero.
    fuzz::ExactBuffer bytes(size);
    if (size) memcpy(bytes.Get(), data, size);
    JournalContents contents;
    JournalError error;
    if (!ReadJournal(bytes.Get(), size, &contents, &error)) {
        if (error.reason.empty()) abort();
        return 0;
    }
    std::string again = FormatJournalRecord(contents.header);
    for (const JournalRecord& record : contents.records) {
        if (!PathsHold(record)) abort();
        if (record.number == 0) abort();
    }
    // Written again in order and numbered anew, the records read back the same.
    unsigned number = 0;
    for (JournalRecord record : contents.records) {
        record.number = ++number;
        again += FormatJournalRecord(record);
    }
    JournalContents reread;
    JournalError rereadError;
    if (!ReadJournal(again.data(), again.size(), &reread, &rereadError)) abort();
    if (reread.records.size() != contents.records.size() || !reread.damagedLines.empty() || reread.torn) abort();
    for (size_t i = 0; i < reread.records.size(); ++i) {
        if (reread.records[i].kind != contents.records[i].kind || reread.records[i].path != contents.records[i].path)
            abort();
        if (FormatJournalRecord(reread.records[i]) != [&] {
                JournalRecord r = contents.records[i];
                r.number = static_cast<unsigned>(i + 1);
                return FormatJournalRecord(r);
            }())
            abort();
    }
    return 0;
}
