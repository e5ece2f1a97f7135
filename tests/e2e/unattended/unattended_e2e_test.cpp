// Unattended runs of the real setup.exe on Windows NT 4.0. One test walks the installation,
// the change of protocol and the removal through the real windows with "-Record" and keeps the
// answer files and what each run left on the machine; the next one, in a fresh prefix, replays
// the files with "-Answer", where no window may appear, and must leave the machine the same:
// the registry export of the product's keys, the installed files, the services and the links.
// The failure paths each end with their exit code and a log line naming the page or message.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/res/resource.h"
#include "app/unattended/exitcodes.h"
#include "productkeys.h"
#include "programgroup.h"
#include "scenario.h"
#include "support/lnkinfo.h"
#include "support/regexport.h"
#include "support/standinservices.h"
#include "support/testmedium.h"
#include "support/testutil.h"
#include "windowdriver.h"

using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char kInstallDir[] = "C:\\zevtest\\e2e-unattended";
const char kWalks[] = "C:\\zevtest\\walks";
const char kGroup[] = "ZEV ISDN";

// Where the recording test leaves its answer files and states for the replaying one (the build
// tree: the two run in different prefixes).
std::string SharedDir() { return std::string(ZEV_BINARY_DIR) + "\\testdata\\unattended"; }

bool CleanUpRunning()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    bool running = false;
    for (BOOL more = Process32First(snapshot, &entry); more && !running; more = Process32Next(snapshot, &entry))
        running = lstrcmpiA(entry.szExeFile, "clear.dex") == 0;
    CloseHandle(snapshot);
    return running;
}

// The clean-up program that a run starts works on after the run has ended: its work is part of
// what the run leaves.
void WaitForCleanUp()
{
    for (int waited = 0; waited < 300 && CleanUpRunning(); ++waited) Sleep(100);
    EXPECT_FALSE(CleanUpRunning()) << "the clean-up program still runs";
}

std::string FileList(const std::string& dir)
{
    std::string text;
    for (const std::string& name : zevtest::FilesIn(dir)) {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        GetFileAttributesExA((dir + "\\" + name).c_str(), GetFileExInfoStandard, &data);
        text += "  " + name + " " + std::to_string(data.nFileSizeLow) + "\n";
    }
    return text;
}

// What a run left on the machine, as one text: product keys, files, services, links.
std::string MachineState()
{
    std::string state = zevtest::ExportKeys(zevtest::ProductKeys());
    state += "[files " + std::string(kInstallDir) + "]\n" + FileList(kInstallDir);
    state += "[files system32\\drivers]\n" + FileList(zevtest::SystemDirectory() + "\\drivers");
    state += "[files system32]\n" + FileList(zevtest::SystemDirectory());
    for (const char* service : {"r3cbase", "ZEVLoad"})
        state += "[service " + std::string(service) + "] " + std::to_string(zevtest::ServiceStateOf(service)) + "\n";
    const std::string group = zevtest::ProgramsFolder(true) + "\\" + kGroup;
    state += "[links]\n";
    for (const std::string& name : zevtest::FilesIn(group)) {
        zevtest::LinkFields link = zevtest::ReadLinkWithLnkinfo(group + "\\" + name);
        state += "  " + name + " -> " + link.localPath + " " + link.arguments + " in " + link.workingDirectory + " icon " +
                 link.iconLocation + "," + std::to_string(link.iconIndex) + "\n";
    }
    return state;
}

// A run with -Answer must show nothing: no page, no box (the scenario is strict about both
// without a script), and no window at all.
void ExpectNoWindows(Scenario& scenario, std::vector<std::string>* seen)
{
    scenario.WhileRunning([seen](DWORD processId) {
        struct Look {
            DWORD processId;
            std::vector<std::string>* seen;
        } look = {processId, seen};
        EnumWindows(
            [](HWND window, LPARAM parameter) -> BOOL {
                Look* look = reinterpret_cast<Look*>(parameter);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == look->processId && IsWindowVisible(window))
                    look->seen->push_back(zevtest::WindowTextOf(window));
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&look));
    });
}

