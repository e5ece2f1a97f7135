// The removal of the installed software after its last controller: the files outside the install
// directory (backups put back, shared files kept, the replacements that wait for a restart
// taken back), the install directory's parents that the installation created, and what the
// user is told. The system's directories are scratch folders (the overridden directories of the
// program); the delayed moves of Windows NT are the prefix's own, so each test runs in a prefix
// of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "infra/environment.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "support/regscratch.h"
#include "support/scratchkey.h"
#include "support/testmedium.h"
#include "support/testutil.h"
#include "sysconfig/removal.h"
#include "sysconfig/uninstall.h"

using zevtest::ScratchDir;
using zevtest::ScriptedUser;
using zevtest::TestMedium;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A medium with a file for each directory outside the install directory: the CAPI library with
// a backup (and shared with other CAPI software, as the keep section says), the maker's two
// libraries (the configuration library shared), the driver, the INI file with a backup.
const char kSetupIni[] =
    "[Setup]\r\nOS=winnt\r\nDriver=sys\r\nCardType=R3pci\r\nIDriver=C:\\ZEV\\ISDN\r\n"
    "Sections=Drv,WinSys32,Win,Programs\r\n\r\n"
    "[Drv]\r\nr3cbase.sys=r3cbase.sys,1,0,0,0,0,0,\r\n"
    "[WinSys32]\r\ncapi2032.dll=capi2032.dll,1,0,0,0,1,0,\r\nzevcfg.dll=zevcfg.dll,1,0,0,0,0,0,\r\n"
    "zevhard.dll=zevhard.dll,1,0,0,0,0,0,\r\n"
    "[Win]\r\nzevcapi.ini=zevcapi.ini,1,0,0,0,1,0,\r\n"
    "[Programs]\r\nsetup.exe=setup.exe,1,0,0,0,0,0,\r\n";
const char kInf[] =
    "[R3pci.KeepFiles]\r\ncapi2032.dll\r\nzevcfg.dll\r\n\r\n"
    "[ZEV.Files]\r\nr3cbase.sys\r\ncapi2032.dll\r\nzevcfg.dll\r\nzevhard.dll\r\nzevcapi.ini\r\nsetup.exe\r\n";

const char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kPending[] = "PendingFileRenameOperations";

// The system's directories of the program, the install directory and the medium, in scratch
// folders; the controller info object read from the medium.
class Installed {
public:
    explicit Installed(int osId = WinNT40)
        : m_Windows("windows-" + Name()), m_Install("install-" + Name()), m_Medium(osId, kSetupIni)
    {
        m_Medium.Dir().Write("r3pciset.inf", kInf);
        CreateDirectoryA(SystemDir().c_str(), nullptr);
        CreateDirectoryA(DriversDir().c_str(), nullptr);
        OverrideSystemDirectories(m_Windows.Path().c_str(), SystemDir().c_str());
        EXPECT_EQ(1, m_Medium.Read());
        CopyText(Info().szInstallPath, sizeof Info().szInstallPath, InstallDir().c_str());
    }
    CControllerInfo& Info() { return m_Medium.Info(); }
    std::string WindowsDir() const { return m_Windows.Path().substr(0, m_Windows.Path().size() - 1); }
    std::string SystemDir() const { return m_Windows.Path() + "system32"; }
    std::string DriversDir() const { return SystemDir() + "\\drivers"; }
    std::string InstallDir() const { return m_Install.Path().substr(0, m_Install.Path().size() - 1); }
    std::string Log() const { return m_Medium.Log().Text(); }
    const TestMedium& Medium() const { return m_Medium; }

private:
    static std::string Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
    zevtest::VendorLibraries m_Libraries;
    zevtest::Simulation m_Simulation{"[Config]\r\nRegistry=0\r\n"};
    ScratchDir m_Windows, m_Install;
    TestMedium m_Medium;
};

void Write(const std::string& path, const std::string& content) { zevtest::WriteFile(path, content); }
bool Exists(const std::string& path) { return zevtest::PathExists(path); }

// The delayed moves of the prefix as source and target pairs (targets without their "!").
std::vector<std::string> PendingMoves()
{
    zevtest::RawValue value = zevtest::QueryRawValue(kSessionManager, kPending);
    std::vector<std::string> texts;
    if (!value.exists) return texts;
    for (size_t at = 0; at < value.bytes.size();) {
        size_t end = value.bytes.find('\0', at);
        if (end == std::string::npos) end = value.bytes.size();
        texts.push_back(value.bytes.substr(at, end - at));
        at = end + 1;
    }
    while (texts.size() % 2 != 0 && texts.back().empty()) texts.pop_back();
    return texts;
}

