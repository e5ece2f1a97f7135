// The journal of a run and its undo, on a scratch key and in scratch folders: the program's own
// writers (the key and value classes, the directory and file functions, the copy engine) make
// their changes while a run is journalled; the undo then gives back the machine as it was, key
// for key and byte for byte, or the commit keeps the changes and removes every trace of the
// journal. A journal that was damaged, or that names places outside the product, is reported and
// not followed there.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "infra/environment.h"
#include "infra/filecopy.h"
#include "infra/fileutil.h"
#include "infra/journal.h"
#include "infra/journalformat.h"
#include "infra/textutil.h"
#include "registry/regkey.h"
#include "registry/regvalue.h"
#include "support/regtree.h"
#include "support/scratchkey.h"
#include "support/testmedium.h"
#include "support/testutil.h"
#include "sysconfig/journalundo.h"

using zevtest::ReadFile;
using zevtest::ScratchDir;
using zevtest::WriteFile;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every file and directory below dir with its attributes and bytes, one line each, sorted.
std::vector<std::string> FolderState(const std::string& dir, const std::string& relative = "")
{
    std::vector<std::string> state;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + relative + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return state;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = relative + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            state.push_back(path + "\\");
            for (const std::string& inner : FolderState(dir, path + "\\")) state.push_back(inner);
        } else {
            state.push_back(path + " " + std::to_string(found.dwFileAttributes & ~FILE_ATTRIBUTE_ARCHIVE) + " " +
                            ReadFile(dir + path));
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(state.begin(), state.end());
    return state;
}

