#pragma once
// Stands in for the user at every page of the wizard, as ScriptedUser does at the message boxes:
// each Expect names the page (its template number) that must come next, what the user does on
// it (a change of the page data: a radio, an edit text, the check box) and the button that ends
// it (its result). Every page shown is recorded with the page data as the page filled it, before
// the user acted. It is strict: a page other than the expected one, a page with no expectation
// left, or expectations left unused when the object ends fail the test (an unexpected page is
// left with Cancel). Pages shown while no ScriptedPages exists fail the test as well.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/pagedata.h"

namespace zevtest {

struct ShownPage {
    std::string name;
    int templateNumber;
    PageData data;  // as the page filled it
};

class ScriptedPages {
public:
    ScriptedPages();
    ~ScriptedPages();
    ScriptedPages(const ScriptedPages&) = delete;
    ScriptedPages& operator=(const ScriptedPages&) = delete;

    // The next page must be templateNumber; act (if given) plays the user on the page data;
    // the page ends with result (1 Next, 2 Cancel, 1002 Back).
    ScriptedPages& Expect(int templateNumber, int result, std::function<void(PageData&)> act = nullptr);
    const std::vector<ShownPage>& Pages() const { return m_Pages; }
    // The template numbers shown so far, in order.
    std::vector<int> TemplateNumbers() const;

private:
    struct Step {
        int templateNumber;
        int result;
        std::function<void(PageData&)> act;
    };
    static int Respond(const char* name, int templateNumber, HWND parent);
    std::vector<Step> m_Steps;
    size_t m_Next = 0;
    std::vector<ShownPage> m_Pages;
    ScriptedPages* m_Previous;
    static ScriptedPages* s_Current;
};

// The responder that fails a test for any page while no ScriptedPages exists.
int UnexpectedPage(const char* name, int templateNumber, HWND parent);

}  // namespace zevtest
