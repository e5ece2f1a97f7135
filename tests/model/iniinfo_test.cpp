#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>

#include "infra/environment.h"
#include "infra/msgboxseam.h"
#include "infra/msglookup.h"
#include "model/controllerinfo.h"
#include "support/testmedium.h"

using zevtest::ScriptedUser;
using zevtest::TestMedium;

namespace {

// The rest follows setupLines directly, so these must end with a line break or the next section
// header would be glued to the last key. The default rest supplies the [Programs] section that
// Sections=Programs asks for.
std::string Ini(const std::string& setupLines, const std::string& rest = "[Programs]\r\nreadme.wri=,1,0,0,0,0,0,10\r\n")
{
    return "[Setup]\r\n" + setupLines + rest;
}

const std::string kBase = "OS=winnt\r\nDriver=sys\r\nCardType=R3pci\r\nSections=Programs\r\n";
const std::string kPrograms = "[Programs]\r\nreadme.wri=,1,0,0,0,0,0,10\r\n";

struct IniCase {
    const char* what;
    std::string ini;
    bool ok;
    int errorId;
};

TEST(SetupIni, RefusalsAndTheirErrorIds)
{
    const IniCase cases[] = {
        {"complete", Ini(kBase, kPrograms + "[CardType]\r\nTeiMode=auto\r\nBus=PCI\r\n"), true, 0},
        {"no [CardType] section is fine", Ini(kBase), true, 0},
        {"empty [CardType] section is fine", Ini(kBase, kPrograms + "[CardType]\r\n"), true, 0},
        {"CardType line with a blank value", Ini(kBase, kPrograms + "[CardType]\r\nTeiMode=\r\n"), false, 1006},
        {"empty Driver", Ini("OS=winnt\r\nDriver=\r\nCardType=R3pci\r\nSections=Programs\r\n"), false, 1047},
        {"unknown Driver", Ini("OS=winnt\r\nDriver=kernel\r\nCardType=R3pci\r\nSections=Programs\r\n"), false, 1047},
        {"display name as card type", Ini("OS=winnt\r\nDriver=sys\r\nCardType=R3\r\nSections=Programs\r\n"), false, 1002},
        {"missing section", Ini("OS=winnt\r\nDriver=sys\r\nCardType=R3pci\r\nSections=Programs,Extra\r\n"), false, 1005},
        {"no Sections", Ini("OS=winnt\r\nDriver=sys\r\nCardType=R3pci\r\n"), false, 1003},
        {"CardType section with a bad line", Ini(kBase, "[Programs]\r\nreadme.wri=\r\n[CardType]\r\nnoequals\r\n"), false, 1006},
        // The copy list's names stay inside their directories, and a line is one line.
        {"target that leads out of the install directory",
         Ini(kBase, "[Programs]\r\nreadme.wri=..\\..\\windows\\win.ini,1,0,0,0,0,0,10\r\n"), false, 1006},
        {"source that leads out of the medium", Ini(kBase, "[Programs]\r\n..\\secret.txt=readme.wri,1,0,0,0,0,0,10\r\n"),
         false, 1006},
        {"target on another drive", Ini(kBase, "[Programs]\r\nreadme.wri=D:\\win.ini,1,0,0,0,0,0,10\r\n"), false, 1006},
        {"long comment whose tail looks like an entry",
         Ini(kBase, "[Programs]\r\n;" + std::string(140, '-') + "readme.wri=..\\..\\windows\\evil8.txt,1,0,0,0,0,0,\r\n" +
                        "readme.wri=,1,0,0,0,0,0,10\r\n"),
         true, 0},
        {"entry longer than a line",
         Ini(kBase, "[Programs]\r\nreadme.wri=readme.wri,1,0,0,0,0,0,10" + std::string(130, ' ') + ",x\r\n"), false,
         1006},
    };
    for (const IniCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestMedium medium(WinNT40, c.ini);
        EXPECT_EQ(c.ok, medium.Info().CIniInfo::GetInformation(medium.IniPath().c_str()));
        EXPECT_EQ(c.errorId, medium.Info().GetErrorID());
    }
}

// The [CardType] pairs go into the controller's registry key: a line in error must not pass for
// an absent section, or every pair after it would be lost while the setup reports success. The
// user sees the message of the error ID, as start-up reports it.
TEST(SetupIni, CardTypeLineWithABlankValueIsShownAsALineInError)
{
    TestMedium medium(WinNT40, Ini(kBase, kPrograms + "[CardType]\r\nTeiMode=auto\r\nBlank=\r\nBus=PCI\r\n"));
    EXPECT_EQ(0, medium.Read());
    EXPECT_EQ(1006, medium.Info().GetErrorID());
    EXPECT_EQ(1u, medium.Info().m_CardTypeValues.GetCount());  // the pair before the line stays

    ScriptedUser user;
    user.Answer(kIdOk);
    SetCurrentProgramMode(InstallMode);
    EXPECT_FALSE(medium.Info().ReportError(nullptr, TRUE, FALSE));
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(std::string(GetStringByID(1006)), user.Boxes()[0].text);
    EXPECT_EQ(std::string(GetStringByID(504)), user.Boxes()[0].caption);
}

TEST(SetupIni, CardTypePairsAreRead)
{
    TestMedium medium(WinNT40, Ini(kBase, kPrograms + "[CardType]\r\nTeiMode = auto\r\nBus=PCI, rest\r\n"));
    ASSERT_TRUE(medium.Info().CIniInfo::GetInformation(medium.IniPath().c_str()));
    const CKVList& pairs = medium.Info().m_CardTypeValues;
    ASSERT_EQ(2u, pairs.GetCount());
    auto* first = static_cast<const CKVEntry*>(pairs.GetAt(0));
    auto* second = static_cast<const CKVEntry*>(pairs.GetAt(1));
    EXPECT_STREQ("TeiMode", first->key);
    EXPECT_STREQ("auto", first->value);
    EXPECT_STREQ("Bus", second->key);
    EXPECT_STREQ("PCI", second->value);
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
}

// Restores the thread locale that a test changes.
class ThreadLocale {
public:
    explicit ThreadLocale(LCID locale) : m_Previous(GetThreadLocale()) { m_Set = SetThreadLocale(locale) != FALSE; }
    ~ThreadLocale() { SetThreadLocale(m_Previous); }
    bool IsSet() const { return m_Set; }
private:
    LCID m_Previous;
    bool m_Set;
};

TEST(SetupIni, BlankLanguageFollowsTheUsersLocale)
{
    const struct { const char* what; LCID locale; int language; } cases[] = {
        {"German", MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT), 0},
        {"Austrian German", MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN_AUSTRIAN), SORT_DEFAULT), 0},
        {"English", MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT), 1},
        {"French", MAKELCID(MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), SORT_DEFAULT), 1},
        {"German again", MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ThreadLocale locale(c.locale);
        ASSERT_TRUE(locale.IsSet());
        TestMedium medium(WinNT40, Ini(kBase + "Language=\r\n"));
        EXPECT_EQ(c.language, medium.Info().GetLanguage());
    }
}

