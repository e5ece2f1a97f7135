// The copy engine: one entry of the copy list copied, expanded or put aside for the restart;
// the expansion of packed files; the driver variant of a passive controller.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "infra/environment.h"
#include "infra/filecopy.h"
#include "infra/fileutil.h"
#include "infra/msglookup.h"
#include "infra/systemerror.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "support/testutil.h"

namespace {

using zevtest::PathExists;
using zevtest::ReadFile;
using zevtest::WriteFile;

const std::string kFixtures = ZEV_BINARY_DIR "\\testdata\\filecopy\\";

// Plain text, written to the medium under the packed table's name. Texts 31 and 32 are the two
// captions of the status text; the dialog test reads them back through GetStringByID, so it holds
// in either language.
const char kMessageTable[] =
    "[indy]\r\n"
    "1044 \"VXD\"\r\n"
    "1045 \"SYS\"\r\n"
    "2020 \"ZEV\"\r\n"
    "2083 \"drivers\"\r\n"
    "5536 \"wininit.ini\"\r\n"
    "[english]\r\n"
    "31 \"Copying file:\"\r\n"
    "32 \"to:\"\r\n"
    "[deutsch]\r\n"
    "31 \"Kopiere Datei:\"\r\n"
    "32 \"nach:\"\r\n";

// The key and value in which Windows NT keeps the moves it has been asked to make at the next
// restart.
const char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";
const char kPendingRenames[] = "PendingFileRenameOperations";

// Everything is off by default, so each helper below switches on just what its test is about.
struct Flags {
    bool packed = false, expand = false, readOnly = false, backup = false, verify = false;
};
// Packed(false) describes a packed source that is to stay packed; ExpandOnly() is the opposite
// mix, an expansion asked for on an entry that is not marked as packed.
Flags Packed(bool expand) { Flags f; f.packed = true; f.expand = expand; return f; }
Flags ReadOnly() { Flags f; f.readOnly = true; return f; }
Flags Backup() { Flags f; f.backup = true; return f; }
Flags Verify() { Flags f; f.verify = true; return f; }
Flags ExpandOnly() { Flags f; f.expand = true; return f; }

// Builds the entry in memory, without going through the parser of the copy list. With the default
// section "Files" the tests find the target below the install path. The size is passed just by the
// two cases that verify it.
CObjEntry MakeEntry(const std::string& source, const std::string& target, Flags flags = Flags(), int size = 0,
                    const char* key = "Files")
{
    CObjEntry entry;
    CopyText(entry.section, sizeof entry.section, key);
    CopyText(entry.sourceName, sizeof entry.sourceName, source.c_str());
    CopyText(entry.targetName, sizeof entry.targetName, target.c_str());
    entry.packed = flags.packed;
    entry.expand = flags.expand;
    entry.readOnly = flags.readOnly;
    entry.backup = flags.backup;
    entry.verify = flags.verify;
    entry.size = size;
    return entry;
}

// The names in a folder (without "." and ".."), sorted.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    // A folder that cannot be listed gives the same empty result as an empty one, so a test that
    // expects no names must know that the folder exists.
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = data.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    // The order of a directory listing depends on the file system. Sorting by bytes puts capitals
    // first, so "CAPI.DLL" comes before "v1.5" in the expected lists.
    std::sort(names.begin(), names.end());
    return names;
}

// The strings of the pending renames of the next restart (empty when there are none).
std::vector<std::string> PendingRenames()
{
    std::vector<std::string> result;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &key) != ERROR_SUCCESS) return result;
    DWORD size = 0;
    // The first query passes no buffer and gets just the size in bytes; the second one fetches the
    // data into a string of that size.
    if (RegQueryValueExA(key, kPendingRenames, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS && size > 0) {
        std::string data(size, '\0');
        RegQueryValueExA(key, kPendingRenames, nullptr, nullptr, reinterpret_cast<BYTE*>(&data[0]), &size);
        size_t at = 0;
        // The strings lie one after the other, each ended by a zero byte, with one more zero at
        // the end. The five bytes a,0,b,0,0 give "a" (at 0, end 1) and "b" (at 2, end 3); at 4 the
        // end is also 4, so nothing is added and the loop stops at 5.
        while (at < data.size()) {
            size_t end = data.find('\0', at);
            if (end == std::string::npos) end = data.size();
            // Empty strings are dropped. A pending deletion has an empty second string, so
            // positions counted from the front need not fall into pairs; the tests look at the
            // last two strings.
            if (end > at) result.push_back(data.substr(at, end - at));
            at = end + 1;
        }
    }
    RegCloseKey(key);
    return result;
}

// Keeps the pending renames of the prefix as they were before the test.
class PendingRenamesKept {
public:
    // Takes the value as raw bytes together with its type, so that it can be put back unchanged.
    // It has to run before the copy that adds a rename, which is why the tests declare this object
    // first.
    PendingRenamesKept()
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
        DWORD size = 0;
        m_Had = RegQueryValueExA(key, kPendingRenames, nullptr, &m_Type, nullptr, &size) == ERROR_SUCCESS;
        if (m_Had) {
            m_Data.resize(size);
            RegQueryValueExA(key, kPendingRenames, nullptr, &m_Type, m_Data.data(), &size);
        }
        RegCloseKey(key);
    }
    // Runs also when an ASSERT leaves the test early. Otherwise the rename of a scratch file would
    // stay in the registry and be tried at the next restart.
    ~PendingRenamesKept()
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
        // If there was no value before, it is deleted rather than written back empty, so the
        // registry looks as it did at the start.
        if (m_Had)
            RegSetValueExA(key, kPendingRenames, 0, m_Type, m_Data.data(), static_cast<DWORD>(m_Data.size()));
        else
            RegDeleteValueA(key, kPendingRenames);
        RegCloseKey(key);
    }
private:
    bool m_Had = false;
    DWORD m_Type = REG_MULTI_SZ;
    std::vector<BYTE> m_Data;
};

