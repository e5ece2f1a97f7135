// The keyboard on every page of the real setup.exe, in German and in English: each page (and
// the help, the directory chooser and the copy dialog beside them) opens with the keyboard focus
// on a control that can take it, and no two of its visible controls share an access key, so
// that Alt and a letter does what the underlined letter says. The wizard is walked through an
// installation, a configuration, a removal and the COM port page, as the pictures of every page
// are taken.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/res/resource.h"
#include "installedcontroller.h"
#include "scenario.h"
#include "support/realinput.h"
#include "support/testutil.h"
#include "windowdriver.h"

using zevtest::InstalledController;
using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

const char kInstallDir[] = "C:\\zevtest\\e2e-keys";

struct Child {
    HWND window;
    std::string text;
};

BOOL CALLBACK CollectVisibleChildren(HWND child, LPARAM param)
{
    if (IsWindowVisible(child)) reinterpret_cast<std::vector<Child>*>(param)->push_back({child, zevtest::WindowTextOf(child)});
    return TRUE;
}

// A static text drawn without prefix shows its "&" as it is.
bool ShowsAccessKey(HWND control)
{
    char name[16] = "";
    GetClassNameA(control, name, sizeof name);
    if (lstrcmpiA(name, "Static") == 0) return !(GetWindowLongA(control, GWL_STYLE) & SS_NOPREFIX);
    return lstrcmpiA(name, "Button") == 0;
}

// Every page that the walks met, by its name, with what was wrong on it.
class KeyboardCheck {
public:
    explicit KeyboardCheck(std::string language) : m_Language(std::move(language)) {}

    void Look(HWND dialog, const std::string& name)
    {
        m_Seen.insert(name);
        std::string where = m_Language + " " + name + ": ";
        // The access keys of the visible controls.
        std::vector<Child> children;
        EnumChildWindows(dialog, CollectVisibleChildren, reinterpret_cast<LPARAM>(&children));
        std::map<char, std::string> owners;
        for (const Child& child : children) {
            char key = zevtest::AccessKeyOf(child.text);
            if (!key || !ShowsAccessKey(child.window)) continue;
            auto found = owners.find(key);
            if (found != owners.end())
                ADD_FAILURE() << where << "\"" << found->second << "\" and \"" << child.text << "\" share Alt+" << key;
            else
                owners[key] = child.text;
        }
        // The focus: on a control of the dialog that can take it.
        HWND focus = zevtest::FocusedControl(dialog);
        if (!focus || GetAncestor(focus, GA_ROOT) != dialog)
            ADD_FAILURE() << where << "the keyboard focus is on no control of the page";
        else if (!IsWindowEnabled(focus) || !IsWindowVisible(focus))
            ADD_FAILURE() << where << "the keyboard focus is on \"" << zevtest::WindowTextOf(focus)
                          << "\", which cannot take it";
    }
    // A look on the page, then act.
    std::function<void(HWND)> Then(const std::string& name, std::function<void(HWND)> act)
    {
        return [this, name, act](HWND page) {
            Look(page, name);
            act(page);
        };
    }
    const std::set<std::string>& Seen() const { return m_Seen; }

private:
    std::string m_Language;
    std::set<std::string> m_Seen;
};

std::function<void(HWND)> Press(int button)
{
    return [button](HWND page) { zevtest::ClickControl(page, button); };
}

HWND FindChooser(DWORD processId)
{
    for (HWND dialog : zevtest::ProgramDialogs(processId))
        if (GetDlgItem(dialog, IDC_CHOOSER_TREE)) return dialog;
    return nullptr;
}

// A second ISA controller beside the installed one, protocols of the United States: every page
// of an installation, with the help of the welcome page, the directory chooser of the path page
// and the copy dialog.
void WalkInstallation(const std::string& language, KeyboardCheck& check)
{
    Scenario scenario("nt40");
    scenario.SetIniValue("Setup", "Language", language.c_str());
    scenario.SetIniValue("Setup", "CardType", "R3at");
    scenario.SetIniValue("Setup", "AddInfo0", "2");
    bool helpSeen = false, chooserSeen = false, copySeen = false;
    scenario.ExpectPage(IDD_WELCOME, check.Then("welcome", Press(IDC_HELP_PAGE)));
    scenario.WhileRunning([&](DWORD processId) {
        HWND help = zevtest::FindProgramDialog(processId, IDD_HELP);
        if (help && !helpSeen) {
            helpSeen = true;
            check.Look(help, "help");
            zevtest::ClickControl(help, IDC_NEXT);
            Sleep(300);
            if (HWND welcome = zevtest::FindProgramDialog(processId, IDD_WELCOME)) zevtest::ClickControl(welcome, IDC_NEXT);
        }
        HWND chooser = FindChooser(processId);
        if (chooser && !chooserSeen) {
            chooserSeen = true;
            Sleep(200);  // the chooser fills its tree and drive list
            check.Look(chooser, "directory chooser");
            zevtest::ClickControl(chooser, IDC_CANCEL_PAGE);
            Sleep(300);
            if (HWND path = zevtest::FindProgramDialog(processId, IDD_INSTALL_PATH)) zevtest::ClickControl(path, IDC_NEXT);
        }
        HWND copy = zevtest::FindProgramDialog(processId, IDD_COPY);
        if (copy && !copySeen) {
            copySeen = true;
            check.Look(copy, "copy");
        }
    });
    scenario.ExpectPage(IDD_MODE, check.Then("mode", Press(IDC_NEXT)));
    scenario.ExpectPage(IDD_CONTROLLER, check.Then("controller", [](HWND page) {
        zevtest::CheckControl(page, IDC_RADIO_NEW_CONTROLLER);
        zevtest::ClickControl(page, IDC_NEXT);
    }));
    scenario.ExpectPage(IDD_INSTALL_PATH, check.Then("install path", Press(IDC_BROWSE)));
    scenario.ExpectPage(IDD_IO_IRQ, check.Then("I/O address and interrupt", Press(IDC_NEXT)));
    scenario.ExpectPage(IDD_PROTOCOL3, check.Then("protocol", [](HWND page) {
        zevtest::CheckControl(page, IDC_RADIO_OPTION_FIRST);  // NI1
        zevtest::ClickControl(page, IDC_NEXT);
    }));
    scenario.ExpectPage(IDD_SPID_DN, check.Then("SPID", [](HWND page) {
        zevtest::TypeText(page, IDC_EDIT_PATH, "0123");
        zevtest::TypeText(page, IDC_EDIT_SECOND, "5550123");
        zevtest::ClickControl(page, IDC_NEXT);
    }));
    scenario.ExpectPage(IDD_SPID_DN, Press(IDC_NEXT));
    scenario.ExpectPage(IDD_CONTROLLER_INFO, check.Then("controller information", Press(IDC_NEXT)));
    SetupRun run = scenario.Run("-Log");
    EXPECT_FALSE(run.timedOut);
    EXPECT_TRUE(helpSeen && chooserSeen && copySeen);
    if (::testing::Test::HasFailure()) fprintf(stderr, "%s\n", run.log.c_str());
    zevtest::RemoveTree(std::string(kInstallDir) + "\\");
}

