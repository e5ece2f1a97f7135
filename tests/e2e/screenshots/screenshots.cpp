// Takes pictures of every page of the real setup.exe, in German and in English: the wizard is
// walked as the end-to-end tests walk it, and each page, once shown and painted, is copied from
// the screen into a BMP file named like "en-117-controller.bmp" in C:\zevshots (the script
// scripts/screenshots.sh turns them into PNG files for docs/screenshots). The whole screen
// with the stage goes into "stage-*.bmp" (docs/stage). Before anything it writes the names of
// every picture it is to take into C:\zevshots\expected.txt, so that the script can tell a
// picture that was not taken. Not a test of the suite: the script builds and runs it on a display
// of its own.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/res/resource.h"
#include "installedcontroller.h"
#include "scenario.h"
#include "support/regscratch.h"
#include "support/standinservices.h"
#include "support/testutil.h"
#include "windowdriver.h"

using zevtest::InstalledController;
using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

const char kShotDir[] = "C:\\zevshots";

// Every picture the program takes: the pages (each in German, de-, and English, en-) and the
// stage.
const char* const kPages[] = {
    "101-welcome", "127-help", "123-mode", "117-controller", "103-installpath", "115-ioirq", "111-protocol",
    "129-spid", "113-copy", "130-controllerinfo", "128-autostart", "134-protocol5", "117-controller-remove",
    "103-installpath-remove", "121-deletesuccess", "117-comport",
};
const char* const kStages[] = {"title20", "title40", "serial", "logo", "logo-missing", "controller"};

void WriteExpectedPictures()
{
    std::string names;
    for (const char* language : {"de", "en"})
        for (const char* page : kPages) names += std::string(language) + "-" + page + "\n";
    for (const char* stage : kStages) names += std::string("stage-") + stage + "\n";
    zevtest::WriteFile(std::string(kShotDir) + "\\expected.txt", names);
}

// The page as the user sees it, caption and frame included, from the screen into a 24-bit BMP.
bool SaveWindowPicture(HWND window, const std::string& path)
{
    // Let the page's process paint everything before it is copied.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    Sleep(400);
    RECT rect;
    GetWindowRect(window, &rect);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, old);

    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;  // bottom-up rows
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    int stride = (width * 3 + 3) & ~3;
    std::vector<unsigned char> pixels(static_cast<size_t>(stride) * height);
    GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) return false;
    bool written = fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&header, sizeof header, 1, out) == 1 &&
                   fwrite(pixels.data(), pixels.size(), 1, out) == 1;
    return fclose(out) == 0 && written;
}

// What an installation or a removal leaves in the prefix (the services with their keys and
// event sources, the software keys, the uninstall entry), removed when the scenario ends: each
// scenario finds the machine as the one before it found it (a driver still running from the
// other language's installation would hold its files and change the walk).
class MachineCleanUp {
public:
    MachineCleanUp() = default;
    MachineCleanUp(const MachineCleanUp&) = delete;
    MachineCleanUp& operator=(const MachineCleanUp&) = delete;
    ~MachineCleanUp()
    {
        for (const char* name : {"ZEVLoad", "r3cbase"}) zevtest::RemoveService(name);
        for (const char* key : {"SOFTWARE\\ZEV", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZEV ISDN",
                                "SYSTEM\\CurrentControlSet\\Services\\ZEVLoad",
                                "SYSTEM\\CurrentControlSet\\Services\\r3cbase",
                                "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\ZEVLoad",
                                "SYSTEM\\CurrentControlSet\\Services\\EventLog\\System\\r3cbase"})
            zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, key);
    }
};

// The language of a run: its setup.ini name and the prefix of the pictures.
struct Language {
    const char* setupName;
    const char* prefix;
};

class Shooter {
public:
    explicit Shooter(const Language& language) : m_Language(language) {}
    void Take(HWND page, int templateNumber, const char* name) const
    {
        std::string path = std::string(kShotDir) + "\\" + m_Language.prefix + "-" + std::to_string(templateNumber) + "-" + name + ".bmp";
        EXPECT_TRUE(SaveWindowPicture(page, path)) << path;
    }
    // A page to picture, then leave with button.
    std::function<void(HWND)> Shoot(int templateNumber, const char* name, int button) const
    {
        return [this, templateNumber, name, button](HWND page) {
            Take(page, templateNumber, name);
            zevtest::ClickControl(page, button);
        };
    }
    const char* SetupName() const { return m_Language.setupName; }

private:
    Language m_Language;
};