std::string Nt(const std::string& path) { return "\\??\\" + path; }

// The files of the installation outside the install directory go; the ones it replaced come back
// from their backups, as they were before the first installation; the library that other CAPI
// software shares stays where there is no backup of it. The install directory is not touched:
// its files are the clean-up program's.
TEST(RemoveFilesOutsideInstallDir, DeletesRestoresAndKeepsTheSharedLibrary)
{
    Installed machine;
    const std::string sys = machine.SystemDir(), win = machine.WindowsDir();
    Write(machine.DriversDir() + "\\r3cbase.sys", "the product's driver");
    Write(sys + "\\capi2032.dll", "the product's CAPI library");
    Write(sys + "\\capi2032.zev", "the system's own CAPI library");
    ASSERT_TRUE(SetFileAttributesA((sys + "\\capi2032.zev").c_str(), FILE_ATTRIBUTE_READONLY));
    Write(sys + "\\zevcfg.dll", "the maker's configuration library");
    Write(sys + "\\zevhard.dll", "the maker's hardware library");
    Write(sys + "\\kernel32.dll", "the system's own library");
    Write(win + "\\zevcapi.ini", "the product's INI file");
    Write(machine.InstallDir() + "\\setup.exe", "the installed setup");

    std::string atRestart;
    RemoveFilesOutsideInstallDir(&atRestart);

    EXPECT_EQ("", atRestart);
    EXPECT_FALSE(Exists(machine.DriversDir() + "\\r3cbase.sys"));
    EXPECT_EQ("the system's own CAPI library", zevtest::ReadFile(sys + "\\capi2032.dll"));
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_READONLY),
              GetFileAttributesA((sys + "\\capi2032.dll").c_str()) & FILE_ATTRIBUTE_READONLY) << "as it was";
    EXPECT_FALSE(Exists(sys + "\\capi2032.zev"));
    EXPECT_EQ("the maker's configuration library", zevtest::ReadFile(sys + "\\zevcfg.dll"));
    EXPECT_FALSE(Exists(sys + "\\zevhard.dll"));
    EXPECT_TRUE(Exists(sys + "\\kernel32.dll"));
    EXPECT_FALSE(Exists(win + "\\zevcapi.ini")) << "no backup: the installation brought it";
    EXPECT_TRUE(Exists(machine.InstallDir() + "\\setup.exe"));
    SetFileAttributesA((sys + "\\capi2032.dll").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A second installation left its files in temporary files that replace the targets at the next
// restart (and the backup of a target in use, made in the same restart): the removal takes those
// replacements back (otherwise the restart would bring the files back) and deletes the temporary
// files, in every directory of the copy list, the install directory too. Another program's
// delayed moves stay as they were.
TEST(RemoveFilesOutsideInstallDir, TakesBackTheReplacementsThatWaitForTheRestartOnNt)
{
    const struct {
        const char* what;
        bool otherMoves;
    } cases[] = {{"only the installation's", false}, {"beside another program's", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Installed machine;
        const std::string sys = machine.SystemDir(), install = machine.InstallDir();
        const std::string oursInSystem = sys + "\\ZEV1a2f.tmp", oursInInstall = install + "\\ZEVc0.tmp",
                          oursStray = machine.DriversDir() + "\\ZEVffff.TMP", otherTemp = sys + "\\OTH1.tmp",
                          userFile = install + "\\ZEVnotes.tmp";
        for (const std::string& file : {oursInSystem, oursInInstall, oursStray, otherTemp, userFile}) Write(file, "x");
        // A file in use that the installation replaced is backed up in the same restart.
        Write(sys + "\\capi2032.dll", "the CAPI library in use");
        std::string moves = Nt(sys + "\\capi2032.dll") + std::string("\0!", 2) + Nt(sys + "\\capi2032.zev") + '\0';
        moves += Nt(oursInSystem) + std::string("\0!", 2) + Nt(sys + "\\zevhard.dll") + '\0';
        if (c.otherMoves) moves += Nt(otherTemp) + std::string("\0!", 2) + Nt(sys + "\\other.dll") + '\0';
        moves += Nt(oursInInstall) + std::string("\0!", 2) + Nt(install + "\\setup.exe") + '\0';
        if (c.otherMoves) moves += Nt(sys + "\\old.dll") + std::string("\0", 1);   // a deletion: empty target
        moves += '\0';
        ASSERT_TRUE(zevtest::SetRawValue(kSessionManager, kPending, REG_MULTI_SZ, moves));

        std::string atRestart;
        RemoveFilesOutsideInstallDir(&atRestart);

        for (const std::string& file : {oursInSystem, oursInInstall, oursStray}) EXPECT_FALSE(Exists(file)) << file;
        EXPECT_TRUE(Exists(otherTemp));
        EXPECT_TRUE(Exists(userFile)) << "not a name of the copy engine";
        EXPECT_TRUE(Exists(sys + "\\capi2032.dll")) << "the move onto its backup goes, the file stays (shared)";
        if (c.otherMoves) {
            EXPECT_EQ((std::vector<std::string>{Nt(otherTemp), "!" + Nt(sys + "\\other.dll"), Nt(sys + "\\old.dll"), ""}),
                      PendingMoves());
        } else {
            EXPECT_FALSE(zevtest::QueryRawValue(kSessionManager, kPending).exists) << "the value goes when it is empty";
        }
        zevtest::DeleteRawValue(kSessionManager, kPending);
    }
}

// The Windows 95 family keeps its replacements in the restart rename file: the lines of the
// installation's temporary files go, and the section with them when nothing else is in it.
TEST(RemoveFilesOutsideInstallDir, TakesBackTheReplacementsOfTheRestartRenameFileOn95)
{
    Installed machine(Win98);
    const std::string sys = machine.SystemDir(), wininit = machine.WindowsDir() + "\\wininit.ini";
    Write(sys + "\\ZEV12.tmp", "x");
    Write(sys + "\\OTH3.tmp", "x");
    Write(wininit, "[Rename]\r\n" + sys + "\\zevhard.dll=" + sys + "\\ZEV12.tmp\r\n" + sys + "\\other.dll=" + sys +
                       "\\OTH3.tmp\r\n");
    std::string atRestart;
    RemoveFilesOutsideInstallDir(&atRestart);
    EXPECT_FALSE(Exists(sys + "\\ZEV12.tmp"));
    EXPECT_TRUE(Exists(sys + "\\OTH3.tmp"));
    char value[MAX_PATH] = "";
    GetPrivateProfileStringA("Rename", (sys + "\\other.dll").c_str(), "", value, sizeof value, wininit.c_str());
    EXPECT_EQ(sys + "\\OTH3.tmp", value);
    GetPrivateProfileStringA("Rename", (sys + "\\zevhard.dll").c_str(), "(none)", value, sizeof value, wininit.c_str());
    EXPECT_STREQ("(none)", value);
}

// A file that is in use cannot go now: Windows deletes it at its next start, and the removal
// tells the user which (message 1072), after the clean-up program's own box.
TEST(RemoveInstalledSoftware, FilesInUseAreRemovedAtTheRestartAndTheUserIsTold)
{
    Installed machine;
    const std::string library = machine.SystemDir() + "\\zevhard.dll";
    Write(library, "the maker's hardware library");
    HANDLE held = CreateFileA(library.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    ScriptedUser user;
    user.Answer(kIdOk);  // the medium holds no clean-up program: 1070
    user.Answer(kIdOk);  // 1072

    RemoveInstalledSoftware(nullptr);
    CloseHandle(held);

    ASSERT_EQ(2u, user.Boxes().size());
    EXPECT_TRUE(Has(user.Boxes()[0].text, "clear.dex")) << user.Boxes()[0].text;
    char expected[1024];
    FormatMessageArgs(expected, sizeof expected, GetStringByID(1072), {library.c_str()});
    EXPECT_EQ(expected, user.Boxes()[1].text);
    EXPECT_TRUE(Exists(library));
    EXPECT_EQ((std::vector<std::string>{Nt(library), ""}), PendingMoves());
    zevtest::DeleteRawValue(kSessionManager, kPending);
}

// ---- the install directory's parents

// The installation notes the parents it makes for the install directory and records the
// outermost in the software key, where the removal reads it; a later installation that made
// nothing keeps the first one's record.
TEST(CreatedParents, TheOutermostMadeIsRecordedOnce)
{
    Installed machine;
    ScratchDir root("parents-" + std::string("TheOutermostMadeIsRecordedOnce"));
    const std::string outer = root.Path() + "ZEV", install = outer + "\\ISDN\\Files";
    CopyText(machine.Info().szInstallPath, sizeof machine.Info().szInstallPath, install.c_str());
    zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, machine.Info().RegSoft);

    NoteCreatedParents(install.c_str());
    RecordCreatedParents();
    EXPECT_EQ(outer, RecordedCreatedParent());

    NoteCreatedParents((root.Path() + "Other\\Dir").c_str());
    RecordCreatedParents();
    EXPECT_EQ(outer, RecordedCreatedParent()) << "the first record stays";
    zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, machine.Info().RegSoft);
}

// The list beside the uninstall list names the parents from the install directory's outwards,
// up to the recorded one; a recorded directory that is no parent of the install directory, or a
// directory of the system, gives no list.
TEST(CreatedParents, ListOfTheParentsForTheCleanUpProgram)
{
    Installed machine;
    const std::string list = machine.WindowsDir() + "\\_ZEVDEL.DIR";
    CopyText(machine.Info().szInstallPath, sizeof machine.Info().szInstallPath, "C:\\ZEV\\ISDN\\Files");
    const struct {
        const char* what;
        std::string outermost;
        bool written;
        std::string lines;
    } cases[] = {
        {"two parents", "C:\\ZEV", true, "C:\\ZEV\\ISDN\r\nC:\\ZEV\r\n"},
        {"one parent", "C:\\ZEV\\ISDN\\", true, "C:\\ZEV\\ISDN\r\n"},
        {"none recorded", "", true, ""},
        {"the install directory itself", "C:\\ZEV\\ISDN\\Files", false, ""},
        {"no parent of it", "C:\\ZEVX", false, ""},
        {"the drive", "C:\\", false, ""},
        {"the Windows directory", machine.WindowsDir(), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(list, "an old list");
        EXPECT_EQ(c.written, WriteCreatedParentsList(c.outermost.c_str()));
        EXPECT_EQ(c.lines, zevtest::ReadFile(list));
        EXPECT_EQ(!c.lines.empty(), Exists(list)) << "no list is left without parents";
    }
}

// ---- the directory of the uninstall list

// The clean-up program deletes below the list's directory: never a root, a directory of the
// system or one of their parents.
TEST(UninstallList, TheSystemsDirectoriesAreNoDirectoryToDeleteFrom)
{
    Installed machine;
    const std::string win = machine.WindowsDir(), sys = machine.SystemDir();
    const struct {
        std::string dir;
        bool allowed;
    } cases[] = {
        {"C:\\ZEV\\ISDN", true},
        {sys + "\\ZEV", true},
        {"C:\\", false},
        {"C:", false},
        {"\\\\server\\share", false},
        {"\\\\server\\share\\ZEV", true},
        {win, false},
        {win + "\\", false},
        {sys, false},
        {machine.DriversDir(), false},
        {win + "\\SYSTEM", false},
        {win.substr(0, win.rfind('\\')), false},   // a parent of the Windows directory
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        EXPECT_EQ(c.allowed, IsDirectoryToDeleteFrom(c.dir.c_str()));
    }
}

// An installation into a directory of the system (which the install path page refuses now, but
// an older setup did not) gives no uninstall list: nothing of the system is handed to the
// clean-up program, and an old list does not stay for it either.
TEST(UninstallList, NoListWhoseDirectoryIsTheSystems)
{
    Installed machine;
    for (const std::string& dir : {machine.SystemDir(), machine.WindowsDir(), std::string("C:\\")}) {
        SCOPED_TRACE(dir);
        Write(machine.WindowsDir() + "\\_ZEVDEL.TXT", "an old list");
        CopyText(machine.Info().szInstallPath, sizeof machine.Info().szInstallPath, dir.c_str());
        EXPECT_FALSE(WriteUninstallList(true));
        EXPECT_FALSE(Exists(machine.WindowsDir() + "\\_ZEVDEL.TXT"));
        EXPECT_TRUE(Has(machine.Log(), "ist kein Verzeichnis, aus dem gel\xf6scht werden darf!")) << machine.Log();
    }
}

}  // namespace
