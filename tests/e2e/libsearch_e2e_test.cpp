// Where the real setup.exe finds the maker's libraries: in every place of the system's library
// search (the program's directory, the system directory, the 16-bit system directory, the
// Windows directory, the PATH), but never in the current directory.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "scenario.h"
#include "support/testmedium.h"
#include "support/testutil.h"

using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

const char* const kLibraries[] = {"ZEVCFG.DLL", "ZEVHARD.DLL"};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string SystemDir()
{
    char dir[MAX_PATH] = "";
    GetSystemDirectoryA(dir, sizeof dir);
    return dir;
}

// "C:\windows\system32" without its "32".
std::string SixteenBitSystemDir()
{
    std::string dir = SystemDir();
    return dir.substr(0, dir.size() - 2);
}

// Moves the two libraries from the medium into dir for the life of the object; removes them
// from there at the end (the medium itself goes with the scenario).
class LibrariesMovedTo {
public:
    LibrariesMovedTo(const Scenario& scenario, const std::string& dir) : m_Dir(dir)
    {
        CreateDirectoryA(dir.c_str(), nullptr);
        for (const char* name : kLibraries)
            EXPECT_TRUE(MoveFileExA((scenario.MediumDir() + name).c_str(), Path(name).c_str(), MOVEFILE_COPY_ALLOWED))
                << Path(name);
    }
    ~LibrariesMovedTo()
    {
        for (const char* name : kLibraries) DeleteFileA(Path(name).c_str());
    }
    LibrariesMovedTo(const LibrariesMovedTo&) = delete;
    LibrariesMovedTo& operator=(const LibrariesMovedTo&) = delete;

private:
    std::string Path(const char* name) const { return m_Dir + "\\" + name; }
    std::string m_Dir;
};

// Puts dir in front of the PATH that setup.exe inherits, for the life of the object.
class PathWith {
public:
    explicit PathWith(const std::string& dir)
    {
        char old[32768] = "";
        m_Had = GetEnvironmentVariableA("PATH", old, sizeof old) != 0;
        m_Old = old;
        SetEnvironmentVariableA("PATH", (dir + ";" + m_Old).c_str());
    }
    ~PathWith() { SetEnvironmentVariableA("PATH", m_Had ? m_Old.c_str() : nullptr); }
    PathWith(const PathWith&) = delete;
    PathWith& operator=(const PathWith&) = delete;

private:
    bool m_Had;
    std::string m_Old;
};

struct PlaceCase {
    const char* where;
    std::string dir;    // where the libraries lie; empty: beside the program, as shipped
    bool onThePath;     // dir is put on the PATH
    bool found;
};

TEST(LibrarySearch, TheMakersLibrariesAreFoundEverywhereButInTheCurrentDirectory)
{
    const std::string elsewhere = "C:\\zevtest\\e2e-libraries";
    const PlaceCase cases[] = {
        {"program directory", "", false, true},
        {"system directory", SystemDir(), false, true},
        {"16-bit system directory", SixteenBitSystemDir(), false, true},
        {"Windows directory", Scenario::WindowsDir(), false, true},
        {"a directory of the PATH", elsewhere, true, true},
        {"current directory only", elsewhere, false, false},
    };
    const std::string emptyCurrentDir = "C:\\zevtest\\e2e-current";
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.where);
        Scenario scenario("nt40");
        zevtest::RemoveTree(elsewhere);
        CreateDirectoryA(emptyCurrentDir.c_str(), nullptr);
        scenario.SetCurrentDirectory(c.found ? emptyCurrentDir : c.dir);
        std::unique_ptr<LibrariesMovedTo> moved;
        if (!c.dir.empty()) moved.reset(new LibrariesMovedTo(scenario, c.dir));
        std::unique_ptr<PathWith> path;
        if (c.onThePath) path.reset(new PathWith(c.dir));
        // One controller with a serial number: the configuration library reports the controller,
        // the hardware library its serial number.
        zevtest::Simulation simulation("[Config]\r\nRegistry=0\r\n[Slot0]\r\nType=36\r\nIoBase=0x300\r\nIrq=5\r\n"
                                       "[Card300]\r\nSerial=SN-4711\r\n");

        SetupRun run = scenario.Run("-Log -Test");
        path.reset();
        moved.reset();
        zevtest::RemoveTree(elsewhere);
        zevtest::RemoveTree(emptyCurrentDir);

        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(0u, run.exitCode);
        EXPECT_TRUE(run.boxes.empty());  // the test mode shows no page, a missing library no box
        if (c.found) {
            EXPECT_TRUE(Has(run.log, "\tBaseAddress     :300\n")) << run.log;
            EXPECT_TRUE(Has(run.log, "\tState           :Enabled\n")) << run.log;
            EXPECT_TRUE(Has(run.log, "\tSerialNumber    :'SN-4711'\n")) << run.log;
        } else {
            // Not found: the controller of the simulation file stays unknown.
            EXPECT_TRUE(Has(run.log, "\tBaseAddress     :0\n")) << run.log;
            EXPECT_TRUE(Has(run.log, "\tState           :Default\n")) << run.log;
            EXPECT_TRUE(Has(run.log, "\tSerialNumber    :''\n")) << run.log;
        }
    }
}

}  // namespace