// A run of setup in miniature: the message table of the demo medium, a Windows directory of
// its own (where the journal lies), a folder of the product's files and a scratch key.
class JournalRun : public ::testing::Test {
protected:
    JournalRun() : medium(WinNT40), windows("journal-windows"), work("journal-work")
    {
        OverrideSystemDirectories(WindowsDir().c_str(), (WindowsDir() + "\\system32").c_str());
        CreateDirectoryA((WindowsDir() + "\\system32").c_str(), nullptr);
        FetchSystemDirectories();
    }
    ~JournalRun() override
    {
        JournalReset();
        SetFileAttributesA(work.File("replaced.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
        OverrideSystemDirectories(nullptr, nullptr);
        FetchSystemDirectories();
    }
    std::string WindowsDir() const { return windows.Path().substr(0, windows.Path().size() - 1); }
    std::string JournalPath() const { return WindowsDir() + "\\" + kJournalFileName; }
    std::vector<std::string> Machine() const
    {
        std::vector<std::string> state = zevtest::RegistryTree(HKEY_LOCAL_MACHINE, key.Path());
        for (const std::string& line : FolderState(work.Path())) state.push_back("file " + line);
        for (const std::string& line : FolderState(windows.Path())) state.push_back("windows " + line);
        return state;
    }
    std::string KeyName(const std::string& sub = "") const { return "HKLM\\" + (sub.empty() ? key.Path() : key.Path(sub)); }

    // The machine before the run: a key with values of each kind and a tree below it; files,
    // one of them read-only.
    void MachineBefore()
    {
        ASSERT_TRUE(zevtest::SetTextValue(key.Path(), "Text", "before"));
        ASSERT_TRUE(zevtest::SetDwordValue(key.Path(), "Number", 1));
        ASSERT_TRUE(zevtest::SetRawValue(key.Path(), "Bytes", REG_BINARY, std::string("\x00\x01\x02", 3)));
        ASSERT_TRUE(zevtest::SetTextValue(key.Path("Old\\Deep"), "Deep", "deep value"));
        ASSERT_TRUE(zevtest::SetRawValue(key.Path("Old"), "List", REG_MULTI_SZ, std::string("a\0b\0\0", 5)));
        work.Write("replaced.txt", "the file of before the run");
        SetFileAttributesA(work.File("replaced.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        work.Write("deleted.txt", "a file the run deletes");
        work.Write("kept.txt", "a file the run leaves alone");
        work.Write("source.txt", "the new content from the medium, more than sixteen bytes");
        CreateDirectoryA(work.File("Gone").c_str(), nullptr);
        CreateDirectoryA(work.File("Gone\\Inner").c_str(), nullptr);
        work.Write("Gone\\Inner\\old.txt", "a file in a folder the run removes");
    }

    // What a run does to it through the program's own writers.
    void ChangeEverything()
    {
        CRegKey regKey(HKEY_LOCAL_MACHINE, key.Path().c_str(), KEY_ALL_ACCESS);
        ASSERT_EQ(0, regKey.CreateSubKey("New\\Sub"));
        {
            CRegKey made(HKEY_LOCAL_MACHINE, key.Path("New\\Sub").c_str(), KEY_ALL_ACCESS);
            CRegSzValue(made.GetHandle(), "InNew").Set("a value in a new key");
        }
        CRegSzValue(regKey.GetHandle(), "Text").Set("after");
        CRegSzValue(regKey.GetHandle(), "Text").Set("after again");
        CRegDwordValue(regKey.GetHandle(), "Number").Set(2);
        CRegSzValue(regKey.GetHandle(), "Added").Set("a new value in an old key");
        ASSERT_EQ(0, regKey.DeleteValue("Bytes"));
        ASSERT_EQ(0, regKey.DeleteAllSubKey("Old"));

        ASSERT_TRUE(CreateDirectoryPath(work.File("NewDir\\Deeper").c_str()));
        ASSERT_TRUE(JournalBeforeWrite(work.File("NewDir\\Deeper\\made.txt").c_str()));
        WriteFile(work.File("NewDir\\Deeper\\made.txt"), "made by the run");
        ASSERT_TRUE(CopyFileWhole(work.File("source.txt").c_str(), work.File("replaced.txt").c_str()));
        ASSERT_EQ(0, KillFile(work.File("deleted.txt").c_str()));
        // A folder and what is in it, removed as a removal removes them: its files, then it.
        ASSERT_EQ(0, KillFile(work.File("Gone\\Inner\\old.txt").c_str()));
        ASSERT_TRUE(JournalRemoveDirectory(work.File("Gone\\Inner").c_str()));
        ASSERT_TRUE(JournalRemoveDirectory(work.File("Gone").c_str()));
    }

    zevtest::TestMedium medium;
    ScratchDir windows, work;
    zevtest::ScratchKey key;
};

TEST_F(JournalRun, UndoGivesBackEveryKeyValueAndFileAsItWas)
{
    MachineBefore();
    std::vector<std::string> before = Machine();
    JournalBeginRun(WindowsDir().c_str(), WinNT40);
    ChangeEverything();
    ASSERT_FALSE(HasFailure());
    ASSERT_NE(before, Machine()) << "the run changed nothing";
    // Written down as the changes were made: the journal is there while the run goes on.
    ASSERT_TRUE(zevtest::PathExists(JournalPath()));
    unsigned changes = JournalChangeCount();
    ASSERT_TRUE(JournalCloseForUndo());

    UndoOutcome outcome = UndoJournal(JournalPath().c_str());
    EXPECT_TRUE(outcome.Complete()) << ::testing::PrintToString(outcome.notUndone);
    EXPECT_EQ(changes, outcome.changes);
    EXPECT_EQ(changes, outcome.undone);
    EXPECT_EQ(before, Machine());
    EXPECT_FALSE(zevtest::PathExists(JournalPath()));
    // The log tells each change undone, one line each.
    std::vector<std::string> lines = zevtest::SplitLines(medium.Log().Text());
    const std::string undoneMark = "R\xfc" "ckg\xe4ngig: ";
    size_t undoneLines = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.compare(0, undoneMark.size(), undoneMark) == 0;
    });
    EXPECT_EQ(changes, undoneLines);
    EXPECT_THAT(lines, ::testing::Contains("R\xfc" "ckg\xe4ngig: Datei '" + work.File("replaced.txt") + "' wiederhergestellt"));
}

TEST_F(JournalRun, OnlyTheFirstStateOfAValueAndNothingInsideANewKeyIsWritten)
{
    MachineBefore();
    JournalBeginRun(WindowsDir().c_str(), WinNT40);
    ChangeEverything();
    ASSERT_TRUE(JournalCloseForUndo());
    JournalContents contents;
    JournalError error;
    std::string text = ReadFile(JournalPath());
    ASSERT_TRUE(ReadJournal(text.data(), text.size(), &contents, &error));
    std::vector<std::string> written;
    for (const JournalRecord& record : contents.records)
        written.push_back(std::string(JournalKindName(record.kind)) + " " + record.path);
    // Text was written twice: one record, of its state before the run; the new key's value none.
    size_t valueRecords = 0;
    for (const JournalRecord& record : contents.records) {
        if (record.kind != JournalKind::Value) continue;
        ++valueRecords;
        EXPECT_EQ(KeyName(), record.path);
        if (record.values[0].name == "Text") {
            EXPECT_EQ(std::string("before\0", 7), record.values[0].data);
        }
    }
    EXPECT_EQ(4u, valueRecords) << ::testing::PrintToString(written);  // Text, Number, Added, Bytes
    EXPECT_THAT(written, ::testing::Contains("key " + KeyName("New")));
    EXPECT_THAT(written, ::testing::Not(::testing::Contains("key " + KeyName("New\\Sub"))));
    EXPECT_THAT(written, ::testing::Contains("keygone " + KeyName("Old\\Deep")));
    EXPECT_THAT(written, ::testing::Contains("keygone " + KeyName("Old")));
    UndoJournal(JournalPath().c_str());
}

TEST_F(JournalRun, TheCommitKeepsTheChangesAndLeavesNoCopyAndNoJournal)
{
    MachineBefore();
    JournalBeginRun(WindowsDir().c_str(), WinNT40);
    ChangeEverything();
    std::vector<std::string> changed = Machine();
    ASSERT_TRUE(JournalCommit());
    EXPECT_FALSE(JournalIsActive());
    EXPECT_FALSE(zevtest::PathExists(JournalPath()));
    std::vector<std::string> after = Machine();
    // What remains is the run's work, without the kept copies of the replaced and deleted files.
    for (const std::string& line : after) EXPECT_FALSE(Has(line, ".tmp ")) << line;
    EXPECT_THAT(after, ::testing::Contains("file replaced.txt 0 the new content from the medium, more than sixteen bytes"));
    EXPECT_THAT(after, ::testing::Not(::testing::Contains(::testing::HasSubstr("deleted.txt"))));
    // The folder removed with its file went with the copy it held until the end.
    EXPECT_THAT(after, ::testing::Not(::testing::Contains(::testing::HasSubstr("Gone"))));
    EXPECT_LT(after.size(), changed.size());
}

TEST_F(JournalRun, AnUndoThatWasInterruptedIsDoneAgainToTheSameEnd)
{
    MachineBefore();
    std::vector<std::string> before = Machine();
    JournalBeginRun(WindowsDir().c_str(), WinNT40);
    ChangeEverything();
    ASSERT_TRUE(JournalCloseForUndo());
    std::string journal = ReadFile(JournalPath());
    EXPECT_TRUE(UndoJournal(JournalPath().c_str()).Complete());
    // The journal of an undo that ended before it removed the journal: everything again.
    WriteFile(JournalPath(), journal);
    UndoOutcome again = UndoJournal(JournalPath().c_str());
    EXPECT_TRUE(again.Complete()) << ::testing::PrintToString(again.notUndone);
    EXPECT_EQ(before, Machine());
}

// A folder that stands under the name of a file the run was about to write (a shortcut whose
// place a folder takes): the write is refused, and the undo leaves the folder, which was there
// before the run, as it is, instead of reporting it as a file it could not remove.
TEST_F(JournalRun, AFolderUnderTheNameOfAFileTheRunWroteIsNotTheRunsFile)
{
    ASSERT_TRUE(CreateDirectoryA(work.File("blocked.lnk").c_str(), nullptr));
    std::vector<std::string> before = Machine();
    JournalBeginRun(WindowsDir().c_str(), WinNT40);
    ASSERT_TRUE(JournalBeforeWrite(work.File("blocked.lnk").c_str()));
    EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileA(work.File("blocked.lnk").c_str(), GENERIC_WRITE, 0, nullptr,
                                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(JournalCloseForUndo());
    UndoOutcome outcome = UndoJournal(JournalPath().c_str());
    EXPECT_TRUE(outcome.Complete()) << ::testing::PrintToString(outcome.notUndone);
    EXPECT_EQ(before, Machine());
    RemoveDirectoryA(work.File("blocked.lnk").c_str());
}

// The access list of a key, as the system gives it.
std::string AccessList(const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, READ_CONTROL, &key) != ERROR_SUCCESS) return "";
    DWORD size = 4096;
    std::string descriptor(size, '\0');
    LONG result = RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor[0], &size);
    RegCloseKey(key);
    descriptor.resize(result == ERROR_SUCCESS ? size : 0);
    return descriptor;
}

