// The copy engine on a disk that is full: drive S: is a small volume of this test's own (a
// tmpfs of 16 KB, scripts/small-drive.sh), filled but for nothing. A copy and an expansion onto
// it fail with -5 (the disk is full), and the file that was there before stays as it was, with
// no temporary file left beside it.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "infra/environment.h"
#include "infra/filecopy.h"
#include "infra/fileutil.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "support/testutil.h"

namespace {

using zevtest::ReadFile;
using zevtest::WriteFile;

const std::string kSmallDrive = "S:\\";
const std::string kFixtures = ZEV_BINARY_DIR "\\testdata\\filecopy\\";
const char kMessageTable[] = "[indy]\r\n2020 \"ZEV\"\r\n[english]\r\n31 \"Copying file:\"\r\n32 \"to:\"\r\n";

CObjEntry MakeEntry(const std::string& source, const std::string& target, bool packed)
{
    CObjEntry entry;
    CopyText(entry.section, sizeof entry.section, "Files");
    CopyText(entry.sourceName, sizeof entry.sourceName, source.c_str());
    CopyText(entry.targetName, sizeof entry.targetName, target.c_str());
    entry.packed = entry.expand = packed;
    return entry;
}

TEST(CopyEngine, FullDiskGivesMinus5ForTheCopyAndTheExpansion)
{
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(kSmallDrive.c_str()))
        << "drive S: is made by scripts/small-drive.sh: run through ctest";
    zevtest::CapturedLog log;
    zevtest::ScratchDir medium;
    WriteFile(medium.File("ZEVstr.bin"), kMessageTable);
    ASSERT_TRUE(CopyFileA((kFixtures + "driver.sys").c_str(), medium.File("a.sys").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((kFixtures + "driver.sy_").c_str(), medium.File("a.sy_").c_str(), FALSE));
    std::string oldProgramDir = GetProgramDir();
    SetProgramDir(medium.Path().c_str());
    SetOsId(WinNT40);
    g_ControllerList = new CControllerInfo;
    CopyText(g_ControllerList->szInstallPath, sizeof g_ControllerList->szInstallPath, kSmallDrive.c_str());

    // The files of before, then the rest of the drive filled.
    WriteFile(kSmallDrive + "copied.sys", "the copied file of before");
    WriteFile(kSmallDrive + "expanded.sys", "the expanded file of before");
    std::string filler(4096, 'f');
    for (int i = 0; i < 8; ++i) WriteFile(kSmallDrive + "filler" + std::to_string(i), filler);
    ULARGE_INTEGER free = {};
    ASSERT_TRUE(GetDiskFreeSpaceExA(kSmallDrive.c_str(), &free, nullptr, nullptr));
    ASSERT_LT(free.QuadPart, 4431u) << "the drive is not full enough for the test";

    struct Case { const char* what; CObjEntry entry; const char* before; } cases[] = {
        {"system copy", MakeEntry("a.sys", "copied.sys", false), "the copied file of before"},
        {"expansion", MakeEntry("a.sy_", "expanded.sys", true), "the expanded file of before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CopyDiskFull, CopyFileEx(nullptr, &c.entry, false));
        EXPECT_EQ(c.before, ReadFile(kSmallDrive + c.entry.targetName));
        for (const std::string& name : zevtest::FilesIn(kSmallDrive)) EXPECT_EQ(std::string::npos, name.find(".tmp")) << name;
    }
    EXPECT_EQ(5554, g_LastFileError);

    delete g_ControllerList;
    g_ControllerList = nullptr;
    ReleaseStringRing();
    SetProgramDir(oldProgramDir.c_str());
}

}  // namespace
