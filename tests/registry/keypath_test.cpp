// Whether one key path names another key or a key below it.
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

}  // namespace
