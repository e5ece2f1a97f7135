/*
 * Checks how setup.ini is read into the controller information. Each test composes the text of a
 * setup.ini, hands it to a TestMedium and reads it with GetInformation, then compares the getters,
 * the error id or the log. The later tests look at what is derived from those values: the
 * language, the driver extension and the proposed driver directory. A medium takes one successful
 * read, so tests that need other contents build a new one.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "infra/environment.h"
#include "infra/msglookup.h"
#include "model/controllerinfo.h"
#include "support/testmedium.h"

using zevtest::TestMedium;

namespace {

// The rest follows setupLines directly, so these must end with a line break or the next section
// header would be glued to the last key. The default rest supplies the [Programs] section that
// Sections=Programs asks for.
std::string Ini(const std::string& setupLines, const std::string& rest = "[Programs]\r\nreadme.wri=,1,0,0,0,0,0,10\r\n")
{
    return "[Setup]\r\n" + setupLines + rest;
}

// A complete [Setup] body that ends with a line break, so further keys can be appended and still
// land in [Setup].
const std::string kBase = "OS=winnt\r\nDriver=sys\r\nCardType=R3pci\r\nSections=Programs\r\n";

struct IniCase {
    const char* what;
    std::string ini;
    bool ok;
    int errorId;
};

TEST(SetupIni, RefusalsAndTheirErrorIds)
{
    // Each refusal differs from the complete file in the part its label names. A section listed in
    // Sections must exist, hence 1005 for Extra. The [CardType] section may be absent, but a line
    // without an equals sign in it is refused with 1006.
    const IniCase cases[] = {
        {"complete", Ini(kBase), true, 0},
        {"no [CardType] section is fine", Ini(kBase), true, 0},
        {"empty Driver", Ini("OS=winnt\r\nDriver=\r\nCardType=R3pci\r\nSections=Programs\r\n"), false, 1047},
        {"unknown Driver", Ini("OS=winnt\r\nDriver=kernel\r\nCardType=R3pci\r\nSections=Programs\r\n"), false, 1047},
        {"display name as card type", Ini("OS=winnt\r\nDriver=sys\r\nCardType=R3\r\nSections=Programs\r\n"), false, 1002},
        {"missing section", Ini("OS=winnt\r\nDriver=sys\r\nCardType=R3pci\r\nSections=Programs,Extra\r\n"), false, 1005},
        {"no Sections", Ini("OS=winnt\r\nDriver=sys\r\nCardType=R3pci\r\n"), false, 1003},
        {"CardType section with a bad line", Ini(kBase, "[Programs]\r\nreadme.wri=\r\n[CardType]\r\nnoequals\r\n"), false, 1006},
    };
    for (const IniCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestMedium medium(WinNT40, c.ini);
        // The qualified name calls the reader of CIniInfo itself, even if the class of the object
        // overrides it, so only the setup.ini part is under test.
        EXPECT_EQ(c.ok, medium.Info().CIniInfo::GetInformation(medium.IniPath().c_str()));
        EXPECT_EQ(c.errorId, medium.Info().GetErrorID());
    }
}

TEST(SetupIni, EnumeratedAndPlainValues)
{
    // The columns are the expected numbers. OS gives 1 for win95, 2 for winnt and 3 for Win98, and
    // "win95 winnt" gives 1; Driver gives 1 for vxd, 2 for sys and 3 for WDM, in either case.
    // Transparent and Stretch are 1 unless the file says 0.
    const struct { const char* lines; int os, kind, cardType, transparent, stretch; } cases[] = {
        {"OS=WinNT 4.0\r\nDriver=WDM\r\nCardType=korvopci\r\n", 2, 3, 27, 1, 1},
        {"OS=win95 winnt\r\nDriver=vxd\r\nCardType=R3pci\r\nTransparent=0\r\n", 1, 1, 36, 0, 1},
        {"Driver=sys\r\nCardType=R3pci\r\nStretch=0\r\n", 1, 2, 36, 1, 0},   // missing OS: win95
        {"OS=Win98\r\nDriver=SYS\r\nCardType=E5\r\n", 3, 2, 16, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // The medium runs as Windows NT in every row, so the differing OS results come from the
        // file and not from the running system.
        TestMedium medium(WinNT40, Ini(std::string(c.lines) + "Sections=Programs\r\n"));
        ASSERT_TRUE(medium.Info().CIniInfo::GetInformation(medium.IniPath().c_str()));
        EXPECT_EQ(c.os, medium.Info().GetIniOS());
        EXPECT_EQ(c.kind, medium.Info().GetDriverKind());
        EXPECT_EQ(c.cardType, medium.Info().GetSetupCardType());
        EXPECT_EQ(c.transparent, medium.Info().m_Transparent);
        EXPECT_EQ(c.stretch, medium.Info().m_Stretch);
    }
}

TEST(SetupIni, DefaultsAndOptionBits)
{
    TestMedium medium(WinNT40, Ini(kBase));
    ASSERT_TRUE(medium.Info().CIniInfo::GetInformation(medium.IniPath().c_str()));
    EXPECT_STREQ("C:\\IDriver", medium.Info().m_IDriver);
    EXPECT_STREQ("ZEV", medium.Info().GetProgGroup());
    EXPECT_STREQ("ZEV ISDN-Controller", medium.Info().GetManuClass());
    EXPECT_FALSE(medium.Info().IsDebugMode());
    EXPECT_TRUE(medium.Log().Contains("ACHTUNG m_Debug ist nicht gesetzt!"));
    EXPECT_TRUE(medium.Log().Contains("IDriver: 'C:\\IDriver'"));
    EXPECT_TRUE(medium.Log().Contains("AddInfo0: 0"));

    // 435 is 256 + 128 + 32 + 16 + 3. The 64 is absent, which is why bit 6 is the only option
    // expected to be off.
    TestMedium bits(WinNT40, Ini(kBase + "AddInfo0=435\r\nDebug=1\r\nClassInstaller=x.dll,Entry\r\n"));
    ASSERT_TRUE(bits.Info().CIniInfo::GetInformation(bits.IniPath().c_str()));
    // 435 = 0x1B3: protocol list 3, server edition, log file, bit 7, bit 8
    EXPECT_EQ(3, bits.Info().GetProtocolVariant());
    EXPECT_TRUE(bits.Info().IsServerEdition());
    EXPECT_TRUE(bits.Info().IsLogFileEnabled());
    EXPECT_FALSE(bits.Info().IsAddInfo0Bit6());
    EXPECT_TRUE(bits.Info().IsAddInfo0Bit7());
    EXPECT_TRUE(bits.Info().IsAddInfo0Bit8());
    EXPECT_TRUE(bits.Info().IsDebugMode());
    EXPECT_TRUE(bits.Info().HasClassInstaller());
}

TEST(SetupIni, SecondReadOfTheCopyListIsRefused)
{
    TestMedium medium(WinNT40, Ini(kBase));
    ASSERT_TRUE(medium.Info().CIniInfo::GetInformation(medium.IniPath().c_str()));
    // Created after the first read, so the single recorded box belongs to the second one. The
    // answer is queued before that read because the box appears during it.
    zevtest::ScriptedUser user;
    user.Answer(kIdOk);
    EXPECT_FALSE(medium.Info().CIniInfo::GetInformation(medium.IniPath().c_str()));
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ("#1111", user.Boxes()[0].text);
    EXPECT_EQ("Error", user.Boxes()[0].caption);
}

// The language is known as soon as the medium exists, without a call of GetInformation. Each block
// ends the life of its medium before the next one is built.
TEST(SetupIni, LanguageOfTheMessageTable)
{
    {
        TestMedium medium(WinNT40, Ini(kBase + "Language=Deutsch\r\n"));
        EXPECT_EQ(0, medium.Info().GetLanguage());
        EXPECT_STREQ("deutsch", medium.Info().GetLanguageName(0));
        EXPECT_STREQ("deutsch", medium.Info().GetLanguageName(7));  // the last name again
    }
    {
        TestMedium medium(WinNT40, Ini(kBase + "Language=ENGLISH\r\n"));
        EXPECT_EQ(1, medium.Info().GetLanguage());
    }
    {
        // Blank: the language of the user's locale; German gives 0, every other language 1.
        TestMedium medium(WinNT40, Ini(kBase));
        // The expected value is worked out from the locale of the running thread, so the test
        // holds on a German system and on others.
        LANGID primary = PRIMARYLANGID(LANGIDFROMLCID(GetThreadLocale()));
        EXPECT_EQ(primary == LANG_GERMAN ? 0 : 1, medium.Info().GetLanguage());
    }
}

TEST(SetupIni, DriverExtension)
{
    TestMedium medium(WinNT40, Ini(kBase));
    ASSERT_TRUE(medium.Info().CIniInfo::GetInformation(medium.IniPath().c_str()));
    char small[8] = "xyz";
    // ".sys" needs five bytes with its terminator, so a stated size of 4 is refused although the
    // array itself has room.
    EXPECT_FALSE(medium.Info().GetDriverExtension(small, 4));
    EXPECT_STREQ("xyz", small);  // nothing written
    char out[16];
    EXPECT_TRUE(medium.Info().GetDriverExtension(out, sizeof out));
    EXPECT_STREQ(".sys", out);
}

TEST(SetupIni, ProposedDirectoryOnAReadOnlyDriveMovesToTheWindowsDrive)
{
    // Z:\sys cannot be written (Linux refuses directories there); the writability test makes
    // its test directory in the drive's current directory.
    if (GetFileAttributesA("Z:\\sys") == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no Z:\\sys";
    TestMedium medium(WinNT40, Ini(kBase + "IDriver=Z:\\sys\\IDriver\r\n"));
    ASSERT_TRUE(medium.Info().CIniInfo::GetInformation(medium.IniPath().c_str()));
    char previous[MAX_PATH];
    // The current directory belongs to the whole process, so it is saved here and put back at the
    // end. The checks in between are EXPECT and not ASSERT, so a failure does not skip the way
    // back.
    GetCurrentDirectoryA(sizeof previous, previous);
    SetCurrentDirectoryA("Z:\\sys");
    SetCurrentProgramMode(KonfigMode);
    EXPECT_STREQ("Z:\\sys\\IDriver", medium.Info().GetIDriverPath());  // only InstallMode moves it
    SetCurrentProgramMode(InstallMode);
    // Only the drive letter changes and the rest of the path stays: with Windows on C: the result
    // is C:\sys\IDriver.
    std::string expected = std::string(1, GetWindowsDir()[0]) + ":\\sys\\IDriver";
    EXPECT_EQ(expected, medium.Info().GetIDriverPath());
    SetCurrentDirectoryA(previous);
}

}  // namespace
