// A file in use replaced at the restart of Windows: the copy engine leaves a temporary file and
// the system's delayed move, and the restart (wineboot -r) puts the new file in place. The
// restart acts on the whole prefix, so this runs in a prefix of its own.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "infra/environment.h"
#include "infra/filecopy.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "support/testutil.h"

namespace {

using zevtest::PathExists;
using zevtest::ReadFile;
using zevtest::WriteFile;

// Runs command line and waits for its end; false when it could not be started or failed.
bool RunAndWait(const std::string& commandLine)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ended && code == 0;
}

TEST(RestartReplacement, AFileInUseIsReplacedWhenWindowsRestarts)
{
    zevtest::CapturedLog log;
    zevtest::ScratchDir root;
    const std::string medium = root.Path() + "medium\\";
    const std::string target = root.Path() + "target";
    CreateDirectoryA(medium.c_str(), nullptr);
    CreateDirectoryA(target.c_str(), nullptr);
    WriteFile(medium + "ZEVstr.bin", "[indy]\r\n2020 \"ZEV\"\r\n[english]\r\n31 \"Copying file:\"\r\n32 \"to:\"\r\n");
    WriteFile(medium + "capi.dll", "the new version of the library");
    const std::string targetFile = target + "\\capi.dll";
    WriteFile(targetFile, "the version in use");
    const std::string oldProgramDir = GetProgramDir();
    SetProgramDir(medium.c_str());
    SetOsId(WinNT40);
    g_ControllerList = new CControllerInfo;
    CopyText(g_ControllerList->szInstallPath, sizeof g_ControllerList->szInstallPath, target.c_str());

    // The program that uses the file: here the test itself, holding it open without sharing.
    HANDLE inUse = CreateFileA(targetFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, inUse);
    CObjEntry entry;
    CopyText(entry.section, sizeof entry.section, "Files");
    CopyText(entry.sourceName, sizeof entry.sourceName, "capi.dll");
    CopyText(entry.targetName, sizeof entry.targetName, "capi.dll");
    EXPECT_EQ(CopyDone, CopyFileEx(nullptr, &entry, true));
    CloseHandle(inUse);
    EXPECT_EQ("the version in use", ReadFile(targetFile));

    ASSERT_TRUE(RunAndWait("wineboot.exe -r"));
    EXPECT_EQ("the new version of the library", ReadFile(targetFile));
    // The temporary file was moved, not copied: only the target is left.
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((target + "\\*.tmp").c_str(), &data);
    EXPECT_EQ(INVALID_HANDLE_VALUE, find);
    if (find != INVALID_HANDLE_VALUE) FindClose(find);

    delete g_ControllerList;
    g_ControllerList = nullptr;
    ReleaseStringRing();
    SetProgramDir(oldProgramDir.c_str());
}

// The settings file of the demo medium is copied with a backup; held by a program that lets no
// one read it, it cannot be backed up before the restart: the copy goes on, and the restart
// makes the file in use the backup and puts the new one in its place.
TEST(RestartReplacement, AFileHeldAgainstReadingBecomesItsBackupWhenItIsReplaced)
{
    zevtest::CapturedLog log;
    zevtest::ScratchDir root;
    const std::string medium = root.Path() + "medium\\";
    const std::string target = root.Path() + "target";
    CreateDirectoryA(medium.c_str(), nullptr);
    CreateDirectoryA(target.c_str(), nullptr);
    WriteFile(medium + "ZEVstr.bin", "[indy]\r\n2020 \"ZEV\"\r\n[english]\r\n31 \"Copying file:\"\r\n32 \"to:\"\r\n");
    WriteFile(medium + "zevcapi.ini", "[CAPI]\r\nnew=1\r\n");
    const std::string targetFile = target + "\\zevcapi.ini";
    WriteFile(targetFile, "[CAPI]\r\nold=1\r\n");
    const std::string oldProgramDir = GetProgramDir();
    SetProgramDir(medium.c_str());
    SetOsId(WinNT40);
    g_ControllerList = new CControllerInfo;
    CopyText(g_ControllerList->szInstallPath, sizeof g_ControllerList->szInstallPath, target.c_str());

    HANDLE inUse = CreateFileA(targetFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, inUse);
    CObjEntry entry;
    CopyText(entry.section, sizeof entry.section, "Files");
    CopyText(entry.sourceName, sizeof entry.sourceName, "zevcapi.ini");
    CopyText(entry.targetName, sizeof entry.targetName, "zevcapi.ini");
    entry.backup = true;
    EXPECT_EQ(CopyDone, CopyFileEx(nullptr, &entry, true));
    CloseHandle(inUse);
    EXPECT_EQ("[CAPI]\r\nold=1\r\n", ReadFile(targetFile));
    EXPECT_FALSE(PathExists(target + "\\zevcapi.zev"));

    ASSERT_TRUE(RunAndWait("wineboot.exe -r"));
    EXPECT_EQ("[CAPI]\r\nnew=1\r\n", ReadFile(targetFile));
    EXPECT_EQ("[CAPI]\r\nold=1\r\n", ReadFile(target + "\\zevcapi.zev"));

    delete g_ControllerList;
    g_ControllerList = nullptr;
    ReleaseStringRing();
    SetProgramDir(oldProgramDir.c_str());
}

}  // namespace
