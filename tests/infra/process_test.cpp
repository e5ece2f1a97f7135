#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "infra/environment.h"
#include "infra/process.h"
#include "support/testutil.h"

namespace {

TEST(StartProgram, ACommandLineLongerThanItsBufferIsNotRunCut)
{
    // The command interpreter exists in every prefix; "rem" makes it end at once.
    const std::string start = "C:\\windows\\system32\\cmd.exe /c rem ";
    std::string fits = start + std::string(1023 - start.size(), 'x');
    EXPECT_TRUE(StartProgram(fits.c_str(), SW_HIDE));
    EXPECT_FALSE(StartProgram((fits + "y").c_str(), SW_HIDE));
    EXPECT_FALSE(StartProgram("  ", SW_HIDE));
}

// A program is never looked for: a command line whose program is not given by its full path is
// not run (a bare name would be found in the program's or the current directory first).
TEST(StartProgram, OnlyAProgramGivenByItsFullPathIsStarted)
{
    EXPECT_FALSE(StartProgram("cmd.exe /c rem", SW_HIDE));
    EXPECT_FALSE(StartProgram("system32\\cmd.exe /c rem", SW_HIDE));
    EXPECT_FALSE(StartProgram("\\windows\\system32\\cmd.exe /c rem", SW_HIDE));
    EXPECT_TRUE(StartProgram("\"C:\\windows\\system32\\cmd.exe\" /c rem", SW_HIDE));
    EXPECT_FALSE(StartProgramFile("cmd.exe", "cmd.exe /c rem", SW_HIDE));
}

// Waits up to half a minute for a file with something in it.
bool WrittenInTime(const std::string& path)
{
    for (int waited = 0; waited < 30000; waited += 100) {
        if (!zevtest::ReadFile(path).empty()) return true;
        Sleep(100);
    }
    return false;
}

// A command of the message table runs the program of its directory, named by its full path in
// quotes (the directory may hold a blank), and no program of that name elsewhere.
TEST(StartProgram, ACommandRunsTheProgramOfItsDirectoryInQuotes)
{
    zevtest::ScratchDir dir;
    const std::string system = dir.File("sys tem"), current = dir.File("current");
    for (const std::string& place : {system, current}) {
        CreateDirectoryA(place.c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(ZEV_BINARY_DIR "\\tests\\planted_program.exe", (place + "\\eventvwr.exe").c_str(), FALSE));
    }
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    SetCurrentDirectoryA(current.c_str());
    bool started = StartProgramFrom(system.c_str(), "eventvwr.exe -x", SW_HIDE);
    SetCurrentDirectoryA(previous);
    ASSERT_TRUE(started);
    ASSERT_TRUE(WrittenInTime(system + "\\eventvwr.exe.ran"));
    EXPECT_EQ("\"" + system + "\\eventvwr.exe\" -x", zevtest::ReadFile(system + "\\eventvwr.exe.ran"));
    EXPECT_FALSE(zevtest::PathExists(current + "\\eventvwr.exe.ran"));
    EXPECT_FALSE(StartProgramFrom(system.c_str(), "..\\eventvwr.exe", SW_HIDE));
}

}  // namespace
