// The benchmark of scripts/bench-journal.sh (not a test of the suite: it only measures): the
// demo's unattended installation with the journal and without it (the measuring seam
// ZEV_JOURNAL_OFF=1), alternating in one run, each followed by an unattended removal. The time of
// an installation is that of the setup.exe process, from its creation to its end, as the
// system counts them.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/unattended/exitcodes.h"
#include "scenario.h"
#include "support/testmedium.h"
#include "support/testutil.h"

using zevtest::Scenario;

namespace {

const char kInstallDir[] = "C:\\zevtest\\e2e-bench";

std::string Answers(const char* name, const std::string& text)
{
    CreateDirectoryA("C:\\zevtest\\journal-answers", nullptr);
    std::string path = std::string("C:\\zevtest\\journal-answers\\") + name + ".ini";
    zevtest::WriteFile(path, text);
    return path;
}

// Runs setup.exe to its end; its time in milliseconds, from the process's own times.
double TimedRun(Scenario& scenario, const std::string& arguments, DWORD* exitCode)
{
    DWORD processId = 0;
    HANDLE process = scenario.Start(arguments, &processId);
    if (!process) return -1;
    WaitForSingleObject(process, 120000);
    GetExitCodeProcess(process, exitCode);
    FILETIME created, ended, kernel, user;
    GetProcessTimes(process, &created, &ended, &kernel, &user);
    CloseHandle(process);
    auto ticks = [](const FILETIME& t) { return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return static_cast<double>(ticks(ended) - ticks(created)) / 10000.0;
}

TEST(JournalBench, DISABLED_TheInstallationWithAndWithoutTheJournal)
{
    Scenario scenario("nt40");
    std::string install = "-Answer " + Answers("bench-install", std::string("[Page 117]\nController=459\n[Page 103]\nEdit2000=") +
                                                                   kInstallDir + "\n[Box 37]\nAnswer=No\n");
    std::string removal = "-Delete -Answer " + Answers("bench-delete", "[Page 117]\nButton=Next\n[Page 103]\nButton=Next\n");
    int rounds = 9;
    if (const char* given = getenv("BENCH_ROUNDS")) rounds = atoi(given) > 0 ? atoi(given) : rounds;
    for (int round = 1; round <= rounds; ++round) {
        for (bool journal : {true, false}) {
            // The first of each round alternates, so that neither always comes first.
            bool withJournal = round % 2 ? journal : !journal;
            SetEnvironmentVariableA("ZEV_JOURNAL_OFF", withJournal ? nullptr : "1");
            DWORD exitCode = 0;
            double ms = TimedRun(scenario, install, &exitCode);
            SetEnvironmentVariableA("ZEV_JOURNAL_OFF", nullptr);
            ASSERT_TRUE(exitCode == kExitDone || exitCode == kExitRestartNeeded) << exitCode;
            // The journal's own time and its number of changes, which the run logs at its end.
            std::string log = zevtest::ReadText(Scenario::LogPath());
            const std::string mark = " \xc4nderungen, abgeschlossen (";
            size_t at = log.find(mark);
            std::string own;
            if (withJournal && at != std::string::npos) {
                size_t count = log.rfind("Journal: ", at) + 9;
                own = ", journal " + log.substr(at + mark.size(), log.find(" ms", at) - at - mark.size()) + " ms, " +
                      log.substr(count, at - count) + " changes";
            }
            printf("bench round %d: %s journal %.0f ms%s\n", round, withJournal ? "with" : "without", ms, own.c_str());
            fflush(stdout);
            DWORD removed = 0;
            TimedRun(scenario, removal, &removed);
            ASSERT_EQ(static_cast<DWORD>(kExitDone), removed);
            // The clean-up program that the removal starts has removed the install directory.
            for (int waited = 0; waited < 300 && zevtest::PathExists(kInstallDir); ++waited) Sleep(100);
        }
    }
}

}  // namespace
