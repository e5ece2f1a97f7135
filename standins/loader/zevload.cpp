// zevload.exe: the controller loader that the setup (after a driver restart, with "-silent -load")
// and the load service (its "Activate" and "Deactivate" command lines) run. A stand-in of our
// own, not the maker's program: it loads nothing, it only answers as the loader does, through
// its exit code and the state it leaves in the registry. Its behaviour is described in
// standins/README.md. It uses the Win32 API directly and none of the setup's classes.
//
// A GUI-subsystem program without a window: it is started by the setup and by a service, and
// waited for; a console program would put an empty console window on the user's desktop for the
// time of the run. "-show" (the maker's loader opens its window) is accepted and has no effect.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services";
const char kLoadService[] = "ZEVLoad";
const char kActivate[] = "Activate";
const char kDeactivate[] = "Deactivate";
const char kStateValue[] = "LoadState";
const char kReportValue[] = "StartReport";
// A non-zero number here makes the run fail with it (for tests): exit code, state and report.
const char kFailValue[] = "SimulateError";
// A number of milliseconds here makes the run wait that long before it answers (for tests: a
// service whose Deactivate line runs the loader stays "stop pending" meanwhile).
const char kDelayValue[] = "SimulateDelay";
// The command line as this run received it: shows what the service made of its stored line.
const char kCommandLineValue[] = "CommandLine";

enum ExitCode {
    ExitDone = 0,
    ExitBadSwitch = 2,    // an unknown switch, or no -load / -unload / -autostart: nothing done
    ExitNoStateKey = 3,   // the state key cannot be created or written
};

struct Switches {
    bool load = false;
    bool unload = false;
    bool autostart = false;
    bool silent = false;
    bool show = false;
    int controller = 0;        // -ctrl1..-ctrl4; 0 = every controller
    std::string driver;        // -driver <name>: the driver starts without a load service
    std::string unknown;       // the first argument that is no switch
};

// The words of the command line after the program's own path (quoted or not).
std::vector<std::string> Arguments()
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    for (const char* p = GetCommandLineA(); *p; ++p) {
        if (*p == '"') {
            quoted = !quoted;
        } else if (!quoted && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += *p;
        }
    }
    if (!word.empty()) words.push_back(word);
    // The setup does not quote a path with blanks: skip words up to the one naming this program.
    size_t first = 1;
    for (size_t i = 0; i < words.size(); ++i) {
        size_t n = words[i].size();
        if (n >= 4 && lstrcmpiA(words[i].c_str() + n - 4, ".exe") == 0) {
            first = i + 1;
            break;
        }
    }
    if (first > words.size()) first = words.size();
    return std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(first), words.end());
}

bool Is(const std::string& word, const char* name) { return lstrcmpiA(word.c_str(), name) == 0; }

Switches ParseSwitches(const std::vector<std::string>& words)
{
    Switches s;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (Is(w, "-load")) s.load = true;
        else if (Is(w, "-unload")) s.unload = true;
        else if (Is(w, "-autostart")) s.autostart = true;
        else if (Is(w, "-silent")) s.silent = true;
        else if (Is(w, "-show")) s.show = true;
        else if (w.size() == 6 && _strnicmp(w.c_str(), "-ctrl", 5) == 0 && w[5] >= '1' && w[5] <= '4')
            s.controller = w[5] - '0';
        else if (Is(w, "-driver") && i + 1 < words.size() && words[i + 1].find('\\') == std::string::npos)
            s.driver = words[++i];
        else if (s.unknown.empty())
            s.unknown = w;
    }
    return s;
}

// Where the run leaves its state: the load service's "Activate" (load) or "Deactivate" (unload)
// key, or the driver's service key when the driver starts without a load service.
std::string StateKey(const Switches& s)
{
    std::string key = std::string(kServicesKey) + "\\";
    if (!s.driver.empty()) return key + s.driver;
    return key + kLoadService + "\\" + (s.unload && !s.load ? kDeactivate : kActivate);
}

// A REG_DWORD of the state key, or 0 when it is missing or of another type.
DWORD ReadNumber(HKEY key, const char* name)
{
    DWORD value = 0, type = 0, size = sizeof value;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return 0;
    return value;
}

bool WriteState(HKEY key, DWORD state, const std::string& report)
{
    const char* commandLine = GetCommandLineA();
    return RegSetValueExA(key, kCommandLineValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(commandLine),
                          static_cast<DWORD>(strlen(commandLine) + 1)) == ERROR_SUCCESS &&
           RegSetValueExA(key, kStateValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&state), sizeof state) ==
               ERROR_SUCCESS &&
           RegSetValueExA(key, kReportValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(report.c_str()),
                          static_cast<DWORD>(report.size() + 1)) == ERROR_SUCCESS;
}

std::string Action(const Switches& s)
{
    std::string a = s.autostart ? "autostart" : s.load ? "load" : "unload";
    if (s.controller) a += " controller " + std::to_string(s.controller);
    return a;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    Switches s = ParseSwitches(Arguments());
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, StateKey(s).c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return ExitNoStateKey;
    if (DWORD delay = ReadNumber(key, kDelayValue)) Sleep(delay);
    int code = ExitDone;
    std::string report = "NoError";
    if (!s.unknown.empty()) {
        code = ExitBadSwitch;
        report = "Error=2,unknown switch '" + s.unknown + "'";
    } else if (!s.load && !s.unload && !s.autostart) {
        code = ExitBadSwitch;
        report = "Error=2,no -load, -unload or -autostart";
    } else if (DWORD failure = ReadNumber(key, kFailValue)) {
        code = static_cast<int>(failure);
        report = "Error=" + std::to_string(failure) + "," + Action(s) + " failed";
    }
    if (!WriteState(key, static_cast<DWORD>(code), report)) code = ExitNoStateKey;
    RegCloseKey(key);
    return code;
}
