// The lnkinfo reader's parts that need no link file: the refusal of unsafe paths and the reading
// of lnkinfo's output (the links themselves are read back in the own-prefix tests).
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/lnkinfo.h"

namespace {

using zevtest::LinkFields;
using zevtest::ParseLnkinfoOutput;
using zevtest::ReadLinkWithLnkinfo;

TEST(LnkinfoOutput, RefusesAPathWithASingleQuote)
{
    EXPECT_NONFATAL_FAILURE(
        EXPECT_FALSE(ReadLinkWithLnkinfo("C:\\zevtest\\it's.lnk; rm -rf x '.lnk").read),
        "ReadLinkWithLnkinfo refuses a path with a single quote");
}

// The reading of the output itself: the section's end, values with colons, the exit line.
TEST(LnkinfoOutput, ReadsOnlyTheLinkInformationSectionOfAFinishedRun)
{
    const std::string section =
        "lnkinfo 20181227\n\nLink information:\n"
        "\tIcon index\t\t\t: 7\n"
        "\tVolume label\t\t\t: \n"
        "\tLocal path\t\t\t: C:\\a: b\\c.exe\n"
        "\tDescription\t\t\t: \n"
        "\n"
        "Link target identifier:\n"
        "\t\tName\t\t\t: other.exe\n"
        "\tLocal path\t\t\t: C:\\not\\this.exe\n";
    LinkFields finished = ParseLnkinfoOutput(section + "lnkinfo exit code: 0\n");
    EXPECT_TRUE(finished.read);
    EXPECT_EQ(7, finished.iconIndex);
    EXPECT_EQ("C:\\a: b\\c.exe", finished.localPath);
    EXPECT_EQ("", finished.description);
    EXPECT_FALSE(ParseLnkinfoOutput(section + "lnkinfo exit code: 1\n").read);
    EXPECT_FALSE(ParseLnkinfoOutput(section).read) << "no exit line: the run did not finish";
    EXPECT_FALSE(ParseLnkinfoOutput("lnkinfo 20181227\n\nlnkinfo exit code: 0\n").read) << "no link information";
}

}  // namespace
