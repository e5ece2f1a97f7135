// The answer file's table of pages against the real templates of setup.exe: an answer may name
// exactly the radios, edit fields, check box and Info button that the page's dialog has, so that an answer
// file can set nothing a user could not, and a recorded page keeps everything the user set.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/pagedata.h"
#include "app/res/resource.h"
#include "app/unattended/answerfile.h"

namespace {

INT_PTR CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The template made into a hidden dialog for the life of the object.
class TemplateDialog {
public:
    explicit TemplateDialog(int number)
        : m_Dialog(CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(number), nullptr, Quiet, 0))
    {
    }
    ~TemplateDialog()
    {
        if (m_Dialog) DestroyWindow(m_Dialog);
    }
    TemplateDialog(const TemplateDialog&) = delete;
    TemplateDialog& operator=(const TemplateDialog&) = delete;
    HWND Get() const { return m_Dialog; }
private:
    HWND m_Dialog;
};

const int kPages[] = {IDD_WELCOME, IDD_INSTALL_PATH, IDD_PROTOCOL3, IDD_COPY, IDD_IO_IRQ, IDD_CONTROLLER,
                      IDD_DELETE_SUCCESS, IDD_MODE, IDD_AUTOSTART, IDD_SPID_DN, IDD_CONTROLLER_INFO, IDD_PROTOCOL5};

}  // namespace

TEST(AnswerPages, TheTableNamesExactlyTheInputControlsOfEachTemplate)
{
    for (int number : kPages) {
        SCOPED_TRACE(number);
        const AnswerPage* page = FindAnswerPage(number);
        ASSERT_NE(nullptr, page);
        TemplateDialog dialog(number);
        ASSERT_NE(nullptr, dialog.Get());
        // Every control of the radio groups, the edit fields and the check box.
        for (int group = 0; group < kRadioGroups; ++group) {
            int first = 0, last = 0;
            ASSERT_TRUE(GetRadioGroupRange(group, &first, &last));
            for (int control = first; control <= last; ++control)
                EXPECT_EQ(GetDlgItem(dialog.Get(), control) != nullptr, PageHasControl(*page, control)) << control;
        }
        for (int control : {IDC_EDIT_PATH, IDC_EDIT_SECOND, IDC_EDIT_THIRD, IDC_CHECKBOX})
            EXPECT_EQ(GetDlgItem(dialog.Get(), control) != nullptr, PageHasControl(*page, control)) << control;
        // An Info press only where the page has the Info button.
        EXPECT_EQ(GetDlgItem(dialog.Get(), IDC_INFO) != nullptr, page->infoButton);
    }
    EXPECT_EQ(nullptr, FindAnswerPage(IDD_DIRECTORY_CHOOSER));
    EXPECT_EQ(nullptr, FindAnswerPage(IDD_HELP));
}
