/*
 * Answers the wizard's pages from a queue of steps. Expect fills the queue, and Respond,
 * registered through SetPageResponder, takes one step per page and returns its result. Objects may
 * nest: each remembers the one before it, so they must end in reverse order.
 */
#include "support/scriptedpages.h"

#include <gtest/gtest.h>

#include "app/dialogs.h"

namespace zevtest {

ScriptedPages* ScriptedPages::s_Current = nullptr;

int UnexpectedPage(const char* name, int templateNumber, HWND)
{
    ADD_FAILURE() << "unexpected page " << templateNumber << " \"" << (name ? name : "") << "\"";
    return 2;
}

ScriptedPages::ScriptedPages() : m_Previous(s_Current)
{
    s_Current = this;
    SetPageResponder(Respond);
}

ScriptedPages::~ScriptedPages()
{
    if (m_Next < m_Steps.size()) {
        ADD_FAILURE() << (m_Steps.size() - m_Next) << " expected page(s) not shown, the first: "
                      << m_Steps[m_Next].templateNumber;
    }
    s_Current = m_Previous;
    // Respond uses s_Current unchecked, so it stays registered only while an object is left to
    // answer.
    SetPageResponder(m_Previous ? Respond : UnexpectedPage);
}

ScriptedPages& ScriptedPages::Expect(int templateNumber, int result, std::function<void(PageData&)> act)
{
    m_Steps.push_back({templateNumber, result, std::move(act)});
    return *this;
}

std::vector<int> ScriptedPages::TemplateNumbers() const
{
    std::vector<int> numbers;
    for (const ShownPage& page : m_Pages) numbers.push_back(page.templateNumber);
    return numbers;
}

int ScriptedPages::Respond(const char* name, int templateNumber, HWND)
{
    ScriptedPages* self = s_Current;
    // Copied before act changes g_PageData, and before the checks, so unexpected pages are
    // recorded too.
    self->m_Pages.push_back({name ? name : "", templateNumber, g_PageData});
    if (self->m_Next >= self->m_Steps.size()) {
        ADD_FAILURE() << "page " << templateNumber << " \"" << (name ? name : "") << "\" shown, none expected";
        return 2;
    }
    // A mismatch uses up the step as well: with 5 and 6 expected, showing 6 first fails, and the
    // next page is compared with 6.
    const Step& step = self->m_Steps[self->m_Next++];
    if (step.templateNumber != templateNumber) {
        ADD_FAILURE() << "page " << templateNumber << " \"" << (name ? name : "") << "\" shown, page "
                      << step.templateNumber << " expected";
        return 2;
    }
    if (step.act) step.act(g_PageData);
    return step.result;
}

}  // namespace zevtest
