// The file lists of a controller type's INF file: all files of the file sections, and those
// of them that a removal may delete.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "infra/infinfo.h"
#include "listsmodel.h"
#include "support/testutil.h"

namespace {

using Names = std::vector<std::string>;

Names FileNames(const CFNList& list)
{
    Names names;
    // The cast is unchecked: it holds only for lists whose elements are CFname, as in the two file
    // lists of CInfInfo.
    for (CListNode* n = list.GetFirstNode(); n; n = n->next) names.push_back(static_cast<CFname*>(n->element)->fileName);
    return names;
}

// The message table names the file sections "Files,Help" and the keep suffix "Keep"; type 27
// has the key name "KORVOpci".
class InfInformation : public zevtest::ListsModel {
protected:
    void SetUp() override
    {
        ListsModel::SetUp();
        MakeControllerInfo(WinNT40).CardType = 27;
    }
    // The object that belongs to the controller list, where the other tests use a local CInfInfo.
    CInfInfo& Inf() { return g_ControllerList->m_InfInfo; }
};

// There is no keep section here, so tests append their own. kcapi.dll stands in both sections,
// once with ", 1" behind it, so a full read gives four names, two of them equal.
const char kTwoSections[] =
    "[Version]\r\nSignature=\"$CHICAGO$\"\r\n"
    "[Files]\r\nkpcibase.sys\r\nkcapi.dll, 1\r\n"
    "[Help]\r\nreadme.txt\r\nkcapi.dll\r\n";

// Message 2115 may name more sections than fit in 255 characters (a text of continuation
// lines); every one of them is read, none is dropped after a comma.
TEST_F(InfInformation, LongListOfFileSectionsIsReadWhole)
{
    // The keep section is there but empty: GetInformation does not fail for want of it, and
    // nothing is spared, so both lists must equal expected.
    std::string first, rest, inf = "[KORVOpci.Keep]\r\n";
    Names expected;
    for (int i = 0; i < 40; ++i) {
        char name[16];
        snprintf(name, sizeof name, "Sect%03d", i);  // 7 characters and a comma: 255 falls on a comma
        (i < 20 ? first : rest) += std::string(i == 0 ? "" : ",") + name;
        inf += std::string("[") + name + "]\r\n" + name + ".dll\r\n";
        expected.push_back(std::string(name) + ".dll");
    }
    // 40 names of 7 characters and 39 commas make 319 characters: 159 in first and 160 in rest,
    // which begins with a comma so that the two lines join without a gap.
    ASSERT_GT(first.size() + rest.size(), 255u);
    dir.Write("ZEVstr.bin", "[indy]\r\n2106 \"Keep\"\r\n2115 \"" + first + "\"\r\n  \"" + rest +
                                "\"\r\n[english]\r\n1 \"text\"\r\n");
    MakeControllerInfo(WinNT40).CardType = 27;
    dir.Write("kpciset.inf", inf);
    CInfInfo info;
    ASSERT_TRUE(info.GetInformation("kpciset.inf"));
    EXPECT_EQ(expected, FileNames(*info.m_AllFilesList));
    EXPECT_EQ(expected, FileNames(*info.m_KillThemList));
}

TEST_F(InfInformation, MissingInfFileLeavesTheListsEmpty)
{
    CInfInfo inf;
    // A missing file counts as success, unlike a missing section, so true does not tell that any
    // names were read.
    EXPECT_TRUE(inf.GetInformation("none.inf"));
    EXPECT_EQ(0u, inf.m_AllFilesList->GetCount());
    EXPECT_EQ(0u, inf.m_KillThemList->GetCount());
    EXPECT_TRUE(log.Contains("CInfInfo::GetInformation(\"none.inf\")\n"));
}

TEST_F(InfInformation, KeepSectionSparesItsFilesFromTheKillList)
{
    dir.Write("kpciset.inf", std::string(kTwoSections) + "[KORVOpci.Keep]\r\nreadme.txt\r\n");
    CInfInfo inf;
    ASSERT_TRUE(inf.GetInformation("kpciset.inf"));
    // The names follow the order of the sections and then of the lines, and equal names are not
    // merged.
    EXPECT_EQ((Names{"kpcibase.sys", "kcapi.dll", "readme.txt", "kcapi.dll"}), FileNames(*inf.m_AllFilesList));
    EXPECT_EQ((Names{"kpcibase.sys", "kcapi.dll", "kcapi.dll"}), FileNames(*inf.m_KillThemList));
}

TEST_F(InfInformation, OneKeepEntryRemovesOneOfTwoEqualNames)
{
    dir.Write("kpciset.inf", std::string(kTwoSections) + "[KORVOpci.Keep]\r\nkcapi.dll\r\n");
    CInfInfo inf;
    ASSERT_TRUE(inf.GetInformation("kpciset.inf"));
    // The entry from [Files] goes and the one from [Help] stays, so kcapi.dll is still on the kill
    // list. Sparing it wholly would take two keep entries.
    EXPECT_EQ((Names{"kpcibase.sys", "readme.txt", "kcapi.dll"}), FileNames(*inf.m_KillThemList));
}

TEST_F(InfInformation, KeepNameDifferingInCaseKeepsNothing)
{
    // Header and name both differ in case, which separates the two rules: the section is found,
    // but README.TXT does not match readme.txt and all four names stay.
    dir.Write("kpciset.inf", std::string(kTwoSections) + "[korvopci.keep]\r\nREADME.TXT\r\n");
    CInfInfo inf;
    ASSERT_TRUE(inf.GetInformation("kpciset.inf"));  // the header itself matches without regard to case
    EXPECT_EQ(4u, inf.m_KillThemList->GetCount());
}

TEST_F(InfInformation, MissingKeepSectionFailsAndKeepsWhatWasRead)
{
    dir.Write("kpciset.inf", kTwoSections);
    CInfInfo inf;
    // Both lists are filled by then and the kill list is unfiltered: all four names are on it, so
    // the return value alone tells a caller that nothing was spared.
    EXPECT_FALSE(inf.GetInformation("kpciset.inf"));
    EXPECT_EQ(4u, inf.m_AllFilesList->GetCount());
    EXPECT_EQ(4u, inf.m_KillThemList->GetCount());
    EXPECT_TRUE(log.Contains("Suche Sektion:[korvopci.keep]\n"));
    EXPECT_TRUE(log.Contains("FALSE==ourKeepThemList.FillListFromFile()\n"));
}

TEST_F(InfInformation, MissingFileSectionFails)
{
    dir.Write("kpciset.inf", "[Files]\r\na.dll\r\n[KORVOpci.Keep]\r\na.dll\r\n");
    CInfInfo inf;
    // [Help] is missing. The names of [Files] stay in the full list, but the call ends before the
    // kill list gets any, although the keep section is there.
    EXPECT_FALSE(inf.GetInformation("kpciset.inf"));
    EXPECT_EQ((Names{"a.dll"}), FileNames(*inf.m_AllFilesList));
    EXPECT_EQ(0u, inf.m_KillThemList->GetCount());
    EXPECT_TRUE(log.Contains("FALSE==m_AllFilesList.FillListFromFile()\n"));
}

// The names are joined to the install and uninstall directories by the removal: a line that
// leads out of them fails the reading with the list's code for a line that is not valid, and
// is kept in no list.
TEST_F(InfInformation, NameThatLeadsOutOfTheDirectoryFailsWithTheLineError)
{
    const char* const names[] = {"..\\..\\windows\\win.ini", "C:\\windows\\system32\\kernel32.dll", "\\boot.ini",
                                 "capi2032.dll:x"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        for (const char* section : {"Files", "KORVOpci.Keep"}) {
            SCOPED_TRACE(section);
            std::string files = std::string("[Files]\r\na.dll\r\n") + (strcmp(section, "Files") == 0 ? name : "b.dll") +
                                "\r\n[Help]\r\nreadme.txt\r\n[KORVOpci.Keep]\r\n" +
                                (strcmp(section, "Files") == 0 ? "a.dll" : name) + "\r\n";
            dir.Write("kpciset.inf", files);
            CInfInfo inf;
            EXPECT_FALSE(inf.GetInformation("kpciset.inf"));
            EXPECT_EQ(1006, inf.GetListError());
            for (const CFNList* list : {inf.m_AllFilesList, inf.m_KillThemList})
                for (const std::string& kept : FileNames(*list)) EXPECT_EQ(std::string::npos, kept.find('\\')) << kept;
        }
    }
    dir.Write("kpciset.inf", std::string(kTwoSections) + "[KORVOpci.Keep]\r\nreadme.txt\r\n");
    CInfInfo inf;
    EXPECT_TRUE(inf.GetInformation("kpciset.inf"));
    EXPECT_EQ(0, inf.GetListError());
}

TEST_F(InfInformation, SecondCallAppends)
{
    dir.Write("kpciset.inf", std::string(kTwoSections) + "[KORVOpci.Keep]\r\nreadme.txt\r\n");
    ASSERT_TRUE(Inf().GetInformation("kpciset.inf"));
    ASSERT_TRUE(Inf().GetInformation("kpciset.inf"));
    EXPECT_EQ(8u, Inf().m_AllFilesList->GetCount());
    // Each call reads four names and spares one readme.txt: 4 + 4 = 8 in the full list, 3 + 3 = 6
    // in the kill list.
    EXPECT_EQ(6u, Inf().m_KillThemList->GetCount());
}

TEST_F(InfInformation, ConstructionAndDestructionAreLogged)
{
    { CInfInfo inf; }
    EXPECT_TRUE(log.Contains("CInfInfo\n"));
    // The block above has ended, so the destructor has already written its line.
    EXPECT_TRUE(log.Contains("~CInfInfo\n"));
}

}  // namespace
