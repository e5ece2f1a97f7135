// The status text of the copy dialog: captions and paths on their lines, long paths shortened,
// never more than the text's buffer.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "infra/copystatus.h"

namespace {

// The limit is on the path, not on the result: 40 characters stay whole, but 41 become 20 + 3 + 20
// = 43, longer than before. No shortened path exceeds 43 characters, so 64 bytes are enough here.
TEST(CopyStatus, PathsOver40CharactersKeepTheirFirstAndLast20)
{
    const std::string digits = "0123456789";
    struct Case { std::string path; std::string shown; } cases[] = {
        {"", ""},
        {"C:\\a.dll", "C:\\a.dll"},
        {std::string(40, 'p'), std::string(40, 'p')},
        {digits + digits + "X" + digits + digits, digits + digits + "..." + digits + digits},
        {digits + digits + digits + digits + digits + digits, digits + digits + "..." + digits + digits},  // 60
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char shown[64];
        ShortenStatusPath(c.path.c_str(), shown, sizeof shown);
        EXPECT_EQ(c.shown, shown);
    }
}

TEST(CopyStatus, TextHasCaptionsAndPathsOnTheirLines)
{
    char text[256];
    EXPECT_TRUE(BuildCopyStatusText(text, sizeof text, "Copying file:", "A:\\capi.dl_", "to:",
                                    "C:\\WINNT\\SYSTEM32\\some\\long\\folder\\capi2032.dll"));
    // The second path has 47 characters: its first 20 end in "so", its last 20 are
    // "\folder\capi2032.dll". The last line gets no newline.
    EXPECT_STREQ("Copying file:\nA:\\capi.dl_\nto:\nC:\\WINNT\\SYSTEM32\\so...\\folder\\capi2032.dll", text);
}

TEST(CopyStatus, LongCaptionsAreCutAtTheBufferNeverPastIt)
{
    const std::string caption(250, 'c');
    char text[257];
    memset(text, 'z', sizeof text);
    // The caption, a newline and the 4 characters of the path make 255, which with the zero fills
    // the 256 bytes exactly. The rest is dropped, and false reports the cut.
    EXPECT_FALSE(BuildCopyStatusText(text, 256, caption.c_str(), "A:\\a", caption.c_str(), "B:\\b"));
    EXPECT_EQ(255u, strlen(text));
    EXPECT_EQ(caption + "\nA:\\a", std::string(text));
    // The byte just behind the stated size still has its filling.
    EXPECT_EQ('z', text[256]);

    // One byte has room for the terminating zero only, which must still be written.
    char tiny[1] = {'z'};
    EXPECT_FALSE(BuildCopyStatusText(tiny, sizeof tiny, "a", "b", "c", "d"));
    EXPECT_EQ('\0', tiny[0]);
}

}  // namespace