// A key that refuses everybody: the key class gives it a usable access list to write below it
// (CRegKey::ChangeRights); the undo gives it back the list it had.
TEST_F(JournalRun, AnAccessListTheKeyClassChangedComesBack)
{
    const std::string locked = key.Path("Locked");
    ASSERT_TRUE(zevtest::SetTextValue(locked, "Inside", "before"));
    {
        HKEY handle = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, locked.c_str(), 0, WRITE_DAC, &handle));
        ACL acl;
        SECURITY_DESCRIPTOR descriptor;
        ASSERT_TRUE(InitializeAcl(&acl, sizeof acl, ACL_REVISION) &&
                    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                    SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE));
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeySecurity(handle, DACL_SECURITY_INFORMATION, &descriptor));
        RegCloseKey(handle);
    }
    std::string before = AccessList(locked);
    ASSERT_FALSE(before.empty());
    // The key class repairs the lists of the product's own keys only: the scratch key is one here.
    SetOwnKeyTest([](HKEY, const char*) { return true; });
    JournalBeginRun(WindowsDir().c_str(), WinNT40);
    {
        CRegKey opened(HKEY_LOCAL_MACHINE, locked.c_str(), KEY_ALL_ACCESS);
        ASSERT_EQ(0, opened.GetLastError(nullptr)) << "the key class could not open the locked key";
    }
    ASSERT_NE(before, AccessList(locked));
    ASSERT_TRUE(JournalCloseForUndo());
    UndoOutcome outcome = UndoJournal(JournalPath().c_str());
    EXPECT_TRUE(outcome.Complete());
    EXPECT_EQ(1u, outcome.undone);
    EXPECT_EQ(before, AccessList(locked));
    HKEY refused = nullptr;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, locked.c_str(), 0, KEY_READ, &refused));
    // The scratch key goes at the end: the list that lets the test remove it.
    CRegKey(HKEY_LOCAL_MACHINE, locked.c_str(), KEY_ALL_ACCESS);
    SetOwnKeyTest(nullptr);
}