// An ISA controller beside an installed one, protocols of the United States: every page of an
// installation, the SPID page included, and the help of the welcome page.
void ShootInstallation(const Shooter& shooter)
{
    const char kInstallDir[] = "C:\\zevtest\\e2e-install";
    SCOPED_TRACE("installation");
    MachineCleanUp cleanUp;
    Scenario scenario("nt40");
    scenario.SetIniValue("Setup", "Language", shooter.SetupName());
    scenario.SetIniValue("Setup", "CardType", "R3at");
    scenario.SetIniValue("Setup", "AddInfo0", "2");
    InstalledController installed(kInstallDir);
    bool helpTaken = false;
    scenario.ExpectPage(IDD_WELCOME, [&](HWND page) {
        shooter.Take(page, IDD_WELCOME, "welcome");
        zevtest::ClickControl(page, IDC_HELP_PAGE);
    });
    // The help dialog over the welcome page; closing it leads on to the next page. The copy
    // dialog is pictured while it copies, once its bar has moved.
    bool copyTaken = false;
    scenario.WhileRunning([&](DWORD processId) {
        HWND copy = zevtest::FindProgramDialog(processId, IDD_COPY);
        if (copy && !copyTaken &&
            SendMessageW(GetDlgItem(copy, IDC_COPY_PROGRESS), PBM_GETPOS, 0, 0) > 0) {
            copyTaken = true;
            shooter.Take(copy, IDD_COPY, "copy");
        }
        HWND help = zevtest::FindProgramDialog(processId, IDD_HELP);
        if (!help || helpTaken) return;
        helpTaken = true;
        shooter.Take(help, IDD_HELP, "help");
        zevtest::ClickControl(help, IDC_NEXT);
        Sleep(300);
        if (HWND welcome = zevtest::FindProgramDialog(processId, IDD_WELCOME)) zevtest::ClickControl(welcome, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_MODE, shooter.Shoot(IDD_MODE, "mode", IDC_NEXT));
    scenario.ExpectPage(IDD_CONTROLLER, [&](HWND page) {
        zevtest::CheckControl(page, IDC_RADIO_NEW_CONTROLLER);
        Sleep(200);
        shooter.Take(page, IDD_CONTROLLER, "controller");
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_INSTALL_PATH, shooter.Shoot(IDD_INSTALL_PATH, "installpath", IDC_NEXT));
    scenario.ExpectPage(IDD_IO_IRQ, shooter.Shoot(IDD_IO_IRQ, "ioirq", IDC_NEXT));
    scenario.ExpectPage(IDD_PROTOCOL3, [&](HWND page) {
        zevtest::CheckControl(page, IDC_RADIO_OPTION_FIRST);  // NI1
        Sleep(200);
        shooter.Take(page, IDD_PROTOCOL3, "protocol");
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_SPID_DN, [&](HWND page) {
        zevtest::TypeText(page, IDC_EDIT_PATH, "0123");
        zevtest::TypeText(page, IDC_EDIT_SECOND, "5550123");
        shooter.Take(page, IDD_SPID_DN, "spid");
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_SPID_DN, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_CONTROLLER_INFO, shooter.Shoot(IDD_CONTROLLER_INFO, "controllerinfo", IDC_NEXT));
    // The driver takes the new controller at once: no restart is offered.
    SetupRun run = scenario.Run("");
    EXPECT_FALSE(run.timedOut);
    EXPECT_TRUE(helpTaken);
    EXPECT_TRUE(copyTaken);
    zevtest::RemoveTree(std::string(kInstallDir) + "\\");
}

// The configuration of an installed controller: the autostart page; the full protocol list, on
// the page with five options.
void ShootConfiguration(const Shooter& shooter)
{
    const char kInstalledMedium[] = "C:\\zevtest\\e2e-installed";
    SCOPED_TRACE("configuration");
    MachineCleanUp cleanUp;
    Scenario scenario("nt40");
    scenario.MoveMediumTo(kInstalledMedium);
    scenario.SetIniValue("Setup", "Language", shooter.SetupName());
    scenario.SetIniValue("Setup", "CardType", "R3at");
    scenario.SetIniValue("Setup", "AddInfo0", "1");
    InstalledController installed(kInstalledMedium);
    scenario.ExpectPage(IDD_AUTOSTART, shooter.Shoot(IDD_AUTOSTART, "autostart", IDC_NEXT));
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_IO_IRQ, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_PROTOCOL5, shooter.Shoot(IDD_PROTOCOL5, "protocol5", IDC_CANCEL_PAGE));
    scenario.Answer(IDYES);
    SetupRun run = scenario.Run("");
    EXPECT_FALSE(run.timedOut);
}

// Controller 2 beside the installed controller 1 (an R3 at 0x250, interrupt 11), in the keys
// where the maker's library finds it; removed again at the end.
class SecondController {
public:
    SecondController()
    {
        zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, kSoft);
        Set(kSoft, "Protocol", REG_SZ, "DSS1", 5);
        zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, kHard);
        Set(kHard, "CardName", REG_SZ, "R3at", 5);
        DWORD ioBase = 0x250, irq = 11;
        Set(kHard, "IoBase", REG_DWORD, &ioBase, sizeof ioBase);
        Set(kHard, "Interrupt", REG_DWORD, &irq, sizeof irq);
    }
    ~SecondController()
    {
        zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, kSoft);
        zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, kHard);
    }
    SecondController(const SecondController&) = delete;
    SecondController& operator=(const SecondController&) = delete;

private:
    static void Set(const char* path, const char* name, DWORD type, const void* data, DWORD size)
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
        RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
    static constexpr const char* kSoft = "SOFTWARE\\ZEV\\ISDN\\1\\2";
    static constexpr const char* kHard = "SYSTEM\\CurrentControlSet\\Services\\r3cbase\\Parameters\\2";
};

