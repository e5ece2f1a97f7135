// The Windows side of scripts/bench.sh (not a test of the suite; it times nothing of its own but
// the first page):
//   zevbench copy LISTFILE        the plain copy: each line "source|target" copied with the
//                                 system's CopyFile (overwriting), the target's folder made first
//                                 when it is missing; exit 1 at the first failure
//   zevbench firstpage PROGRAM [ARGS...]
//                                 starts the program and prints the milliseconds until a window
//                                 of it with a visible Next button (control 1, the default button
//                                 of a wizard page) is visible; then ends the program
//   zevbench hold                 keeps the prefix's desktop running (Wine's explorer.exe) until
//                                 the prefix's server ends; prints "ready" once it runs
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double NowMs()
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Makes the folder of path (and its parents) when it is not there.
void MakeFolderOf(const std::string& path)
{
    size_t cut = path.find_last_of('\\');
    if (cut == std::string::npos || cut < 3) return;
    std::string folder = path.substr(0, cut);
    if (GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    MakeFolderOf(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
}

int CopyList(const char* listFile)
{
    FILE* list = std::fopen(listFile, "r");
    if (!list) {
        std::fprintf(stderr, "zevbench: cannot read %s\n", listFile);
        return 1;
    }
    char line[2 * MAX_PATH + 4];
    std::string lastFolder;
    int copied = 0;
    while (std::fgets(line, sizeof line, list)) {
        line[std::strcspn(line, "\r\n")] = '\0';
        char* bar = std::strchr(line, '|');
        if (!bar) continue;
        *bar = '\0';
        std::string target = bar + 1;
        std::string folder = target.substr(0, target.find_last_of('\\'));
        if (folder != lastFolder) {
            MakeFolderOf(target);
            lastFolder = folder;
        }
        if (!CopyFileA(line, target.c_str(), FALSE)) {
            std::fprintf(stderr, "zevbench: CopyFile %s -> %s failed, %lu\n", line, target.c_str(), GetLastError());
            std::fclose(list);
            return 1;
        }
        ++copied;
    }
    std::fclose(list);
    std::printf("%d files copied\n", copied);
    return 0;
}

struct Search {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindPage(HWND window, LPARAM parameter)
{
    Search* search = reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
    HWND next = GetDlgItem(window, IDOK);
    if (!next || !IsWindowVisible(next)) return TRUE;
    search->found = window;
    return FALSE;
}

// The command line of the program with its arguments, each in quotes when it holds a blank.
std::string CommandLineOf(int argc, char** argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i) line += ' ';
        bool quote = std::strchr(argv[i], ' ') != nullptr;
        if (quote) line += '"';
        line += argv[i];
        if (quote) line += '"';
    }
    return line;
}

int FirstPage(int argc, char** argv)
{
    GetDesktopWindow();  // the desktop runs before the program starts (this program holds it)
    std::string line = CommandLineOf(argc, argv);
    std::string folder = argv[0];
    size_t cut = folder.find_last_of('\\');
    folder = cut == std::string::npos ? std::string(".") : folder.substr(0, cut);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    double start = NowMs();
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &process)) {
        std::fprintf(stderr, "zevbench: %s not started, %lu\n", line.c_str(), GetLastError());
        return 1;
    }
    CloseHandle(process.hThread);
    Search search = {process.dwProcessId, nullptr};
    const double kLimitMs = 30000;
    while (!search.found && NowMs() - start < kLimitMs) {
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
        EnumWindows(FindPage, reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(1);
    }
    double elapsed = NowMs() - start;
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hProcess);
    if (!search.found) {
        std::fprintf(stderr, "zevbench: no page of %s within %.0f ms\n", line.c_str(), elapsed);
        return 1;
    }
    std::printf("%.1f\n", elapsed);
    return 0;
}

int Hold()
{
    GetDesktopWindow();
    std::printf("ready\n");
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "copy") == 0) return CopyList(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "firstpage") == 0) return FirstPage(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "hold") == 0) return Hold();
    std::fprintf(stderr, "usage: zevbench copy LISTFILE | firstpage PROGRAM [ARGS...] | hold\n");
    return 2;
}
