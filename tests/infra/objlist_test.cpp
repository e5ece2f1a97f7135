// The copy list: its line fields, the file sizes, the driver variants of a passive controller,
// and the target directories.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "infra/environment.h"
#include "infra/lists.h"
#include "infra/textutil.h"
#include "listsmodel.h"
#include "support/testutil.h"

namespace {

// Feeds lines of setup.ini to the copy list and checks the entries they become, the errors of
// refused lines, the added driver entries and the target directories. Each test builds its own
// CObjList and scans text into it, directly or through FillListFromFile, then reads the entries
// back by index or as a flat vector. Tests of driver variants and target directories first need a
// controller info object, because the OS id, the driver kind and the install path come from there.
// The card type must be set on the list before the scan, since the scan itself adds the variants.
class CopyList : public zevtest::ListsModel {
protected:
    // The cast is unchecked and holds because the lists here are CObjList objects with CObjEntry
    // elements. Callers read the entry while the list is still alive.
    const CObjEntry* Entry(const CObjList& list, unsigned index)
    {
        return static_cast<const CObjEntry*>(list.GetAt(index));
    }
};

TEST_F(CopyList, SourceOnlyLineTakesTheDefaultsAndTheSourceSize)
{
    dir.Write("setup.dll", std::string(37, 'x'));
    CObjList list;
    // The blanks around the name must not end up in it, and nothing after the equals sign means no
    // target name, so the source name serves for both.
    ASSERT_TRUE(list.ScanLine("Files", " setup.dll =\n"));
    const CObjEntry* e = Entry(list, 0);
    ASSERT_NE(nullptr, e);
    EXPECT_STREQ("Files", e->section);
    EXPECT_STREQ("setup.dll", e->sourceName);
    EXPECT_STREQ("setup.dll", e->targetName);
    EXPECT_EQ(1, e->number);
    EXPECT_FALSE(e->packed || e->expand || e->readOnly || e->backup || e->verify);
    EXPECT_EQ(37, e->size);
    // 16 is the code of an entry that comes straight from a line; the driver variants further down
    // carry 6, 3 or 0 instead.
    EXPECT_EQ(16, e->protocolCode);
}

// The source is joined to the program's directory and the target to its target directory: a
// name that leads out of them makes the list not valid, before the source is even measured.
TEST_F(CopyList, NamesThatLeadOutOfTheirDirectoryFailWith1006)
{
    // The first seven lines have a bad target, the next two a bad source, and the last has no
    // source at all.
    const char* const lines[] = {
        "readme.wri=..\\..\\windows\\win.ini,1,0,0,0,0,0,\n",
        "readme.wri=..\\..\\..\\..\\..\\..\\..\\windows\\win.ini\n",
        "readme.wri=C:\\windows\\win.ini\n",
        "readme.wri=\\windows\\win.ini\n",
        "readme.wri=win.ini:stream\n",
        "readme.wri=...\\win.ini\n",
        "readme.wri=con\n",
        "..\\..\\boot.ini=boot.ini\n",
        "C:\\boot.ini=boot.ini\n",
        "=readme.wri\n",
    };
    // The source exists, so a refusal of the first seven lines cannot come from a missing file.
    dir.Write("readme.wri", "0123456789");
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        // A log for each line, so that the message of an earlier one cannot satisfy the check.
        // This test makes no controller info object, so no message table holds on to this
        // shorter-lived log.
        zevtest::CapturedLog log;
        CObjList list;
        EXPECT_FALSE(list.ScanLine("Files", line));
        EXPECT_EQ(1006, list.GetError());
        EXPECT_EQ(0u, list.GetCount());
        EXPECT_TRUE(log.Contains("Dateiname nicht zul\xe4ssig: '"));
    }
}