// A file in use on the Windows 95 family is replaced at the restart through the [Rename] section
// of the restart rename file: the undo gives the file back as it was (and removes the temporary
// file), so the restart replaces nothing.
TEST_F(JournalRun, ARestartReplacementOfTheWindows95FamilyIsTakenBack)
{
    SetOsId(Win98);
    medium.Dir().Write("zevcapi.ini", "the medium's settings, more than sixteen bytes");
    zevtest::WriteFile(WindowsDir() + "\\zevcapi.ini", "the installed settings");
    zevtest::WriteFile(WindowsDir() + "\\wininit.ini", "[Rename]\r\nNUL=C:\\OLD.TMP\r\n");
    std::vector<std::string> before = Machine();
    CObjEntry entry;
    CopyText(entry.section, sizeof entry.section, "Win");
    CopyText(entry.sourceName, sizeof entry.sourceName, "zevcapi.ini");
    CopyText(entry.targetName, sizeof entry.targetName, "zevcapi.ini");
    JournalBeginRun(WindowsDir().c_str(), Win98);
    ASSERT_EQ(CopyDone, CopyFileEx(nullptr, &entry, true));
    ASSERT_TRUE(Has(ReadFile(WindowsDir() + "\\wininit.ini"), "ZEV")) << ReadFile(WindowsDir() + "\\wininit.ini");
    ASSERT_TRUE(JournalCloseForUndo());
    UndoOutcome outcome = UndoJournal(JournalPath().c_str());
    EXPECT_TRUE(outcome.Complete()) << ::testing::PrintToString(outcome.notUndone);
    EXPECT_EQ(before, Machine());
    SetOsId(WinNT40);
}