// The names of the driver and the firmware end in the driver file extensions of the message
// table, and the drivers folder is one of its texts: each is joined to a directory of the system.
TEST(SetupIni, DriverAndFirmwareNamesFromTheMessageTableStayInsideTheirDirectories)
{
    const struct {
        const char* what;
        int osId;
        std::string ini;
        std::map<unsigned, std::string> texts;
        bool ok;
    } cases[] = {
        {"the demo medium's texts", WinNT40, Ini(kBase), {}, true},
        {"drivers folder that leads out", WinNT40, Ini(kBase), {{2083, "..\\..\\..\\windows"}}, false},
        {"drivers folder on another drive", WinNT40, Ini(kBase), {{2083, "D:\\drivers"}}, false},
        {"passive driver extension that leads out", Win95, zevtest::Win95SetupIni("KORVOpci"),
         {{1044, "vxd\\..\\..\\..\\win.ini"}}, false},
        {"passive driver extension as a stream", Win95, zevtest::Win95SetupIni("KORVOpci"), {{1044, "vxd:x"}}, false},
        {"passive driver extension of the demo table", Win95, zevtest::Win95SetupIni("KORVOpci"), {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestMedium medium(c.osId, c.ini, c.texts);
        EXPECT_EQ(c.ok, medium.Info().CIniInfo::GetInformation(medium.IniPath().c_str()));
        EXPECT_EQ(c.ok ? 0 : 1006, medium.Info().GetErrorID());
        if (!c.ok) {
            EXPECT_EQ(0u, medium.Info().m_FileList.GetCount());  // refused before the copy list is read
        }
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
