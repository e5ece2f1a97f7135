#pragma once
// A machine for the tests of the pages: the medium's setup.ini, the stand-in libraries reporting
// the controllers of a simulation file (the registry's controllers ignored), the controller info
// object read from them as start-up reads it, and the software keys that make a controller
// count as installed. Also readers of a page's data as the page filled it.

#include <memory>
#include <string>

#include "app/pagedata.h"
#include "support/testmedium.h"

class CControllerInfo;

namespace zevtest {

// The [SlotN] section of controller index (0 to 3) of the simulation file.
std::string Slot(int index, int type, const std::string& more = "");
// setup.ini for Windows NT with the given card type (the demo medium's setup.ini otherwise) and
// extra lines in [Setup] (such as "Debug=1\r\n" or "AddInfo0=16\r\n", the server edition).
std::string NtIni(const std::string& cardType, const std::string& extraSetupLines = "");
// The same for the Windows 95 family (vxd drivers).
std::string Win9xIni(const std::string& cardType, const std::string& extraSetupLines = "");

// Removes the controllers' software keys of both families before and after a test.
class SoftwareKeys {
public:
    SoftwareKeys();
    ~SoftwareKeys();
    static void Remove();
};

class ControllerMachine {
public:
    // slots: the [SlotN] sections of the controllers the libraries report.
    ControllerMachine(int osId, const std::string& setupIni, const std::string& slots = "");
    ControllerMachine(const ControllerMachine&) = delete;
    ControllerMachine& operator=(const ControllerMachine&) = delete;

    CControllerInfo& Info() { return m_Medium.Info(); }
    const TestMedium& Medium() const { return m_Medium; }
    const CapturedLog& Log() const { return m_Medium.Log(); }
    // Creates the software key of controller index: it counts as installed.
    void Install(int index);
    // What the libraries report from now on (for a new detection).
    void Simulate(const std::string& slots);

private:
    SoftwareKeys m_Keys;
    VendorLibraries m_Libraries;
    std::unique_ptr<Simulation> m_Simulation;
    TestMedium m_Medium;
};

// The data of a shown page, by control number ("" or null when the page set none).
std::string StaticText(const PageData& data, int control);
std::string FreeText(const PageData& data, int control);
std::string GroupCaption(const PageData& data, int control);
std::string EditText(const PageData& data, int control);
// The state entry of a control as text: "none", or "enabled"/"disabled", then ",hidden" when
// not visible and ",read-only" when read-only ("disabled,hidden").
std::string StateOf(const PageData& data, int control);

// The text of message id.
std::string Message(int id);

}  // namespace zevtest
