#pragma once
// A controller that an earlier run of setup configured, in the prefix's registry of the
// end-to-end runs (where the maker's configuration library finds it too).

#include <string>

namespace zevtest {

// Controller 1, an R3 at I/O address 0x150 with interrupt 10, configured by an earlier run of
// setup in the prefix's registry (where the maker's configuration library finds it too), its
// software installed in installPath. Every key created is removed again, from the first one of
// each chain that did not exist before.
class InstalledController {
public:
    explicit InstalledController(const std::string& installPath);
    ~InstalledController();
    InstalledController(const InstalledController&) = delete;
    InstalledController& operator=(const InstalledController&) = delete;

private:
    std::string m_SoftCreated;    // the first key of each chain that the object created
    std::string m_DriverCreated;
};

}  // namespace zevtest