// A removal of one of two controllers: the controller page and the install path page of a
// removal, and its closing page (which comes only while a controller remains).
void ShootRemoval(const Shooter& shooter)
{
    SCOPED_TRACE("removal");
    MachineCleanUp cleanUp;
    Scenario scenario("nt40");
    scenario.SetIniValue("Setup", "Language", shooter.SetupName());
    scenario.SetIniValue("Setup", "CardType", "R3at");
    InstalledController installed("C:\\zevtest\\e2e-install");
    SecondController second;
    scenario.ExpectPage(IDD_CONTROLLER, [&](HWND page) {
        zevtest::CheckControl(page, IDC_RADIO_CONTROLLER1 + 1);  // controller 2
        Sleep(200);
        shooter.Take(page, IDD_CONTROLLER, "controller-remove");
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_INSTALL_PATH, shooter.Shoot(IDD_INSTALL_PATH, "installpath-remove", IDC_NEXT));
    scenario.ExpectPage(IDD_DELETE_SUCCESS, shooter.Shoot(IDD_DELETE_SUCCESS, "deletesuccess", IDC_NEXT));
    scenario.Answer(IDNO);  // no restart
    SetupRun run = scenario.Run("-Delete");
    EXPECT_FALSE(run.timedOut);
}

// The GSM data link on a serial port: the controller page serves as the COM port page.
void ShootComPort(const Shooter& shooter)
{
    SCOPED_TRACE("COM port");
    MachineCleanUp cleanUp;
    Scenario scenario("win2k");
    scenario.SetIniValue("Setup", "Language", shooter.SetupName());
    scenario.SetIniValue("Setup", "CardType", "GSMserial");
    scenario.ExpectPage(IDD_WELCOME, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_MODE, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    // A directory whose parent exists: the medium's proposal C:\ZEV\ISDN is refused while C:\ZEV
    // does not exist.
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) {
        zevtest::TypeText(page, IDC_EDIT_PATH, "C:\\zevtest\\e2e-install");
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_CONTROLLER, shooter.Shoot(IDD_CONTROLLER, "comport", IDC_CANCEL_PAGE));
    scenario.Answer(IDYES);
    SetupRun run = scenario.Run("");
    EXPECT_FALSE(run.timedOut);
}

// ---- The stage: the main window with the logo windows and the welcome page in front

// A 24-bit bitmap file of width x height, each pixel's colour (0xRRGGBB) from pixel(x, y).
void WriteBitmapFile(const std::string& path, int width, int height, const std::function<unsigned(int, int)>& pixel)
{
    int stride = (width * 3 + 3) & ~3;
    std::vector<unsigned char> rows(static_cast<size_t>(stride) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned colour = pixel(x, height - 1 - y);  // rows bottom-up
            unsigned char* at = &rows[static_cast<size_t>(y * stride + x * 3)];
            at[0] = colour & 0xFF;
            at[1] = (colour >> 8) & 0xFF;
            at[2] = (colour >> 16) & 0xFF;
        }
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(rows.size());
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(rows.begin(), rows.end());
    zevtest::WriteFile(path, bytes);
}

// A medium's own logo for the logo area: a yellow ring round a blue disc on white, the white
// being what a transparent logo leaves out.
unsigned RingLogo(int x, int y)
{
    int dx = x - 40, dy = y - 40, d = dx * dx + dy * dy;
    if (d <= 22 * 22) return 0x1848C0;
    if (d <= 34 * 34) return 0xF8C020;
    return 0xFFFFFF;
}

// The whole screen while the welcome page of a setup of the medium (prepared by prepare) is up.
void ShootStage(const char* name, const std::function<void(Scenario&)>& prepare)
{
    Scenario scenario("nt40");
    scenario.SetIniValue("Setup", "Language", "english");
    prepare(scenario);
    scenario.ExpectPage(IDD_WELCOME, [name](HWND page) {
        Sleep(300);
        std::string path = std::string(kShotDir) + "\\stage-" + name + ".bmp";
        EXPECT_TRUE(SaveWindowPicture(GetDesktopWindow(), path)) << path;
        zevtest::ClickControl(page, IDC_CANCEL_PAGE);
    });
    scenario.Answer(IDYES);
    SetupRun run = scenario.Run("");
    EXPECT_FALSE(run.timedOut);
}

void ShootStages()
{
    // Product titles of 20 and of 40 characters (the title font takes 50 and 40 pixels).
    ShootStage("title20", [](Scenario& s) {
        s.SetIniValue("Setup", "CardType", "R3pci");
        s.SetIniValue("Setup", "MainText", "ZEV ISDN R3 PCI Card");
    });
    ShootStage("title40", [](Scenario& s) {
        s.SetIniValue("Setup", "CardType", "R3pci");
        s.SetIniValue("Setup", "MainText", "ZEV ISDN Controller R3 PCI under Windows");
    });
    // The serial link: no default picture on the stage or in the logo area.
    ShootStage("serial", [](Scenario& s) { s.SetIniValue("Setup", "CardType", "GSMserial"); });
    // The medium's logo file, stretched over the logo area and transparent.
    ShootStage("logo", [](Scenario& s) {
        s.SetIniValue("Setup", "CardType", "R3usb");
        WriteBitmapFile(s.MediumDir() + "zevlogo.bmp", 81, 81, RingLogo);
        s.SetIniValue("Setup", "Logo", "zevlogo.bmp");
        s.SetIniValue("Setup", "Stretch", "1");
        s.SetIniValue("Setup", "Transparent", "1");
    });
    // A logo file that cannot be loaded: bitmap 142 takes its place.
    ShootStage("logo-missing", [](Scenario& s) {
        s.SetIniValue("Setup", "CardType", "R3pci");
        zevtest::WriteFile(s.MediumDir() + "zevlogo.bmp", "not a bitmap");
        s.SetIniValue("Setup", "Logo", "zevlogo.bmp");
        s.SetIniValue("Setup", "Stretch", "0");
        s.SetIniValue("Setup", "Transparent", "0");
    });
}

// The whole screen behind a page after the welcome page (the controller page of the demo
// medium): the logo windows beside it, as beside every page.
void ShootStageBehindALaterPage()
{
    Scenario scenario("nt40");
    scenario.SetIniValue("Setup", "Language", "english");
    scenario.ExpectPage(IDD_WELCOME, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) {
        Sleep(500);
        std::string path = std::string(kShotDir) + "\\stage-controller.bmp";
        EXPECT_TRUE(SaveWindowPicture(GetDesktopWindow(), path)) << path;
        zevtest::ClickControl(page, IDC_CANCEL_PAGE);
    });
    scenario.Answer(IDYES);
    SetupRun run = scenario.Run("");
    EXPECT_FALSE(run.timedOut);
}

TEST(StageScreenshots, TheStageBehindTheWelcomePage)
{
    CreateDirectoryA(kShotDir, nullptr);
    WriteExpectedPictures();
    ShootStages();
    ShootStageBehindALaterPage();
}

class Screenshots : public ::testing::TestWithParam<Language> {};

TEST_P(Screenshots, EveryPage)
{
    CreateDirectoryA(kShotDir, nullptr);
    WriteExpectedPictures();
    Shooter shooter(GetParam());
    ShootInstallation(shooter);
    ShootConfiguration(shooter);
    ShootRemoval(shooter);
    ShootComPort(shooter);
}

INSTANTIATE_TEST_SUITE_P(Languages, Screenshots,
                         ::testing::Values(Language{"deutsch", "de"}, Language{"english", "en"}),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.prefix); });

}  // namespace