// A medium (the program directory) with the engine's messages, a target directory (the
// install path), and a Windows directory with its system directory, all in one scratch folder;
// the controller info object made over them.
class CopyEngine : public ::testing::Test {
protected:
    // The order matters: the folders come before the files in them, the message table before any
    // text is looked up, and the controller object before SetInstallPath, which writes into it.
    void SetUp() override
    {
        m_OldProgramDir = GetProgramDir();
        CreateDirectoryA(medium.c_str(), nullptr);
        CreateDirectoryA(target.c_str(), nullptr);
        CreateDirectoryA(windows.c_str(), nullptr);
        WriteFile(medium + "ZEVstr.bin", kMessageTable);
        SetProgramDir(medium.c_str());
        UseSystem(WinNT40);
        g_ControllerList = new CControllerInfo;
        SetInstallPath(target);
    }
    // Runs before the members are destroyed, so the captured log and the scratch folder still
    // exist while the controller object and the strings are released. The program directory goes
    // back last, for the tests that follow in the same process.
    void TearDown() override
    {
        delete g_ControllerList;
        g_ControllerList = nullptr;
        ReleaseStringRing();
        SetProgramDir(m_OldProgramDir.c_str());
    }

    // The OS id with its system directory (system32 on Windows NT, system on the 95 family).
    void UseSystem(int osId)
    {
        // The id has to be set before IsWinNT() is asked on the next line: WinNT40 gives
        // windows\system32, Win98 gives windows\system.
        SetOsId(osId);
        system = windows + (IsWinNT() ? "\\system32" : "\\system");
        CreateDirectoryA(system.c_str(), nullptr);
        // Points the engine at the scratch folders, so that the tests do not touch the real
        // Windows directory. A test that changes the folders later repeats this pair of calls in
        // the same order.
        OverrideSystemDirectories(windows.c_str(), system.c_str());
        FetchSystemDirectories();
    }
    void SetInstallPath(const std::string& path)
    {
        // Writes into the current controller object, so the path is lost when that object is
        // replaced; PassiveController therefore sets it again.
        CopyText(g_ControllerList->szInstallPath, sizeof g_ControllerList->szInstallPath, path.c_str());
    }
    void PutFixture(const std::string& fixture, const std::string& asName)
    {
        // Overwrites an earlier file of the same name, because the last argument is FALSE. A
        // failing ASSERT here leaves this helper, not the test that called it.
        ASSERT_TRUE(CopyFileA((kFixtures + fixture).c_str(), (medium + asName).c_str(), FALSE))
            << "fixture " << fixture << " missing: build the target filecopy_fixtures";
    }
    std::string Fixture(const std::string& fixture) { return ReadFile(kFixtures + fixture); }
    std::string Target(const std::string& name) { return target + "\\" + name; }
    bool Logged(const std::string& line) { return log.Contains(line); }

    zevtest::CapturedLog log;  // first: the message table keeps the log object
    zevtest::ScratchDir root;
    // These paths are built from root, so they must stay below it: members are initialised in the
    // order of their declaration. The medium ends in a backslash and the other folders do not,
    // hence the different ways in which names are joined to them.
    const std::string medium = root.Path() + "medium\\";
    const std::string target = root.Path() + "target";
    const std::string windows = root.Path() + "windows";
    // Not constant like the others, because UseSystem sets it anew for each operating system.
    std::string system;

private:
    std::string m_OldProgramDir;
};

// ---- the result of each kind of entry