TEST_F(JournalRun, WithoutARunNothingIsJournalledAndFilesGoAtOnce)
{
    MachineBefore();
    ASSERT_FALSE(JournalIsActive());
    ASSERT_EQ(0, KillFile(work.File("deleted.txt").c_str()));
    ASSERT_TRUE(CopyFileWhole(work.File("source.txt").c_str(), work.File("kept.txt").c_str()));
    EXPECT_FALSE(zevtest::PathExists(JournalPath()));
    for (const std::string& line : FolderState(work.Path())) EXPECT_FALSE(Has(line, ".tmp ")) << line;
}

TEST_F(JournalRun, AJournalThatCannotBeWrittenRefusesEveryChange)
{
    MachineBefore();
    std::vector<std::string> before = Machine();
    // The journal's directory is not there: its first record cannot be made.
    JournalBeginRun((WindowsDir() + "\\missing").c_str(), WinNT40);
    CRegKey regKey(HKEY_LOCAL_MACHINE, key.Path().c_str(), KEY_ALL_ACCESS);
    EXPECT_NE(0, regKey.CreateSubKey("New"));
    EXPECT_NE(0, CRegSzValue(regKey.GetHandle(), "Text").Set("after"));
    EXPECT_FALSE(CreateDirectoryPath(work.File("NewDir").c_str()));
    EXPECT_EQ(-1, KillFile(work.File("deleted.txt").c_str()));
    EXPECT_FALSE(CopyFileWhole(work.File("source.txt").c_str(), work.File("replaced.txt").c_str()));
    EXPECT_EQ(before, Machine());
}

// A journal written here record by record, as a run would have left it.
class ForgedJournal {
public:
    ForgedJournal() { m_Text = FormatJournalRecord(Header()); }
    void Add(JournalKind kind, const std::string& path, const std::string& second = "")
    {
        JournalRecord record;
        record.kind = kind;
        record.path = path;
        record.second = second;
        record.number = ++m_Number;
        m_Text += FormatJournalRecord(record);
    }
    void AddDamagedLine() { m_Text += std::to_string(++m_Number) + " new C:\\x *00000000\r\n"; }
    const std::string& Text() const { return m_Text; }

private:
    static JournalRecord Header()
    {
        JournalRecord header;
        header.version = kJournalVersion;
        header.osId = WinNT40;
        return header;
    }
    std::string m_Text;
    unsigned m_Number = 0;
};

