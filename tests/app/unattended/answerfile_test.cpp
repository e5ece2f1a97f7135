// The answer file of unattended runs: what the writer writes the reader reads back as it was,
// and every fault of a damaged file is reported with its line, its column and a reason, never
// read past. Also the cutting of "-Record <file>" and "-Answer <file>" out of the command line.
// Free of Win32: the native build runs these under the sanitizers too.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/res/resource.h"
#include "app/unattended/answerfile.h"
#include "infra/msgboxseam.h"

namespace {

AnswerFile AWalk()
{
    AnswerFile file;
    AnswerEntry welcome;
    welcome.number = IDD_WELCOME;
    welcome.button = 1;
    AnswerEntry path;
    path.number = IDD_INSTALL_PATH;
    path.edits.push_back({IDC_EDIT_PATH, "  C:\\Program Files\\ZEV; =[x]  "});
    path.button = 1;
    AnswerEntry refusal;
    refusal.kind = AnswerKind::Box;
    refusal.number = 1010;
    refusal.answer = kIdOk;
    refusal.text = "Der Pfad ist ung\xfcltig.\nBitte einen anderen.";
    AnswerEntry protocol;
    protocol.number = IDD_PROTOCOL5;
    protocol.radios[RadioOption] = 4005;
    protocol.checkBox = 1;
    protocol.button = 1002;
    AnswerEntry io;
    io.number = IDD_IO_IRQ;
    io.radios[RadioIoAddress] = 462;
    io.radios[RadioInterrupt] = 472;
    io.button = 2;
    AnswerEntry spid;
    spid.number = IDD_SPID_DN;
    spid.edits.push_back({IDC_EDIT_PATH, std::string(255, 'S')});
    spid.edits.push_back({IDC_EDIT_SECOND, ""});
    AnswerEntry question;
    question.kind = AnswerKind::Box;
    question.number = 1016;
    question.answer = kIdNo;
    AnswerEntry controller;
    controller.number = IDD_CONTROLLER;
    controller.radios[RadioController] = 456;
    controller.infos = {455, 458, 455};
    controller.button = 1;
    for (const AnswerEntry& entry : {welcome, path, refusal, protocol, io, spid, question, controller})
        file.entries.push_back(entry);
    return file;
}

::testing::AssertionResult SameEntry(const AnswerEntry& a, const AnswerEntry& b)
{
    if (a.kind != b.kind || a.number != b.number || a.checkBox != b.checkBox || a.button != b.button ||
        a.answer != b.answer || a.edits.size() != b.edits.size() || a.infos != b.infos)
        return ::testing::AssertionFailure() << "entry " << a.number << " differs from " << b.number;
    for (int group = 0; group < kRadioGroups; ++group)
        if (a.radios[group] != b.radios[group])
            return ::testing::AssertionFailure() << "radio group " << group << " of entry " << a.number;
    for (size_t i = 0; i < a.edits.size(); ++i)
        if (a.edits[i].control != b.edits[i].control || a.edits[i].text != b.edits[i].text)
            return ::testing::AssertionFailure() << "edit " << a.edits[i].control << " '" << a.edits[i].text << "' vs '"
                                                 << b.edits[i].text << "'";
    return ::testing::AssertionSuccess();
}

bool Read(const std::string& text, AnswerFile* file, AnswerFileError* error)
{
    return ReadAnswerFile(text.data(), text.size(), file, error);
}

}  // namespace

