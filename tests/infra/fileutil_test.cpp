/*
 * Runs the file and directory helpers against the real file system and compares what they return,
 * log and leave behind. A test builds its files in a ScratchDir, calls a helper, then looks at the
 * result, at the disk and at the lines a CapturedLog collected. Two things outlive a call and are
 * shared by the whole process: g_LastFileError, which tests preset to a marker value where they
 * must see whether a helper wrote it, and the current directory, which a guard puts back. LogLines
 * drops the log's opening line so that the rest can be compared as a complete list, which also
 * shows that nothing else was logged.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "infra/debugfile.h"
#include "infra/fileutil.h"
#include "support/testutil.h"

using zevtest::CapturedLog;
using zevtest::PathExists;
using zevtest::ScratchDir;
using zevtest::SplitLines;

namespace {

// The process's current directory, restored at the end of the scope.
class CurrentDirectoryGuard {
public:
    // Saves the directory in force at construction, so a guard has to exist before the test
    // changes it.
    CurrentDirectoryGuard()
    {
        char dir[MAX_PATH];
        GetCurrentDirectoryA(sizeof dir, dir);
        m_Dir = dir;
    }
    // A destructor also runs when a failed ASSERT leaves the test early, so later tests of the
    // process start where they expect to.
    ~CurrentDirectoryGuard() { SetCurrentDirectoryA(m_Dir.c_str()); }
private:
    std::string m_Dir;
};

// Asks Windows anew at each call, so a change that a helper made and did not undo becomes visible.
std::string CurrentDirectory()
{
    char dir[MAX_PATH];
    GetCurrentDirectoryA(sizeof dir, dir);
    return dir;
}

// False for a missing path as well as for a plain file; a test that must tell the two apart uses
// PathExists too.
bool IsDirectory(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit among them. Without the first
    // comparison a missing path would pass for a directory.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The system's text for code as the log should show it: without its CR LF.
std::string SystemText(DWORD code)
{
    char text[256] = "";
    // IGNORE_INSERTS leaves placeholders such as %1 as they are, since no arguments are passed for
    // them. Language 0 lets the system choose, so the tests expect the text of the machine they
    // run on and not a fixed English one.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             sizeof text, nullptr);
    // n is 0 when the system has no text for the code, which gives an empty string.
    std::string s(text, n);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

// The log's lines after the opening line.
std::vector<std::string> LogLines(const CapturedLog& log)
{
    std::vector<std::string> lines = SplitLines(log.Text());
    // An empty log has no opening line, and erasing at begin() of an empty vector is undefined.
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
}

// ---- FileExists ---------------------------------------------------------------------------

TEST(FileExists, ExistingFileInBothStylesAndBothPathForms)
{
    ScratchDir dir;
    dir.Write("a.txt", "x");
    const std::string file = dir.File("a.txt");
    // Six spellings of one file: directory plus name, or the full path with a null, empty or blank
    // name. They share one expected log line, so a separator or blank added to the full path would
    // show up there.
    struct Case { const char* directory; const char* name; FileExistsStyle style; } cases[] = {
        {dir.Path().c_str(), "a.txt", kFileExistenceTest},
        {dir.Path().c_str(), "a.txt", kFileReadTest},
        {file.c_str(), nullptr, kFileExistenceTest},
        {file.c_str(), "", kFileReadTest},
        {file.c_str(), " \t", kFileExistenceTest},   // a blank name means the directory alone
        {file.c_str(), "\r\n ", kFileReadTest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.directory) + " | " + (c.name ? c.name : "(null)"));
        CapturedLog log;
        // A marker that success has to replace by 0. Had it been 0 before the call, a helper that
        // leaves it alone would pass as well.
        g_LastFileError = 99;
        EXPECT_TRUE(FileExists(c.directory, c.name, c.style));
        EXPECT_EQ(0, g_LastFileError);
        EXPECT_EQ(std::vector<std::string>{"File " + dir.File("a.txt") + " exists"}, LogLines(log));
    }
}

// The two failures differ in their code: a missing name in an existing directory gives
// ERROR_FILE_NOT_FOUND, a missing directory gives ERROR_PATH_NOT_FOUND. The code stays in
// g_LastFileError for the caller, while the log gets the system's text for it as a second line.
TEST(FileExists, MissingFileLogsTheSystemTextAndKeepsTheCode)
{
    ScratchDir dir;
    CapturedLog log;
    EXPECT_FALSE(FileExists(dir.Path().c_str(), "missing.txt"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, g_LastFileError);
    std::vector<std::string> lines = LogLines(log);
    // ASSERT and not EXPECT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("File " + dir.File("missing.txt") + " doesn't exist", lines[0]);
    // If the system had no text, two empty strings would compare equal below and prove nothing.
    EXPECT_FALSE(SystemText(ERROR_FILE_NOT_FOUND).empty());
    EXPECT_EQ(SystemText(ERROR_FILE_NOT_FOUND), lines[1]);
    EXPECT_EQ(std::string::npos, log.Text().find('\r'));  // the system's CR LF is not doubled into CR CR LF

    g_LastFileError = 0;
    EXPECT_FALSE(FileExists("C:\\zevtest\\no such dir", "x.txt"));
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, g_LastFileError);
}

// Null, empty and white space count alike, in either argument. Nothing is looked up then, so this
// is no system error: the code becomes 0 and a single line is logged in place of the path and a
// system text.
TEST(FileExists, BlankPathIsNoFile)
{
    const char* blanks[][2] = {{"", nullptr}, {nullptr, nullptr}, {" \t", ""}, {nullptr, " "}};
    for (auto& b : blanks) {
        CapturedLog log;
        g_LastFileError = 99;
        EXPECT_FALSE(FileExists(b[0], b[1]));
        EXPECT_EQ(0, g_LastFileError);
        EXPECT_EQ(std::vector<std::string>{"No Filename!"}, LogLines(log));
    }
}

// A joined path that is too long is refused with a code of its own. Looking up a cut path instead
// could find another file.
TEST(FileExists, AJoinedPathLongerThanAnyNameFailsAsTooLong)
{
    ScratchDir dir;
    // The name fills up whatever the scratch path leaves: a scratch path of 20 characters gets a
    // name of 500, together 520.
    std::string name(519 - dir.Path().size() + 1, 'n');   // joined: 520 characters
    CapturedLog log;
    EXPECT_FALSE(FileExists(dir.Path().c_str(), name.c_str()));
    EXPECT_EQ(ERROR_FILENAME_EXCED_RANGE, g_LastFileError);
    std::vector<std::string> lines = LogLines(log);
    ASSERT_EQ(2u, lines.size());
    // A result of 0 from find means that the line starts with this text.
    EXPECT_EQ(0u, lines[0].find("File " + dir.Path() + "nnn"));   // the log line itself is cut
    EXPECT_EQ(SystemText(ERROR_FILENAME_EXCED_RANGE), lines[1]);
}

// Something of that name is there, yet the answer is false. The code is the one Windows gives when
// a directory is opened like a plain file.
TEST(FileExists, ADirectoryIsNoFile)
{
    ScratchDir dir;
    EXPECT_FALSE(FileExists(dir.Path().c_str(), nullptr));
    EXPECT_EQ(ERROR_ACCESS_DENIED, g_LastFileError);
}

TEST(FileExists, PathsLongerThan128CharactersWork)
{
    ScratchDir dir;
    std::string name(150, 'n');
    dir.Write(name, "x");
    // States the condition the test depends on: with a shorter path it would pass without having
    // tried a long one.
    ASSERT_GT(dir.File(name).size(), 128u);
    EXPECT_TRUE(FileExists(dir.Path().c_str(), name.c_str()));
}

TEST(FileExists, ReadStyleFailsOnALockedFileTheExistenceTestDoesNot)
{
    ScratchDir dir;
    dir.Write("locked.txt", "x");
    // Share mode 0 makes every further open for reading fail with ERROR_SHARING_VIOLATION until
    // this handle is closed. The existence test still has to find the file.
    HANDLE held = CreateFileA(dir.File("locked.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_TRUE(FileExists(dir.File("locked.txt").c_str(), nullptr, kFileExistenceTest));
    EXPECT_FALSE(FileExists(dir.File("locked.txt").c_str(), nullptr, kFileReadTest));
    EXPECT_EQ(ERROR_SHARING_VIOLATION, g_LastFileError);
    // Closed before dir ends, since a file held without sharing cannot be deleted with the scratch
    // folder.
    CloseHandle(held);
}

// A step that asks again what a test of the same operation found gets that answer, logged as the
// test logged it, without a second look at the disk: a file made in between is not seen.
TEST(FileExists, TheAnswerFoundIsGivenAgainAsTheTestGaveIt)
{
    ScratchDir dir;
    std::string tooLong(519 - dir.Path().size() + 1, 'n');
    struct Case { const char* what; const char* directory; const char* name; bool exists; } cases[] = {
        {"missing", dir.Path().c_str(), "later.txt", false},
        {"there", dir.Path().c_str(), "here.txt", true},
        {"blank", " ", nullptr, false},
        {"too long", dir.Path().c_str(), tooLong.c_str(), false},
    };
    dir.Write("here.txt", "x");
    CapturedLog log;
    DebugLog().PrintLine("the tests begin");   // the log's opening line is written with its first line
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log grows through all cases, so each call's part is cut out from the size it had
        // before that call.
        size_t start = log.Text().size();
        // Carries the answer from the first call to FileExistsAsFound, which gets the same
        // directory and name again.
        FileExistence found;
        EXPECT_EQ(c.exists, FileExists(c.directory, c.name, &found));
        int firstError = g_LastFileError;
        std::string firstLog = log.Text().substr(start);
        EXPECT_FALSE(firstLog.empty());

        // Turns the disk round: the missing file now exists and the existing one is gone. A second
        // look at the disk would give the opposite answer in the first two cases.
        dir.Write("later.txt", "made after the test");
        DeleteFileA(dir.File("here.txt").c_str());
        // The marker shows that FileExistsAsFound sets the first call's code again, also where
        // that code was 0.
        g_LastFileError = 99;
        start = log.Text().size();
        EXPECT_EQ(c.exists, FileExistsAsFound(c.directory, c.name, found));
        EXPECT_EQ(firstError, g_LastFileError);
        EXPECT_EQ(firstLog, log.Text().substr(start));
        // Puts the disk back to what the next case's first call expects: later.txt missing,
        // here.txt there.
        DeleteFileA(dir.File("later.txt").c_str());
        dir.Write("here.txt", "x");
    }
}

// ---- DirectoryExists ------------------------------------------------------------------------

TEST(DirectoryExists, AnswersAndRestoresTheCurrentDirectory)
{
    ScratchDir dir;
    dir.Write("file.txt", "x");
    CurrentDirectoryGuard guard;
    SetCurrentDirectoryA("C:\\windows");
    // error is the value g_LastFileError should have after the call. 77 is the marker set before
    // it, so a directory that was found and a blank path leave the code alone, while a failed
    // lookup replaces it. A path that names a file gives ERROR_DIRECTORY and not a "not found"
    // code.
    struct Case { std::string path; bool exists; int error; } cases[] = {
        {dir.Path(), true, 77},
        {dir.Path() + "missing", false, ERROR_FILE_NOT_FOUND},
        {dir.File("file.txt"), false, ERROR_DIRECTORY},
        {"", false, 77},
        {" ", false, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        g_LastFileError = 77;
        EXPECT_EQ(c.exists, DirectoryExists(c.path.c_str()));
        EXPECT_EQ(c.error, g_LastFileError);
        // Checked for each case, because the current directory has to be the old one after
        // failures too.
        EXPECT_STREQ("C:\\windows", CurrentDirectory().c_str());
    }
    EXPECT_FALSE(DirectoryExists(nullptr));
}

// ---- KillFile -----------------------------------------------------------------------------

TEST(KillFile, ReadOnlyFileIsDeletedAfterClearingTheAttribute)
{
    ScratchDir dir;
    dir.Write("ro.dll", "x");
    std::string path = dir.File("ro.dll");
    // Windows refuses to delete a read-only file, so KillFile has to change the attribute first.
    // If setting it failed here, the file would go the way of a writable one and the test would
    // say nothing.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    CapturedLog log;
    EXPECT_EQ(0, KillFile(path.c_str()));
    EXPECT_FALSE(PathExists(path));
    // The list fixes the order of the steps: the existence test, the announcement, the attribute,
    // the deletion.
    std::vector<std::string> expected = {"File " + path + " exists", "KillFile: " + path + " ...",
                                         "readonly attrib changed", "File deleted"};
    EXPECT_EQ(expected, LogLines(log));
}

TEST(KillFile, WritableFileIsDeletedAtOnce)
{
    ScratchDir dir;
    dir.Write("rw.dll", "x");
    std::string path = dir.File("rw.dll");
    CapturedLog log;
    EXPECT_EQ(0, KillFile(path.c_str()));
    EXPECT_FALSE(PathExists(path));
    // Without the line about the attribute: it is left alone when the file can be deleted as it
    // is.
    std::vector<std::string> expected = {"File " + path + " exists", "KillFile: " + path + " ...", "File deleted"};
    EXPECT_EQ(expected, LogLines(log));
}

// -1 says that there was no file to delete. A missing file, a directory and an empty path are
// turned away before the "KillFile:" line is logged, and both the neighbouring file and the
// directory are still there.
TEST(KillFile, MissingFileOrDirectoryIsLeftAlone)
{
    ScratchDir dir;
    dir.Write("keep.txt", "x");
    CreateDirectoryA(dir.File("sub").c_str(), nullptr);
    CapturedLog log;
    EXPECT_EQ(-1, KillFile(dir.File("missing.txt").c_str()));
    EXPECT_EQ(-1, KillFile(dir.File("sub").c_str()));
    EXPECT_EQ(-1, KillFile(""));
    EXPECT_TRUE(PathExists(dir.File("keep.txt")));
    EXPECT_TRUE(IsDirectory(dir.File("sub")));
    EXPECT_FALSE(log.Contains("KillFile:"));
}

// ---- CreateDirectoryPath -------------------------------------------------------------------

TEST(CreateDirectoryPath, CreatesAllMissingLevels)
{
    ScratchDir dir;
    // The second tail ends in a backslash, which must not count as one more level.
    for (const char* tail : {"a\\b\\c", "x\\y\\z\\"}) {
        SCOPED_TRACE(tail);
        std::string path = dir.Path() + tail;
        EXPECT_TRUE(CreateDirectoryPath(path.c_str()));
        // Prefixes of 1, 3 and 5 characters are the three levels: a, a\b and a\b\c.
        EXPECT_TRUE(IsDirectory(dir.Path() + std::string(tail, 1)));
        EXPECT_TRUE(IsDirectory(dir.Path() + std::string(tail, 3)));
        EXPECT_TRUE(IsDirectory(dir.Path() + std::string(tail, 5)));
    }
}

// A directory that already exists gives false too, so a caller cannot take false to mean that the
// directory is missing.
TEST(CreateDirectoryPath, FailsOnExistingAndImpossiblePaths)
{
    ScratchDir dir;
    dir.Write("file", "x");
    // Each name is short enough by itself. It is the whole that is too long: 120 + 1 + 120 + 2 =
    // 243 characters on top of the scratch path.
    std::string tooLong = dir.Path() + std::string(120, 'a') + "\\" + std::string(120, 'b') + "\\c";
    std::string underFile = dir.File("file") + "\\sub\\deeper";
    const char* cases[] = {dir.Path().c_str(), "C:\\", "", tooLong.c_str(), underFile.c_str()};
    for (const char* path : cases) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(CreateDirectoryPath(path));
    }
    EXPECT_FALSE(PathExists(dir.Path() + std::string(120, 'a')));  // nothing of the long path was made
    EXPECT_FALSE(CreateDirectoryPath(nullptr));
}

// ---- UTisRO ---------------------------------------------------------------------------------

class UTisROTest : public ::testing::Test {
protected:
    // The test directory lands in the drive's current directory: make that the scratch folder.
    void SetUp() override { SetCurrentDirectoryA(dir.Path().c_str()); }
    int Check(const char* drive, const std::string& path)
    {
        // Cleared before each call, so a true seen afterwards was set by that call.
        isSystemError = false;
        return UTisRO(drive, path.c_str(), &isSystemError);
    }
    ScratchDir dir;
    // Constructed before SetUp runs, it saves the directory from before the change. Members are
    // destroyed in reverse order of their declaration, which is why its place in the list matters.
    CurrentDirectoryGuard guard;  // after dir: the old current directory is back before dir goes
    bool isSystemError = false;
};

// The letter logged after "UTisRO()::" tells the way taken. In these tests a is a plain file, b an
// existing directory that passed, c a test directory that could not be made, d a missing path that
// could be created, and e one that could not.
TEST_F(UTisROTest, WritableDirectoryGivesZeroAndLeavesNoTestDirectory)
{
    CapturedLog log;
    EXPECT_EQ(0, Check("C:", dir.Path()));
    EXPECT_FALSE(PathExists(dir.File("zev$%$%$%")));
    EXPECT_EQ(std::vector<std::string>{"UTisRO()::b"}, LogLines(log));
}

TEST_F(UTisROTest, TheTestDirectoryGoesIntoTheDrivesCurrentDirectory)
{
    // A file of the test directory's name in the current directory blocks the test, whatever
    // directory path names.
    dir.Write("zev$%$%$%", "x");
    // target itself could be written. The test still fails, because a drive without a backslash,
    // as in C:name, means the drive's current directory, and there the name is taken.
    CreateDirectoryA(dir.File("target").c_str(), nullptr);
    CapturedLog log;
    EXPECT_EQ(ERROR_ALREADY_EXISTS, Check("C:", dir.File("target")));
    EXPECT_TRUE(isSystemError);
    EXPECT_EQ(std::vector<std::string>{"UTisRO()::c"}, LogLines(log));
}

TEST_F(UTisROTest, AFileGives1000WithoutSystemError)
{
    dir.Write("setup.exe", "x");
    CapturedLog log;
    // Set to true, and UTisRO called without Check, to show that the call itself clears the flag.
    // A caller has to look at it before reading the number as a Windows error: 1000 comes with
    // false.
    isSystemError = true;
    EXPECT_EQ(1000, UTisRO("C:", dir.File("setup.exe").c_str(), &isSystemError));
    EXPECT_FALSE(isSystemError);
    EXPECT_EQ(std::vector<std::string>{"UTisRO()::a"}, LogLines(log));
}

TEST_F(UTisROTest, DirectoryThatCannotBeWrittenGivesAccessDenied)
{
    // Wine ignores the read-only attribute of a directory (and we run as root), so the read-only
    // place is Z:\sys: Linux refuses to create directories there, which Wine reports as 5.
    if (!IsDirectory("Z:\\sys")) GTEST_SKIP() << "no Z:\\sys on this machine";
    // The test directory goes into the drive's current directory, so naming Z:\sys as the path
    // would not be enough.
    ASSERT_TRUE(SetCurrentDirectoryA("Z:\\sys"));
    CapturedLog log;
    EXPECT_EQ(ERROR_ACCESS_DENIED, Check("Z:", "Z:\\sys"));
    EXPECT_TRUE(isSystemError);
    EXPECT_EQ(std::vector<std::string>{"UTisRO()::c"}, LogLines(log));
}

TEST_F(UTisROTest, ADriveTooLongForTheTestDirectoryIsNoPlaceToWrite)
{
    // Cut to a path, drive and test name would create and remove another directory.
    std::string drive = dir.Path() + std::string(MAX_PATH - dir.Path().size(), 'x');
    CapturedLog log;
    EXPECT_EQ(ERROR_FILENAME_EXCED_RANGE, Check(drive.c_str(), dir.Path()));
    EXPECT_TRUE(isSystemError);
    EXPECT_EQ(std::vector<std::string>{"UTisRO()::c"}, LogLines(log));
}

TEST_F(UTisROTest, MissingPathThatCanBeCreatedGivesZeroAndIsRemovedAgain)
{
    CapturedLog log;
    EXPECT_EQ(0, Check("C:", dir.File("newdir")));
    EXPECT_FALSE(PathExists(dir.File("newdir")));
    EXPECT_EQ(std::vector<std::string>{"UTisRO()::d"}, LogLines(log));
}

TEST_F(UTisROTest, AMissingPathWithMissingParentsCanBeWrittenWhenTheyCanBeCreated)
{
    // The medium's install directory on a fresh system: C:\ZEV\ISDN while C:\ZEV is missing too.
    for (const char* path : {"ZEV\\ISDN", "ZEV\\ISDN\\", "a\\b\\c"}) {
        SCOPED_TRACE(path);
        CapturedLog log;
        EXPECT_EQ(0, Check("C:", dir.File(path)));
        EXPECT_FALSE(isSystemError);
        // Looking at the topmost directory is enough, since a directory left inside would have
        // kept it from being removed.
        EXPECT_FALSE(PathExists(dir.File("ZEV")));  // every directory of the test is gone again
        EXPECT_FALSE(PathExists(dir.File("a")));
        EXPECT_EQ(std::vector<std::string>{"UTisRO()::d"}, LogLines(log));
    }
}

TEST_F(UTisROTest, MissingPathThatCannotBeCreatedGivesTheSystemError)
{
    // A file where a parent directory would have to be made: the parents made before it are
    // removed again.
    CreateDirectoryA(dir.File("a").c_str(), nullptr);
    dir.Write("a\\file", "x");
    // Every row fails with a system error, so the flag is true and the letter is e, whether the
    // cause is the parent, the name, its length or the drive.
    const struct { std::string path; int error; } cases[] = {
        {dir.File("a\\file\\sub"), ERROR_PATH_NOT_FOUND},
        {dir.File("new\\bad<name"), ERROR_INVALID_NAME},  // "new" was made, and is removed again
        {dir.File("new\\" + std::string(MAX_PATH, 'x')), ERROR_FILENAME_EXCED_RANGE},
        {"Q:\\ZEV\\ISDN", ERROR_PATH_NOT_FOUND},  // a drive that does not exist
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CapturedLog log;
        EXPECT_EQ(c.error, Check("C:", c.path));
        EXPECT_TRUE(isSystemError);
        EXPECT_EQ(std::vector<std::string>{"UTisRO()::e"}, LogLines(log));
        EXPECT_FALSE(PathExists(dir.File("new")));
    }
    CapturedLog log;
    EXPECT_NE(0, UTisRO("C:", "", nullptr));  // a blank path cannot be created; no out needed
}

// ---- UTcopyDriveLetter -----------------------------------------------------------------------

TEST(UTcopyDriveLetter, GivesThePathTheSourcesDrive)
{
    // out is path with the drive of source, and logged is the drive found there. A source that is
    // null or has no drive leaves path unchanged and logs an empty text. A path without a drive
    // gains one, and the letter's case is taken over as it is in source.
    struct Case { const char* path; const char* source; const char* out; const char* logged; } cases[] = {
        {"D:\\IDriver", "C:\\WINDOWS", "C:\\IDriver", "C:"},
        {"D:\\IDriver", "\\WINDOWS", "D:\\IDriver", ""},
        {"\\IDriver\\x.sys", "E:\\", "E:\\IDriver\\x.sys", "E:"},
        {"D:\\a.b", "c:", "c:\\a.b", "c:"},
        {"D:\\IDriver", nullptr, "D:\\IDriver", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CapturedLog log;
        char path[64];
        strcpy(path, c.path);
        UTcopyDriveLetter(path, sizeof path, c.source);
        EXPECT_STREQ(c.out, path);
        EXPECT_EQ(std::vector<std::string>{std::string("UTcopyDriveLetter(), SourceDrive: \"") + c.logged + "\""},
                  LogLines(log));
    }
}

TEST(UTcopyDriveLetter, AResultThatDoesNotFitLeavesThePath)
{
    char buffer[12] = "\\IDrive";   // 7 characters; with a drive it needs 10 bytes
    // The size passed decides, not the array behind it: 8 bytes are refused although the array has
    // 12.
    UTcopyDriveLetter(buffer, 8, "C:\\x");
    EXPECT_STREQ("\\IDrive", buffer);
    // Just enough: 2 characters for the drive, 7 for the path and 1 for the closing zero.
    UTcopyDriveLetter(buffer, 10, "C:\\x");
    EXPECT_STREQ("C:\\IDrive", buffer);
}

TEST(UTcopyDriveLetter, APathWhosePartsDoNotFitIsLeftWhole)
{
    // A name of 300 characters does not fit the name part: rebuilt from a cut name the path
    // would be another, shorter one.
    std::string longPath = "D:\\IDriver\\" + std::string(300, 'n');
    std::vector<char> path(longPath.begin(), longPath.end());
    // The copied characters have no closing zero until this adds them. With 512 bytes for a path
    // of 311 characters the buffer is large enough, so the path is left alone because of its name
    // part.
    path.resize(512, '\0');
    UTcopyDriveLetter(path.data(), path.size(), "C:\\WINDOWS");
    EXPECT_EQ(longPath, path.data());
}

}  // namespace