TEST_F(CopyList, GivenSizeWinsOverTheFile)
{
    dir.Write("a.dll", "0123456789");
    CObjList list;
    // The fields after the equals sign are target, number, five flags and size. The file has 10
    // bytes, so 99 can only come from the eighth field.
    ASSERT_TRUE(list.ScanLine("Files", "a.dll=b.dll,2,1,1,1,1,1,99\n"));
    const CObjEntry* e = Entry(list, 0);
    EXPECT_STREQ("b.dll", e->targetName);
    EXPECT_EQ(2, e->number);
    EXPECT_TRUE(e->packed && e->expand && e->readOnly && e->backup && e->verify);
    EXPECT_EQ(99, e->size);
}

TEST_F(CopyList, RequiredFileThatIsMissingFailsWith1004)
{
    CObjList list;
    // The seventh field marks the file as required. With 1 the missing source refuses the line and
    // adds no entry; with 0, as in the next list, the entry is kept with size 0 and no error.
    EXPECT_FALSE(list.ScanLine("Files", "gone.dll=,,,,,,1\n"));
    EXPECT_EQ(1004, list.GetError());
    EXPECT_EQ(0u, list.GetCount());

    CObjList relaxed;
    ASSERT_TRUE(relaxed.ScanLine("Files", "gone.dll=,,,,,,0\n"));
    EXPECT_EQ(0, Entry(relaxed, 0)->size);
    EXPECT_EQ(0, relaxed.GetError());

    CObjList zeroSize;  // a required file whose given size is 0
    dir.Write("here.dll", "0123456789");
    // The file has 10 bytes, yet the given 0 is not replaced by them: a size field that is present
    // counts, even when it is 0.
    EXPECT_FALSE(zeroSize.ScanLine("Files", "here.dll=,,,,,,1,0\n"));
    EXPECT_EQ(1004, zeroSize.GetError());
}