SetupRun RunAnswered(Scenario& scenario, const std::string& arguments)
{
    std::vector<std::string> windows;
    ExpectNoWindows(scenario, &windows);
    SetupRun run = scenario.Run(arguments);
    scenario.WhileRunning(nullptr);
    EXPECT_FALSE(run.timedOut);
    EXPECT_TRUE(windows.empty()) << windows.size() << " window(s) shown, the first: " << windows.front();
    return run;
}

std::string WalkFile(const char* stage) { return std::string(kWalks) + "\\" + stage + ".ini"; }

void Keep(const char* stage, const std::string& state)
{
    CreateDirectoryA((std::string(ZEV_BINARY_DIR) + "\\testdata").c_str(), nullptr);
    CreateDirectoryA(SharedDir().c_str(), nullptr);
    EXPECT_TRUE(CopyFileA(WalkFile(stage).c_str(), (SharedDir() + "\\" + stage + ".ini").c_str(), FALSE)) << stage;
    zevtest::WriteFile(SharedDir() + "\\" + stage + ".state", state);
}

void WriteAnswers(const std::string& path, const std::string& text)
{
    CreateDirectoryA(kWalks, nullptr);
    zevtest::WriteFile(path, text);
}

const char kSerial[] = "[Card0]\r\nSerial=SN 4711\r\n";

}  // namespace

