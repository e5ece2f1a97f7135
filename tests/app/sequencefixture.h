#pragma once
// The cases of the tests of the page sequences and the mode dispatch: a machine (the system, the
// medium's setup.ini, the controllers the maker's libraries report and those installed, the
// program mode) and the user's script: the pages in order with the button that ends each, the
// boxes with the messages each must show, and what the log must (and must not) hold.

#include <functional>
#include <string>
#include <vector>

#include "app/pagedata.h"
#include "app/unattended/answerfile.h"
#include "pagefixture.h"

namespace zevtest {
namespace sequences {

typedef std::function<void(PageData&)> Act;
const Act kNoAct = nullptr;

struct Page {
    int templateNumber;
    int result;   // 1 Next, 2 Cancel, 1002 Back, -1 the dialog could not be created
    Act act;      // the user on the page before the button
};

// A box the user must see: the texts of messages joined by line breaks, after the product
// prefix (message 2119) when prefixed, or the whole text when one is given (a message that the
// program formats); answered with answer (kIdOk, kIdNo...).
struct Box {
    std::vector<int> messages;
    bool prefixed;
    int answer;
    std::function<std::string()> text = nullptr;   // asked while the case runs (the message table is there)
};

// The box that tells the user the clean-up program did not start (message 1070) for the
// system's error (its text's "%1" is program), and the directory whose files stay. The cases'
// clean-up program on the medium is no program: its start fails (error 193), or it cannot be
// copied where the start looks for it (error 2).
Box ClearDexNotStarted(unsigned long error, const std::string& program, const std::string& directory);

struct Machine {
    int osId;
    std::string setupIni;
    std::string slots;      // the controllers the libraries report (Slot())
    unsigned installed;     // bit i: controller i is installed (its software key exists)
    int mode;
};

struct SequenceCase {
    const char* what;
    Machine machine;
    std::vector<Page> pages;
    std::vector<Box> boxes;
    int result;
    std::vector<std::string> logged;      // lines beginning so, in this order
    std::vector<std::string> notLogged;   // in no line
};

// Builds the machine, plays the script while run runs and checks run's result, the pages
// (strictly, in order), the boxes and the log written meanwhile. setUp acts on the machine
// before run; check looks at it afterwards.
void RunCase(const SequenceCase& c, const std::function<int()>& run,
             const std::function<void(ControllerMachine&)>& setUp = nullptr,
             const std::function<void(ControllerMachine&)>& check = nullptr);

// As RunCase, but the user is the answer file of an unattended run (app/unattended.h): c.pages
// and c.boxes stay empty, the log shows what was answered. The copy step counts the entries it
// would copy (EntriesCopiedInThisCase) instead of copying them. exitCode, when given, receives
// the exit code that setup.exe would end the run with.
void RunAnsweredCase(const SequenceCase& c, const AnswerFile& answers, const std::function<int()>& run,
                     const std::function<void(ControllerMachine&)>& setUp = nullptr,
                     const std::function<void(ControllerMachine&)>& check = nullptr, int* exitCode = nullptr);
int EntriesCopiedInThisCase();

// In the setUp of a case: the program group cannot be made and the user chose not to go on, so
// AddProgramGroups fails.
void FailProgramGroupInThisCase();
// In the setUp of a case: the driver of the passive controller's protocol cannot be copied.
void FailDriverCopyInThisCase();

::testing::AssertionResult LoggedInOrder(const std::string& log, const std::vector<std::string>& lineStarts);
::testing::AssertionResult NotLogged(const std::string& log, const std::vector<std::string>& parts);

// The install directory the user enters in the cases (EnterScratchInstallDir); RunCase removes
// it before and after each case.
std::string ScratchInstallDir();
void EnterScratchInstallDir(PageData&);

// The log line with the command line of the clean-up start of kind with the clean-up program in
// directory (RunCase puts a stand-in beside the program, where the start finds it).
std::string ClearDexStart(int kind, const std::string& directory);

// A Windows NT service of the name, present and stopped for the life of the object (its program
// does not exist, so it never runs).
class StoppedService {
public:
    explicit StoppedService(const std::string& name);
    ~StoppedService();
    StoppedService(const StoppedService&) = delete;
    StoppedService& operator=(const StoppedService&) = delete;
private:
    std::string m_Name;
};

// The PnP enabler of Windows NT, present and stopped: without it start-up refuses an ISA Plug
// and Play card on Windows NT (message 1041).
class StoppedPnpEnabler : public StoppedService {
public:
    StoppedPnpEnabler() : StoppedService("pnpisa") {}
};

// The last service error (GetServiceLastError) made missing (2) or none (0) by a real query.
void MakeServiceErrorMissing();
void MakeServiceErrorNone();

}  // namespace sequences
}  // namespace zevtest