// The configuration of the installed controller: the autostart page, the five protocols.
void WalkConfiguration(const std::string& language, KeyboardCheck& check)
{
    const char kInstalledMedium[] = "C:\\zevtest\\e2e-keys-installed";
    Scenario scenario("nt40");
    scenario.MoveMediumTo(kInstalledMedium);
    scenario.SetIniValue("Setup", "Language", language.c_str());
    scenario.SetIniValue("Setup", "CardType", "R3at");
    scenario.SetIniValue("Setup", "AddInfo0", "1");
    InstalledController installed(kInstalledMedium);
    scenario.ExpectPage(IDD_AUTOSTART, check.Then("autostart", Press(IDC_NEXT)));
    scenario.ExpectPage(IDD_CONTROLLER, check.Then("controller (configuration)", Press(IDC_NEXT)));
    scenario.ExpectPage(IDD_INSTALL_PATH, check.Then("install path (configuration)", Press(IDC_NEXT)));
    scenario.ExpectPage(IDD_IO_IRQ, Press(IDC_NEXT));
    scenario.ExpectPage(IDD_PROTOCOL5, check.Then("five protocols", Press(IDC_CANCEL_PAGE)));
    scenario.Answer(IDYES);
    SetupRun run = scenario.Run("");
    EXPECT_FALSE(run.timedOut);
}

// The removal of one of the two controllers the installation left, chosen on the mode page:
// its controller and path pages, its closing page.
void WalkRemoval(const std::string& language, KeyboardCheck& check)
{
    Scenario scenario("nt40");
    scenario.SetIniValue("Setup", "Language", language.c_str());
    scenario.SetIniValue("Setup", "CardType", "R3at");
    scenario.ExpectPage(IDD_WELCOME, Press(IDC_NEXT));
    scenario.ExpectPage(IDD_MODE, [](HWND page) {
        zevtest::CheckControl(page, IDC_RADIO_DEINSTALL);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_CONTROLLER, check.Then("controller (removal)", Press(IDC_NEXT)));
    scenario.ExpectPage(IDD_INSTALL_PATH, check.Then("install path (removal)", Press(IDC_NEXT)));
    scenario.ExpectPage(IDD_DELETE_SUCCESS, check.Then("delete success", Press(IDC_NEXT)));
    scenario.Answer(IDNO);  // no restart
    SetupRun run = scenario.Run("");
    EXPECT_FALSE(run.timedOut);
}

// The GSM data link on a serial port: the controller page as the COM port page.
void WalkComPort(const std::string& language, KeyboardCheck& check)
{
    Scenario scenario("win2k");
    scenario.SetIniValue("Setup", "Language", language.c_str());
    scenario.SetIniValue("Setup", "CardType", "GSMserial");
    scenario.ExpectPage(IDD_WELCOME, Press(IDC_NEXT));
    scenario.ExpectPage(IDD_MODE, Press(IDC_NEXT));
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) {
        zevtest::TypeText(page, IDC_EDIT_PATH, kInstallDir);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_CONTROLLER, check.Then("COM port", Press(IDC_CANCEL_PAGE)));
    scenario.Answer(IDYES);
    SetupRun run = scenario.Run("");
    EXPECT_FALSE(run.timedOut);
}

void WalkEveryPage(const char* language)
{
    KeyboardCheck check(language);
    {
        InstalledController installed(kInstallDir);
        WalkInstallation(language, check);
        WalkRemoval(language, check);
        zevtest::RemoveTree(std::string(kInstallDir) + "\\");
    }
    WalkConfiguration(language, check);
    WalkComPort(language, check);
    std::string seen;
    for (const std::string& name : check.Seen()) seen += " [" + name + "]";
    EXPECT_EQ(19u, check.Seen().size()) << seen;
}

TEST(PageKeys, EveryGermanPageOpensWithAUsableFocusAndUniqueAccessKeys) { WalkEveryPage("deutsch"); }

TEST(PageKeys, EveryEnglishPageOpensWithAUsableFocusAndUniqueAccessKeys) { WalkEveryPage("english"); }

}  // namespace
