// The clean-up program clear.dex, run for real on lists in scratch folders.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "support/cleardexrun.h"
#include "support/testutil.h"

using zevtest::ScratchDir;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The values start as those of a run that never finished, so exitCode 0 means success only when
// ended is true. That is why tests assert ended before they look at the exit code.
struct CleanUpResult {
    bool ended = false;
    DWORD exitCode = 0;
    std::string log;
};

// A scratch folder with a copy of clear.dex and, below it, the folder "work" whose files the
// lists name. The list and the program's log lie beside the program.
class CleanUpFolder {
public:
    CleanUpFolder() { Prepare(); }
    // For a test that needs a certain folder name, such as one with blanks in it. The other
    // constructor leaves the name to ScratchDir.
    explicit CleanUpFolder(const std::string& name) : m_Dir(name) { Prepare(); }
    // The body of the destructor runs before m_Dir is destroyed, so the program is no longer
    // running from the scratch folder when that object goes.
    ~CleanUpFolder() { EndProgram(); }
    void Prepare() const
    {
        CopyFileA(zevtest::ClearDexProgram().c_str(), Program().c_str(), FALSE);
        CreateDirectoryA(Work().c_str(), nullptr);
    }

    std::string Program() const { return m_Dir.File("clear.dex"); }
    std::string Work() const { return m_Dir.File("work"); }             // without final backslash
    std::string WorkFile(const std::string& name) const { return Work() + "\\" + name; }
    std::string List() const { return m_Dir.File("_ZEVDEL.TXT"); }
    std::string Log() const { return m_Dir.File("_ZEVDEL.LOG"); }
    const ScratchDir& Dir() const { return m_Dir; }

    void WriteWorkFile(const std::string& name) const { zevtest::WriteFile(WorkFile(name), "a file of the software"); }
    // The list: the directory line, then the lines, each ended in CR LF.
    void WriteList(const std::string& directory, const std::vector<std::string>& lines) const
    {
        std::string text = directory + "\r\n";
        for (const auto& line : lines) text += line + "\r\n";
        zevtest::WriteFile(List(), text);
    }

    // Starts the program as the setup does: its path, one blank, the switches.
    bool Start(const std::string& switches)
    {
        // With switches there are two blanks after the path: one from the fixed part and one from
        // the conditional part. Without switches a single trailing blank remains. The tests that
        // compare the logged command line in full expect exactly these two blanks.
        std::string line = Program() + " " + (switches.empty() ? "" : " " + switches);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        // The application name is null, so Windows takes the program from the command line, whose
        // path is not quoted. The parameter is a pointer to writable characters, hence &line[0]
        // and not c_str().
        if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            return false;
        // Only the process handle is needed later. It stays in m_Process until EndProgram closes
        // it, so each Start needs its Wait before the next Start.
        CloseHandle(process.hThread);
        m_Process = process.hProcess;
        return true;
    }
    // Waits for the program, takes its exit code, then releases it and reads its log. After a
    // timeout, or when nothing was started, ended stays false; a program still running is
    // terminated, and the log is read all the same to show how far it came.
    CleanUpResult Wait(DWORD timeoutMs = 30000)
    {
        CleanUpResult result;
        result.ended = m_Process && WaitForSingleObject(m_Process, timeoutMs) == WAIT_OBJECT_0;
        // The exit code has to be read before EndProgram, which closes the handle and sets it to
        // null.
        if (result.ended) GetExitCodeProcess(m_Process, &result.exitCode);
        EndProgram();
        result.log = zevtest::ReadText(Log());
        return result;
    }
    // True when the program's copy is gone within timeoutMs: a removal's copy goes after its
    // run, deleted by the command interpreter (a test that runs one waits for it, so that the
    // scratch folder can go).
    bool WaitForProgramGone(DWORD timeoutMs = 20000) const
    {
        DWORD start = GetTickCount();
        while (zevtest::PathExists(Program())) {
            // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to
            // 0x00000010 it gives 0x20, that is 32 ms.
            if (GetTickCount() - start > timeoutMs) return false;
            Sleep(50);
        }
        // The file being gone is not enough; the result also depends on this second wait. It gets
        // the full timeoutMs again, not what the loop above has left of it.
        return zevtest::WaitForNoClearDex(timeoutMs);
    }
    // Start and Wait in one step, for tests that have nothing to do while the program runs. A
    // failed start is recorded without ending the test here; the result with ended false then
    // stops the caller at its own assertion.
    CleanUpResult Run(const std::string& switches)
    {
        if (!Start(switches)) {
            ADD_FAILURE() << "clear.dex did not start: " << GetLastError();
            return CleanUpResult();
        }
        return Wait();
    }

private:
    // Never leaves the program running past the test.
    void EndProgram()
    {
        if (!m_Process) return;
        // A timeout of 0 only asks whether the process still runs. One that has ended by itself
        // goes straight to CloseHandle.
        if (WaitForSingleObject(m_Process, 0) == WAIT_TIMEOUT) {
            TerminateProcess(m_Process, 99);
            // TerminateProcess returns before the process is really gone, so this waits up to 10
            // seconds for its end. The code 99 reaches no test, because Wait reads exit codes only
            // from runs that ended in time.
            WaitForSingleObject(m_Process, 10000);
        }
        CloseHandle(m_Process);
        m_Process = nullptr;
    }

