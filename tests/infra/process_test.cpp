#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "infra/process.h"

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

}  // namespace
