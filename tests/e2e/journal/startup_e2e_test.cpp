// What start-up does with the journal: the clean-up of older installations (the old CAPI
// libraries of the Windows directory) is undone when the run ends before it installs, without a
// word, and stays when the run finishes; a journal that a killed run left damaged is reported in
// one message, kept for a look, and followed only where it can be read and names the product's
// own places.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/res/resource.h"
#include "infra/journal.h"
#include "infra/journalformat.h"
#include "scenario.h"
#include "support/regscratch.h"
#include "support/testutil.h"
#include "windowdriver.h"

using zevtest::Scenario;
using zevtest::SetupRun;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char* const kOldLibraries[] = {"CAPI.DLL", "CAPI20.DLL", "CAPI2032.DLL"};

std::string OldLibrary(const char* name) { return Scenario::WindowsDir() + "\\" + name; }
std::string Journal() { return Scenario::WindowsDir() + "\\" + kJournalFileName; }

TEST(StartUpCleanUp, TheOldCapiLibrariesComeBackWhenTheRunEndsBeforeItInstalls)
{
    Scenario scenario("nt40");
    for (const char* name : kOldLibraries) zevtest::WriteFile(OldLibrary(name), std::string("an old ") + name + " of another CAPI");
    scenario.LeaveAtWelcome();
    SetupRun run = scenario.Run("-Log");
    ASSERT_FALSE(run.timedOut);
    // Only the question whether to end setup: the undo of start-up's clean-up says nothing.
    EXPECT_EQ(1u, run.boxes.size());
    EXPECT_TRUE(Has(run.log, "KillFile: " + OldLibrary("CAPI.DLL"))) << run.log;
    for (const char* name : kOldLibraries)
        EXPECT_EQ(std::string("an old ") + name + " of another CAPI", zevtest::ReadFile(OldLibrary(name))) << name;
    EXPECT_FALSE(zevtest::PathExists(Journal()));
    for (const std::string& name : zevtest::FilesIn(Scenario::WindowsDir()))
        EXPECT_EQ(std::string::npos, name.find(".tmp")) << name;

    // A run that finishes keeps the clean-up (as start-up always did).
    zevtest::ScriptFirstInstallation(scenario, "C:\\zevtest\\e2e-startup");
    SetupRun install = scenario.Run("-Log");
    EXPECT_TRUE(Has(install.log, "InstallDlgSequence=1")) << install.log;
    for (const char* name : kOldLibraries) EXPECT_FALSE(zevtest::PathExists(OldLibrary(name))) << name;
    EXPECT_FALSE(zevtest::PathExists(Journal()));
    zevtest::RemoveTree("C:\\zevtest\\e2e-startup\\");
}

// A start refused after start-up's clean-up (a passive controller's driver is installed, which
// the medium's active controller cannot join: message 1017): the old libraries come back, and
// the refusal is the only message.
TEST(StartUpCleanUp, TheOldCapiLibrariesComeBackWithoutAWordWhenTheStartIsRefused)
{
    const std::string service = "SYSTEM\\CurrentControlSet\\Services\\e5base";
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, service));
    Scenario scenario("nt40");
    for (const char* name : kOldLibraries) zevtest::WriteFile(OldLibrary(name), std::string("an old ") + name + " of another CAPI");
    scenario.Answer(IDOK);
    SetupRun run = scenario.Run("-Log");
    zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, service);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(std::vector<std::string>{scenario.Message(1017)}, run.boxes);
    EXPECT_TRUE(Has(run.log, "KillFile: " + OldLibrary("CAPI.DLL"))) << run.log;
    for (const char* name : kOldLibraries) {
        EXPECT_EQ(std::string("an old ") + name + " of another CAPI", zevtest::ReadFile(OldLibrary(name))) << name;
        DeleteFileA(OldLibrary(name).c_str());
    }
    EXPECT_FALSE(zevtest::PathExists(Journal()));
}

