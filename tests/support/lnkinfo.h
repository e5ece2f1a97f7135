#pragma once
// Reads a shell link (.lnk) file back with Debian's lnkinfo (package liblnk-utils), a reader
// independent of Wine's shell, so that a test of the link writer does not check Wine's link
// object against itself.
//
// The test programs run under Wine; lnkinfo is a Unix program. It is started through /bin/sh
// with CreateProcessA, which writes lnkinfo's output and exit code into a file and then renames
// it to its final name: under Wine the Unix program's standard output reaches no pipe and its
// process handle reports the end at once, so the renamed file is the only sign that it is done.
//
// What lnkinfo 20181227 prints for a link that Wine 8's IShellLinkA and IPersistFile::Save wrote
// with every field set (measured; <TAB> is a tab, the labels are padded with tabs to ": "):
//   lnkinfo 20181227
//   (blank)
//   Windows Shortcut information:
//   <TAB>Contains a link target identifier
//   <TAB>Contains a description string          (one such line per string the link holds)
//   ...
//   (blank)
//   Link information:
//   <TAB>Creation time<TAB><TAB><TAB>: Not set (0)
//   ...
//   <TAB>Icon index<TAB><TAB><TAB>: 2
//   ...
//   <TAB>Volume label<TAB><TAB><TAB>:            (empty value: nothing after ": ")
//   <TAB>Local path<TAB><TAB><TAB>: C:\zevtest\x\prog.exe
//   <TAB>Description<TAB><TAB><TAB>: A description
//   <TAB>Working directory<TAB><TAB>: C:\zevtest\x\  (with its final backslash)
//   <TAB>Command line arguments<TAB><TAB>: -a "two words" /x
//   <TAB>Icon location<TAB><TAB><TAB>: C:\zevtest\x\prog.exe
//   (blank)
//   Link target identifier:  ... the shell item list (not read here)
// Only the "Link information" section is read, up to its blank line. "Icon index" is printed
// also when it is 0; "Local path" comes from the link information block, which Wine writes also
// for a target that does not exist; the string lines appear only for strings the link holds (a
// link with only a path has none of them). Wine wrote no "Relative path" line. Arguments come
// as stored, blanks and quotes included. The texts are printed in UTF-8 (the script sets a UTF-8
// locale) and given back in the ANSI code page. A file that lnkinfo cannot read as a link (a
// missing file, a file of another kind) gives error lines and exit code 1.

#include <string>

namespace zevtest {

// What lnkinfo reports of one shell link; texts are empty when lnkinfo printed no such line.
struct LinkFields {
    bool read = false;             // lnkinfo ran and recognised the file as a shell link
    std::string localPath;         // the target path
    std::string arguments;         // the command line arguments
    std::string workingDirectory;
    std::string iconLocation;
    int iconIndex = 0;
    std::string description;
    std::string raw;               // the whole output of lnkinfo, for failure messages
};

// Runs lnkinfo on the file of a Windows path. The file need not exist: a missing file, one in a
// folder that does not exist (lnkinfo is then not run) and one that is not a link give
// read == false. A path with a single quote is refused, and a lnkinfo that cannot be started or
// does not finish within 10 seconds fails the test (ADD_FAILURE, with the command line); each
// gives read == false with the reason in raw. The output goes to a scratch folder of its own
// (C:\zevtest\lnkinfo.<process id>.<call>), removed before the call returns.
LinkFields ReadLinkWithLnkinfo(const std::string& windowsPath);

// The reading of lnkinfo's output as above, followed by the line "lnkinfo exit code: <n>"
// that the script appends (read needs exit code 0 and a "Link information" section).
LinkFields ParseLnkinfoOutput(const std::string& output);

}  // namespace zevtest
