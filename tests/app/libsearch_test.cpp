// Where the maker's libraries come from on the systems the program runs on, which have no
// SetDllDirectory (it came with Windows XP SP1): the kernel's lookup plays such a system, and
// the process's library search is the system's own, with the current directory in it. A library
// planted in the current directory is never loaded; the places of the system's search are.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "app/libsearch.h"
#include "infra/environment.h"
#include "infra/librarysearch.h"
#include "infra/msglookup.h"
#include "model/controllerinfo.h"
#include "standins/include/zevvendor.h"
#include "support/testmedium.h"
#include "support/testutil.h"

using zevtest::Simulation;
using zevtest::TestMedium;

namespace {

// The kernel of Windows 95, 98, NT 3.51, 4.0 and 2000: no SetDllDirectoryA, no GetDllDirectoryA.
FARPROC WithoutDllDirectory(const char* name)
{
    if (strcmp(name, "SetDllDirectoryA") == 0 || strcmp(name, "GetDllDirectoryA") == 0) return nullptr;
    return GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
}

// A system without SetDllDirectory for the life of the object; the process's search is the
// system's default (the current directory in it) until then.
class OlderSystem {
public:
    OlderSystem()
    {
        SetDllDirectoryA(nullptr);
        SetKernelFunctionLookup(WithoutDllDirectory);
    }
    ~OlderSystem() { SetKernelFunctionLookup(nullptr); }
    OlderSystem(const OlderSystem&) = delete;
    OlderSystem& operator=(const OlderSystem&) = delete;
};

// The two stand-in libraries copied into dir from a folder of the build (the complete pair, or
// one whose configuration library lacks its first export).
void CopyLibraries(const std::string& dir, const std::string& variant)
{
    CreateDirectoryA(dir.c_str(), nullptr);
    std::string from = ZEV_BINARY_DIR "\\standins\\" + variant + (variant.empty() ? "" : "\\");
    for (const char* name : {ZEV_CFG_DLL_NAME, ZEV_HARD_DLL_NAME})
        ASSERT_TRUE(CopyFileA((from + name).c_str(), (dir + "\\" + name).c_str(), FALSE)) << from + name;
}

// The process's current directory, and a directory in front of its PATH, for the life of the
// object.
class Surroundings {
public:
    Surroundings(const std::string& current, const std::string& pathEntry)
    {
        GetCurrentDirectoryA(sizeof m_Current, m_Current);
        SetCurrentDirectoryA(current.c_str());
        char old[32768] = "";
        m_HadPath = GetEnvironmentVariableA("PATH", old, sizeof old) != 0;
        m_Path = old;
        if (!pathEntry.empty()) SetEnvironmentVariableA("PATH", (pathEntry + ";" + m_Path).c_str());
    }
    ~Surroundings()
    {
        SetCurrentDirectoryA(m_Current);
        SetEnvironmentVariableA("PATH", m_HadPath ? m_Path.c_str() : nullptr);
    }
    Surroundings(const Surroundings&) = delete;
    Surroundings& operator=(const Surroundings&) = delete;

private:
    char m_Current[MAX_PATH] = "";
    bool m_HadPath = false;
    std::string m_Path;
};

struct PlaceCase {
    const char* where;
    const char* place;     // below the scratch folder: where the complete pair lies ("" nowhere)
    const char* pathEntry; // put in front of the PATH ("" none)
    bool found;
};

TEST(LibrarySearchWithoutSetDllDirectory, APlantedLibraryInTheCurrentDirectoryIsNeverLoaded)
{
    const PlaceCase cases[] = {
        {"nowhere but the current directory", "", "", false},
        {"the PATH names the current directory relatively", "", ".", false},
        {"program directory", "medium", "", true},
        {"system directory", "windows\\system32", "", true},
        {"16-bit system directory", "windows\\SYSTEM", "", true},
        {"Windows directory", "windows", "", true},
        {"a directory of the PATH", "onpath", "<onpath>", true},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.where);
        OlderSystem older;
        EXPECT_FALSE(TakeCurrentDirectoryOutOfLibrarySearch());  // nothing guards the search there
        Simulation simulation("[Config]\r\nRegistry=0\r\n[Slot0]\r\nType=36\r\nIoBase=0x300\r\nIrq=5\r\n");
        TestMedium medium(WinNT40, zevtest::DemoSetupIni());
        const std::string scratch = medium.Dir().Path();  // the medium is the program's directory
        const std::string windows = scratch + "windows";
        CreateDirectoryA(windows.c_str(), nullptr);
        CreateDirectoryA((windows + "\\system32").c_str(), nullptr);
        OverrideSystemDirectories(windows.c_str(), (windows + "\\system32").c_str());
        // The planted pair: a configuration library that lacks an export shows itself by 3009.
        CopyLibraries(scratch + "current", "noexport\\GetIsdnCfg");
        if (*c.place) CopyLibraries(std::string(c.place) == "medium" ? scratch : scratch + c.place, "");
        std::string pathEntry = c.pathEntry;
        if (pathEntry == "<onpath>") pathEntry = scratch + "onpath";
        Surroundings surroundings(scratch + "current", pathEntry);

        EXPECT_EQ(1, medium.Read());
        CControllerInfo& info = medium.Info();
        char text[1024] = "";
        BOOL loaded = info.IsCtrlLoaded(0, text, sizeof text);
        if (c.found) {
            EXPECT_EQ(0, info.GetErrorID());
            EXPECT_TRUE(info.CurrentCards[0].Present);
            EXPECT_EQ(0x300, info.CurrentCards[0].IOAddress);
            EXPECT_STREQ("", text);
            EXPECT_TRUE(loaded);
        } else {
            EXPECT_EQ(3008, info.GetErrorID());  // the configuration library is missing
            EXPECT_FALSE(info.CurrentCards[0].Present);
            EXPECT_EQ(std::string(GetStringByID(3000)), text);  // and so is the hardware library
            EXPECT_FALSE(loaded);
        }
        EXPECT_TRUE(medium.Log().Contains(c.found ? "LoadLibrary '" : "LoadLibrary 'ZEVCFG.DLL': nicht gefunden"));
    }
}

// Where the system has SetDllDirectory, the guard stays: the current directory goes out of the
// search of every library that is loaded by name.
TEST(LibrarySearchWithSetDllDirectory, TheGuardTakesTheCurrentDirectoryOut)
{
    SetDllDirectoryA(nullptr);
    EXPECT_TRUE(TakeCurrentDirectoryOutOfLibrarySearch());
    char dir[MAX_PATH] = "";
    GetDllDirectoryA(sizeof dir, dir);
    char system[MAX_PATH] = "";
    GetSystemDirectoryA(system, sizeof system);
    EXPECT_STREQ(system, dir);
    SetDllDirectoryA(nullptr);
}

}  // namespace
