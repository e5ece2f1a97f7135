#pragma once
// A controller info object for the list tests: the program directory is a scratch folder with
// a small message table, and g_ControllerList points at the object while the test runs. The
// fixture's log is the test's only captured log (the message table keeps the log object).

#include <string>

#include "infra/environment.h"
#include "infra/msglookup.h"
#include "model/controllerinfo.h"
#include "support/testutil.h"

namespace zevtest {

class ListsModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_OldProgramDir = GetProgramDir();
        SetProgramDir(dir.Path().c_str());
        dir.Write("ZEVstr.bin",
                  "[indy]\r\n"
                  "1044 \"VXD\"\r\n"
                  "1045 \"SYS\"\r\n"
                  "2083 \"drivers\"\r\n"
                  "2106 \"Keep\"\r\n"
                  "2115 \"Files,Help\"\r\n"
                  "[english]\r\n"
                  "1 \"text\"\r\n"
                  "[deutsch]\r\n"
                  "1 \"Text\"\r\n");
    }
    void TearDown() override
    {
        DropControllerInfo();
        ReleaseStringRing();
        SetProgramDir(m_OldProgramDir.c_str());
    }
    // Creates the controller info object for the OS id (the type table needs a known system).
    CControllerInfo& MakeControllerInfo(int osId)
    {
        DropControllerInfo();
        SetOsId(osId);
        g_ControllerList = new CControllerInfo;
        return *g_ControllerList;
    }
    void DropControllerInfo()
    {
        delete g_ControllerList;
        g_ControllerList = nullptr;
    }

    CapturedLog log;  // first: the message table keeps the log object for its life
    ScratchDir dir;

private:
    std::string m_OldProgramDir;
};

}  // namespace zevtest
