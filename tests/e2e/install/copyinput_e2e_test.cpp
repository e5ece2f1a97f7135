// The copy dialog of the real setup.exe while it copies, met with the real mouse and keyboard:
// a medium whose copy list begins with many small files for the install directory copies for a
// few seconds, and the user clicks Cancel or presses Escape in the middle of it. The question
// comes at once; No goes on to the end of the installation; Yes ends it after the file being
// copied, with every file copied whole and nothing else in the install directory. In the
// middle of the copy the dialog is drawn, its Cancel button included.
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "app/res/resource.h"
#include "scenario.h"
#include "support/testutil.h"
#include "windowdriver.h"

using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

const char kInstallDir[] = "C:\\zevtest\\e2e-copyinput";
const int kSmallFiles = 60;

std::string SmallFileName(int i)
{
    char name[16];
    snprintf(name, sizeof name, "small%02d.dat", i);
    return name;
}

std::string SmallFileContent(int i) { return std::string(4096 + i, static_cast<char>('a' + i % 26)); }

// The small files on the medium, in a copy list of their own that comes first, for the
// install directory.
void AddSmallFiles(Scenario& scenario)
{
    for (int i = 0; i < kSmallFiles; ++i) {
        std::string name = SmallFileName(i);
        zevtest::WriteFile(scenario.MediumDir() + name, SmallFileContent(i));
        scenario.SetIniValue("Small", name.c_str(), (name + ",1,0,0,0,0,0,").c_str());
    }
    scenario.SetIniValue("Setup", "Sections", "Small,Drv,WinSys32,Win,Firmware,Programs");
}

int SmallFilesIn(const std::string& dir)
{
    int count = 0;
    for (const std::string& name : zevtest::FilesIn(dir))
        if (name.compare(0, 5, "small") == 0) ++count;
    return count;
}

// How a moment of the user's went: when the action ended, how long the question then took to
// come (-1: it did not come within two seconds), and how many small files were there then.
struct Moment {
    bool acted = false;
    DWORD questionAfter = 0;
    bool questionCame = false;
    int filesAtQuestion = -1;
};

// Waits for a message box of the process, for up to two seconds.
bool WaitForQuestion(DWORD processId, DWORD* waited)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 2000) {
        if (!zevtest::MessageBoxesOf(processId).empty()) {
            *waited = GetTickCount() - start;
            return true;
        }
        Sleep(5);
    }
    return false;
}

// When `after` small files are copied and the copy dialog is on the screen: act on it, and see
// the question come.
void ActDuringTheCopy(DWORD processId, int after, Moment& moment, const std::function<void(HWND copy)>& act)
{
    if (moment.acted) return;
    HWND copy = zevtest::FindProgramDialog(processId, IDD_COPY);
    if (!copy || SmallFilesIn(kInstallDir) < after) return;
    moment.acted = true;
    act(copy);
    moment.questionCame = WaitForQuestion(processId, &moment.questionAfter);
    moment.filesAtQuestion = SmallFilesIn(kInstallDir);
}

// What the user sees of the Cancel button on the screen: caption pixels on the button face.
struct ButtonPicture {
    bool waitsForPaint = true;
    int textPixels = 0;
    int facePixels = 0;
};

ButtonPicture PictureOfCancel(HWND copy)
{
    ButtonPicture picture;
    HWND cancel = GetDlgItem(copy, IDCANCEL);
    picture.waitsForPaint = GetUpdateRect(copy, nullptr, FALSE) || GetUpdateRect(cancel, nullptr, FALSE);
    RECT rect;
    GetWindowRect(cancel, &rect);
    HDC screen = GetDC(nullptr);
    for (int y = rect.top + 2; y < rect.bottom - 2; ++y)
        for (int x = rect.left + 2; x < rect.right - 2; ++x) {
            COLORREF pixel = GetPixel(screen, x, y);
            if (pixel == GetSysColor(COLOR_BTNTEXT)) ++picture.textPixels;
            if (pixel == GetSysColor(COLOR_BTNFACE)) ++picture.facePixels;
        }
    ReleaseDC(nullptr, screen);
    return picture;
}

void ExpectSmallFilesWhole(int count)
{
    for (int i = 0; i < count; ++i) {
        std::string path = std::string(kInstallDir) + "\\" + SmallFileName(i);
        EXPECT_TRUE(SmallFileContent(i) == zevtest::ReadFile(path)) << path;
    }
}