    ScratchDir m_Dir;
    HANDLE m_Process = nullptr;
};

// Each row runs on four list lines: a plain file, two drivers (.sys and .VXD) and a file that does
// not exist. So -list gives 3 deleted and 1 missing, while -nodriver moves the two drivers to
// kept: 1 deleted, 2 kept, 1 missing.
TEST(ClearDex, EachSwitchDoesItsPart)
{
    const struct {
        const char* switches;
        bool filesDeleted, driversDeleted, directoryRemoved, listDeleted;
        // Compared only in rows that leave the list in place; the rows with -Delete leave the loop
        // body before the log is looked at.
        const char* summary;
    } cases[] = {
        {"", false, false, false, false, "no -list: no file deleted"},
        {"-list", true, true, false, false, "3 deleted, 0 kept, 1 missing, 0 not deleted"},
        {"-list -nodriver", true, false, false, false, "1 deleted, 2 kept, 1 missing, 0 not deleted"},
        {"-list -rmdir", true, true, true, false, "3 deleted, 0 kept, 1 missing, 0 not deleted"},
        {"-Delete", false, false, false, true, "no -list: no file deleted"},
        {"-list -Delete -rmdir", true, true, true, true, "3 deleted, 0 kept, 1 missing, 0 not deleted"},
        {"-LIST -delete -RMDIR", true, true, true, true, "3 deleted, 0 kept, 1 missing, 0 not deleted"},  // any case
        {"-rmdir", false, false, false, false, "no -list: no file deleted"},  // files left: not removed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("switches '") + c.switches + "'");
        // A new folder for each row, so that no file, list or appended log of one row reaches the
        // next.
        CleanUpFolder folder;
        for (const char* name : {"zevcapi.dll", "r3cbase.sys", "R3PNP.VXD"}) folder.WriteWorkFile(name);
        folder.WriteList(folder.Work(), {folder.WorkFile("zevcapi.dll"), folder.WorkFile("r3cbase.sys"),
                                         folder.WorkFile("R3PNP.VXD"), folder.WorkFile("gone.hlp")});
        CleanUpResult run = folder.Run(c.switches);
        ASSERT_TRUE(run.ended);
        // Kept and missing files are no error: the exit code is 0 in every row, though gone.hlp
        // never exists.
        EXPECT_EQ(0u, run.exitCode) << run.log;
        EXPECT_EQ(!c.filesDeleted, zevtest::PathExists(folder.WorkFile("zevcapi.dll")));
        EXPECT_EQ(!c.driversDeleted, zevtest::PathExists(folder.WorkFile("r3cbase.sys")));
        EXPECT_EQ(!c.driversDeleted, zevtest::PathExists(folder.WorkFile("R3PNP.VXD")));
        EXPECT_EQ(!c.directoryRemoved, zevtest::PathExists(folder.Work()));
        EXPECT_EQ(!c.listDeleted, zevtest::PathExists(folder.List()));
        // A removal that did all it was to do leaves neither its log nor itself (the log of such
        // runs: RemovalLeavesNothingOfItself).
        if (c.listDeleted) {
            EXPECT_FALSE(zevtest::PathExists(folder.Log())) << run.log;
            EXPECT_TRUE(folder.WaitForProgramGone());
            continue;
        }
        std::vector<std::string> lines = zevtest::SplitLines(run.log);
        // Fatal, because lines[0] and lines.back() below need a log that is not empty.
        ASSERT_GE(lines.size(), 3u) << run.log;
        EXPECT_EQ(std::string("switches: ") + (*c.switches ? c.switches : "(none)"), lines[0]);
        EXPECT_EQ("done", lines.back());
        // The line breaks on both sides make this a match of a whole line, so that "3 deleted"
        // cannot be found inside "13 deleted". The other log checks use the same form.
        EXPECT_TRUE(Has(run.log, std::string("\n") + c.summary + "\n")) << run.log;
        if (c.filesDeleted) {
            EXPECT_TRUE(Has(run.log, "\ndeleted: " + folder.WorkFile("zevcapi.dll") + "\n")) << run.log;
            EXPECT_TRUE(Has(run.log, "\nmissing: " + folder.WorkFile("gone.hlp") + "\n")) << run.log;
        }
        if (c.filesDeleted && !c.driversDeleted) {
            EXPECT_TRUE(Has(run.log, "\nkept (driver): " + folder.WorkFile("R3PNP.VXD") + "\n")) << run.log;
        }
        if (c.directoryRemoved) {
            EXPECT_TRUE(Has(run.log, "\ndirectory removed: " + folder.Work() + "\n")) << run.log;
        }
        // Without -log no list line is written for its own sake.
        EXPECT_FALSE(Has(run.log, "line 2:")) << run.log;
    }
}

