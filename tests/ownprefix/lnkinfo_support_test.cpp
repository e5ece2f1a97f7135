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

struct LinkSpec {
    const char* name;
    std::string path, arguments, workingDirectory, iconLocation;
    int iconIndex;
    std::string description;
};

class ComForTest {
public:
    ComForTest() { m_Ok = SUCCEEDED(CoInitialize(nullptr)); }
    ~ComForTest()
    {
        if (m_Ok) CoUninitialize();
    }
private:
    bool m_Ok;
};

// Writes the link with the fields that the spec sets (an empty text is not set).
bool WriteLink(const std::string& file, const LinkSpec& spec)
{
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return false;
    bool ok = true;
    if (!spec.path.empty()) ok = ok && SUCCEEDED(link->SetPath(spec.path.c_str()));
    if (!spec.arguments.empty()) ok = ok && SUCCEEDED(link->SetArguments(spec.arguments.c_str()));
    if (!spec.workingDirectory.empty()) ok = ok && SUCCEEDED(link->SetWorkingDirectory(spec.workingDirectory.c_str()));
    if (!spec.iconLocation.empty()) ok = ok && SUCCEEDED(link->SetIconLocation(spec.iconLocation.c_str(), spec.iconIndex));
    if (!spec.description.empty()) ok = ok && SUCCEEDED(link->SetDescription(spec.description.c_str()));
    IPersistFile* persist = nullptr;
    if (ok && SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
        std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, nullptr, 0)), L'\0');
        MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
        ok = SUCCEEDED(persist->Save(wide.c_str(), TRUE));
        persist->Release();
    } else {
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
    const LinkSpec cases[] = {
        {"every field.lnk", program, "-a \"two words\" /x", dir.Path(), program, 2, "The \xfc" "bung: a description"},
        {"only a path.lnk", program, "", "", "", 0, ""},
        {"missing target.lnk", "C:\\nowhere\\gone.exe", "/load", "C:\\nowhere", "C:\\ZEV\\icons.dll", 10, ""},
    };
    for (const LinkSpec& spec : cases) {
        SCOPED_TRACE(spec.name);
        ASSERT_TRUE(WriteLink(dir.File(spec.name), spec));
        LinkFields read = ReadLinkWithLnkinfo(dir.File(spec.name));
        SCOPED_TRACE(read.raw);
        EXPECT_TRUE(read.read);
        EXPECT_EQ(spec.path, read.localPath);
        EXPECT_EQ(spec.arguments, read.arguments);
        EXPECT_EQ(spec.workingDirectory, read.workingDirectory);
        EXPECT_EQ(spec.iconLocation, read.iconLocation);
        EXPECT_EQ(spec.iconIndex, read.iconIndex);
        EXPECT_EQ(spec.description, read.description);
    }
}

TEST(LnkinfoSupport, WhatIsNoLinkReadsAsNone)
{
    zevtest::ScratchDir dir;
    dir.Write("prog.exe", "not a program and not a link either, only bytes");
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
