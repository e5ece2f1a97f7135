// A probe, built and run by hand (not part of the suite): sends Program Manager commands to
// the DDE server "PROGMAN" one conversation each, as setup does, and prints each transaction's
// result, the visible top-level windows of other processes after it, and the group folders.
//   x86_64-w64-mingw32-g++-posix -O1 -static -o progman_probe.exe progman_probe.cpp -luser32 -lshell32
//   WINEPREFIX=<own prefix> DISPLAY=<display> wine progman_probe.exe ['[Command(...)]' | '?item' | '!ms'] >out.txt
// Without arguments it sends the commands of an installation's first item. "?item" requests an
// item in CF_TEXT, "!ms" waits. Send its output to a file: the explorer processes that Wine
// starts inherit a pipe and hold it open.
#include <windows.h>
#include <ddeml.h>
#include <shlobj.h>
#include <cstdio>
#include <string>
#include <vector>

static HDDEDATA CALLBACK Callback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return 0; }

static BOOL CALLBACK ListWindow(HWND w, LPARAM self)
{
    DWORD pid = 0; GetWindowThreadProcessId(w, &pid);
    if (pid == (DWORD)self) return TRUE;
    char cls[256] = "", title[256] = "";
    GetClassNameA(w, cls, sizeof cls);
    GetWindowTextA(w, title, sizeof title);
    if (!IsWindowVisible(w)) return TRUE;
    RECT r; GetWindowRect(w, &r);
    printf("    window %p pid %lu class '%s' title '%s' rect %ld,%ld,%ld,%ld\n", (void*)w, pid, cls, title, r.left, r.top, r.right, r.bottom);
    return TRUE;
}

static void Windows(const char* when)
{
    printf("  visible top-level windows %s:\n", when);
    EnumWindows(ListWindow, GetCurrentProcessId());
    HWND desk = GetDesktopWindow();
    char cls[256] = ""; GetClassNameA(desk, cls, sizeof cls);
    DWORD pid = 0; GetWindowThreadProcessId(desk, &pid);
    printf("    desktop class '%s' pid %lu\n", cls, pid);
}

static bool Transact(const char* cmd, bool request)
{
    DWORD inst = 0;
    UINT init = DdeInitializeA(&inst, Callback, APPCMD_CLIENTONLY, 0);
    if (init != DMLERR_NO_ERROR) { printf("DdeInitialize %u\n", init); return false; }
    HSZ sz = DdeCreateStringHandleA(inst, "PROGMAN", CP_WINANSI);
    DWORD t0 = GetTickCount();
    HCONV conv = DdeConnect(inst, sz, sz, nullptr);
    DWORD t1 = GetTickCount();
    DdeFreeStringHandle(inst, sz);
    if (!conv) { printf("%s: no conversation (DdeGetLastError %u) after %lu ms\n", cmd, DdeGetLastError(inst), t1 - t0); DdeUninitialize(inst); return false; }
    DWORD result = 0;
    if (!request) {
        HDDEDATA r = DdeClientTransaction((LPBYTE)cmd, (DWORD)strlen(cmd) + 1, conv, 0, 0, XTYP_EXECUTE, 1000, &result);
        printf("EXECUTE %s -> %p, DdeGetLastError %u (0x%x) connect %lu ms, tx %lu ms\n", cmd, (void*)r, DdeGetLastError(inst), DdeGetLastError(inst), t1 - t0, GetTickCount() - t1);
    } else {
        HSZ item = DdeCreateStringHandleA(inst, cmd, CP_WINANSI);
        HDDEDATA r = DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST, 5000, &result);
        printf("REQUEST %s -> %p, DdeGetLastError %u (0x%x)\n", cmd, (void*)r, DdeGetLastError(inst), DdeGetLastError(inst));
        if (r) {
            DWORD size = 0; BYTE* p = DdeAccessData(r, &size);
            printf("  size %lu: '", size);
            for (DWORD i = 0; i < size; ++i) { unsigned char c = p[i]; if (c >= 32 && c < 127) putchar(c); else printf("\\x%02x", c); }
            printf("'\n");
            DdeUnaccessData(r); DdeFreeDataHandle(r);
        }
        DdeFreeStringHandle(inst, item);
    }
    DdeDisconnect(conv);
    DdeUninitialize(inst);
    fflush(stdout);
    return true;
}

static void ListDir(const std::string& dir)
{
    WIN32_FIND_DATAA f; HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &f);
    if (h == INVALID_HANDLE_VALUE) { printf("  %s: (none)\n", dir.c_str()); return; }
    do { if (f.cFileName[0] != '.') printf("  %s\\%s %s\n", dir.c_str(), f.cFileName, (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "<dir>" : ""); } while (FindNextFileA(h, &f));
    FindClose(h);
}

int main(int argc, char** argv)
{
    OSVERSIONINFOA v = {sizeof v}; GetVersionExA(&v);
    printf("version %lu.%lu.%lu platform %lu\n", v.dwMajorVersion, v.dwMinorVersion, v.dwBuildNumber, v.dwPlatformId);
    Windows("at start");
    std::vector<std::string> cmds;
    for (int i = 1; i < argc; ++i) cmds.push_back(argv[i]);
    if (cmds.empty()) cmds = {
        "[CreateGroup(\"ZEV ISDN\")]",
        "[ShowGroup(\"ZEV ISDN\",1)]",
        "[AddItem(\"C:\\ZEV\\ISDN\\zevmon.exe -all\",\"R3 ISDN-Monitor\",\"C:\\ZEV\\ISDN\\zevmon.exe\",0)]",
        "[DeleteItem(\"R3 Liesmich\")]",
        "[ShowGroup(\"ZEV ISDN\",7)]",
        "?ZEV ISDN",
    };
    for (auto& c : cmds) {
        if (c[0] == '?') Transact(c.c_str() + 1, true);
        else if (c[0] == '!') { Sleep(atoi(c.c_str() + 1)); }
        else Transact(c.c_str(), false);
        Windows("after");
    }
    char path[MAX_PATH];
    if (SHGetSpecialFolderPathA(nullptr, path, CSIDL_PROGRAMS, FALSE)) { printf("CSIDL_PROGRAMS %s\n", path); ListDir(std::string(path)); ListDir(std::string(path) + "\\ZEV ISDN"); }
    if (SHGetSpecialFolderPathA(nullptr, path, CSIDL_COMMON_PROGRAMS, FALSE)) { printf("CSIDL_COMMON_PROGRAMS %s\n", path); ListDir(std::string(path)); ListDir(std::string(path) + "\\ZEV ISDN"); }
    return 0;
}
