#pragma once
// The serial ports COM1 to COM4 of the test prefix, pointed at devices of the test's choosing.
//
// Wine finds a port "COMn" as the symbolic link comn in $WINEPREFIX/dosdevices (a fresh prefix
// has com1 -> /dev/ttyS0). A Windows program cannot make a Unix link itself, so the links are
// made by a shell that the test starts; the test waits for its marker file. While the object
// lives all four ports are the test's, each a device that does not exist until Point is called;
// the prefix's own links come back at the end. A named mutex keeps other tests off the ports.
//
// What Wine 8 answers when a port is opened for reading and writing without sharing, measured:
// - a link to a character device that opens (/dev/null, /dev/ptmx): the port opens, and it opens
//   again while another handle (of this or another process) holds it: Wine does not refuse a
//   device that is held;
// - a link to a regular file that another handle holds without sharing: ERROR_SHARING_VIOLATION;
// - a link to a file the system refuses to open for writing, even for root (a read-only sysfs
//   attribute), or to a directory: ERROR_ACCESS_DENIED;
// - a link to a device node that no driver serves: ERROR_NO_SUCH_DEVICE;
// - no link, or a link to nothing: Wine falls back to its default device, /dev/ttyS<n-1>, which
//   opens where that exists (COM1 here): so a missing link is no way to make a port missing.

#include <windows.h>

#include <string>

namespace zevtest {

class ScratchComPorts {
public:
    static constexpr const char* kOpens = "/dev/null";
    static constexpr const char* kAccessDenied = "/sys/kernel/fscaps";
    // A character device of a major number left for local use, which no driver serves; made in
    // the dosdevices folder (the link is relative to it).
    static constexpr const char* kNoDevice = ".zevtest-nodev";

    ScratchComPorts();
    ~ScratchComPorts();
    ScratchComPorts(const ScratchComPorts&) = delete;
    ScratchComPorts& operator=(const ScratchComPorts&) = delete;

    // False when the ports could not be taken over (the reason went to the test's failures).
    bool Ready() const { return m_Ready; }
    // Makes COMport a link to unixTarget (a path of its own, or relative to dosdevices).
    bool Point(int port, const std::string& unixTarget);
    // Makes COMport a link to a file of the Windows file system (given by its Windows path).
    bool PointAtFile(int port, const std::string& windowsPath);

private:
    // Runs script in a Unix shell inside $WINEPREFIX/dosdevices and waits for it to finish.
    bool RunInDosDevices(const std::string& script);
    HANDLE m_Lock = nullptr;
    std::string m_Prefix;     // $WINEPREFIX, a Unix path
    bool m_Ready = false;
    int m_Runs = 0;
};

}  // namespace zevtest