TEST_F(JournalRun, ADamagedLineIsReportedAndTheJournalKeptWhatCanBeReadIsUndone)
{
    work.Write("made.txt", "made by the killed run");
    work.Write("also.txt", "made by the killed run too");
    ForgedJournal journal;
    journal.Add(JournalKind::Place, work.Path().substr(0, work.Path().size() - 1));
    journal.Add(JournalKind::New, work.File("made.txt"));
    journal.AddDamagedLine();
    journal.Add(JournalKind::New, work.File("also.txt"));
    WriteFile(JournalPath(), journal.Text() + "5 new C:\\tor");  // and a last line cut short
    UndoOutcome outcome = UndoJournal(JournalPath().c_str());
    EXPECT_FALSE(outcome.Complete());
    EXPECT_EQ(std::vector<unsigned>{4}, outcome.damagedLines);
    EXPECT_EQ(2u, outcome.undone);
    EXPECT_FALSE(zevtest::PathExists(work.File("made.txt")));
    EXPECT_FALSE(zevtest::PathExists(work.File("also.txt")));
    EXPECT_EQ(WindowsDir() + "\\zevsetup.bad", outcome.keptAs);
    EXPECT_TRUE(zevtest::PathExists(outcome.keptAs));
    EXPECT_FALSE(zevtest::PathExists(JournalPath()));
}

TEST_F(JournalRun, NothingOutsideTheProductsPlacesIsFollowed)
{
    ScratchDir outside("journal-outside");
    outside.Write("victim.txt", "someone else's file");
    std::string drive = outside.Path().substr(0, 3);
    ForgedJournal journal;
    journal.Add(JournalKind::New, outside.File("victim.txt"));          // no place of the run
    journal.Add(JournalKind::Place, drive);                              // a drive's root is none
    journal.Add(JournalKind::New, outside.File("victim.txt"));
    journal.Add(JournalKind::Place, DirectoryOf(WindowsDir()));          // nor the Windows directory's parent
    journal.Add(JournalKind::Kept, outside.File("victim.txt"), outside.File("ZEV1.tmp"));
    journal.Add(JournalKind::ServiceCreated, "Spooler");                 // not a service of the product
    WriteFile(JournalPath(), journal.Text());
    UndoOutcome outcome = UndoJournal(JournalPath().c_str());
    EXPECT_EQ("someone else's file", ReadFile(outside.File("victim.txt")));
    EXPECT_EQ((std::vector<unsigned>{7, 6, 4, 2}), outcome.damagedLines);
    EXPECT_EQ(0u, outcome.undone);
    EXPECT_TRUE(Has(medium.Log().Text(), "au\xdf" "erhalb des Produkts - nicht befolgt"));
}

TEST_F(JournalRun, AJournalEndedByItsCommitIsNotUndoneOnlyItsCopiesGo)
{
    work.Write("made.txt", "made by the run that finished");
    work.Write("ZEV1.tmp", "the kept copy of replaced.txt");
    work.Write("replaced.txt", "the new content");
    ForgedJournal journal;
    journal.Add(JournalKind::Place, work.Path().substr(0, work.Path().size() - 1));
    journal.Add(JournalKind::New, work.File("made.txt"));
    journal.Add(JournalKind::Kept, work.File("replaced.txt"), work.File("ZEV1.tmp"));
    journal.Add(JournalKind::Commit, "");
    WriteFile(JournalPath(), journal.Text());
    UndoOutcome outcome = UndoJournal(JournalPath().c_str());
    EXPECT_TRUE(outcome.committed);
    EXPECT_TRUE(outcome.Complete());
    EXPECT_EQ(std::vector<std::string>({"file made.txt 0 made by the run that finished", "file replaced.txt 0 the new content"}),
              [&] {
                  std::vector<std::string> files;
                  for (const std::string& line : FolderState(work.Path())) files.push_back("file " + line);
                  return files;
              }());
    EXPECT_FALSE(zevtest::PathExists(JournalPath()));
}

}  // namespace
