// The one handle guard: every handle it takes is closed exactly once, on every way out, and never
// when it was handed on.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>

#include "infra/handle.h"
#include "infra/systemerror.h"
#include "infra/textutil.h"
#include "support/testutil.h"

namespace {

// Handles are small numbers; 0 is "none". Every close is counted by handle.
int g_Closed[8];
struct CountingCloser {
    using Type = int;
    static int None() { return 0; }
    static void Close(int handle) { ++g_Closed[handle]; }
};
using Counted = UniqueHandle<CountingCloser>;

void ResetCounts()
{
    for (int& count : g_Closed) count = 0;
}

TEST(HandleGuard, ClosesWhatItHoldsOnceAndNothingItGaveAway)
{
    ResetCounts();
    {
        Counted none;
        EXPECT_FALSE(none);
        Counted one(1);
        EXPECT_TRUE(one);
        EXPECT_EQ(1, one.Get());
        Counted two(2);
        EXPECT_EQ(2, two.Release());  // handed on: the caller closes it
        EXPECT_FALSE(two);
        Counted three(3);
        three.Reset(4);  // the old handle is closed at once, the new one guarded
        EXPECT_EQ(1, g_Closed[3]);
        Counted five(5);
        *five.Receive() = 6;  // an out parameter: what was held goes first
        EXPECT_EQ(1, g_Closed[5]);
        EXPECT_EQ(6, five.Get());
    }
    EXPECT_EQ(0, g_Closed[0]);
    EXPECT_EQ(1, g_Closed[1]);
    EXPECT_EQ(0, g_Closed[2]);
    EXPECT_EQ(1, g_Closed[4]);
    EXPECT_EQ(1, g_Closed[6]);
}

TEST(HandleGuard, AMovedHandleIsClosedByItsNewGuardOnly)
{
    ResetCounts();
    {
        Counted from(1);
        Counted to(std::move(from));
        EXPECT_FALSE(from);
        Counted other(2);
        other = std::move(to);  // the handle other held is closed, it takes over 1
        EXPECT_EQ(1, g_Closed[2]);
        EXPECT_EQ(0, g_Closed[1]);
        EXPECT_EQ(1, other.Get());
    }
    EXPECT_EQ(1, g_Closed[1]);
}

TEST(HandleGuard, AFileIsClosedWhenItsGuardEnds)
{
    zevtest::ScratchDir dir;
    std::string path = dir.File("held.txt");
    zevtest::WriteFile(path, "held");
    {
        FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        EXPECT_FALSE(DeleteFileA(path.c_str()));  // held without sharing
    }
    EXPECT_TRUE(DeleteFileA(path.c_str()));
    FileHandle missing(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(missing);  // INVALID_HANDLE_VALUE is "none" for files
}

TEST(SystemErrorText, TheSystemsTextCutToItsBufferOrEmpty)
{
    char text[256];
    SystemErrorText(ERROR_FILE_NOT_FOUND, text, sizeof text);
    ASSERT_NE('\0', text[0]);
    char expected[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_FILE_NOT_FOUND, 0,
                   expected, sizeof expected, nullptr);
    EXPECT_STREQ(expected, text);
    EXPECT_TRUE(CutTrailingLineBreaks(text));
    EXPECT_FALSE(CutTrailingLineBreaks(text));
    EXPECT_EQ(std::string(expected).substr(0, strlen(text)), text);

    char small[6];
    SystemErrorText(ERROR_FILE_NOT_FOUND, small, sizeof small);
    EXPECT_LT(strlen(small), sizeof small);
    char none[16] = "stale";
    EXPECT_STREQ("", SystemErrorText(0xE0FFFFFF, none, sizeof none));  // no text for that number
}

// The one line a box or the log shows: the text without its line break, the number itself when
// the system has none.
TEST(SystemErrorText, AsOneLineWithoutItsBreakOrTheNumber)
{
    char text[256], expected[256];
    SystemErrorText(ERROR_SHARING_VIOLATION, expected, sizeof expected);
    CutTrailingLineBreaks(expected);
    EXPECT_STREQ(expected, SystemErrorLine(ERROR_SHARING_VIOLATION, text, sizeof text));
    EXPECT_EQ(nullptr, strchr(text, '\n'));
    EXPECT_STREQ("3774873599", SystemErrorLine(0xE0FFFFFF, text, sizeof text));
    char small[4];
    EXPECT_LT(strlen(SystemErrorLine(0xE0FFFFFF, small, sizeof small)), sizeof small);
}

}  // namespace