// After a removal (-Delete) nothing of the clean-up program is left: the list, its copy (deleted
// by the command interpreter once it has ended) and its log, which stays only when it was asked
// for (-log) or when something was not done.
TEST(ClearDex, RemovalLeavesNothingOfItself)
{
    const struct {
        const char* what;
        const char* switches;
        // When set, the test keeps zevmon.exe open during the whole run. The file then stays, and
        // so does the directory that holds it, but the list and the program's copy must still go.
        bool fileHeld;
        DWORD exitCode;
        bool logKept;
    } cases[] = {
        {"done", "-list -Delete -rmdir", false, 0, false},
        {"done, the log asked for", "-list -Delete -rmdir -log", false, 0, true},
        {"a file not deleted", "-list -Delete -rmdir", true, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CleanUpFolder folder;
        folder.WriteWorkFile("zevcapi.dll");
        folder.WriteWorkFile("zevmon.exe");
        folder.WriteList(folder.Work(), {folder.WorkFile("zevcapi.dll"), folder.WorkFile("zevmon.exe")});
        HANDLE held = INVALID_HANDLE_VALUE;
        // Sharing is granted for reading only. Without FILE_SHARE_DELETE Windows refuses to delete
        // the file as long as this handle is open.
        if (c.fileHeld)
            held = CreateFileA(folder.WorkFile("zevmon.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               0, nullptr);
        CleanUpResult run = folder.Run(c.switches);
        // Run returns only after the program has ended, so the file was held for every attempt to
        // delete it. Closing comes before the first fatal assertion, which would otherwise leave
        // the handle open.
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(c.exitCode, run.exitCode) << run.log;
        EXPECT_FALSE(zevtest::PathExists(folder.WorkFile("zevcapi.dll")));
        EXPECT_EQ(c.fileHeld, zevtest::PathExists(folder.Work()));
        EXPECT_FALSE(zevtest::PathExists(folder.List()));
        // The command interpreter deletes the copy after the program's end, so this has to be
        // waited for and not just looked up once.
        EXPECT_TRUE(folder.WaitForProgramGone()) << "the program's copy is still there";
        EXPECT_EQ(c.logKept, zevtest::PathExists(folder.Log()));
        if (!c.logKept) continue;
        std::vector<std::string> lines = zevtest::SplitLines(run.log);
        ASSERT_GE(lines.size(), 3u) << run.log;
        EXPECT_EQ("done", lines.back());
        // The removal is announced in the second line from the end, before "done", as the program
        // can write nothing once it is gone.
        EXPECT_EQ("program removed after the run: " + folder.Program(), lines[lines.size() - 2]) << run.log;
        EXPECT_TRUE(Has(run.log, "\nlist deleted: " + folder.List() + "\n")) << run.log;
    }
}

// The setup still ends when its semaphore has gone: a file it holds for a moment longer (its own
// program, run from the directory to remove) is deleted once it is free.
TEST(ClearDex, FileHeldForAMomentAfterTheSetupIsDeleted)
{
    CleanUpFolder folder;
    folder.WriteWorkFile("setup.exe");
    folder.WriteList(folder.Work(), {folder.WorkFile("setup.exe")});
    HANDLE held = CreateFileA(folder.WorkFile("setup.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    // If the file were not held, the deletion would succeed at once and the test would pass
    // without testing anything.
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    ASSERT_TRUE(folder.Start("-list -rmdir"));
    // The file becomes free 700 ms after the start, while the program may already be trying to
    // delete it. An exit code of 0 then shows that a first refusal is not final; a file held for
    // the whole run ends with 4 instead.
    Sleep(700);
    CloseHandle(held);
    CleanUpResult run = folder.Wait();
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(0u, run.exitCode) << run.log;
    EXPECT_FALSE(zevtest::PathExists(folder.Work())) << run.log;
    EXPECT_TRUE(Has(run.log, "\ndeleted: " + folder.WorkFile("setup.exe") + "\n")) << run.log;
}

// With -rmdir the parents of the directory that the installation created (the file beside the
// list names them, innermost first) go after it, each while it is empty; a line that names no
// parent of the directory is kept, and so is everything from the first parent that is not empty.
TEST(ClearDex, RmdirRemovesTheRecordedParentsWhileTheyAreEmpty)
{
    const struct {
        const char* what;
        bool otherFileInOuter;
        bool strangerLine;
        bool innerRemoved, outerRemoved;
    } cases[] = {
        {"both empty", false, false, true, true},
        {"the outer one holds another file", true, false, true, false},
        {"a line that names no parent", false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CleanUpFolder folder;
        const std::string outer = folder.Dir().File("ZEV"), inner = outer + "\\ISDN", dir = inner + "\\Files";
        // Outermost first, since CreateDirectoryA creates one level only and fails when the parent
        // does not exist.
        for (const std::string& d : {outer, inner, dir}) ASSERT_TRUE(CreateDirectoryA(d.c_str(), nullptr)) << d;
        zevtest::WriteFile(dir + "\\zevcapi.dll", "a file of the software");
        if (c.otherFileInOuter) zevtest::WriteFile(outer + "\\user.txt", "the user's own file");
        folder.WriteList(dir, {dir + "\\zevcapi.dll"});
        // Innermost first: ZEV is empty only after ISDN has gone, and ISDN only after Files has
        // gone.
        std::vector<std::string> parents = {inner, outer};
        // The work folder exists and is empty, so only the check for a parent can keep it. As it
        // stands first, the two real parents after it must stay too, although ISDN is empty by
        // then.
        if (c.strangerLine) parents.insert(parents.begin(), folder.Work());
        std::string text;
        for (const std::string& p : parents) text += p + "\r\n";
        zevtest::WriteFile(folder.Dir().File("_ZEVDEL.DIR"), text);

        // A removal that did everything deletes its log, so -log is needed here for the checks of
        // its text.
        CleanUpResult run = folder.Run("-list -Delete -rmdir -log");
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(0u, run.exitCode) << run.log;
        EXPECT_FALSE(zevtest::PathExists(dir));
        EXPECT_EQ(!c.innerRemoved, zevtest::PathExists(inner)) << run.log;
        EXPECT_EQ(!c.outerRemoved, zevtest::PathExists(outer)) << run.log;
        EXPECT_TRUE(zevtest::PathExists(folder.Work())) << "a directory that is no parent stays";
        EXPECT_FALSE(zevtest::PathExists(folder.Dir().File("_ZEVDEL.DIR"))) << "it goes with the list";
        EXPECT_TRUE(folder.WaitForProgramGone());
        if (c.strangerLine) {
            EXPECT_TRUE(Has(run.log, "\nkept (not a parent of the directory): " + folder.Work() + "\n")) << run.log;
        }
        if (c.otherFileInOuter) {
            EXPECT_TRUE(Has(run.log, "\ndirectory kept (not empty): " + outer + "\n")) << run.log;
        }
        if (c.outerRemoved) {
            EXPECT_TRUE(Has(run.log, "\ndirectory removed: " + outer + "\n")) << run.log;
        }
    }
}

TEST(ClearDex, DetailedLogNamesEachLineAndItsOutcome)
{
    CleanUpFolder folder;
    folder.WriteWorkFile("zevcapi.dll");
    folder.WriteList(folder.Work(), {folder.WorkFile("zevcapi.dll"), "", folder.WorkFile("gone.hlp")});
    CleanUpResult run = folder.Run("-list -log");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(0u, run.exitCode);
    std::vector<std::string> expected = {
        "switches: -list -log",
        "command line: '" + folder.Program() + "  -list -log'",
        "list: " + folder.List() + ", 4 lines",
        "directory: " + folder.Work() + "\\",
        "line 2: '" + folder.WorkFile("zevcapi.dll") + "'",
        "full path: " + folder.WorkFile("zevcapi.dll"),
        "deleted: " + folder.WorkFile("zevcapi.dll"),
        "line 3: ''",
        "line 4: '" + folder.WorkFile("gone.hlp") + "'",
        "full path: " + folder.WorkFile("gone.hlp"),
        "missing: " + folder.WorkFile("gone.hlp"),
        "1 deleted, 0 kept, 1 missing, 0 not deleted",
        "done",
    };
    // The whole log is compared, so an additional line or another order fails as well.
    EXPECT_EQ(expected, zevtest::SplitLines(run.log));
}

TEST(ClearDex, DeletesNothingOutsideTheListsDirectory)
{
    CleanUpFolder folder;
    ScratchDir beside("cleardex-beside");
    // Its name begins like the directory's, but it is another one.
    std::string folderName = folder.Dir().Path().substr(std::string("C:\\zevtest\\").size());
    ScratchDir prefixTwin(folderName + "workshop");
    beside.Write("keep.dll", "a file of another program");
    prefixTwin.Write("keep.dll", "a file of another program");
    folder.WriteWorkFile("keep.dll");
    std::string relative = "work\\keep.dll";  // relative to the program's own folder
    // The third and fifth entries lead to the existing work\keep.dll and the last would match it
    // as a pattern. That file must survive all three, so the form of the path decides and not just
    // where it leads.
    const std::vector<std::string> outside = {
        beside.File("keep.dll"),
        folder.Work() + "\\..\\..\\cleardex-beside\\keep.dll",
        folder.Work() + "\\..\\work\\keep.dll",  // back inside, but through ".."
        prefixTwin.File("keep.dll"),
        relative,
        folder.Work() + "\\*.dll",
    };
    folder.WriteList(folder.Work(), outside);
    // With -rmdir as well, so that the directory is seen to stay because keep.dll is still in it.
    CleanUpResult run = folder.Run("-list -rmdir");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_TRUE(zevtest::PathExists(beside.File("keep.dll")));
    EXPECT_TRUE(zevtest::PathExists(prefixTwin.File("keep.dll")));
    EXPECT_TRUE(zevtest::PathExists(folder.WorkFile("keep.dll")));
    for (const auto& line : outside)
        EXPECT_TRUE(Has(run.log, "\nkept (not a full path inside the directory): " + line + "\n")) << line << "\n" << run.log;
    EXPECT_TRUE(Has(run.log, "\n0 deleted, 6 kept, 0 missing, 0 not deleted\n")) << run.log;
    EXPECT_TRUE(Has(run.log, "\ndirectory kept (not empty): " + folder.Work() + "\n")) << run.log;
}

TEST(ClearDex, ListsDirectoryMustBeAFullPathBelowARoot)
{
    const struct { const char* what; std::string directory; } cases[] = {
        {"blank", ""},
        {"relative", "work"},
        {"a drive's root", "C:\\"},
        {"a drive's root without backslash", "C:"},
        {"a way back up", "C:\\zevtest\\ClearDex.ListsDirectoryMustBeAFullPathBelowARoot\\work\\.."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CleanUpFolder folder;
        folder.WriteWorkFile("zevcapi.dll");
        folder.WriteList(c.directory, {folder.WorkFile("zevcapi.dll")});
        CleanUpResult run = folder.Run("-list -Delete");
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(3u, run.exitCode) << run.log;
        EXPECT_TRUE(zevtest::PathExists(folder.WorkFile("zevcapi.dll")));
        EXPECT_TRUE(zevtest::PathExists(folder.List()));  // nothing done, the list itself included
        EXPECT_TRUE(Has(run.log, "\nno directory to delete from in line 1 ('" + c.directory + "'): nothing done\ndone\n"))
            << run.log;
    }
}

TEST(ClearDex, ReadOnlyFileIsDeleted)
{
    CleanUpFolder folder;
    folder.WriteWorkFile("readme.wri");
    // Windows does not delete a file while it is read-only, so the program has to clear the
    // attribute first.
    ASSERT_TRUE(SetFileAttributesA(folder.WorkFile("readme.wri").c_str(), FILE_ATTRIBUTE_READONLY));
    folder.WriteList(folder.Work(), {folder.WorkFile("readme.wri")});
    CleanUpResult run = folder.Run("-list");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(0u, run.exitCode) << run.log;
    EXPECT_FALSE(zevtest::PathExists(folder.WorkFile("readme.wri")));
    EXPECT_TRUE(Has(run.log, "\ndeleted: " + folder.WorkFile("readme.wri") + "\n")) << run.log;
}

TEST(ClearDex, FileThatCannotBeDeletedIsReportedAndKeepsItsAttributes)
{
    CleanUpFolder folder;
    folder.WriteWorkFile("zevcapi.dll");
    // Read-only and held at once: the attribute has to be off for the deletion to be tried, and
    // back on after the deletion has failed.
    ASSERT_TRUE(SetFileAttributesA(folder.WorkFile("zevcapi.dll").c_str(), FILE_ATTRIBUTE_READONLY));
    // Held open without delete sharing: the deletion is refused.
    HANDLE held = CreateFileA(folder.WorkFile("zevcapi.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    folder.WriteList(folder.Work(), {folder.WorkFile("zevcapi.dll")});
    CleanUpResult run = folder.Run("-list");
    CloseHandle(held);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(4u, run.exitCode) << run.log;
    EXPECT_TRUE(zevtest::PathExists(folder.WorkFile("zevcapi.dll")));
    // The mask leaves out other attributes, such as the archive bit. For a missing file the call
    // returns all bits set, which would pass the mask too, so the check that the file exists has
    // to stand beside this one.
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_READONLY),
              GetFileAttributesA(folder.WorkFile("zevcapi.dll").c_str()) & FILE_ATTRIBUTE_READONLY);
    // Error 32 is the Windows sharing violation, caused by the handle held above. Had the
    // read-only attribute been in the way, the error would be 5, access denied.
    EXPECT_TRUE(Has(run.log, "\nnot deleted (error 32): " + folder.WorkFile("zevcapi.dll") + "\n")) << run.log;
    EXPECT_TRUE(Has(run.log, "\n0 deleted, 0 kept, 0 missing, 1 not deleted\n")) << run.log;
    // Clears the attribute again, since a read-only file could not be deleted with the scratch
    // folder.
    SetFileAttributesA(folder.WorkFile("zevcapi.dll").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(ClearDex, RmdirRemovesTheDirectoryOnlyWhenEmpty)
{
    const struct { const char* what; bool unlistedFile; bool removed; } cases[] = {
        {"every file listed", false, true},
        {"a file the list does not name", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CleanUpFolder folder;
        folder.WriteWorkFile("zevcapi.dll");
        if (c.unlistedFile) folder.WriteWorkFile("user.ini");
        // Here the directory line ends in a backslash, in other tests it does not. Both are
        // accepted, and the log lines checked below name the directory without it.
        folder.WriteList(folder.Work() + "\\", {folder.WorkFile("zevcapi.dll")});
        CleanUpResult run = folder.Run("-list -rmdir");
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(0u, run.exitCode) << run.log;
        EXPECT_FALSE(zevtest::PathExists(folder.WorkFile("zevcapi.dll")));
        EXPECT_EQ(c.removed, !zevtest::PathExists(folder.Work()));
        EXPECT_EQ(c.unlistedFile, zevtest::PathExists(folder.WorkFile("user.ini")));
        std::string expected = c.removed ? "directory removed: " : "directory kept (not empty): ";
        EXPECT_TRUE(Has(run.log, "\n" + expected + folder.Work() + "\n")) << run.log;
    }
}

TEST(ClearDex, MissingListEndsWithAnErrorCode)
{
    CleanUpFolder folder;
    folder.WriteWorkFile("zevcapi.dll");
    CleanUpResult run = folder.Run("-list -Delete -rmdir");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(1u, run.exitCode);
    EXPECT_TRUE(zevtest::PathExists(folder.WorkFile("zevcapi.dll")));
    // Error 2 is "file not found". The command line is logged although -log was not given, there
    // is no summary, and the log stays in spite of -Delete.
    std::vector<std::string> expected = {
        "switches: -list -Delete -rmdir",
        "command line: '" + folder.Program() + "  -list -Delete -rmdir'",
        "no list (error 2): " + folder.List(),
        "done",
    };
    EXPECT_EQ(expected, zevtest::SplitLines(run.log));
}

TEST(ClearDex, UnknownSwitchDoesNothing)
{
    CleanUpFolder folder;
    folder.WriteWorkFile("zevcapi.dll");
    folder.WriteList(folder.Work(), {folder.WorkFile("zevcapi.dll")});
    // One wrong switch stops the whole run, the valid -list included. If it were skipped, -list
    // alone would delete the drivers that -nodriver was meant to keep.
    CleanUpResult run = folder.Run("-list -nodrivers");  // a typing error must not cost the drivers
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(2u, run.exitCode);
    EXPECT_TRUE(zevtest::PathExists(folder.WorkFile("zevcapi.dll")));
    EXPECT_TRUE(Has(run.log, "\nunknown switch '-nodrivers': nothing done\ndone\n")) << run.log;
}

TEST(ClearDex, LogIsAppended)
{
    CleanUpFolder folder;
    zevtest::WriteFile(folder.Log(), "an earlier run\r\n");
    CleanUpResult run = folder.Run("");
    ASSERT_TRUE(run.ended);
    // Position 0 means that the log begins with the earlier text and the new run follows directly.
    // The text was written with CR LF and is compared with LF, as ReadText returns it.
    EXPECT_EQ(0u, run.log.find("an earlier run\nswitches: (none)\n")) << run.log;
}

TEST(ClearDex, ProgramInAFolderWithBlanksFindsItsSwitches)
{
    // The setup does not quote the program's path.
    CleanUpFolder folder("cleardex with blanks");
    folder.WriteWorkFile("r3cbase.sys");
    folder.WriteWorkFile("zevcapi.dll");
    folder.WriteList(folder.Work(), {folder.WorkFile("r3cbase.sys"), folder.WorkFile("zevcapi.dll")});
    CleanUpResult run = folder.Run("-list -nodriver");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(0u, run.exitCode) << run.log;
    EXPECT_TRUE(zevtest::PathExists(folder.WorkFile("r3cbase.sys")));
    EXPECT_FALSE(zevtest::PathExists(folder.WorkFile("zevcapi.dll")));
    // The switches line holds only the two switches, so no part of the path after a blank was
    // taken for one. That r3cbase.sys is kept shows the same for the effect of -nodriver.
    EXPECT_EQ(0u, run.log.find("switches: -list -nodriver\n")) << run.log;
}

TEST(ClearDex, WaitsUntilTheSetupHasEnded)
{
    CleanUpFolder folder;
    folder.WriteWorkFile("setup.exe");
    folder.WriteList(folder.Work(), {folder.WorkFile("setup.exe")});
    // The setup's semaphore, as the running setup holds it.
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, "ZEV Setup Tool");
    ASSERT_NE(nullptr, semaphore);
    // An existing semaphore would belong to another process. Closing the handle here would then
    // not make the name disappear, and the program would go on waiting.
    ASSERT_NE(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError()) << "a setup runs beside the test";
    ASSERT_TRUE(folder.Start("-list -log"));
    // The program has started and waits: its first lines are there, nothing is deleted.
    DWORD start = GetTickCount();
    // Polls the log for up to 20 seconds and goes on in either case; the text saved below decides
    // whether the waiting line was there.
    while (!Has(zevtest::ReadText(folder.Log()), "waiting for the setup to end") && GetTickCount() - start < 20000)
        Sleep(50);
    // Gives a program that logs the waiting but does not really wait the time to delete the file,
    // which the next lines would notice.
    Sleep(1500);
    std::string whileWaiting = zevtest::ReadText(folder.Log());
    // Only recorded here and checked after the run, so that a failed check cannot end the test
    // while the semaphore is still held.
    bool keptWhileWaiting = zevtest::PathExists(folder.WorkFile("setup.exe"));
    // This is the only handle the test has to the semaphore; closing it plays the end of the
    // setup.
    CloseHandle(semaphore);
    CleanUpResult run = folder.Wait();
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(keptWhileWaiting);
    EXPECT_TRUE(Has(whileWaiting, "\nwaiting for the setup to end\n")) << whileWaiting;
    EXPECT_FALSE(Has(whileWaiting, "deleted")) << whileWaiting;
    EXPECT_FALSE(zevtest::PathExists(folder.WorkFile("setup.exe")));
    // The three lines must follow each other directly: the list is read only after the setup has
    // ended.
    EXPECT_TRUE(Has(run.log, "\nwaiting for the setup to end\nthe setup has ended\nlist: ")) << run.log;
    EXPECT_EQ(0u, run.exitCode);
}

}  // namespace
