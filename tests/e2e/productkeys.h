#pragma once
// Every key the product writes on Windows NT 4.0 and 2000 for the demo controller (and the one
// list it adds an entry to), as paths below HKEY_LOCAL_MACHINE: what the end-to-end tests export
// to compare the machine before and after a run.

#include <string>
#include <vector>

namespace zevtest {

inline const std::vector<std::string>& ProductKeys()
{
    static const std::vector<std::string> keys = {
        "SOFTWARE\\ZEV",
        "SYSTEM\\CurrentControlSet\\Services\\r3cbase",
        "SYSTEM\\CurrentControlSet\\Services\\ZEVLoad",
        "SYSTEM\\CurrentControlSet\\Services\\EventLog\\System\\r3cbase",
        "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\ZEVLoad",
        "SYSTEM\\CurrentControlSet\\Control\\ServiceGroupOrder",
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZEV ISDN",
    };
    return keys;
}

}  // namespace zevtest
