// Reading shell links back with lnkinfo: links written here with Wine's shell link object must
// come back field by field, and whatever is not a link must say so without hanging. (An own
// prefix, since the tests write link files.)
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "support/lnkinfo.h"
#include "support/testutil.h"

namespace {

using zevtest::LinkFields;
using zevtest::ReadLinkWithLnkinfo;

// An empty text means that WriteLink does not call the setter, and the reader must then return an
// empty text as well. The icon index is only written together with a non-empty iconLocation, so a
// case without an icon has to use 0.
struct WantedLink {
    const char* name;
    std::string path, arguments, workingDirectory, iconLocation;
    int iconIndex;
    std::string description;
};

class ComForTest {
public:
    // CoInitialize also succeeds with S_FALSE when COM is already set up on this thread. Each
    // success needs its own CoUninitialize and a failure must have none, so the result is kept for
    // the destructor.
    ComForTest() { m_Ok = SUCCEEDED(CoInitialize(nullptr)); }
    ~ComForTest()
    {
        if (m_Ok) CoUninitialize();
    }
private:
    bool m_Ok;
};

// Writes the link with the wanted fields (an empty text is not set).
bool WriteLink(const std::string& file, const WantedLink& wanted)
{
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return false;
    bool ok = true;
    // After the first failure the remaining setters are skipped through ok, but control still
    // reaches the Release at the end.
    if (!wanted.path.empty()) ok = ok && SUCCEEDED(link->SetPath(wanted.path.c_str()));
    if (!wanted.arguments.empty()) ok = ok && SUCCEEDED(link->SetArguments(wanted.arguments.c_str()));
    if (!wanted.workingDirectory.empty()) ok = ok && SUCCEEDED(link->SetWorkingDirectory(wanted.workingDirectory.c_str()));
    if (!wanted.iconLocation.empty()) ok = ok && SUCCEEDED(link->SetIconLocation(wanted.iconLocation.c_str(), wanted.iconIndex));
    if (!wanted.description.empty()) ok = ok && SUCCEEDED(link->SetDescription(wanted.description.c_str()));
    IPersistFile* persist = nullptr;
    if (ok && SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
        // The length -1 makes the count include the terminating null, so the second call fills the
        // string exactly and Save gets a terminated path.
        std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, nullptr, 0)), L'\0');
        MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
        ok = SUCCEEDED(persist->Save(wide.c_str(), TRUE));
        persist->Release();
    } else {
        // A failed setter also ends up here. The persist interface was then not requested, so
        // there is nothing of it to release.
        ok = false;
    }
    link->Release();
    return ok;
}

TEST(LnkinfoSupport, ReadsBackWhatTheShellLinkObjectWrote)
{
    ComForTest com;
    zevtest::ScratchDir dir;
    dir.Write("prog.exe", "not a program, only bytes for the link to point at");
    const std::string program = dir.File("prog.exe");
    // The literal is split after \xfc because a hex escape takes every hex digit that follows, and
    // the b of "bung" is one.
    const WantedLink cases[] = {
        {"every field.lnk", program, "-a \"two words\" /x", dir.Path(), program, 2, "The \xfc" "bung: a description"},
        {"only a path.lnk", program, "", "", "", 0, ""},
        {"missing target.lnk", "C:\\nowhere\\gone.exe", "/load", "C:\\nowhere", "C:\\ZEV\\icons.dll", 10, ""},
    };
    for (const WantedLink& wanted : cases) {
        SCOPED_TRACE(wanted.name);
        ASSERT_TRUE(WriteLink(dir.File(wanted.name), wanted));
        LinkFields read = ReadLinkWithLnkinfo(dir.File(wanted.name));
        // The raw lnkinfo output is attached to each failed comparison below, which shows whether
        // the link or the parsing of the output is wrong.
        SCOPED_TRACE(read.raw);
        EXPECT_TRUE(read.read);
        EXPECT_EQ(wanted.path, read.localPath);
        EXPECT_EQ(wanted.arguments, read.arguments);
        EXPECT_EQ(wanted.workingDirectory, read.workingDirectory);
        EXPECT_EQ(wanted.iconLocation, read.iconLocation);
        EXPECT_EQ(wanted.iconIndex, read.iconIndex);
        EXPECT_EQ(wanted.description, read.description);
    }
}

TEST(LnkinfoSupport, WhatIsNoLinkReadsAsNone)
{
    zevtest::ScratchDir dir;
    dir.Write("prog.exe", "not a program and not a link either, only bytes");
    // rawPart tells the refusals apart: the first two files give lnkinfo's exit code 1, while a
    // path without its folder gets a message of its own.
    struct Case {
        std::string file, rawPart;
    } cases[] = {
        {dir.File("prog.exe"), "lnkinfo exit code: 1"},
        {dir.File("nothere.lnk"), "lnkinfo exit code: 1"},
        {dir.File("no folder\\nothere.lnk"), "not even its folder exists"},
    };
    // A hang would run into the reader's time limit, which fails the test by itself.
    for (const Case& c : cases) {
        LinkFields read = ReadLinkWithLnkinfo(c.file);
        EXPECT_FALSE(read.read) << c.file << "\n" << read.raw;
        EXPECT_NE(std::string::npos, read.raw.find(c.rawPart)) << c.file << "\n" << read.raw;
    }
}

}  // namespace