// The walks through the real windows, recorded.
TEST(UnattendedE2e, RecordsTheInteractiveInstallationChangeAndRemoval)
{
    Scenario scenario("nt40");
    zevtest::Simulation card(kSerial);
    CreateDirectoryA(kWalks, nullptr);

    scenario.ExpectPage(IDD_WELCOME, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) {
        zevtest::CheckControl(page, IDC_RADIO_NEW_CONTROLLER);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    // A path refused first (no drive), then the right one: the walk keeps both.
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) {
        zevtest::TypeText(page, IDC_EDIT_PATH, "zevtest\\nodrive");
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.Answer(IDOK);
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) {
        zevtest::TypeText(page, IDC_EDIT_PATH, kInstallDir);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.ExpectPage(IDD_PROTOCOL3, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_CONTROLLER_INFO, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    SetupRun install = scenario.Run("-Record " + WalkFile("install") + " -Log");
    ASSERT_FALSE(install.timedOut);
    ASSERT_EQ(1u, install.boxes.size());
    EXPECT_EQ(scenario.Message(1010), install.boxes[0]);
    EXPECT_TRUE(Has(install.log, "InstallDlgSequence=1")) << install.log;
    EXPECT_EQ(0u, install.exitCode);
    WaitForCleanUp();
    const std::string walk = zevtest::ReadText(WalkFile("install"));
    EXPECT_TRUE(Has(walk, "[Page 103]\nName=InstallPath\nEdit2000=zevtest\\nodrive\nButton=Next\n")) << walk;
    EXPECT_TRUE(Has(walk, "[Box 1010]\nAnswer=OK\n")) << walk;
    EXPECT_TRUE(Has(walk, "[Page 113]\nName=Copy\nButton=Next\n")) << walk;
    Keep("install", MachineState());
    ASSERT_FALSE(HasFailure()) << install.log;

    scenario.ExpectPage(IDD_AUTOSTART, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_PROTOCOL3, [](HWND page) {
        zevtest::CheckControl(page, IDC_RADIO_OPTION_FIRST + 1);
        zevtest::ClickControl(page, IDC_NEXT);
    });
    scenario.Answer(IDNO);  // the restart
    SetupRun change = scenario.Run("-SetProt -Record " + WalkFile("setprot") + " -Log");
    ASSERT_FALSE(change.timedOut);
    WaitForCleanUp();
    EXPECT_TRUE(Has(zevtest::ReadText(WalkFile("setprot")), "[Box 37]\nAnswer=No\n"));
    Keep("setprot", MachineState());
    ASSERT_FALSE(HasFailure()) << change.log;

    scenario.ExpectPage(IDD_CONTROLLER, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    scenario.ExpectPage(IDD_INSTALL_PATH, [](HWND page) { zevtest::ClickControl(page, IDC_NEXT); });
    SetupRun removal = scenario.Run("-Delete -Record " + WalkFile("delete") + " -Log");
    ASSERT_FALSE(removal.timedOut);
    EXPECT_TRUE(Has(removal.log, "kein Controller mehr")) << removal.log;
    WaitForCleanUp();
    Keep("delete", MachineState());
}

// The recorded walks replayed without a user, in a fresh prefix: the same machine after each.
TEST(UnattendedE2e, ReplaysTheRecordedWalksToTheSameMachine)
{
    Scenario scenario("nt40");
    zevtest::Simulation card(kSerial);
    CreateDirectoryA(kWalks, nullptr);
    struct Stage {
        const char* name;
        const char* mode;
        DWORD exitCode;
    } const stages[] = {
        {"install", "", kExitDone},
        {"setprot", "-SetProt ", kExitRestartNeeded},  // the recorded No to the restart: the script must restart
        {"delete", "-Delete ", kExitDone},
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        ASSERT_TRUE(CopyFileA((SharedDir() + "\\" + stage.name + ".ini").c_str(), WalkFile(stage.name).c_str(), FALSE));
        SetupRun run = RunAnswered(scenario, std::string(stage.mode) + "-Answer " + WalkFile(stage.name));
        EXPECT_EQ(stage.exitCode, run.exitCode) << run.log;
        EXPECT_TRUE(Has(run.log, "Unbeaufsichtigt: Ende mit " + std::to_string(stage.exitCode))) << run.log;
        EXPECT_FALSE(Has(run.log, "nicht gebraucht")) << run.log;
        WaitForCleanUp();
        EXPECT_EQ(zevtest::ReadText(SharedDir() + "\\" + stage.name + ".state"), MachineState()) << run.log;
        ASSERT_FALSE(HasFailure());
    }
}

// The demo medium's own answer file (scripts/run.sh without a display) installs the demo
// controller on the system run.sh gives it, every page answered from the file.
TEST(UnattendedE2e, TheDemoMediumsAnswerFileInstallsTheDemoController)
{
    Scenario scenario("win2k");
    SetupRun run = RunAnswered(scenario, "-Answer unattended.ini");
    EXPECT_EQ(static_cast<DWORD>(kExitDone), run.exitCode) << run.log;
    EXPECT_FALSE(Has(run.log, "nicht in der Datei")) << run.log;
    for (const char* page : {"101 (Welcome)", "123 (Mode)", "117 (Controller)", "103 (InstallPath)", "111 (Protocol)",
                             "113 (Copy)", "130 (ControllerInfo)"})
        EXPECT_TRUE(Has(run.log, std::string("Antwort Seite ") + page + ", Zeile ")) << page;
    EXPECT_TRUE(zevtest::PathExists("C:\\ZEV\\ISDN\\zevload.exe"));
    EXPECT_EQ(static_cast<DWORD>(SERVICE_RUNNING), zevtest::ServiceStateOf("r3cbase"));
    WaitForCleanUp();
}

// With -Shots the run shows each page it passed for a moment, for its picture (so it is not run
// under the scenario's strict watch of pages): one picture per page passed, none of the refused
// page's second showing.
TEST(UnattendedE2e, TheShotsAreOnePicturePerPagePassed)
{
    Scenario scenario("nt40");
    zevtest::Simulation card(kSerial);
    WriteAnswers(WalkFile("shots"), "[Page 117]\nController=459\n[Page 103]\nEdit2000=zevtest\\nodrive\n");
    DWORD processId = 0;
    HANDLE process = scenario.Start("-Answer " + WalkFile("shots") + " -Shots C:\\zevtest\\shots", &processId);
    ASSERT_NE(nullptr, process);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, 60000));
    DWORD exitCode = 0;
    GetExitCodeProcess(process, &exitCode);
    CloseHandle(process);
    EXPECT_EQ(static_cast<DWORD>(kExitAnswerRefused), exitCode);
    EXPECT_EQ((std::vector<std::string>{"01-Welcome.bmp", "02-Controller.bmp", "03-InstallPath.bmp"}),
              zevtest::FilesIn("C:\\zevtest\\shots"));
    zevtest::RemoveTree("C:\\zevtest\\shots\\");
}

// The failure paths: each its exit code and a log line that names the page or the message.
TEST(UnattendedE2e, AnInvalidPathInTheFileEndsTheRunBeforeAnythingIsInstalled)
{
    Scenario scenario("nt40");
    zevtest::Simulation card(kSerial);
    WriteAnswers(WalkFile("badpath"), "[Page 117]\nController=459\n[Page 103]\nEdit2000=zevtest\\nodrive\n");
    SetupRun run = RunAnswered(scenario, "-Answer " + WalkFile("badpath"));
    EXPECT_EQ(static_cast<DWORD>(kExitAnswerRefused), run.exitCode) << run.log;
    EXPECT_TRUE(Has(run.log, "Antwort Meldung 1010: OK '" + scenario.Message(1010).substr(0, 20))) << run.log;
    EXPECT_TRUE(Has(run.log, "Antwort Seite 103 (InstallPath): Antwort abgelehnt - Ende des Laufs")) << run.log;
    EXPECT_FALSE(zevtest::PathExists(kInstallDir));
    EXPECT_EQ("[SOFTWARE\\ZEV] missing\n", zevtest::ExportKeys({"SOFTWARE\\ZEV"}));
}

TEST(UnattendedE2e, AQuestionTheFileDoesNotAnswerTakesNoAndEndsTheRun)
{
    Scenario scenario("nt40");
    zevtest::Simulation card(kSerial);
    // A file where the program group's folder belongs: no link can be made, and setup asks
    // whether to go on without them (message 1057).
    const std::string group = zevtest::ProgramsFolder(true) + "\\" + kGroup;
    zevtest::RemoveProgramGroup();
    zevtest::WriteFile(group, "in the way of the group folder");
    WriteAnswers(WalkFile("question"), std::string("[Page 103]\nEdit2000=") + kInstallDir + "\n");
    SetupRun run = RunAnswered(scenario, "-Answer " + WalkFile("question"));
    DeleteFileA(group.c_str());
    EXPECT_EQ(static_cast<DWORD>(kExitQuestionUnanswered), run.exitCode) << run.log;
    EXPECT_TRUE(Has(run.log, "Antwort Frage 1057: nicht in der Datei, sichere Antwort No")) << run.log;
    EXPECT_TRUE(Has(run.log, "AddProgramGroups: abgebrochen")) << run.log;
    // The No ended the run after the copy: what it had copied is undone.
    EXPECT_TRUE(Has(run.log, "Antwort Meldung 1080: OK '")) << run.log;
    EXPECT_FALSE(zevtest::PathExists(kInstallDir));
    zevtest::RemoveTree(std::string(kInstallDir) + "\\");
}

TEST(UnattendedE2e, AClosingActionThatFailsEndsWithItsCode)
{
    Scenario scenario("nt40");
    zevtest::Simulation card(kSerial);
    // A file of the copy list missing from the medium: the copy step fails with message 1024,
    // after files were copied, which are undone. (A folder in the way of a target is no failure:
    // the engine replaces such a file at the next restart.)
    ASSERT_TRUE(DeleteFileA((scenario.MediumDir() + "zevmon.ex_").c_str()));
    WriteAnswers(WalkFile("copyfails"), std::string("[Page 103]\nEdit2000=") + kInstallDir + "\n");
    SetupRun run = RunAnswered(scenario, "-Answer " + WalkFile("copyfails"));
    EXPECT_EQ(static_cast<DWORD>(kExitUndone), run.exitCode) << run.log;
    EXPECT_TRUE(Has(run.log, "Antwort Meldung 1080: OK '")) << run.log;
    EXPECT_FALSE(zevtest::PathExists(kInstallDir));
    EXPECT_TRUE(Has(run.log, "Antwort Seite 113 (Copy): nicht in der Datei, Vorgaben und Next")) << run.log;
    EXPECT_TRUE(Has(run.log, "Antwort Meldung 1024: OK '" + scenario.Message(1024).substr(0, 20))) << run.log;
    EXPECT_TRUE(Has(run.log, "InstallDlgSequence=2")) << run.log;
    EXPECT_FALSE(Has(run.log, "WriteBackCtrlInfo()")) << run.log;
    zevtest::RemoveTree(std::string(kInstallDir) + "\\");
}

TEST(UnattendedE2e, ADamagedOrMissingFileEndsTheRunBeforeAnythingIsChanged)
{
    Scenario scenario("nt40");
    WriteAnswers(WalkFile("damaged"), "[Page 101]\nButton=Next\nButton=Back\n");
    SetupRun damaged = RunAnswered(scenario, "-Answer " + WalkFile("damaged"));
    EXPECT_EQ(static_cast<DWORD>(kExitAnswerFileUnusable), damaged.exitCode) << damaged.log;
    EXPECT_TRUE(Has(damaged.log, "Antwortdatei '" + WalkFile("damaged") + "' Zeile 3, Spalte 1: Schl")) << damaged.log;
    EXPECT_FALSE(Has(damaged.log, "GetProgramMode")) << damaged.log;  // before the medium is read

    SetupRun missing = RunAnswered(scenario, "-Answer " + WalkFile("notthere"));
    EXPECT_EQ(static_cast<DWORD>(kExitAnswerFileUnusable), missing.exitCode) << missing.log;
    EXPECT_TRUE(Has(missing.log, "Antwortdatei '" + WalkFile("notthere") + "' kann nicht ge")) << missing.log;

    SetupRun both = RunAnswered(scenario, "-Record x.ini -Answer " + WalkFile("damaged"));
    EXPECT_EQ(static_cast<DWORD>(kExitCommandLine), both.exitCode) << both.log;
    EXPECT_TRUE(Has(both.log, "CmdLine Error: -Record und -Answer")) << both.log;
    EXPECT_EQ("[SOFTWARE\\ZEV] missing\n", zevtest::ExportKeys({"SOFTWARE\\ZEV"}));
}

// The benchmark of scripts/bench-unattended.sh (not a test of the suite: it only measures). Each
// round installs the demo controller through the real windows (driven by this program, as the
// user would, with -Record), removes it unattended, and installs it again unattended from the
// recorded walk; it prints the time of each installation until setup.exe has ended.
TEST(UnattendedE2e, DISABLED_BenchmarkTheInteractiveAndTheUnattendedInstallation)
{
    Scenario scenario("nt40");
    zevtest::Simulation card(kSerial);
    CreateDirectoryA(kWalks, nullptr);
    WriteAnswers(WalkFile("bench-delete"), "[Page 117]\nButton=Next\n[Page 103]\nButton=Next\n");
    int rounds = 3;
    if (const char* given = getenv("BENCH_ROUNDS")) rounds = atoi(given) > 0 ? atoi(given) : rounds;
    for (int round = 1; round <= rounds; ++round) {
        zevtest::ScriptFirstInstallation(scenario, kInstallDir);
        DWORD start = GetTickCount();
        SetupRun walked = scenario.Run("-Record " + WalkFile("bench-install") + " -Log");
        DWORD walkedMs = GetTickCount() - start;
        ASSERT_EQ(0u, walked.exitCode) << walked.log;
        WaitForCleanUp();
        SetupRun removal = RunAnswered(scenario, "-Delete -Answer " + WalkFile("bench-delete"));
        ASSERT_EQ(static_cast<DWORD>(kExitDone), removal.exitCode) << removal.log;
        WaitForCleanUp();
        start = GetTickCount();
        SetupRun answered = RunAnswered(scenario, "-Answer " + WalkFile("bench-install"));
        DWORD answeredMs = GetTickCount() - start;
        ASSERT_EQ(static_cast<DWORD>(kExitDone), answered.exitCode) << answered.log;
        WaitForCleanUp();
        printf("bench round %d: through the windows %lu ms, unattended %lu ms\n", round,
               static_cast<unsigned long>(walkedMs), static_cast<unsigned long>(answeredMs));
        fflush(stdout);
        SetupRun again = RunAnswered(scenario, "-Delete -Answer " + WalkFile("bench-delete"));
        ASSERT_EQ(static_cast<DWORD>(kExitDone), again.exitCode) << again.log;
        WaitForCleanUp();
    }
}
