// The copy engine's cost beyond the raw copy: one payload of a few large and many small files,
// copied through CopyFileEx (with everything the copy step does per file: status text, existence
// test, attributes, size check) and through the system's plain CopyFile, in alternating rounds
// of the same run. Prints both throughputs and their ratio, and the pause that the copy dialog
// makes after each file (it is specified, not a cost of the engine).
//   copybench <payload folder> <target folder> [rounds]
// The payload folder holds the files, setup.ini with the copy list [Payload] and ZEVstr.bin.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "infra/environment.h"
#include "infra/filecopy.h"
#include "infra/lists.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"

namespace {

const double kDialogPauseSeconds = 0.050;  // the copy dialog lets messages run this long per file

double Now()
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void EmptyFolder(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            std::string path = folder + "\\" + found.cFileName;
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path.c_str());
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// Seconds for one copy of the whole list through the engine; false when an entry failed.
bool ThroughTheEngine(const CObjList& list, double* seconds)
{
    double start = Now();
    for (unsigned i = 0; i < list.GetCount(); ++i) {
        int result = CopyFileEx(nullptr, static_cast<const CObjEntry*>(list.GetAt(i)), false);
        if (result != CopyDone) {
            std::fprintf(stderr, "copybench: the engine gave %d for entry %u\n", result, i);
            return false;
        }
    }
    *seconds = Now() - start;
    return true;
}

bool ThroughCopyFile(const CObjList& list, const std::string& from, const std::string& to, double* seconds)
{
    double start = Now();
    for (unsigned i = 0; i < list.GetCount(); ++i) {
        const CObjEntry* entry = static_cast<const CObjEntry*>(list.GetAt(i));
        std::string source = from + "\\" + entry->sourceName, target = to + "\\" + entry->targetName;
        if (!CopyFileA(source.c_str(), target.c_str(), FALSE)) {
            std::fprintf(stderr, "copybench: CopyFile failed with %lu for %s\n", GetLastError(), source.c_str());
            return false;
        }
    }
    *seconds = Now() - start;
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: copybench <payload folder> <target folder> [rounds]\n");
        return 2;
    }
    std::string payload = argv[1], target = argv[2];
    int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    SetOsId(WinNT40);
    SetProgramDir((payload + "\\").c_str());
    FetchSystemDirectories();
    g_ControllerList = new CControllerInfo;
    CopyText(g_ControllerList->szInstallPath, sizeof g_ControllerList->szInstallPath, target.c_str());
    CObjList& list = g_ControllerList->m_FileList;
    if (!list.FillListFromFile((payload + "\\setup.ini").c_str(), "Payload") || list.GetCount() == 0) {
        std::fprintf(stderr, "copybench: no copy list in %s\\setup.ini (error %d)\n", payload.c_str(), list.GetError());
        return 1;
    }
    double bytes = static_cast<double>(list.GetSizeOfAllFiles());
    std::vector<double> engine, plain;
    for (int round = 0; round < rounds; ++round) {
        double seconds = 0;
        EmptyFolder(target);
        if (!ThroughTheEngine(list, &seconds)) return 1;
        engine.push_back(seconds);
        EmptyFolder(target);
        if (!ThroughCopyFile(list, payload, target, &seconds)) return 1;
        plain.push_back(seconds);
    }
    EmptyFolder(target);
    double engineSeconds = Median(engine), plainSeconds = Median(plain);
    const double mb = 1024.0 * 1024.0;
    std::printf("payload: %u files, %.1f MB; %d rounds, medians\n", list.GetCount(), bytes / mb, rounds);
    std::printf("copy engine (CopyFileEx): %8.3f s  %8.1f MB/s\n", engineSeconds, bytes / mb / engineSeconds);
    std::printf("plain CopyFile:           %8.3f s  %8.1f MB/s\n", plainSeconds, bytes / mb / plainSeconds);
    std::printf("ratio engine/plain (time): %.2f\n", engineSeconds / plainSeconds);
    std::printf("engine's cost beyond the copy: %.3f ms per file\n", (engineSeconds - plainSeconds) * 1000.0 / list.GetCount());
    std::printf("copy dialog pause: %u files x %.0f ms = %.2f s per installation of this payload\n", list.GetCount(),
                kDialogPauseSeconds * 1000, list.GetCount() * kDialogPauseSeconds);
    delete g_ControllerList;
    g_ControllerList = nullptr;
    return 0;
}
