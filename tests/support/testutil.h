#pragma once
// Helpers shared by the test programs: scratch folders, a captured debug log, a scripted
// user for message boxes, and the reset of the program-wide state between tests.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "infra/msgboxseam.h"  // kIdOk, kIdYes, ... for ScriptedUser::Answer

namespace zevtest {

// Sets the program directory to the test program's own folder once.
class ProgramEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
};

// Before each test: OS id, program mode, directories and seams back to their defaults.
class StateResetListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override;
    void OnTestEnd(const ::testing::TestInfo&) override;
};

// A fresh folder C:\zevtest\<test name>\ (removed first and again at destruction).
class ScratchDir {
public:
    ScratchDir();
    explicit ScratchDir(const std::string& name);
    ~ScratchDir();
    const std::string& Path() const { return m_Path; }        // with final backslash
    std::string File(const std::string& name) const { return m_Path + name; }
    void Write(const std::string& name, const std::string& content) const;
private:
    std::string m_Path;
};

std::string ReadFile(const std::string& path);  // bytes as stored
std::string ReadText(const std::string& path);  // CR LF read as LF
void WriteFile(const std::string& path, const std::string& content);
bool PathExists(const std::string& path);
void RemoveTree(const std::string& path);
std::vector<std::string> SplitLines(const std::string& text);  // without line ends
// The names of the files in folder (with or without final backslash), not its subfolders, sorted.
std::vector<std::string> FilesIn(const std::string& folder);

// The debug log of the test, written into a scratch file; Text() reads what was written so far.
class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    std::string Text() const;
    bool Contains(const std::string& part) const { return Text().find(part) != std::string::npos; }
private:
    std::string m_Path;
};

// Stands in for the user at every message box: records each box and answers it from a script,
// one Answer per box the test expects, in order. It is strict, so that a test never passes by
// a box it did not foresee: a box with no answer left, or an answer that the box does not
// offer (kIdYes for an OK box), fails the test and is answered safely (Cancel, else No, else
// OK); answers left unused when the object ends fail the test too. Boxes while no ScriptedUser
// exists fail the test as well (see StateResetListener).
struct ShownBox {
    std::string text, caption;
    unsigned style;
};
class ScriptedUser {
public:
    ScriptedUser();
    ~ScriptedUser();
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;
    void Answer(int button) { m_Answers.push_back(button); }
    const std::vector<ShownBox>& Boxes() const { return m_Boxes; }
    // Called with each box while it is shown, before it is answered (to look at the state the
    // program is in at that moment).
    void WhenShown(std::function<void(const ShownBox&)> look) { m_Look = std::move(look); }
    // The buttons that a box of this style offers (kIdOk, kIdCancel, kIdYes, kIdNo, ...).
    static std::vector<int> ButtonsOf(unsigned style);
private:
    static int Respond(void*, const char* text, const char* caption, unsigned style);
    int AnswerFor(const ShownBox& box);
    std::vector<ShownBox> m_Boxes;
    std::deque<int> m_Answers;
    std::function<void(const ShownBox&)> m_Look;
    ScriptedUser* m_Previous;
    static ScriptedUser* s_Current;
};

}  // namespace zevtest
