// The directory chooser as the user meets it: the real dialog 1537, driven from its own message
// loop (RealPages), on real directories of the test prefix.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/chooser/chooser.h"
#include "app/chooser/choosermove.h"
#include "app/chooser/choosertree.h"
#include "app/pagedata.h"
#include "app/realpages.h"
#include "app/res/resource.h"
#include "chooserhelpers.h"
#include "infra/environment.h"
#include "infra/msgboxseam.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "support/testmedium.h"
#include "support/testutil.h"

using zevtest::RealPages;
using zevtest::ScratchDir;
using zevtest::ScriptedUser;
using zevtest::TestMedium;
using zevtest::Text;

namespace {

using zevtest::chooser::Lower;
using zevtest::chooser::Message;
using zevtest::chooser::MessageWith;

std::string WithoutSlash(const std::string& path)
{
    return path.size() > 3 && path.back() == '\\' ? path.substr(0, path.size() - 1) : path;
}

std::vector<std::string> TreeShown(HWND dialog) { return zevtest::ListEntries(GetDlgItem(dialog, IDC_CHOOSER_TREE)); }

int SelectedTreeIndex(HWND dialog)
{
    return static_cast<int>(SendDlgItemMessageA(dialog, IDC_CHOOSER_TREE, LB_GETCURSEL, 0, 0));
}

std::string SelectedDrive(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_CHOOSER_DRIVES);
    LRESULT index = SendMessageA(list, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return std::string();
    char text[300] = "";
    if (SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) >= static_cast<LRESULT>(sizeof text)) return "?";
    SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

// Enter pressed in a control: the key goes through the dialog's message loop, as typed.
void PressEnterIn(HWND dialog, int control) { PostMessageA(GetDlgItem(dialog, control), WM_KEYDOWN, VK_RETURN, 0); }

class ChooserDialog : public ::testing::Test {
protected:
    ChooserDialog() : m_Medium(WinNT40), m_Dir("chooser_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        char old[MAX_PATH];
        GetCurrentDirectoryA(sizeof old, old);
        m_OldDirectory = old;
    }
    ~ChooserDialog() override { SetCurrentDirectoryA(m_OldDirectory.c_str()); }
    std::string Path(const std::string& relative) const { return m_Dir.Path() + relative; }
    void MakeDirs(const std::string& relative) const { zevtest::chooser::MakeDirsBelow(m_Dir.Path(), relative); }
    int Choose(RealPages& pages)
    {
        return pages.Run([] { return ChooseDirectory(nullptr); });
    }

    TestMedium m_Medium;
    ScratchDir m_Dir;
    std::string m_OldDirectory;
};

TEST_F(ChooserDialog, OpensOnTheStartPathWithItsTreeAndDrive)
{
    MakeDirs("isdn\\drv\\sub");
    MakeDirs("isdn\\drv\\other");
    SetPageEditText(IDC_EDIT_THIRD, Path("isdn\\drv").c_str());
    SetPageStaticText(IDC_TEXT_FIFTH, "the page's own text");
    RealPages pages;
    pages.Then([&](HWND dialog) {
        EXPECT_EQ(Message(74), Text(dialog, IDC_TEXT_TITLE));
        EXPECT_EQ(Message(11), Text(dialog, IDC_TEXT_FIRST));
        EXPECT_EQ(Message(75), Text(dialog, IDC_TEXT_SECOND));
        EXPECT_EQ(Message(76), Text(dialog, IDC_TEXT_THIRD));
        EXPECT_EQ(Path("isdn\\drv"), Text(dialog, IDC_EDIT_THIRD));  // the start text, as typed
        std::vector<std::string> expected = BuildTreeEntries(WithoutSlash(Path("isdn\\drv")), {"other", "sub"});
        std::vector<std::string> shown = TreeShown(dialog);
        ASSERT_EQ(expected.size(), shown.size());
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(Lower(expected[i]), Lower(shown[i])) << i;
        EXPECT_EQ(static_cast<int>(expected.size()) - 3, SelectedTreeIndex(dialog));  // the current directory
        EXPECT_EQ("c:", SelectedDrive(dialog).substr(0, 2));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_CHOOSER_SCRATCH)));
        zevtest::Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(2, Choose(pages));
    // The chooser moved there, also when cancelled; the page data is cleared, the field kept.
    EXPECT_EQ(Lower(WithoutSlash(Path("isdn\\drv"))), Lower(CurrentDirectoryText()));
    EXPECT_EQ(Path("isdn\\drv"), GetPageEditText(IDC_EDIT_THIRD));
    EXPECT_STREQ("", GetPageStaticText(IDC_TEXT_TITLE));
    EXPECT_STREQ("", GetPageStaticText(IDC_TEXT_FIFTH));
    EXPECT_EQ(0, g_PageData.helpMessage);
}

TEST_F(ChooserDialog, EnterInThePathFieldCreatesANewPathOnYes)
{
    SetPageEditText(IDC_EDIT_THIRD, Path("").c_str());
    std::string created = Path("new\\deep");
    ScriptedUser user;
    user.Answer(kIdYes);
    RealPages pages;
    pages.Then([&](HWND dialog) {
        SetDlgItemTextA(dialog, IDC_EDIT_THIRD, created.c_str());
        PressEnterIn(dialog, IDC_EDIT_THIRD);
    });
    pages.Then([&](HWND dialog) {
        // Still open: Enter in the field is no OK. The field shows where the chooser stands.
        EXPECT_TRUE(zevtest::PathExists(created));
        EXPECT_EQ(Lower(created), Lower(Text(dialog, IDC_EDIT_THIRD)));
        std::vector<std::string> shown = TreeShown(dialog);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ("0", shown.back().substr(0, 1));
        EXPECT_EQ("deep", TreeEntryName(shown.back()));
        EXPECT_EQ(static_cast<int>(shown.size()) - 1, SelectedTreeIndex(dialog));
        zevtest::Click(dialog, IDOK);
    });
    EXPECT_EQ(1, Choose(pages));
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(MessageWith(1030, created), user.Boxes()[0].text);
    EXPECT_EQ(Lower(created), Lower(GetPageEditText(IDC_EDIT_THIRD)));
}

