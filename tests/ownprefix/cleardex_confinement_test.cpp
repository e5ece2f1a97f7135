// The clean-up program never deletes from the system: a crafted uninstall list whose directory
// is the Windows directory, the system directory, the drivers directory, the 16-bit system
// directory or a parent of them (the drive's root) deletes nothing, even when it names the
// system's own files; and the recorded parents beside the list are never a directory of the
// system. The lists name real files of the system, so each test runs in a prefix of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cleardexrun.h"
#include "support/testutil.h"

using zevtest::ScratchDir;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string WindowsDir()
{
    char dir[MAX_PATH] = "";
    GetWindowsDirectoryA(dir, sizeof dir);
    return dir;
}

std::string SystemDir()
{
    char dir[MAX_PATH] = "";
    GetSystemDirectoryA(dir, sizeof dir);
    return dir;
}

// Runs a copy of the clean-up program in folder with the switches of the removal of everything
// and the list given (line 1 first); its exit code and log.
struct CleanUpRun {
    DWORD exitCode = 99;
    std::string log;
};
CleanUpRun RunWithList(const ScratchDir& folder, const std::vector<std::string>& list)
{
    std::string text;
    for (const std::string& line : list) text += line + "\r\n";
    zevtest::WriteFile(folder.File("_ZEVDEL.TXT"), text);
    EXPECT_TRUE(CopyFileA(zevtest::ClearDexProgram().c_str(), folder.File("clear.dex").c_str(), FALSE));
    std::string line = folder.File("clear.dex") + "  -list -Delete -rmdir -log";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    CleanUpRun run;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "clear.dex did not start: " << GetLastError();
        return run;
    }
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 30000));
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    run.log = zevtest::ReadText(folder.File("_ZEVDEL.LOG"));
    return run;
}

// The system's files the lists name, each with its content before the run.
struct SystemFile {
    std::string path, content;
};
std::vector<SystemFile> SystemFiles()
{
    std::vector<SystemFile> files;
    for (const std::string& path : {WindowsDir() + "\\win.ini", WindowsDir() + "\\system.ini", SystemDir() + "\\kernel32.dll",
                                    SystemDir() + "\\capi2032.dll", SystemDir() + "\\drivers\\mountmgr.sys"}) {
        EXPECT_TRUE(zevtest::PathExists(path)) << path;
        files.push_back({path, zevtest::ReadFile(path)});
    }
    return files;
}

TEST(ClearDexConfinement, ListInADirectoryOfTheSystemDeletesNothing)
{
    const std::string windows = WindowsDir(), system = SystemDir();
    const std::string directories[] = {
        windows, windows + "\\", "C:\\WINDOWS", system, system + "\\drivers", windows + "\\system", windows + "\\.\\system32",
        windows + "\\system32\\..\\system32", "C:\\", "C:",
    };
    const std::vector<SystemFile> files = SystemFiles();
    for (const std::string& directory : directories) {
        SCOPED_TRACE(directory);
        ScratchDir folder("confinement");
        std::vector<std::string> list = {directory};
        for (const SystemFile& file : files) list.push_back(file.path);
        CleanUpRun run = RunWithList(folder, list);
        EXPECT_EQ(3u, run.exitCode) << run.log;
        EXPECT_TRUE(Has(run.log, "\nno directory to delete from in line 1 ('" + directory + "'): nothing done\ndone\n"))
            << run.log;
        for (const SystemFile& file : files) EXPECT_TRUE(file.content == zevtest::ReadFile(file.path)) << file.path;
        EXPECT_TRUE(zevtest::PathExists(folder.File("_ZEVDEL.TXT"))) << "not even the list is deleted";
    }
}

// A list of a directory below the Windows directory (an install directory may lie there) still
// deletes nothing outside it, and a recorded parent that is a directory of the system is kept.
TEST(ClearDexConfinement, ParentsBesideTheListAreNeverTheSystemsDirectories)
{
    const std::string below = WindowsDir() + "\\zevtest-install";
    ASSERT_TRUE(CreateDirectoryA(below.c_str(), nullptr));
    zevtest::WriteFile(below + "\\zevcapi.dll", "a file of the software");
    ScratchDir folder("confinement-parents");
    zevtest::WriteFile(folder.File("_ZEVDEL.DIR"), WindowsDir() + "\r\n");
    const std::vector<SystemFile> files = SystemFiles();
    std::vector<std::string> list = {below, below + "\\zevcapi.dll"};
    for (const SystemFile& file : files) list.push_back(file.path);

    CleanUpRun run = RunWithList(folder, list);

    EXPECT_EQ(0u, run.exitCode) << run.log;
    EXPECT_FALSE(zevtest::PathExists(below));
    for (const SystemFile& file : files) EXPECT_TRUE(file.content == zevtest::ReadFile(file.path)) << file.path;
    EXPECT_TRUE(Has(run.log, "\nkept (not a parent of the directory): " + WindowsDir() + "\n")) << run.log;
    // The removal's copy goes after the run (so that the scratch folder can go).
    for (int waited = 0; waited < 200 && zevtest::PathExists(folder.File("clear.dex")); ++waited) Sleep(100);
    EXPECT_FALSE(zevtest::PathExists(folder.File("clear.dex")));
    EXPECT_TRUE(zevtest::WaitForNoClearDex(20000));
}

}  // namespace