// The runs of the other modes keep start-up's clean-up, as they always did: a change of the
// configuration of the installed controller, cancelled on its first page (the autostart page),
// leaves the old libraries deleted.
TEST(StartUpCleanUp, TheOtherModesKeepTheCleanUpOfTheOldCapiLibraries)
{
    Scenario scenario("nt40");
    zevtest::ScriptFirstInstallation(scenario, "C:\\zevtest\\e2e-startup");
    SetupRun install = scenario.Run("-Log");
    ASSERT_TRUE(Has(install.log, "InstallDlgSequence=1")) << install.log;
    for (const char* name : kOldLibraries) zevtest::WriteFile(OldLibrary(name), std::string("an old ") + name + " of another CAPI");
    scenario.ExpectPage(IDD_AUTOSTART, [](HWND page) { zevtest::ClickControl(page, IDC_CANCEL_PAGE); });
    scenario.Answer(IDYES);
    SetupRun run = scenario.Run("-SetProt -Log");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(1u, run.boxes.size()) << run.log;  // only the question whether to end setup
    EXPECT_TRUE(Has(run.log, "KillFile: " + OldLibrary("CAPI.DLL"))) << run.log;
    EXPECT_TRUE(Has(run.log, "Journal: Aufr\xe4umen beim Start bleibt")) << run.log;
    for (const char* name : kOldLibraries) EXPECT_FALSE(zevtest::PathExists(OldLibrary(name))) << name;
    EXPECT_FALSE(zevtest::PathExists(Journal()));
    for (const std::string& name : zevtest::FilesIn(Scenario::WindowsDir()))
        EXPECT_EQ(std::string::npos, name.find(".tmp")) << name;
    zevtest::RemoveTree("C:\\zevtest\\e2e-startup\\");
}

JournalRecord Record(JournalKind kind, unsigned number, const std::string& path)
{
    JournalRecord record;
    record.kind = kind;
    record.number = number;
    record.path = path;
    return record;
}

TEST(StartUpRecovery, ADamagedJournalIsToldKeptAndFollowedOnlyWhereItCanBe)
{
    Scenario scenario("nt40");
    // What a killed run left: a file it made, a line that was damaged since, a file outside the
    // product's places, which the journal names without a place.
    const std::string made = Scenario::WindowsDir() + "\\zevmade.txt";
    const std::string outside = "C:\\zevtest\\someone-elses.txt";
    zevtest::WriteFile(made, "made by the killed run");
    zevtest::WriteFile(outside, "not the product's");
    JournalRecord header;
    header.version = kJournalVersion;
    header.osId = 7;
    std::string journal = FormatJournalRecord(header) + FormatJournalRecord(Record(JournalKind::New, 1, made));
    std::string damaged = FormatJournalRecord(Record(JournalKind::New, 2, Scenario::WindowsDir() + "\\other.txt"));
    damaged[5] ^= 1;
    journal += damaged + FormatJournalRecord(Record(JournalKind::New, 3, outside));
    zevtest::WriteFile(Journal(), journal);

    scenario.Answer(IDOK);  // what is left after the undo
    scenario.LeaveAtWelcome();
    SetupRun run = scenario.Run("-Log");
    ASSERT_FALSE(run.timedOut);
    ASSERT_GE(run.boxes.size(), 1u) << run.log;
    // Message 1083 with the list of what is left: the journal, damaged and kept.
    std::string text = scenario.Message(1083);
    std::string item = scenario.Message(1084);
    std::string kept = Scenario::WindowsDir() + "\\zevsetup.bad";
    EXPECT_EQ(text.substr(0, text.find("%s")) + item.substr(0, item.find("%s")) + kept + item.substr(item.find("%s") + 2),
              run.boxes[0]);
    EXPECT_FALSE(zevtest::PathExists(made));
    EXPECT_EQ("not the product's", zevtest::ReadFile(outside));
    EXPECT_EQ(journal, zevtest::ReadFile(kept));
    EXPECT_FALSE(zevtest::PathExists(Journal()));
    EXPECT_TRUE(Has(run.log, "Zeile 3: besch\xe4" "digt - nicht befolgt")) << run.log;
    EXPECT_TRUE(Has(run.log, "au\xdf" "erhalb des Produkts - nicht befolgt")) << run.log;
    DeleteFileA(kept.c_str());
    DeleteFileA(outside.c_str());
}

}  // namespace