TEST_F(ChooserDialog, OkRefusesAPathWithABlank)
{
    SetPageEditText(IDC_EDIT_THIRD, Path("").c_str());
    ScriptedUser user;
    user.Answer(kIdOk);
    RealPages pages;
    pages.Then([&](HWND dialog) {
        SetDlgItemTextA(dialog, IDC_EDIT_THIRD, Path("with blank").c_str());
        zevtest::Click(dialog, IDOK);
    });
    pages.Then([&](HWND dialog) {
        EXPECT_EQ(Path("with blank"), Text(dialog, IDC_EDIT_THIRD));  // still open, the text kept
        zevtest::Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(2, Choose(pages));
    ASSERT_EQ(1u, user.Boxes().size());
    EXPECT_EQ(Message(1052), user.Boxes()[0].text);
    EXPECT_FALSE(zevtest::PathExists(Path("with blank")));
    EXPECT_EQ(Path(""), GetPageEditText(IDC_EDIT_THIRD));
}

TEST_F(ChooserDialog, EnterInTheTreeMovesUpToTheUpperOfTwoSameNames)
{
    MakeDirs("same\\mid\\same");
    SetPageEditText(IDC_EDIT_THIRD, Path("same\\mid\\same").c_str());
    RealPages pages;
    pages.Then([&](HWND dialog) {
        std::vector<std::string> shown = TreeShown(dialog);
        int upper = -1;
        for (size_t i = 0; i < shown.size() && upper < 0; ++i)
            if (Lower(TreeEntryName(shown[i])) == "same") upper = static_cast<int>(i);
        ASSERT_GE(upper, 0);
        SendDlgItemMessageA(dialog, IDC_CHOOSER_TREE, LB_SETCURSEL, static_cast<WPARAM>(upper), 0);
        PressEnterIn(dialog, IDC_CHOOSER_TREE);
    });
    pages.Then([&](HWND dialog) {
        EXPECT_EQ(Lower(WithoutSlash(Path("same"))), Lower(Text(dialog, IDC_EDIT_THIRD)));
        std::vector<std::string> shown = TreeShown(dialog);
        int current = SelectedTreeIndex(dialog);
        ASSERT_GE(current, 0);
        EXPECT_EQ('0', TreeEntryLevel(shown[static_cast<size_t>(current)]));
        EXPECT_EQ("same", Lower(TreeEntryName(shown[static_cast<size_t>(current)])));
        EXPECT_EQ("mid", TreeEntryName(shown.back()));  // its one subdirectory
        zevtest::Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(2, Choose(pages));
    EXPECT_EQ(Lower(WithoutSlash(Path("same"))), Lower(CurrentDirectoryText()));
}

TEST_F(ChooserDialog, TheHelpButtonShowsTheGeneralHelp)
{
    SetPageEditText(IDC_EDIT_THIRD, Path("").c_str());
    RealPages pages;
    pages.Then([](HWND dialog) { zevtest::Click(dialog, IDC_HELP_PAGE); });
    pages.Then([](HWND help) {
        EXPECT_EQ(Message(600), Text(help, IDC_EDIT_PATH));
        EXPECT_EQ(Message(74), Text(help, IDC_TEXT_TITLE));  // the chooser's title in the header
        zevtest::Click(help, IDOK);
    });
    pages.Then([](HWND dialog) {
        EXPECT_TRUE(GetDlgItem(dialog, IDC_CHOOSER_TREE) != nullptr);  // back on the chooser
        zevtest::Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(2, Choose(pages));
}

TEST_F(ChooserDialog, BrowseOnTheInstallPathPageTakesTheChosenPath)
{
    MakeDirs("isdn\\drv");
    SetPageEditText(IDC_EDIT_PATH, Path("isdn").c_str());
    SetPageControlState(IDC_BACK, false, true);
    SetHelpMessage(610);
    RealPages pages;
    pages.Then([](HWND page) { zevtest::Click(page, IDC_BROWSE); });
    pages.Then([&](HWND chooser) {
        EXPECT_EQ(Path("isdn"), Text(chooser, IDC_EDIT_THIRD));  // starts at the page's path
        SetDlgItemTextA(chooser, IDC_EDIT_THIRD, Path("isdn\\drv").c_str());
        zevtest::Click(chooser, IDOK);
    });
    pages.Then([&](HWND page) {
        EXPECT_EQ(Path("isdn\\drv"), Text(page, IDC_EDIT_PATH));
        // The page's own data is back: its help message and its control states.
        EXPECT_EQ(610, g_PageData.helpMessage);
        ASSERT_TRUE(GetPageControlState(IDC_BACK) != nullptr);
        zevtest::Click(page, IDC_NEXT);
    });
    EXPECT_EQ(1, pages.Show(IDD_INSTALL_PATH));
    EXPECT_EQ(Path("isdn\\drv"), GetPageEditText(IDC_EDIT_PATH));
}

}  // namespace
