/*
 * Turns a Windows path into a Unix path, has a shell run lnkinfo on it, and parses the text that
 * the run leaves in a scratch folder. Control passes through the file system: the shell renames
 * its output as the last step, and the caller polls for that name before it reads. Failures of the
 * tooling are reported to the test and also returned as an unread result, while a missing link is
 * only an unread result. The parser needs no process and can be given text directly.
 */
#include "support/lnkinfo.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/testutil.h"

namespace zevtest {

namespace {

const DWORD kLnkinfoTimeoutMs = 10000;
const DWORD kPollStepMs = 20;
const char kExitLinePrefix[] = "lnkinfo exit code: ";

// Wine's own export: the Unix path of a Windows path, in memory of the process heap.
bool UnixPathOf(const std::string& windowsPath, std::string& unixPath)
{
    // The export is looked up at run time, so where kernel32.dll lacks it the function returns
    // false.
    typedef char*(__cdecl * UnixFileNameFn)(const WCHAR*);
    auto unixFileName = reinterpret_cast<UnixFileNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixFileName) return false;
    // The length -1 makes the count include the terminating null, which the wide buffer therefore
    // holds as well.
    int length = MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, nullptr, 0);
    if (length <= 0) return false;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, &wide[0], length);
    char* converted = unixFileName(wide.c_str());
    if (!converted) return false;
    unixPath = converted;
    // The text has been copied into unixPath by now, so the heap block can go.
    HeapFree(GetProcessHeap(), 0, converted);
    return true;
}

// ADD_FAILURE marks the test as failed without ending it, so the caller still gets a result, with
// read false and the reason in raw.
LinkFields Failed(const std::string& reason)
{
    ADD_FAILURE() << reason;
    LinkFields fields;
    fields.raw = reason;
    return fields;
}

// Starts the shell script and waits for the file it renames into place last.
bool RunShell(const std::string& script, const std::string& doneFile, std::string& failure)
{
    // The script stands inside double quotes here, which is why it quotes its own paths with
    // single quotes.
    std::string commandLine = "Z:\\bin\\sh -c \"" + script + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        failure = "the shell did not start (error " + std::to_string(GetLastError()) + "): " + commandLine;
        return false;
    }
    // The handles tell nothing about the Unix program's end (see the header).
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The time is counted in sleeps, not measured: 10000 / 20 gives at most 500 looks at the file.
    for (DWORD waited = 0; waited < kLnkinfoTimeoutMs; waited += kPollStepMs) {
        if (GetFileAttributesA(doneFile.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        Sleep(kPollStepMs);
    }
    failure = "lnkinfo did not finish within " + std::to_string(kLnkinfoTimeoutMs) + " ms: " + commandLine;
    return false;
}

}  // namespace

