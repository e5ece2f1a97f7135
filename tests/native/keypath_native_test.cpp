// Key paths into fixed buffers: a path fits whole or not at all.
#include <gtest/gtest.h>

#include <string>

#include "model/keypath.h"

namespace {

TEST(KeyPath, PartsAreJoinedWithOneBackslash)
{
    char out[64];
    EXPECT_TRUE(JoinKeyPath(out, sizeof out, {"SOFTWARE\\ZEV", "ISDN", "1"}));
    EXPECT_STREQ("SOFTWARE\\ZEV\\ISDN\\1", out);
    EXPECT_TRUE(JoinKeyPath(out, sizeof out, {"Enum\\", "pci"}));  // no second backslash
    EXPECT_STREQ("Enum\\pci", out);
    EXPECT_TRUE(JoinKeyPath(out, sizeof out, {"", "0000", nullptr, " ", "Firmware"}));  // blank parts left out
    EXPECT_STREQ("0000\\Firmware", out);
}

TEST(KeyPath, APathFitsWholeOrNotAtAll)
{
    const struct { size_t size; bool fits; } cases[] = {{12, true}, {11, false}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        char* target = new char[c.size];  // exactly the size given: the sanitizer sees any byte past it
        EXPECT_EQ(c.fits, JoinKeyPath(target, c.size, {"ABCDE", "FGHIJ"}));
        EXPECT_STREQ(c.fits ? "ABCDE\\FGHIJ" : "", target);
        delete[] target;
    }
    char none[1] = {'x'};
    EXPECT_FALSE(JoinKeyPath(none, 0, {"A"}));
    EXPECT_EQ('x', none[0]);  // a buffer of no size is not touched
}

}  // namespace