// Without a size field the size is the source's. A required file must be readable for it: one
// that no one may read now refuses the list as a missing one does. Any other file takes the size
// its folder gives (it only weighs the file in the progress) and is not opened for it; a folder
// of the source's name is no file in either case.
TEST_F(CopyList, TheSourceSizeOfARequiredFileIsTakenByReadingItOthersFromTheFolder)
{
    dir.Write("held.dll", std::string(37, 'x'));
    CreateDirectoryA(dir.File("folder.dll").c_str(), nullptr);
    // Share mode 0 keeps every other open for reading out while this handle lives, but the folder
    // still lists the file with its 37 bytes.
    HANDLE held = CreateFileA(dir.File("held.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    const struct { const char* line; bool accepted; int size; } cases[] = {
        {"held.dll=,,,,,,1\n", false, 0},
        {"held.dll=,,,,,,0\n", true, 37},
        {"folder.dll=,,,,,,1\n", false, 0},
        {"folder.dll=,,,,,,0\n", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        zevtest::CapturedLog log;
        CObjList list;
        ASSERT_EQ(c.accepted, list.ScanLine("Files", c.line));
        EXPECT_EQ(c.accepted ? 0 : 1004, list.GetError());
        if (c.accepted) {
            EXPECT_EQ(c.size, Entry(list, 0)->size);
        }
        // Size 0 stands for "no size found": both refused lines and the accepted folder log the
        // message, and only the held file that is not required goes without it.
        EXPECT_EQ(c.size == 0, log.Contains("Datei des Mediums fehlt oder ist nicht lesbar: '"));
    }
    // Share mode 0 also blocks deletion, so the handle must be closed before the scratch folder
    // can be cleared.
    CloseHandle(held);
}

TEST_F(CopyList, LineWithoutEqualsFailsWith1006)
{
    CObjList list;
    EXPECT_FALSE(list.ScanLine("Files", "a.dll, 1\n"));
    EXPECT_EQ(1006, list.GetError());
    EXPECT_EQ(0u, list.GetCount());
}

TEST_F(CopyList, ReadsSectionsAndSumsTheSizes)
{
    dir.Write("a.dll", std::string(100, 'a'));
    dir.Write("b.sys", std::string(20, 'b'));
    // readme.txt is never written; its given size of 5 makes the file unnecessary. The sum is 100
    // + 5 + 20 = 125, and b.sys has index 2 because the sections are read in the order of the
    // list.
    dir.Write("setup.ini",
              "[Setup]\nSections=Files,WinSys\n"
              "[Files]\na.dll=\nreadme.txt=,,,,,,,5\n"
              "[WinSys]\nb.sys=\n");
    CObjList list;
    ASSERT_TRUE(list.FillListFromFile(dir.File("setup.ini").c_str(), "Files,WinSys"));
    ASSERT_EQ(3u, list.GetCount());
    EXPECT_STREQ("WinSys", Entry(list, 2)->section);
    EXPECT_EQ(125, list.GetSizeOfAllFiles());
    EXPECT_TRUE(log.Contains("CObjList::GetSizeOfAllFiles 125\n"));
    EXPECT_TRUE(log.Contains("CObjList::ScanLine 'a.dll=\n"));
}

TEST_F(CopyList, ConstructionAndDestructionAreLogged)
{
    { CObjList list; }
    // The base class is constructed first and destroyed last. The inner braces end the list's life
    // before the log is checked.
    EXPECT_TRUE(log.Contains("CList\nCObjList\n~CObjList\n~CList\n"));
}

// ---- driver variants of a passive controller

struct Variant {
    std::string section, target;
    int code;
};

// Copies the three fields that tell variants apart into strings, in list order, so that one
// matcher can check content, order and count together.
std::vector<Variant> Variants(const CObjList& list)
{
    std::vector<Variant> out;
    for (CListNode* n = list.GetFirstNode(); n; n = n->next) {
        auto* e = static_cast<const CObjEntry*>(n->element);
        out.push_back({e->section, e->targetName, e->protocolCode});
    }
    return out;
}

MATCHER_P3(IsEntry, section, target, code, "")
{
    return arg.section == section && arg.target == target && arg.code == code;
}

TEST_F(CopyList, PassiveCardTypeAddsDriverVariantsOnNT)
{
    // The OS and the driver kind must be set before the first ScanLine, which picks the variant's
    // section and file name from them.
    CControllerInfo& info = MakeControllerInfo(WinNT40);
    info.m_DriverKind = CIniInfo::DriverSys;
    CObjList list;
    list.SetCardType(27);  // kpcibase
    // The given sizes spare the test the source files. With a card type set, the target is turned
    // to lower case while the source name keeps its case.
    ASSERT_TRUE(list.ScanLine("Files", "KPCIBASE.TR6=,,,,,,,11\n"));
    ASSERT_TRUE(list.ScanLine("Files", "kpcibase.usa=,,,,,,,12\n"));
    ASSERT_TRUE(list.ScanLine("Files", "kpcibase.sys=,,,,,,,13\n"));
    ASSERT_TRUE(list.ScanLine("Files", "Other.DLL=,,,,,,,14\n"));
    using ::testing::ElementsAre;
    // The extension decides the code: .tr6 gives 6, .usa gives 3 and .sys gives 0. Each variant
    // directly follows its entry, and other.dll matches no driver file and gets none.
    EXPECT_THAT(Variants(list), ElementsAre(IsEntry("Files", "kpcibase.tr6", 16),
                                            IsEntry("Drv", "kpcibase.sys", 6),
                                            IsEntry("Files", "kpcibase.usa", 16),
                                            IsEntry("Drv", "kpcibase.sys", 3),
                                            IsEntry("Files", "kpcibase.sys", 16),
                                            IsEntry("Drv", "kpcibase.sys", 0),
                                            IsEntry("Files", "other.dll", 16)));
    // The variant keeps the source and the numbers of its entry.
    const CObjEntry* variant = Entry(list, 1);
    EXPECT_STREQ("KPCIBASE.TR6", variant->sourceName);
    EXPECT_EQ(11, variant->size);
    EXPECT_EQ(11 + 11 + 12 + 12 + 13 + 13 + 14, list.GetSizeOfAllFiles());  // variants count too
}

TEST_F(CopyList, DriverVariantsFollowTheProtocolOrder)
{
    MakeControllerInfo(WinNT40).m_DriverKind = CIniInfo::DriverSys;
    CObjList list;
    // The line names the files in the order 3, 0, 6, so the expected order cannot come from the
    // text. The names are found inside a longer target, whatever their case.
    list.SetCardType(27);
    // A target that names all three files gets the variants in the order 6, 0, 3.
    ASSERT_TRUE(list.ScanLine("Files", "all.bin=KPCIBASE.USA_kpcibase.sys_kpcibase.tr6,,,,,,,5\n"));
    using ::testing::ElementsAre;
    EXPECT_THAT(Variants(list), ElementsAre(IsEntry("Files", "kpcibase.usa_kpcibase.sys_kpcibase.tr6", 16),
                                            IsEntry("Drv", "kpcibase.sys", 6),
                                            IsEntry("Drv", "kpcibase.sys", 0),
                                            IsEntry("Drv", "kpcibase.sys", 3)));
}

TEST_F(CopyList, DriverVariantDirectoryOnWindows98)
{
    struct Case { int kind; const char* section; const char* target; } cases[] = {
        {CIniInfo::DriverVxd, "WinSys", "kpcibase.vxd"},
        {CIniInfo::DriverWdm, "Drv", "kpcibase.sys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each pass replaces the object and deletes the one before, so the reference must be taken
        // anew.
        CControllerInfo& info = MakeControllerInfo(Win98);
        info.m_DriverKind = c.kind;
        CObjList list;
        list.SetCardType(27);
        ASSERT_TRUE(list.ScanLine("Files", "kpcibase.tr6=,,,,,,,1\n"));
        ASSERT_EQ(2u, list.GetCount());
        EXPECT_STREQ(c.section, Entry(list, 1)->section);
        EXPECT_STREQ(c.target, Entry(list, 1)->targetName);
        // The code follows the .tr6 file alone; the driver kind changes only the directory key and
        // the target name.
        EXPECT_EQ(6, Entry(list, 1)->protocolCode);
    }
}

TEST_F(CopyList, WithoutCardTypeTheTargetKeepsItsCase)
{
    // The name and the driver kind would fit a variant, so the missing card type is the only
    // reason for the single entry.
    MakeControllerInfo(WinNT40).m_DriverKind = CIniInfo::DriverSys;
    CObjList list;
    ASSERT_TRUE(list.ScanLine("Files", "KPCIBASE.TR6=,,,,,,,1\n"));
    ASSERT_EQ(1u, list.GetCount());
    EXPECT_STREQ("KPCIBASE.TR6", Entry(list, 0)->targetName);
}

// A type the table does not know names no driver; targets that end like a known type's driver
// variants (".tr6", ".usa", ".sys") must not take its bare extensions for file names.
TEST_F(CopyList, UnknownCardTypeAddsNoVariants)
{
    MakeControllerInfo(WinNT40).m_DriverKind = CIniInfo::DriverSys;
    CObjList list;
    list.SetCardType(99);
    ASSERT_TRUE(list.ScanLine("Files", "x.tr6=,,,,,,,1\n"));
    ASSERT_TRUE(list.ScanLine("Files", "x.usa=,,,,,,,1\n"));
    ASSERT_TRUE(list.ScanLine("Files", "x.sys=,,,,,,,1\n"));
    using ::testing::ElementsAre;
    EXPECT_THAT(Variants(list), ElementsAre(IsEntry("Files", "x.tr6", 16), IsEntry("Files", "x.usa", 16),
                                            IsEntry("Files", "x.sys", 16)));
}

// ---- target directories

TEST_F(CopyList, TargetDirectoryByKey)
{
    // Longer keys win: "WinSys32" also contains "WinSys" and "Win", yet gives SYSTEM32 on NT. A
    // key without a match falls back to the install path. On Windows 98 both WinSys keys give the
    // system directory, while "Drv" is built from the Windows directory.
    struct Case { int os; const char* key; const char* dir; } cases[] = {
        {WinNT40, "WinSys32", "C:\\WINNT\\SYSTEM32"},
        {WinNT40, "WinSys", "C:\\WINNT\\SYSTEM"},
        {WinNT40, "Win", "C:\\WINNT"},
        {WinNT40, "Drv", "C:\\WINNT\\SYSTEM32\\drivers"},
        {WinNT40, "Files", "C:\\Programme\\ZEV"},
        {WinNT40, "win", "C:\\Programme\\ZEV"},             // case-sensitive
        {WinNT40, "MyWinSysFiles", "C:\\WINNT\\SYSTEM"},    // substring
        {WinNT40, "DrvWin", "C:\\WINNT"},                   // "Win" is tested before "Drv"
        {Win98, "WinSys", "C:\\WINDOWS\\SYSTEM"},
        {Win98, "WinSys32", "C:\\WINDOWS\\SYSTEM"},
        {Win98, "Drv", "C:\\WINDOWS\\SYSTEM32\\drivers"},
        {Win98, "Win", "C:\\WINDOWS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CControllerInfo& info = MakeControllerInfo(c.os);
        CopyText(info.szInstallPath, sizeof info.szInstallPath, "C:\\Programme\\ZEV");
        if (c.os == WinNT40)
            OverrideSystemDirectories("C:\\WINNT", "C:\\WINNT\\SYSTEM32");
        else
            OverrideSystemDirectories("C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM");
        // The overrides come first, so that the fetch takes them and not the directories of the
        // machine running the test.
        FetchSystemDirectories();
        CObjEntry entry;
        CopyText(entry.section, sizeof entry.section, c.key);
        char buffer[255];
        CObjList list;
        ASSERT_TRUE(list.GetTargetDir(&entry, sizeof buffer, buffer));
        EXPECT_STREQ(c.dir, buffer);
    }
}

TEST_F(CopyList, TargetDirectoryIsCutToTheBuffer)
{
    CControllerInfo& info = MakeControllerInfo(WinNT40);
    CopyText(info.szInstallPath, sizeof info.szInstallPath, "C:\\Programme\\ZEV");
    CObjEntry entry;
    CopyText(entry.section, sizeof entry.section, "Files");
    char buffer[8];
    memset(buffer, 'z', sizeof buffer);
    CObjList list;
    // Size 5 leaves room for four characters and the final zero, so the cut path still counts as
    // success. The 'z' at index 5 shows that nothing is written past the given size.
    ASSERT_TRUE(list.GetTargetDir(&entry, 5, buffer));
    EXPECT_STREQ("C:\\P", buffer);
    EXPECT_EQ('z', buffer[5]);
    // With size 0 not even the final zero fits, so the call fails instead of cutting.
    EXPECT_FALSE(list.GetTargetDir(&entry, 0, buffer));
    EXPECT_FALSE(list.GetTargetDir(nullptr, sizeof buffer, buffer));
}

TEST_F(CopyList, TargetPathJoinsDirectoryAndTargetName)
{
    CControllerInfo& info = MakeControllerInfo(WinNT40);
    CopyText(info.szInstallPath, sizeof info.szInstallPath, "C:\\Programme\\ZEV");
    OverrideSystemDirectories("C:\\WINNT", "C:\\WINNT\\SYSTEM32");
    FetchSystemDirectories();
    CObjList list;
    // Source and target differ here, so the path shows which name is joined to the directory.
    ASSERT_TRUE(list.ScanLine("Files", "a.dl_=a.dll,,,,,,,1\n"));
    ASSERT_TRUE(list.ScanLine("WinSys", "b.dll=,,,,,,,1\n"));
    char buffer[255];
    ASSERT_TRUE(list.GetTargetPath(0, sizeof buffer, buffer));
    EXPECT_STREQ("C:\\Programme\\ZEV\\a.dll", buffer);
    ASSERT_TRUE(list.GetTargetPath(1, sizeof buffer, buffer));
    EXPECT_STREQ("C:\\WINNT\\SYSTEM\\b.dll", buffer);
    // Index 2 is one past the last of the two entries.
    EXPECT_FALSE(list.GetTargetPath(2, sizeof buffer, buffer));
    EXPECT_FALSE(list.GetTargetPath(0, 0, buffer));
}

}  // namespace