LinkFields ReadLinkWithLnkinfo(const std::string& windowsPath)
{
    // The path is put between single quotes in the script, where a quote of its own would end the
    // quoting and let the shell read the rest as script text.
    if (windowsPath.find('\'') != std::string::npos)
        return Failed("ReadLinkWithLnkinfo refuses a path with a single quote: " + windowsPath);
    // Process id and call number give each call its own folder, so a finished output of another
    // call cannot be taken for this one's.
    static unsigned s_Calls = 0;
    ScratchDir work("lnkinfo." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(++s_Calls));
    std::string unixLink, unixWork;
    if (!UnixPathOf(work.Path(), unixWork)) return Failed("no Unix path for " + work.Path() + " (not running under Wine?)");
    if (!UnixPathOf(windowsPath, unixLink)) {
        // Wine gives no Unix path for a file in a folder that does not exist: no link there.
        if (GetFileAttributesA(windowsPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
            LinkFields none;
            none.raw = "no file at " + windowsPath + " (not even its folder exists)";
            return none;
        }
        return Failed("no Unix path for " + windowsPath);
    }
    // The converted paths are what the script really contains, so they are checked again.
    if (unixWork.find('\'') != std::string::npos || unixLink.find('\'') != std::string::npos)
        return Failed("ReadLinkWithLnkinfo refuses a Unix path with a single quote: " + unixLink);
    if (!unixWork.empty() && unixWork.back() != '/') unixWork += '/';
    std::string partial = "'" + unixWork + "output.part'";
    std::string done = "'" + unixWork + "output.txt'";
    // The semicolons matter: the exit code line and the rename must also happen when lnkinfo
    // fails, or the caller would wait for its full timeout. "$?" has to be expanded right after
    // lnkinfo, before another command replaces it. Error lines go to the same file and so end up
    // in raw.
    std::string script = "LC_ALL=C.UTF-8 /usr/bin/lnkinfo '" + unixLink + "' > " + partial + " 2>&1; echo " + kExitLinePrefix +
                         "$? >> " + partial + "; /bin/mv " + partial + " " + done;
    std::string failure;
    if (!RunShell(script, work.File("output.txt"), failure)) return Failed(failure);
    // The file is read while work still exists; its folder goes when the function returns.
    return ParseLnkinfoOutput(ReadText(work.File("output.txt")));
}

namespace {

// lnkinfo prints the texts in UTF-8 (the script asks for a UTF-8 locale); the program and its
// tests work in the ANSI code page.
std::string AnsiFromUtf8(const std::string& text)
{
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is returned before the
    // call.
    if (text.empty()) return text;
    int wideLength = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (wideLength <= 0) return text;
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], wideLength);
    // Lengths are passed explicitly and no terminating null is counted, so the result has exactly
    // the converted size. A character that the ANSI code page lacks becomes a substitute.
    int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return text;
    std::string ansi(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, &ansi[0], length, nullptr, nullptr);
    return ansi;
}

// "\t<label>\t\t: <value>" -> label and value; false for a line of another form.
bool SplitFieldLine(const std::string& line, std::string& label, std::string& value)
{
    if (line.empty() || line[0] != '\t') return false;
    // The first match is the last padding tab before the colon. In "\tIcon index\t\t\t: 2" it is
    // at 13, so the value starts at 16. A later "\t: " inside a value stays part of the value.
    size_t separator = line.find("\t: ");
    size_t valueStart = separator == std::string::npos ? std::string::npos : separator + 3;
    if (separator == std::string::npos && line.size() >= 2 && line.compare(line.size() - 2, 2, "\t:") == 0) {
        separator = line.size() - 2;  // an empty value, should the blank after the colon be missing
        valueStart = line.size();
    }
    if (separator == std::string::npos) return false;
    // The label starts at 1, so the index of its last character is also its length: 10 for "Icon
    // index" in the line above.
    size_t labelEnd = line.find_last_not_of('\t', separator);
    label = line.substr(1, labelEnd == std::string::npos ? 0 : labelEnd);
    value = line.substr(valueStart);
    return true;
}

}  // namespace

LinkFields ParseLnkinfoOutput(const std::string& output)
{
    LinkFields fields;
    fields.raw = output;
    bool inLinkInformation = false, sawLinkInformation = false, exitedZero = false;
    for (const std::string& line : SplitLines(output)) {
        // Looked for outside the section test, since the script appends this line after all of
        // lnkinfo's output. The whole line is compared, so any other code leaves the flag false.
        if (line == std::string(kExitLinePrefix) + "0") exitedZero = true;
        if (line == "Link information:") {
            inLinkInformation = sawLinkInformation = true;
            continue;
        }
        if (line.empty()) inLinkInformation = false;  // the section ends at its blank line
        std::string label, value;
        // Lines of other sections are skipped even if they have the form of a field, so they
        // cannot overwrite a value.
        if (!inLinkInformation || !SplitFieldLine(line, label, value)) continue;
        value = AnsiFromUtf8(value);
        // Labels are compared exactly, and a label not named here is ignored. A field whose line
        // is absent keeps its default.
        if (label == "Local path")
            fields.localPath = value;
        else if (label == "Command line arguments")
            fields.arguments = value;
        else if (label == "Working directory")
            fields.workingDirectory = value;
        else if (label == "Icon location")
            fields.iconLocation = value;
        else if (label == "Icon index")
            fields.iconIndex = atoi(value.c_str());
        else if (label == "Description")
            fields.description = value;
    }
    // Both signs are required; fields may already be filled when read is false.
    fields.read = exitedZero && sawLinkInformation;
    return fields;
}

}  // namespace zevtest
