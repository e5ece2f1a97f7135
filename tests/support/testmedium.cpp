#include "support/testmedium.h"

#include <windows.h>

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/msglookup.h"
#include "model/controllerinfo.h"
#include "registry/regaccess.h"

namespace zevtest {

std::string DemoSetupIni()
{
    return "[Setup]\r\n"
           "AddText=Test medium\r\n"
           "IDriver=C:\\ZEV\\ISDN\r\n"
           "ProgGroup=ZEV ISDN\r\n"
           "OS=winnt\r\n"
           "Driver=sys\r\n"
           "CardType=R3pci\r\n"
           "AddInfo0=0\r\n"
           "Sections=Programs\r\n"
           "\r\n"
           "[Programs]\r\n"
           "readme.wri=readme.wri,1,0,0,0,0,0,100\r\n"
           "\r\n"
           "[CardType]\r\n"
           "TeiMode=auto\r\n";
}

std::string Win95SetupIni(const std::string& cardType)
{
    return "[Setup]\r\n"
           "OS=win95\r\n"
           "Driver=vxd\r\n"
           "CardType=" + cardType + "\r\n"
           "Sections=Programs\r\n"
           "\r\n"
           "[Programs]\r\n"
           "readme.wri=readme.wri,1,0,0,0,0,0,100\r\n";
}

TestMedium::TestMedium(int osId, const std::string& setupIni) : m_Dir()
{
    m_OldProgramDir = GetProgramDir();
    SetOsId(osId);
    m_Dir.Write("setup.ini", setupIni);
    CopyFileA(ZEV_MEDIUM_SOURCE "\\zevstr.txt", m_Dir.File("ZEVstr.bin").c_str(), FALSE);
    SetProgramDir(m_Dir.Path().c_str());
    FetchSystemDirectories();
    delete g_ControllerList;
    g_ControllerList = new CControllerInfo;
}

TestMedium::~TestMedium()
{
    RegCloseWriteKey();
    RegCloseReadKey();
    delete g_ControllerList;
    g_ControllerList = nullptr;
    ReleaseStringRing();
    SetProgramDir(m_OldProgramDir.c_str());
}

CControllerInfo& TestMedium::Info() { return *g_ControllerList; }

int TestMedium::Read() { return g_ControllerList->GetInformation(IniPath().c_str(), nullptr); }

VendorLibraries::VendorLibraries(const std::string& variant)
{
    std::string dir = ZEV_BINARY_DIR "\\standins";
    if (!variant.empty()) dir += "\\" + variant;
    SetDllDirectoryA(dir.c_str());
}

VendorLibraries::~VendorLibraries() { SetDllDirectoryA(nullptr); }

std::string Simulation::Path()
{
    char windowsDir[MAX_PATH];
    GetWindowsDirectoryA(windowsDir, sizeof windowsDir);
    return std::string(windowsDir) + "\\zevsim.ini";
}

Simulation::Simulation(const std::string& content) { WriteFile(Path(), content); }
Simulation::~Simulation() { DeleteFileA(Path().c_str()); }

}  // namespace zevtest