TEST(AnswerFile, WhatTheWriterWritesIsReadBackAsItWas)
{
    AnswerFile walk = AWalk();
    std::string text = WriteAnswerFile(walk);
    AnswerFile read;
    AnswerFileError error;
    ASSERT_TRUE(Read(text, &read, &error)) << error.line << ":" << error.column << " " << error.reason << "\n" << text;
    ASSERT_EQ(walk.entries.size(), read.entries.size());
    for (size_t i = 0; i < walk.entries.size(); ++i) EXPECT_TRUE(SameEntry(walk.entries[i], read.entries[i])) << i;
    // The box's text is a comment of one line (for the reader of the file), the page's name a key.
    EXPECT_NE(std::string::npos, text.find("; Frage 1010: Der Pfad ist ung\xfcltig. Bitte einen anderen.\n[Box 1010]\nAnswer=OK\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find("[Page 134]\nName=ServerProtocol\nOption=4005\nCheckBox=1\nButton=Back\n")) << text;
    EXPECT_NE(std::string::npos, text.find("[Page 117]\nName=Controller\nController=456\nInfo=455,458,455\nButton=Next\n")) << text;
    // Written again, the text is the same but for the box texts, which are comments for the
    // reader of the file: nothing else is lost or added on the way.
    for (AnswerEntry& entry : walk.entries) entry.text.clear();
    EXPECT_EQ(WriteAnswerFile(walk), WriteAnswerFile(read));
}

TEST(AnswerFile, AnEditTextNeverBecomesASecondLine)
{
    AnswerFile file;
    AnswerEntry path;
    path.number = IDD_INSTALL_PATH;
    path.edits.push_back({IDC_EDIT_PATH, "C:\\x\n[Box 1016]\nAnswer=Yes"});
    file.entries.push_back(path);
    AnswerFile read;
    AnswerFileError error;
    ASSERT_TRUE(Read(WriteAnswerFile(file), &read, &error)) << error.reason;
    ASSERT_EQ(1u, read.entries.size());
    EXPECT_EQ("C:\\x?[Box 1016]?Answer=Yes", read.entries[0].edits[0].text);
}

TEST(AnswerFile, HandWrittenFormsAreRead)
{
    const std::string text =
        "# comment\r\n"
        "\r\n"
        "  [ page   117 ]  \r\n"
        "  controller = 459 \r\n"
        " info = 456 , 455\r\n"
        "button=cancel\r\n"
        "[Box 500]\r\n"
        "Answer = yes\r\n"
        "[Page 103]\n"
        "Edit2000=";  // the last line without a line end, the text empty
    AnswerFile file;
    AnswerFileError error;
    ASSERT_TRUE(Read(text, &file, &error)) << error.line << ":" << error.column << " " << error.reason;
    ASSERT_EQ(3u, file.entries.size());
    EXPECT_EQ(IDD_CONTROLLER, file.entries[0].number);
    EXPECT_EQ(3, file.entries[0].line);
    EXPECT_EQ(IDC_RADIO_NEW_CONTROLLER, file.entries[0].radios[RadioController]);
    EXPECT_EQ((std::vector<int>{456, 455}), file.entries[0].infos);
    EXPECT_EQ(2, file.entries[0].button);
    EXPECT_EQ(kIdYes, file.entries[1].answer);
    ASSERT_EQ(1u, file.entries[2].edits.size());
    EXPECT_EQ("", file.entries[2].edits[0].text);
}

struct Damage {
    const char* what;
    std::string text;
    int line, column;
    const char* reasonPart;
};

TEST(AnswerFile, EveryFaultIsReportedWithItsLineAndColumn)
{
    const std::string page = "[Page 103]\n";
    std::string seventeenInfos = "455";
    for (int i = 1; i < 17; ++i) seventeenInfos += ",455";
    const Damage cases[] = {
        {"line too long", page + "Edit2000=" + std::string(1015, 'x') + "\n", 2, 1024, "1023"},
        {"line of exactly 1023 characters, then one too long", page + "; " + std::string(1021, 'x') + "\n" +
             std::string(1024, ';'), 3, 1024, "1023"},
        {"bad section", "[Pagee 103]\n", 1, 2, "Abschnitt"},
        {"section not closed", "[Page 103\n", 1, 10, "]"},
        {"text behind the section", "[Page 103] x\n", 1, 12, "]"},
        {"no page of the wizard", "[Page 104]\n", 1, 7, "keine Seite"},
        {"number too large", "[Box 65536]\n", 1, 6, "65535"},
        {"unknown key", page + "Colour=blue\n", 2, 1, "unbekannter"},
        {"unknown key of a box", "[Box 1016]\nButton=Yes\n", 2, 1, "unbekannter"},
        {"control the page has not", page + "Edit2001=x\n", 2, 1, "Eingabefeld 2001"},
        {"radio the page has not", "[Page 111]\nOption=4004\n", 2, 8, "4004"},
        {"radio of another group", "[Page 115]\nIoAddress=464\n", 2, 11, "464"},
        {"check box the page has not", "[Page 117]\nCheckBox=1\n", 2, 1, "Kontroll"},
        {"value too long", page + "Edit2000=" + std::string(256, 'x') + "\n", 2, 265, "255"},
        {"missing '='", page + "Button Next\n", 2, 12, "="},
        {"key missing", page + " =Next\n", 2, 2, "Schl"},
        {"non-number where a number belongs", "[Page 117]\nController=45x\n", 2, 14, "Zahl"},
        {"non-number section", "[Box abc]\n", 1, 6, "Zahl"},
        {"duplicate", page + "Button=Next\nbutton=Back\n", 3, 1, "doppelt"},
        {"one field in two spellings", page + "Edit2000=a\nEdit02000=b\n", 3, 1, "Eingabefeld 2000 doppelt"},
        {"key before any section", "Button=Next\n", 1, 1, "Abschnitt"},
        {"wrong button", page + "Button=Finish\n", 2, 8, "Next"},
        {"wrong answer", "[Box 1016]\nAnswer= Maybe\n", 2, 9, "Yes"},
        {"wrong name", page + "Name=Welcome\n", 2, 6, "InstallPath"},
        {"control character in a text", page + "Edit2000=C:\\a\tb\n", 2, 14, "Steuer"},
        {"zero byte", page + std::string("Button=Ne\0xt\n", 13), 2, 10, "Null"},
        {"check box not 0 or 1", "[Page 111]\nCheckBox=yes\n", 2, 10, "0 oder 1"},
        {"Info on a page without the Info button", page + "Info=455\n", 2, 1, "keine Info-Taste"},
        {"Info of the new controller", "[Page 117]\nInfo=455,459\n", 2, 10, "459"},
        {"Info without a number", "[Page 117]\nInfo=455,\n", 2, 10, "Zahl"},
        {"Info numbers without a comma", "[Page 117]\nInfo=455 456\n", 2, 10, "','"},
        {"more Info presses than one showing takes", "[Page 117]\nInfo=" + seventeenInfos + "\n", 2, 70, "mehr als 16"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        AnswerFile file;
        file.entries.resize(1);  // a failed read leaves the file empty
        AnswerFileError error;
        EXPECT_FALSE(Read(c.text, &file, &error));
        EXPECT_EQ(c.line, error.line);
        EXPECT_EQ(c.column, error.column);
        EXPECT_NE(std::string::npos, error.reason.find(c.reasonPart)) << error.reason;
        EXPECT_TRUE(file.entries.empty());
    }
}

TEST(AnswerFile, MoreSectionsThanTheLimitAreRefused)
{
    std::string text;
    for (size_t i = 0; i <= kAnswerEntries; ++i) text += "[Page 101]\n";
    AnswerFileError error;
    EXPECT_FALSE(Read(text, nullptr, &error));
    EXPECT_EQ(static_cast<int>(kAnswerEntries) + 1, error.line);
}

TEST(AnswerFile, TheReaderStopsAtTheGivenLength)
{
    // The bytes behind the length are never looked at: a fault there does not count.
    const std::string text = "[Page 101]\nButton=Next\n[Page 999]\n";
    AnswerFile file;
    AnswerFileError error;
    EXPECT_TRUE(ReadAnswerFile(text.data(), text.find("[Page 999]"), &file, &error)) << error.reason;
    EXPECT_EQ(1u, file.entries.size());
    EXPECT_TRUE(ReadAnswerFile(nullptr, 0, &file, &error));
    EXPECT_TRUE(file.entries.empty());
}

struct SwitchCase {
    const char* line;
    int taken;
    const char* file;
    const char* rest;
};

TEST(AnswerFile, TheFileSwitchIsCutOutOfTheCommandLine)
{
    const SwitchCase cases[] = {
        {"-Answer a.ini", 1, "a.ini", ""},
        {"-Delete -Answer C:\\x\\a.ini -Log", 1, "C:\\x\\a.ini", "-Delete -Log"},
        {"-Answer \"C:\\my answers\\a.ini\" -SetProt", 1, "C:\\my answers\\a.ini", "-SetProt"},
        {"-Log -Answer", -1, "", "-Log"},
        {"-Answer \"C:\\open quote -Log", -1, "", "quote -Log"},
        {"-Answerfile x", 0, "", "-Answerfile x"},   // another word, not the switch
        {"x-Answer y", 0, "", "x-Answer y"},
        {"-answer y", 0, "", "-answer y"},            // the exact spelling only
        {"", 0, "", ""},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.line);
        char line[256];
        strcpy(line, c.line);
        char file[64] = "untouched";
        int taken = TakeFileSwitch(line, "-Answer", file, sizeof file);
        EXPECT_EQ(c.taken, taken);
        if (taken != 0) {
            EXPECT_STREQ(c.file, file);
        }
        EXPECT_STREQ(c.rest, line);
    }
}

TEST(AnswerFile, AFileNameThatDoesNotFitIsNeverCut)
{
    char line[256];
    strcpy(line, "-Record C:\\abcdefghij.ini");
    char file[10] = "";
    EXPECT_EQ(-1, TakeFileSwitch(line, "-Record", file, sizeof file));
    EXPECT_STREQ("", file);
    EXPECT_STREQ("", line);
}
