// Key paths: joined into fixed buffers whole or not at all, and whether one names another key
// or a key below it.
#include "registry/keypath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KeyPath, AtOrBelowComparesWholePartsWithoutCase)
{
    struct Case {
        const char* path;
        const char* top;
        bool expected;
    };
    const Case cases[] = {
        {"A\\B", "A\\B", true},
        {"a\\b", "A\\B", true},
        {"A\\B\\C", "A\\B", true},
        {"A\\B\\C\\D", "a\\B", true},
        {"A\\BC", "A\\B", false},       // a sibling whose name begins alike
        {"A\\BC\\D", "A\\B", false},
        {"A", "A\\B", false},           // the parent
        {"A\\C", "A\\B", false},
        {"AB", "A", false},
        {"A\\B\\", "A\\B", true},       // empty parts do not count
        {"\\A\\\\B\\C", "A\\B\\", true},
        {"A\\B", "\\A\\B\\", true},
        {"X\\Y", "", true},             // a blank top holds everything
        {"", "A", false},
        {"\xC4\\x", "\xE4", true},      // letters of the code page, other case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " under " + c.top);
        EXPECT_EQ(c.expected, IsKeyPathAtOrBelow(c.path, c.top));
    }
    EXPECT_FALSE(IsKeyPathAtOrBelow(nullptr, "A"));
    EXPECT_FALSE(IsKeyPathAtOrBelow("A", nullptr));
}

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