TEST_F(CopyEngine, ResultsAndWhatIsLeftAtTheTarget)
{
    const std::string plain = "a plain file of the medium, more than sixteen bytes";
    struct Case {
        const char* what;
        std::function<void()> prepare;  // the medium and the target before the copy
        CObjEntry entry;
        int result;
        std::vector<std::string> leftInTarget;
        std::string targetContent;  // of the first name left, when given
    };
    auto plainSource = [&] { WriteFile(medium + "a.dll", plain); };
    auto fixture = [this](const char* name) { return [this, name] { PutFixture(name, "d.sy_"); }; };
    const Case cases[] = {
        {"copied", plainSource, MakeEntry("a.dll", "b.dll"), CopyDone, {"b.dll"}, plain},
        {"verified size equal", plainSource, MakeEntry("a.dll", "b.dll", Verify(), static_cast<int>(plain.size())),
         CopyDone, {"b.dll"}, plain},
        // A file that fails its check never takes the target's place.
        {"verified size differs: not put in place", plainSource,
         MakeEntry("a.dll", "b.dll", Verify(), static_cast<int>(plain.size()) + 1), CopySizeMismatch, {}, ""},
        {"source missing", [] {}, MakeEntry("a.dll", "b.dll"), CopySourceMissing, {}, ""},
        {"packed and expanded", fixture("driver.sy_"), MakeEntry("d.sy_", "d.sys", Packed(true)), CopyDone, {"d.sys"},
         ReadFile(kFixtures + "driver.sys")},
        {"packed, not to be expanded: copied as it is", fixture("driver.sy_"),
         MakeEntry("d.sy_", "d.sys", Packed(false)), CopyDone, {"d.sys"}, ReadFile(kFixtures + "driver.sy_")},
        {"expand without packed: copied as it is", fixture("driver.sy_"), MakeEntry("d.sy_", "d.sys", ExpandOnly()),
         CopyDone, {"d.sys"}, ReadFile(kFixtures + "driver.sy_")},
        {"truncated packed file", fixture("truncated.sy_"), MakeEntry("d.sy_", "d.sys", Packed(true)),
         CopyExpandFailed, {}, ""},
        {"packed file announcing another length", fixture("wronglength.sy_"),
         MakeEntry("d.sy_", "d.sys", Packed(true)), CopyExpandFailed, {}, ""},
        {"a directory in the way of the target",
         [&] {
             plainSource();
             CreateDirectoryA(Target("b.dll").c_str(), nullptr);
         },
         MakeEntry("a.dll", "b.dll"), CopyFailed, {"b.dll"}, ""},
        {"target directory missing", plainSource, MakeEntry("a.dll", "sub\\b.dll"), CopyFailed, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zevtest::RemoveTree(medium);
        zevtest::RemoveTree(target + "\\");
        CreateDirectoryA(medium.c_str(), nullptr);
        CreateDirectoryA(target.c_str(), nullptr);
        WriteFile(medium + "ZEVstr.bin", kMessageTable);
        c.prepare();
        EXPECT_EQ(c.result, CopyFileEx(nullptr, &c.entry, false));
        EXPECT_TRUE(Logged("CopyFileEx(), siRetVal=" + std::to_string(c.result)));
        EXPECT_EQ(c.leftInTarget, NamesIn(target));
        if (!c.targetContent.empty()) {
            EXPECT_EQ(c.targetContent, ReadFile(Target(c.leftInTarget[0])));
        }
    }
}

TEST_F(CopyEngine, LogsTheSourceTheDestinationAndTheResult)
{
    WriteFile(medium + "a.dll", "a plain file of the medium");
    CObjEntry entry = MakeEntry("a.dll", "b.dll");
    // The result is asserted first, because the lines below are those of a copy that succeeded.
    // CopyDone appears in the log as 1.
    ASSERT_EQ(CopyDone, CopyFileEx(nullptr, &entry, false));
    std::vector<std::string> lines = zevtest::SplitLines(log.Text());
    EXPECT_THAT(lines, ::testing::IsSupersetOf(std::vector<std::string>{
                           "Src-File: File " + medium + "a.dll exists",
                           "CopyFileEx(), siRetVal=1",
                       }));
    // Just the beginning is compared: the test fixes the label and the path, not what the log adds
    // about the file.
    EXPECT_THAT(lines, ::testing::Contains(::testing::StartsWith("Dest-File: File " + Target("b.dll"))));
    EXPECT_THAT(lines, ::testing::Contains(::testing::StartsWith("Verify copy: File " + Target("b.dll"))));
}

// The backup step and the attribute step both ask whether the target is there: the target is
// looked for once, and each step's log line reads as its own test did.
TEST_F(CopyEngine, BothStepsTellWhetherTheTargetIsThere)
{
    WriteFile(medium + "a.dll", "a plain file of the medium");
    char notFound[256];
    CutTrailingLineBreaks(SystemErrorText(ERROR_FILE_NOT_FOUND, notFound, sizeof notFound));
    CObjEntry entry = MakeEntry("a.dll", "b.dll");
    for (bool there : {false, true}) {
        SCOPED_TRACE(there ? "the target is there" : "a new target");
        size_t before = log.Text().size();
        ASSERT_EQ(CopyDone, CopyFileEx(nullptr, &entry, false));
        std::string text = log.Text().substr(before);
        // Up to the temporary file that replaces an existing target, or to the result.
        size_t from = text.find("Dest-File: "), to = text.find("Temp-File: ");
        if (to == std::string::npos) to = text.find("CopyFileEx(), siRetVal=1");
        ASSERT_NE(std::string::npos, from);
        ASSERT_NE(std::string::npos, to);
        std::string found = there ? "File " + Target("b.dll") + " exists\n"
                                  : "File " + Target("b.dll") + " doesn't exist\n" + notFound + "\n";
        EXPECT_EQ("Dest-File: " + found + "Verify copy: " + found, text.substr(from, to - from));
    }
}

// A copy onto a new target that fails before it writes anything leaves nothing behind, and says
// nothing of an "unfinished file" that it never wrote.
TEST_F(CopyEngine, ACopyThatFailsBeforeWritingANewTargetLeavesNothing)
{
    WriteFile(medium + "a.dll", "a plain file of the medium");
    HANDLE held = CreateFileA((medium + "a.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    CObjEntry entry = MakeEntry("a.dll", "b.dll");
    int result = CopyFileEx(nullptr, &entry, false);
    CloseHandle(held);
    EXPECT_EQ(CopyFailed, result);
    EXPECT_EQ(std::vector<std::string>{}, NamesIn(target));
    EXPECT_FALSE(Logged("Removed unfinished file '" + Target("b.dll")));
    // The name is free again for the next run.
    EXPECT_EQ(CopyDone, CopyFileEx(nullptr, &entry, false));
    EXPECT_EQ(std::vector<std::string>{"b.dll"}, NamesIn(target));
}

// ---- attributes and backups

TEST_F(CopyEngine, AReadOnlyTargetIsReplacedAndTheCopyGetsTheEntrysAttributes)
{
    // The old target is read-only in both cases, which on Windows makes a plain overwrite fail, so
    // the engine has to lift the attribute itself. The second case shows that the old attribute
    // does not pass to the new file.
    struct Case { const char* what; Flags flags; DWORD attributes; } cases[] = {
        {"read-only entry", ReadOnly(), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
        {"ordinary entry", Flags(), FILE_ATTRIBUTE_ARCHIVE},
    };
    WriteFile(medium + "a.dll", "the new version of the library");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for a second pass: the first case leaves b.dll read-only, and WriteFile could not
        // replace it. On the first pass there is no such file and the call has no effect.
        SetFileAttributesA(Target("b.dll").c_str(), FILE_ATTRIBUTE_NORMAL);
        WriteFile(Target("b.dll"), "the old version");
        ASSERT_TRUE(SetFileAttributesA(Target("b.dll").c_str(), FILE_ATTRIBUTE_READONLY));
        CObjEntry entry = MakeEntry("a.dll", "b.dll", c.flags);
        EXPECT_EQ(CopyDone, CopyFileEx(nullptr, &entry, false));
        EXPECT_EQ("the new version of the library", ReadFile(Target("b.dll")));
        EXPECT_EQ(c.attributes, GetFileAttributesA(Target("b.dll").c_str()));
    }
    SetFileAttributesA(Target("b.dll").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The backup holds the file as it was before the first installation: the next installation
// replaces the file but keeps that backup (replacing it would keep the product's own copy as
// "the system's file" and lose the system's).
TEST_F(CopyEngine, BackupKeepsTheFileAsItWasBeforeTheFirstInstallation)
{
    CObjEntry entry = MakeEntry("capi.dll", "CAPI.DLL", Backup());
    WriteFile(Target("CAPI.DLL"), "installed before");
    ASSERT_TRUE(SetFileAttributesA(Target("CAPI.DLL").c_str(), FILE_ATTRIBUTE_READONLY));
    WriteFile(medium + "capi.dll", "first install");
    ASSERT_EQ(CopyDone, CopyFileEx(nullptr, &entry, false));
    EXPECT_EQ("installed before", ReadFile(Target("CAPI.zev")));

    WriteFile(medium + "capi.dll", "second install");
    ASSERT_EQ(CopyDone, CopyFileEx(nullptr, &entry, false));
    EXPECT_EQ("installed before", ReadFile(Target("CAPI.zev")));
    EXPECT_EQ("second install", ReadFile(Target("CAPI.DLL")));
    EXPECT_EQ((std::vector<std::string>{"CAPI.DLL", "CAPI.zev"}), NamesIn(target));
    SetFileAttributesA(Target("CAPI.zev").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A later installation (the software is installed: another controller, a reinstall) finds the
// product's own copy where the system's file was, or a file the first installation brought:
// it makes no backup of it, which the removal would take for the system's file.
TEST_F(CopyEngine, ALaterInstallationMakesNoBackup)
{
    CObjEntry entry = MakeEntry("zevcapi.ini", "ZEVCAPI.INI", Backup());
    WriteFile(Target("ZEVCAPI.INI"), "the product's own copy");
    WriteFile(medium + "zevcapi.ini", "the medium's copy");
    SetBackupsMade(false);
    EXPECT_EQ(CopyDone, CopyFileEx(nullptr, &entry, false));
    SetBackupsMade(true);
    EXPECT_EQ("the medium's copy", ReadFile(Target("ZEVCAPI.INI")));
    EXPECT_EQ((std::vector<std::string>{"ZEVCAPI.INI"}), NamesIn(target));
}

TEST_F(CopyEngine, NoBackupWithoutTheFlagOrWithoutADotInTheFileName)
{
    WriteFile(medium + "capi.dll", "new");
    // A dot of a directory is not the file's extension: no backup outside the directory.
    const std::string dotted = target + "\\v1.5";
    CreateDirectoryA(dotted.c_str(), nullptr);
    SetInstallPath(dotted);
    WriteFile(dotted + "\\CAPI", "old");
    CObjEntry noDot = MakeEntry("capi.dll", "CAPI", Backup());
    EXPECT_EQ(CopyDone, CopyFileEx(nullptr, &noDot, false));
    EXPECT_EQ((std::vector<std::string>{"CAPI"}), NamesIn(dotted));
    // Guards against a search for the last dot in the whole path: target\v1.5\CAPI would be cut at
    // the folder's dot and give the backup target\v1.zev, which would show up in this list.
    EXPECT_EQ((std::vector<std::string>{"v1.5"}), NamesIn(target));

    SetInstallPath(target);
    WriteFile(Target("CAPI.DLL"), "old");
    CObjEntry noFlag = MakeEntry("capi.dll", "CAPI.DLL");
    EXPECT_EQ(CopyDone, CopyFileEx(nullptr, &noFlag, false));
    EXPECT_EQ((std::vector<std::string>{"CAPI.DLL", "v1.5"}), NamesIn(target));
}

TEST_F(CopyEngine, ABackupThatCannotBeMadeStopsTheCopy)
{
    // Replacing the file without the backup its entry asks for would lose the old file.
    WriteFile(medium + "capi.dll", "new");
    WriteFile(Target("CAPI.DLL"), "installed before");
    // A directory under the backup's name makes the backup impossible, as no file can take its
    // place.
    ASSERT_TRUE(CreateDirectoryA(Target("CAPI.zev").c_str(), nullptr));
    CObjEntry entry = MakeEntry("capi.dll", "CAPI.DLL", Backup());
    EXPECT_EQ(CopyFailed, CopyFileEx(nullptr, &entry, false));
    EXPECT_EQ("installed before", ReadFile(Target("CAPI.DLL")));
}

// ---- replacement at the next restart

// The temporary file the copy made in the target directory (the one name besides the others).
std::string TemporaryIn(const std::string& folder, const std::vector<std::string>& others)
{
    // The caller must list every other name the folder may hold, in the same spelling, because the
    // first name not in the list is taken for the temporary file. An empty result means that there
    // is none.
    for (const std::string& name : NamesIn(folder))
        if (std::find(others.begin(), others.end(), name) == others.end()) return folder + "\\" + name;
    return "";
}

// Each part of path is a name of the DOS form: at most eight characters, a dot and at most
// three, none of them a blank.
bool IsShortPath(const std::string& path)
{
    size_t start = path.size() > 2 && path[1] == ':' ? 3 : 0;
    while (start < path.size()) {
        size_t end = path.find('\\', start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t dot = part.find('.');
        std::string name = part.substr(0, dot), extension = dot == std::string::npos ? "" : part.substr(dot + 1);
        if (name.empty() || name.size() > 8 || extension.size() > 3 || extension.find('.') != std::string::npos ||
            part.find(' ') != std::string::npos)
            return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

std::string LongPathOf(const std::string& path)
{
    char full[MAX_PATH] = "";
    DWORD n = GetLongPathNameA(path.c_str(), full, sizeof full);
    return n > 0 && n < sizeof full ? full : "";
}

// The lines of the restart rename file's [Rename] section, "target=source", in order.
std::vector<std::string> RenameLines(const std::string& renameFile)
{
    std::vector<char> section(32768, '\0');
    GetPrivateProfileSectionA("Rename", section.data(), static_cast<DWORD>(section.size()), renameFile.c_str());
    std::vector<std::string> lines;
    for (const char* line = section.data(); *line; line += strlen(line) + 1) lines.push_back(line);
    return lines;
}

TEST_F(CopyEngine, ViaTemporaryOnTheWindows95FamilyRecordsTheRenameAndLeavesTheTarget)
{
    UseSystem(Win98);
    WriteFile(medium + "capi.dll", "the new version of the library");
    WriteFile(Target("capi.dll"), "in use");
    CObjEntry entry = MakeEntry("capi.dll", "capi.dll", ReadOnly());
    EXPECT_EQ(CopyDone, CopyFileEx(nullptr, &entry, true));
    EXPECT_EQ("in use", ReadFile(Target("capi.dll")));

    std::string temporary = TemporaryIn(target, {"capi.dll"});
    ASSERT_FALSE(temporary.empty());
    EXPECT_THAT(temporary, ::testing::MatchesRegex(".*\\\\ZEV\\w+\\.tmp"));
    EXPECT_EQ("the new version of the library", ReadFile(temporary));
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY), GetFileAttributesA(temporary.c_str()));
    EXPECT_TRUE(Logged("Temp-File: '" + temporary + "'"));
    // wininit runs before Windows knows long names (the scratch folder's name is one): the line
    // holds the short names of both paths.
    std::vector<std::string> lines = RenameLines(windows + "\\wininit.ini");
    ASSERT_EQ(1u, lines.size());
    std::string recordedTarget = lines[0].substr(0, lines[0].find('='));
    std::string recordedSource = lines[0].substr(lines[0].find('=') + 1);
    EXPECT_TRUE(IsShortPath(recordedTarget)) << recordedTarget;
    EXPECT_TRUE(IsShortPath(recordedSource)) << recordedSource;
    EXPECT_EQ(CompareNoCase(LongPathOf(recordedTarget).c_str(), Target("capi.dll").c_str()), 0) << recordedTarget;
    EXPECT_EQ(CompareNoCase(LongPathOf(recordedSource).c_str(), temporary.c_str()), 0) << recordedSource;
    EXPECT_FALSE(PathExists(system + "\\wininit.ini"));
    SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A target in use that no one may read now, whose entry asks for a backup (zevcapi.ini of the
// demo medium): the copy goes on, and the backup is made when the target is replaced, in the
// same restart: the target becomes the backup first, then the new file the target.
TEST_F(CopyEngine, ATargetHeldAgainstReadingIsBackedUpWhenItIsReplaced)
{
    for (int osId : {WinNT40, Win98}) {
        SCOPED_TRACE(osId);
        PendingRenamesKept kept;
        UseSystem(osId);
        DeleteFileA((windows + "\\wininit.ini").c_str());
        WriteFile(medium + "zevcapi.ini", "the new settings");
        WriteFile(Target("zevcapi.ini"), "the settings in use");
        DeleteFileA(Target("zevcapi.zev").c_str());
        HANDLE inUse = CreateFileA(Target("zevcapi.ini").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, inUse);
        CObjEntry entry = MakeEntry("zevcapi.ini", "zevcapi.ini", Backup());
        size_t pendingBefore = PendingRenames().size();
        EXPECT_EQ(CopyDone, CopyFileEx(nullptr, &entry, true));
        CloseHandle(inUse);
        EXPECT_EQ("the settings in use", ReadFile(Target("zevcapi.ini")));
        std::string temporary = TemporaryIn(target, {"zevcapi.ini"});
        ASSERT_FALSE(temporary.empty());
        EXPECT_TRUE(Logged("Backup '" + Target("zevcapi.zev") + "' at the restart"));
        if (osId == WinNT40) {
            std::vector<std::string> pending = PendingRenames();
            ASSERT_EQ(pendingBefore + 4, pending.size());
            EXPECT_EQ((std::vector<std::string>{"\\??\\" + Target("zevcapi.ini"), "!\\??\\" + Target("zevcapi.zev"),
                                                "\\??\\" + temporary, "!\\??\\" + Target("zevcapi.ini")}),
                      std::vector<std::string>(pending.end() - 4, pending.end()));
        } else {
            std::vector<std::string> lines = RenameLines(windows + "\\wininit.ini");
            ASSERT_EQ(2u, lines.size());
            // The backup does not exist yet: its directory by its short name, its own name kept.
            std::string backupTarget = lines[0].substr(0, lines[0].find('='));
            std::string backupSource = lines[0].substr(lines[0].find('=') + 1);
            std::string newTarget = lines[1].substr(0, lines[1].find('='));
            std::string newSource = lines[1].substr(lines[1].find('=') + 1);
            EXPECT_EQ(backupSource, newTarget);
            EXPECT_EQ(CompareNoCase(LongPathOf(newTarget).c_str(), Target("zevcapi.ini").c_str()), 0) << newTarget;
            EXPECT_EQ(CompareNoCase(LongPathOf(newSource).c_str(), temporary.c_str()), 0) << newSource;
            EXPECT_TRUE(IsShortPath(backupTarget) && IsShortPath(newTarget) && IsShortPath(newSource)) << lines[0];
            EXPECT_EQ("zevcapi.zev", backupTarget.substr(backupTarget.rfind('\\') + 1));
            EXPECT_EQ(newTarget.substr(0, newTarget.rfind('\\')), backupTarget.substr(0, backupTarget.rfind('\\')));
        }
        DeleteFileA(temporary.c_str());
    }
}

// A backup that fails for another reason than a target held against reading stops the copy even
// through a temporary file: replaced at the restart, the old file would be lost.
TEST_F(CopyEngine, ABackupThatCannotBeMadeStopsTheCopyThroughATemporaryFileToo)
{
    PendingRenamesKept kept;
    WriteFile(medium + "capi.dll", "new");
    WriteFile(Target("CAPI.DLL"), "installed before");
    ASSERT_TRUE(CreateDirectoryA(Target("CAPI.zev").c_str(), nullptr));
    CObjEntry entry = MakeEntry("capi.dll", "CAPI.DLL", Backup());
    size_t pendingBefore = PendingRenames().size();
    EXPECT_EQ(CopyFailed, CopyFileEx(nullptr, &entry, true));
    EXPECT_EQ(pendingBefore, PendingRenames().size());
    EXPECT_EQ((std::vector<std::string>{"CAPI.DLL", "CAPI.zev"}), NamesIn(target));
}

// Windows NT keeps the request in the registry instead of wininit.ini, so the test reads it from
// there and checks at the end that no such file was made.
TEST_F(CopyEngine, ViaTemporaryOnWindowsNtAsksForTheMoveAtTheRestart)
{
    PendingRenamesKept kept;
    WriteFile(medium + "capi.dll", "the new version of the library");
    WriteFile(Target("capi.dll"), "in use");
    CObjEntry entry = MakeEntry("capi.dll", "capi.dll");
    EXPECT_EQ(CopyDone, CopyFileEx(nullptr, &entry, true));
    EXPECT_EQ("in use", ReadFile(Target("capi.dll")));
    std::string temporary = TemporaryIn(target, {"capi.dll"});
    ASSERT_FALSE(temporary.empty());
    EXPECT_EQ("the new version of the library", ReadFile(temporary));
    // The pair: the temporary file, then the target with the mark "!" for replacing it.
    std::vector<std::string> pending = PendingRenames();
    // Must be an ASSERT: with fewer than two strings the index size() - 2 below would wrap round
    // and read outside the vector.
    ASSERT_GE(pending.size(), 2u);
    EXPECT_EQ("\\??\\" + temporary, pending[pending.size() - 2]);
    EXPECT_EQ("!\\??\\" + Target("capi.dll"), pending.back());
    EXPECT_FALSE(PathExists(windows + "\\wininit.ini"));
}

TEST_F(CopyEngine, AFailedCopyViaTemporaryLeavesNoTemporaryFile)
{
    UseSystem(Win98);
    WriteFile(Target("capi.dll"), "in use");
    // The cases run on the same folders without a reset, so their order counts. The first needs a
    // medium without capi.dll, and the last one both creates that file and moves the system
    // directories away.
    struct Case { const char* what; std::function<void()> prepare; CObjEntry entry; int result; } cases[] = {
        {"source missing", [] {}, MakeEntry("capi.dll", "capi.dll"), CopySourceMissing},
        {"truncated packed file", [this] { PutFixture("truncated.sy_", "capi.dl_"); },
         MakeEntry("capi.dl_", "capi.dll", Packed(true)), CopyExpandFailed},
        // Without its entry in the rename file the temporary file would never be put in place.
        {"the rename file cannot be written",
         [this] {
             WriteFile(medium + "capi.dll", "new");
             // This folder is never created, so wininit.ini cannot be written into it. The copy to
             // the temporary file can succeed by then, and the engine has to take it back.
             const std::string nowhere = root.Path() + "nowhere";
             OverrideSystemDirectories(nowhere.c_str(), (nowhere + "\\system").c_str());
             FetchSystemDirectories();
         },
         MakeEntry("capi.dll", "capi.dll"), CopyFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        EXPECT_EQ(c.result, CopyFileEx(nullptr, &c.entry, true));
        EXPECT_EQ((std::vector<std::string>{"capi.dll"}), NamesIn(target));
        EXPECT_EQ("in use", ReadFile(Target("capi.dll")));
        EXPECT_FALSE(PathExists(windows + "\\wininit.ini"));
    }
}

// ---- the status text

// Records the status text the copy dialog gets, and whether the destination existed then.
struct StatusWindow {
    // Static because the window procedure is a plain callback without an object; the test sets the
    // destination beforehand and reads the other two after the copy.
    static std::string text;
    static bool destinationExisted;
    static std::string destination;
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_COPY_STATUS) {
            // The text is copied at once, as the pointer belongs to the sender and need not stay
            // valid after the message. The test runs no message loop, so it relies on the message
            // being sent, not posted.
            text = reinterpret_cast<const char*>(lParam);
            destinationExisted = PathExists(destination);
            return 0;
        }
        // The messages of the window's creation come through here too; without the default
        // handling CreateWindowA would fail.
        return DefWindowProcA(window, message, wParam, lParam);
    }
};
std::string StatusWindow::text;
bool StatusWindow::destinationExisted;
std::string StatusWindow::destination;

TEST_F(CopyEngine, TheDialogGetsTheStatusTextBeforeTheCopy)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = StatusWindow::Proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ZevCopyStatusTest";
    RegisterClassA(&windowClass);
    // A message-only window never appears on the screen, but it can receive the status message
    // like the dialog.
    HWND window = CreateWindowA("ZevCopyStatusTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, window);
    WriteFile(medium + "a.dll", "a plain file of the medium");
    CObjEntry entry = MakeEntry("a.dll", "b.dll");
    StatusWindow::destination = Target("b.dll");
    // The members outlive the test, so an old text could pass for a new one. Cleared, a message
    // that never came shows up as an empty text.
    StatusWindow::text.clear();
    EXPECT_EQ(CopyDone, CopyFileEx(window, &entry, false));
    DestroyWindow(window);
    UnregisterClassA("ZevCopyStatusTest", GetModuleHandleA(nullptr));

    // The expected shortening: up to 40 characters a path stays whole, beyond that the first and
    // last 20 are kept around three dots. A path of 60 characters loses its middle 20 and is shown
    // with 43.
    auto shown = [](const std::string& path) {
        return path.size() <= 40 ? path : path.substr(0, 20) + "..." + path.substr(path.size() - 20);
    };
    std::string expected = std::string(GetStringByID(31)) + "\n" + shown(medium + "a.dll") + "\n" +
                           GetStringByID(32) + "\n" + shown(Target("b.dll"));
    EXPECT_EQ(expected, StatusWindow::text);
    // The same text must also be left in the global buffer, not just handed to the window.
    EXPECT_EQ(expected, CopyStatusText);
    EXPECT_FALSE(StatusWindow::destinationExisted);
}

// ---- path limits

// A directory below root whose path has exactly length characters (made on disk).
std::string DirectoryOfLength(const std::string& root, size_t length)
{
    std::string path = root;
    // Adds parts of at most 100 characters, far below the limit for a single name. From 60 to 254
    // the first step adds a backslash and 100 letters (161), the second a backslash and 92 (254).
    // A root that is already long enough comes back unchanged.
    while (path.size() < length) {
        size_t room = length - path.size() - 1;  // after the backslash
        // With 102 characters missing, a step of 101 leaves one. A backslash alone would end the
        // path without a name, so the last part grows to 101 letters.
        if (room == 0) {  // one character left: lengthen the last part instead
            path += "d";
            break;
        }
        path += "\\" + std::string(room > 100 ? 100 : room, 'd');
        if (path.size() == length) break;
    }
    return path;
}

// The limit is that of MAX_PATH, 260 characters including the final zero. A path that is too long
// must fail cleanly, without a shortened name or a temporary file left in the folder.
TEST_F(CopyEngine, ATargetPathOf259CharactersIsCopiedALongerOneFails)
{
    WriteFile(medium + "a.dll", "a plain file of the medium");
    const std::string deep = DirectoryOfLength(target, 200);
    ASSERT_EQ(200u, deep.size());
    ASSERT_TRUE(CreateDirectoryPath(deep.c_str())) << deep;
    SetInstallPath(deep);
    struct Case { size_t nameLength; int result; bool viaTemporary; } cases[] = {
        {58, CopyDone, false},    // 200 + backslash + 58 = 259
        {59, CopyFailed, false},  // 260: does not fit
        {59, CopyFailed, true},   // nor through a temporary file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameLength);
        // The extension takes four of the characters, so a length of 58 gives 54 letters and
        // ".dll".
        std::string name = std::string(c.nameLength - 4, 'n') + ".dll";
        CObjEntry entry = MakeEntry("a.dll", name);
        EXPECT_EQ(c.result, CopyFileEx(nullptr, &entry, c.viaTemporary));
        if (c.result == CopyDone) {
            EXPECT_EQ(259u, (deep + "\\" + name).size());
            EXPECT_EQ("a plain file of the medium", ReadFile(deep + "\\" + name));
            // Removed here so that the check for an empty folder below can be the same for the
            // copies that succeed and those that fail.
            DeleteFileA((deep + "\\" + name).c_str());
        }
        EXPECT_TRUE(NamesIn(deep).empty());
    }
}

TEST_F(CopyEngine, ATargetDirectoryTooLongForItsBufferFailsInsteadOfBeingCut)
{
    WriteFile(medium + "a.dll", "a plain file of the medium");
    // 255 characters: one more than the directory buffer holds. Cut to 254 it would name
    // another directory (here: the existing one below).
    const std::string existing = DirectoryOfLength(target, 254);
    ASSERT_TRUE(CreateDirectoryPath(existing.c_str()));
    SetInstallPath(existing + "x");
    // The short name keeps the whole path within the limit: 255 + backslash + 1 = 257. So it is
    // the length of the directory that has to stop the copy, and a cut directory would have
    // received the file.
    CObjEntry entry = MakeEntry("a.dll", "b");
    EXPECT_EQ(CopyFailed, CopyFileEx(nullptr, &entry, false));
    EXPECT_TRUE(NamesIn(existing).empty());
    EXPECT_TRUE(Logged("Target directory too long"));
}

TEST_F(CopyEngine, AFileNameOf255Characters)
{
    WriteFile(medium + "a.dll", "a plain file of the medium");
    const std::string drive = "C:\\";
    // The root of the drive is the place where so long a name fits: 3 + 255 = 258 characters, one
    // below the limit of 259. Below the scratch folder the path would be too long.
    SetInstallPath(drive);
    const std::string name = std::string(251, 'n') + ".dll";
    CObjEntry entry = MakeEntry("a.dll", name);
    EXPECT_EQ(CopyDone, CopyFileEx(nullptr, &entry, false));
    EXPECT_EQ("a plain file of the medium", ReadFile(drive + name));
    // This file lies outside the scratch folder, so the test has to remove it itself.
    DeleteFileA((drive + name).c_str());
}

// ---- UnCompressFile

TEST_F(CopyEngine, UnCompressFileExpandsPackedFilesCopiesPlainOnesAndRemovesWhatFailed)
{
    // A source that is not packed counts as a success and is copied as it is, so driver.sy_ and
    // driver.sys give the same content.
    struct Case {
        const char* source;  // a fixture, or "" for a blank source, "missing" for none
        bool ok;
        std::string content;  // of the destination when ok
    } cases[] = {
        {"driver.sy_", true, Fixture("driver.sys")},
        {"driver.sys", true, Fixture("driver.sys")},
        {"truncated.sy_", false, ""},
        {"wronglength.sy_", false, ""},
        {"missing", false, ""},
        {"", false, ""},
    };
    const std::string destination = Target("out.sys");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // Without this, the output of a successful case would still be there and make a failing
        // one look as if it had left a file.
        DeleteFileA(destination.c_str());
        // A blank source has to stay blank; joined to the folder it would name the fixture
        // directory instead.
        std::string source = *c.source ? kFixtures + c.source : "";
        EXPECT_EQ(c.ok, UnCompressFile(source.c_str(), destination.c_str()));
        EXPECT_EQ(c.ok ? 0 : 1026, g_LastFileError);
        EXPECT_TRUE(Logged(c.ok ? "UnCompressFile(), isOK=1" : "UnCompressFile(), isOK=0"));
        if (c.ok) {
            EXPECT_EQ(c.content, ReadFile(destination));
        } else {
            // A damaged file may fail after part of it has been written, so the function has to
            // delete the incomplete destination.
            EXPECT_FALSE(PathExists(destination));
        }
    }
    EXPECT_FALSE(UnCompressFile((kFixtures + "driver.sy_").c_str(), ""));
    EXPECT_EQ(1026, g_LastFileError);
}

// ---- CopyDriver

class DriverCopy : public CopyEngine {
protected:
    // A passive controller (KORVO!Card PCI) installed into the target directory, protocol 1TR6:
    // its driver variant kpcibase.tr6 lies there.
    void PassiveController(int osId, int driverKind)
    {
        UseSystem(osId);
        // A new object for each call, so that a loop over several systems does not carry settings
        // from one case to the next. The old one is deleted first and the install path is set
        // again.
        delete g_ControllerList;
        g_ControllerList = new CControllerInfo;
        SetInstallPath(target);
        g_ControllerList->CardType = 27;
        g_ControllerList->Protocol = 6;
        g_ControllerList->m_DriverKind = driverKind;
        WriteFile(Target("kpcibase.tr6"), "driver for 1TR6");
        // Makes the driver folders of both families. CreateDirectoryA creates one level at a time,
        // so system32 comes before its subfolder; on Windows NT these folders exist already and
        // the last two calls change nothing.
        CreateDirectoryA((system + "\\drivers").c_str(), nullptr);
        CreateDirectoryA((windows + "\\system32").c_str(), nullptr);
        CreateDirectoryA((windows + "\\system32\\drivers").c_str(), nullptr);
    }
    // A file of the copy list in the system directory, held open so that it counts as in use.
    HANDLE HoldAListFileOpen()
    {
        WriteFile(medium + "capi2032.dll", "capi");
        // Enters the file in the copy list of the current controller object, so this helper must
        // be called after PassiveController, which replaces that object.
        EXPECT_TRUE(g_ControllerList->m_FileList.ScanLine("WinSys32", "capi2032.dll=,1,0,0,0,0,0,4\n"));
        WriteFile(system + "\\capi2032.dll", "capi in use");
        // Share mode 0 makes further attempts to open the file fail, as with a library in use. The
        // caller gets the handle and must close it, or the folder could not be cleared for the
        // next case.
        HANDLE file = CreateFileA((system + "\\capi2032.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        // An EXPECT, because ASSERT can be used just in functions that return nothing.
        EXPECT_NE(INVALID_HANDLE_VALUE, file);
        return file;
    }
};

TEST_F(DriverCopy, AnActiveControllerHasNothingToCopy)
{
    g_ControllerList->CardType = 36;
    // A file is there that could be copied, so the empty system folder below shows that the type
    // of the controller decides, not a missing source. Having nothing to do still counts as
    // success.
    WriteFile(Target("r3tr6.t4"), "firmware");
    EXPECT_TRUE(CopyDriver());
    EXPECT_TRUE(Logged("CopyDriver\n"));
    EXPECT_FALSE(Logged("Quelle:"));
    EXPECT_FALSE(Logged("CopyDriver OK"));
    EXPECT_TRUE(NamesIn(system).empty());
}

TEST_F(DriverCopy, APassiveControllersVariantGoesUnderTheDriversNameIntoItsFolder)
{
    // The source is kpcibase.tr6 each time; the driver kind chooses the extension and the folder.
    // Windows 98 appears twice: kind 1 gives a vxd in system, kind 3 a sys in system32\drivers.
    struct Case { const char* what; int os; int kind; const char* folder; const char* name; } cases[] = {
        {"Windows NT", WinNT40, 2, "system32\\drivers", "kpcibase.sys"},
        {"Windows 95, vxd", Win95, 1, "system", "kpcibase.vxd"},
        {"Windows 98, vxd", Win98, 1, "system", "kpcibase.vxd"},
        {"Windows 98, wdm", Win98, 3, "system32\\drivers", "kpcibase.sys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the results of the case before, as two of the cases expect the very same path.
        // The Windows folder must exist again before PassiveController creates the folders below
        // it.
        zevtest::RemoveTree(windows + "\\");
        CreateDirectoryA(windows.c_str(), nullptr);
        PassiveController(c.os, c.kind);
        std::string expected = windows + "\\" + c.folder + "\\" + c.name;
        EXPECT_TRUE(CopyDriver());
        EXPECT_EQ("driver for 1TR6", ReadFile(expected));
        EXPECT_EQ(DWORD(FILE_ATTRIBUTE_ARCHIVE), GetFileAttributesA(expected.c_str()));
        EXPECT_TRUE(Logged("Quelle: " + Target("kpcibase.tr6") + "\n"));
        EXPECT_TRUE(Logged("Ziel: " + expected + "\n"));
        EXPECT_TRUE(Logged("CopyDriver OK\n"));
    }
}

TEST_F(DriverCopy, AMissingVariantFails)
{
    PassiveController(WinNT40, 2);
    DeleteFileA(Target("kpcibase.tr6").c_str());
    EXPECT_FALSE(CopyDriver());
    EXPECT_TRUE(Logged("CopyDriver Fehler\n"));
    EXPECT_TRUE(NamesIn(system + "\\drivers").empty());
}

// In InstallMode a list file in use makes CopyDriver leave the driver alone and still report
// success, so its result does not tell whether a file was copied.
TEST_F(DriverCopy, FilesInUseOutsideAConfigurationChangeCopyNothing)
{
    PassiveController(WinNT40, 2);
    SetCurrentProgramMode(InstallMode);
    HANDLE held = HoldAListFileOpen();
    EXPECT_TRUE(CopyDriver());
    CloseHandle(held);
    EXPECT_TRUE(NamesIn(system + "\\drivers").empty());
    EXPECT_TRUE(Logged("CopyDriver OK\n"));
}

TEST_F(DriverCopy, FilesInUseInAConfigurationChangeReplaceTheDriverAtTheRestart)
{
    PendingRenamesKept kept;
    struct Case { const char* what; int os; int kind; const char* folder; const char* name; } cases[] = {
        {"Windows NT", WinNT40, 2, "system32\\drivers", "kpcibase.sys"},
        {"Windows 98", Win98, 1, "system", "kpcibase.vxd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zevtest::RemoveTree(windows + "\\");
        CreateDirectoryA(windows.c_str(), nullptr);
        PassiveController(c.os, c.kind);
        SetCurrentProgramMode(KonfigMode);
        const std::string folder = windows + "\\" + c.folder;
        const std::string driver = folder + "\\" + c.name;
        WriteFile(driver, "driver in use");
        HANDLE held = HoldAListFileOpen();
        EXPECT_TRUE(CopyDriver());
        CloseHandle(held);
        EXPECT_EQ("driver in use", ReadFile(driver));
        std::string temporary = TemporaryIn(folder, {c.name, "capi2032.dll"});
        ASSERT_FALSE(temporary.empty());
        EXPECT_EQ("driver for 1TR6", ReadFile(temporary));
        if (IsWinNT()) {
            std::vector<std::string> pending = PendingRenames();
            ASSERT_GE(pending.size(), 2u);
            EXPECT_EQ("\\??\\" + temporary, pending[pending.size() - 2]);
            EXPECT_EQ("!\\??\\" + driver, pending.back());
            EXPECT_TRUE(Logged("-------\n"));
        } else {
            // By short names, as wininit needs them.
            std::vector<std::string> lines = RenameLines(windows + "\\wininit.ini");
            ASSERT_EQ(1u, lines.size());
            std::string recordedTarget = lines[0].substr(0, lines[0].find('='));
            std::string recordedSource = lines[0].substr(lines[0].find('=') + 1);
            EXPECT_TRUE(IsShortPath(recordedTarget) && IsShortPath(recordedSource)) << lines[0];
            EXPECT_EQ(0, CompareNoCase(LongPathOf(recordedTarget).c_str(), driver.c_str())) << lines[0];
            EXPECT_EQ(0, CompareNoCase(LongPathOf(recordedSource).c_str(), temporary.c_str())) << lines[0];
        }
        EXPECT_TRUE(Logged("CopyDriver OK\n"));
    }
}

}  // namespace
