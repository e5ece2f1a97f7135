// The test medium's replaced message texts: what a test puts in is what the program reads.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "infra/environment.h"
#include "infra/msglookup.h"
#include "support/testmedium.h"

namespace {

using zevtest::ReplaceIndyTexts;
using zevtest::TestMedium;

TEST(TestMediumOverrides, ReplacedTextsAreWhatTheLookupReturnsAndOthersStay)
{
    const std::string longText(600, 'x');
    // The three cases are a plain text, one with quotes, a backslash and bytes above 0x7F, which
    // must come back unchanged, and one of 600 characters.
    TestMedium medium(WinNT40, zevtest::DemoSetupIni(),
                      {{5548, "ZEVPMTEST"},
                       {5541, "[CreateGroup(\"%s\")] C:\\ZEV \xe4\xf6\xfc\xdf"},
                       {5538, longText}});
    EXPECT_STREQ("ZEVPMTEST", GetStringByID(5548));
    EXPECT_STREQ("[CreateGroup(\"%s\")] C:\\ZEV \xe4\xf6\xfc\xdf", GetStringByID(5541));
    EXPECT_EQ(longText, GetStringByID(5538)) << "a long text goes on in continuation lines";
    EXPECT_STREQ("[DeleteItem(\"%s\")]", GetStringByID(5547)) << "an entry not replaced stays";
}

// The constructor reports the unknown ID itself as a non-fatal failure. The macro passes when the
// block gives exactly one such failure containing this text.
TEST(TestMediumOverrides, AnIdOutsideIndyFailsTheTest)
{
    // 5540 is a language text ([deutsch], [english]), not an entry of [indy].
    EXPECT_NONFATAL_FAILURE({ TestMedium medium(WinNT40, zevtest::DemoSetupIni(), {{5540, "Autostart"}}); },
                            "cannot replace message 5540");
}

TEST(TestMediumOverrides, ReplacesOnlyInIndyAndDropsTheOldContinuations)
{
    // ID 7 stands in both sections and 9 in [english] alone, so a replacement that ignored section
    // borders would show. The first line names [indy] inside a comment, which must not open the
    // section.
    const std::string source =
        "; a comment naming [indy]\r\n"
        "[indy]\r\n"
        "  7  \"old \" 1 ; comment\r\n"
        "\"continued\"\r\n"
        "; between\r\n"
        "\"and more\"\r\n"
        "8  \"eight\"\r\n"
        "[english]\r\n"
        "7  \"language seven\"\r\n"
        "9  \"nine\"\r\n";
    std::vector<unsigned> failed;
    // The length 3 is needed: from a plain literal the string would end at the zero and hold just
    // "a".
    std::string result = ReplaceIndyTexts(source, {{7, "new \"7\"\n"}, {9, "nine"}, {8, std::string("a\0b", 3)}}, &failed);
    EXPECT_EQ("; a comment naming [indy]\r\n"
              "[indy]\r\n"
              "7  \"new \\\"7\\\"\\n\" ; replaced by the test\r\n"
              "; between\r\n"
              "8  \"eight\"\r\n"
              "[english]\r\n"
              "7  \"language seven\"\r\n"
              "9  \"nine\"\r\n",
              result);
    EXPECT_EQ((std::vector<unsigned>{8, 9}), failed) << "8: a zero cannot be written; 9: not in [indy]";
}

}  // namespace