// A click on Cancel and, later, Escape: each brings the question at once, each answered No; the
// installation goes on to its end, and the information page after the copy stays until the
// user closes it (an Escape that the copy did not take would close it).
TEST(CopyInput, CancelAndEscapeAskAtOnceAndNoGoesOnToTheEnd)
{
    Scenario scenario("nt40");
    AddSmallFiles(scenario);
    zevtest::ScriptFirstInstallation(scenario, kInstallDir);
    scenario.Answer(IDNO);
    scenario.Answer(IDNO);
    Moment click, escape;
    ButtonPicture picture;
    scenario.WhileRunning([&](DWORD processId) {
        ActDuringTheCopy(processId, 10, click, [&picture](HWND copy) {
            picture = PictureOfCancel(copy);
            zevtest::MouseClick(copy, IDCANCEL);
        });
        if (click.acted && zevtest::MessageBoxesOf(processId).empty())
            ActDuringTheCopy(processId, 30, escape, [](HWND copy) { zevtest::PressKeyOn(copy, VK_ESCAPE); });
    });
    SetupRun run = scenario.Run("-Log");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(0u, run.exitCode);
    ASSERT_TRUE(click.acted && escape.acted) << "the copy was over before the user acted";
    EXPECT_TRUE(click.questionCame) << "no question after the click on Cancel";
    EXPECT_TRUE(escape.questionCame) << "no question after Escape";
    EXPECT_LT(click.questionAfter, 500u);
    EXPECT_LT(escape.questionAfter, 500u);
    EXPECT_LT(click.filesAtQuestion, 20);
    EXPECT_LT(escape.filesAtQuestion, 40);
    EXPECT_EQ((std::vector<std::string>{scenario.Message(500), scenario.Message(500)}), run.boxes);
    EXPECT_NE(std::string::npos, run.log.find("InstallDlgSequence=1")) << run.log;
    EXPECT_EQ((std::vector<int>{IDD_WELCOME, IDD_CONTROLLER, IDD_INSTALL_PATH, IDD_PROTOCOL3, IDD_CONTROLLER_INFO}),
              run.pages);
    EXPECT_EQ(kSmallFiles, SmallFilesIn(kInstallDir));
    ExpectSmallFilesWhole(kSmallFiles);
    // In the middle of the copy the dialog was drawn, its Cancel button with its caption.
    EXPECT_FALSE(picture.waitsForPaint) << "the copy dialog waited for a paint in the middle of the copy";
    EXPECT_GT(picture.textPixels, 20) << "no caption on the Cancel button";
    EXPECT_GT(picture.facePixels, 100) << "no button face";
}

// Escape answered Yes: the installation ends after the file that was being copied (no copy
// starts after the question), and then undoes what it had copied, which one message says: the
// install directory is gone again, and nothing of the copy list after the files was copied (the
// driver of the list that follows is not in the system).
TEST(CopyInput, EscapeAnsweredYesEndsAfterTheFileBeingCopied)
{
    Scenario scenario("nt40");
    AddSmallFiles(scenario);
    scenario.ExpectPage(IDD_WELCOME, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) {
        zevtest::CheckControl(page, IDC_RADIO_NEW_CONTROLLER);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) {
        zevtest::TypeText(page, IDC_EDIT_PATH, kInstallDir);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_PROTOCOL3, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.Answer(IDYES);
    scenario.Answer(IDOK);  // the changes undone
    Moment escape;
    scenario.WhileRunning([&](DWORD processId) {
        ActDuringTheCopy(processId, 10, escape, [](HWND copy) { zevtest::PressKeyOn(copy, VK_ESCAPE); });
    });
    SetupRun run = scenario.Run("-Log");
    ASSERT_FALSE(run.timedOut);
    ASSERT_TRUE(escape.acted) << "the copy was over before the user acted";
    ASSERT_TRUE(escape.questionCame) << "no question after Escape";
    EXPECT_LT(escape.questionAfter, 500u);
    ASSERT_EQ(2u, run.boxes.size()) << run.log;
    EXPECT_EQ(scenario.Message(500), run.boxes[0]);
    EXPECT_EQ(0u, run.boxes[1].find(scenario.Message(1080).substr(0, scenario.Message(1080).find("%d"))));
    EXPECT_NE(std::string::npos, run.log.find("InstallDlgSequence=2")) << run.log;
    // Each file the copy step copied is in the log; none came after the question.
    int copied = 0;
    for (size_t at = run.log.find("Kopier-Ergebnis: 1"); at != std::string::npos;
         at = run.log.find("Kopier-Ergebnis: 1", at + 1))
        ++copied;
    EXPECT_EQ(escape.filesAtQuestion, copied) << "a file was copied after the question";
    EXPECT_LT(copied, kSmallFiles);
    EXPECT_FALSE(zevtest::PathExists(kInstallDir)) << "what was copied stays";
    char system[MAX_PATH] = "";
    GetSystemDirectoryA(system, sizeof system);
    EXPECT_FALSE(zevtest::PathExists(std::string(system) + "\\drivers\\r3cbase.sys"));
}

}  // namespace
