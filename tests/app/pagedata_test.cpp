// The page data: what each part holds, what ClearPageData keeps, and that a text longer than
// its entry is cut without writing beyond it. Free of Win32: also built natively under the
// sanitizers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/pagedata.h"

namespace {

// g_PageData is global and outlives a test. ResetPageData is used because ClearPageData would
// leave edit texts, group captions, radio selections and the report for the next test.
class PageDataTest : public ::testing::Test {
protected:
    void SetUp() override { ResetPageData(); }
    void TearDown() override { ResetPageData(); }
};

TEST_F(PageDataTest, EachTextPartTakesExactlyItsControls)
{
    // The other controls lie mostly at the edges: 4999 and 5014 beside the static texts, and 5010
    // as a gap within them. 1003 belongs to the edit texts although it is far from 2000 and 2001.
    const struct { bool (*set)(int, const char*); const char* (*get)(int); std::vector<int> controls, others; } parts[] = {
        {SetPageStaticText, GetPageStaticText,
         {5000, 5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008, 5009, 5011, 5012, 5013}, {5010, 5014, 4999, 0}},
        {SetPageEditText, GetPageEditText, {2000, 2001, 1003}, {2002, 1002, 0}},
        {SetPageGroupCaption, GetPageGroupCaption, {3000, 3001}, {3002, 1045, 0}},
    };
    for (const auto& part : parts) {
        for (int control : part.controls) {
            SCOPED_TRACE(control);
            std::string text = "Text of " + std::to_string(control);
            EXPECT_TRUE(part.set(control, text.c_str()));
            EXPECT_EQ(text, part.get(control));
        }
        for (int control : part.others) {
            SCOPED_TRACE(control);
            EXPECT_FALSE(part.set(control, "nowhere"));
            // Reading a control without an entry gives an empty text, not null, so callers need no
            // null check.
            EXPECT_STREQ("", part.get(control));
        }
    }
}

TEST_F(PageDataTest, FifteenFreeTextsAndThirtyControlStates)
{
    // Free texts have no fixed controls; an entry belongs to the control that first asks for it.
    // 4001 to 4015 use up all 15, so 4016 is refused.
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(SetPageFreeText(4001 + i, "caption")) << i;
    EXPECT_FALSE(SetPageFreeText(4016, "one too many"));
    EXPECT_STREQ("", GetPageFreeText(4016));
    // A control that has an entry keeps it: a new text replaces the old one.
    EXPECT_TRUE(SetPageFreeText(4003, "new caption"));
    EXPECT_STREQ("new caption", GetPageFreeText(4003));
    // Control 0 marks an unused entry, so it cannot have a text of its own.
    EXPECT_FALSE(SetPageFreeText(0, "no control"));

    for (int i = 0; i < 30; ++i) EXPECT_TRUE(SetPageControlState(400 + i, true, true)) << i;
    EXPECT_FALSE(SetPageControlState(430, false, false));
    // Unlike the texts, a missing state is reported as a null pointer, which a caller must check
    // before using it.
    EXPECT_EQ(nullptr, GetPageControlState(430));
    // The table is full at this point, but 410 already has an entry, which is overwritten in
    // place.
    EXPECT_TRUE(SetPageControlState(410, false, false, true));
    const PageControlState* state = GetPageControlState(410);
    ASSERT_NE(nullptr, state);
    EXPECT_FALSE(state->enabled);
    EXPECT_FALSE(state->visible);
    EXPECT_TRUE(state->readOnly);
    EXPECT_FALSE(SetPageControlState(0, true, true));
}

TEST_F(PageDataTest, ALongerTextIsCutToItsEntryAndNothingBeyondIsTouched)
{
    // 255 characters are the most an entry holds beside its terminating zero. Of the 400
    // characters of tooLong the first 255 remain.
    const std::string fits(255, 'a'), tooLong(400, 'b');
    const struct { bool (*set)(int, const char*); const char* (*get)(int); int control, next; } parts[] = {
        {SetPageStaticText, GetPageStaticText, 5000, 5001},
        {SetPageEditText, GetPageEditText, 2000, 2001},
        {SetPageGroupCaption, GetPageGroupCaption, 3000, 3001},
        {SetPageFreeText, GetPageFreeText, 455, 456},
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.control);
        ASSERT_TRUE(part.set(part.next, "neighbour"));
        EXPECT_TRUE(part.set(part.control, fits.c_str()));
        EXPECT_EQ(fits, part.get(part.control));
        // FALSE does not mean that nothing was stored: here the cut text has replaced the old one,
        // while for an unknown control the text is dropped.
        EXPECT_FALSE(part.set(part.control, tooLong.c_str()));  // says that it was cut
        EXPECT_EQ(tooLong.substr(0, 255), part.get(part.control));
        EXPECT_STREQ("neighbour", part.get(part.next));
    }
}

TEST_F(PageDataTest, ClearingKeepsTheInputAndTheSelectionsForTheNextPage)
{
    SetPageStaticText(5000, "Title");
    SetPageFreeText(455, "Controller 1");
    SetPageControlState(1002, false, false, true);
    SetHelpMessage(609);
    SetPageIconFlag(true);
    SetPageEditText(2000, "C:\\Path");
    SetPageGroupCaption(3000, "Group");
    SetPageRadio(456);
    SetPageRadio(4003);
    g_PageData.checkBox = true;
    SetFilesInUse(true);
    AppendReportText("Report\n");

    ClearPageData();

    EXPECT_STREQ("", GetPageStaticText(5000));
    // Static entries keep their control numbers and lose only their texts. Free texts and control
    // states lose the number too, which makes their entries available to the next page.
    EXPECT_TRUE(SetPageStaticText(5013, "still a static text"));  // the entries keep their controls
    EXPECT_STREQ("", GetPageFreeText(455));
    for (const PageText& entry : g_PageData.freeTexts) {
        EXPECT_EQ(0, entry.control);
        EXPECT_STREQ("", entry.text);
    }
    for (const PageControlState& state : g_PageData.states) {
        EXPECT_EQ(0, state.control);
        EXPECT_FALSE(state.enabled || state.visible || state.readOnly);
    }
    EXPECT_EQ(0, g_PageData.helpMessage);
    EXPECT_FALSE(g_PageData.pageIcon);

    EXPECT_STREQ("C:\\Path", GetPageEditText(2000));
    EXPECT_STREQ("Group", GetPageGroupCaption(3000));
    // SetPageRadio was given no group; it follows from the number. 456 lies in 455 to 459 and so
    // went to RadioController, 4003 lies in 4001 to 4008 and went to RadioOption. Neither call
    // disturbed the other's selection.
    EXPECT_EQ(456, GetPageRadio(RadioController));
    EXPECT_EQ(4003, GetPageRadio(RadioOption));
    EXPECT_TRUE(g_PageData.checkBox);
    EXPECT_TRUE(GetFilesInUse());
    EXPECT_STREQ("Report\n", g_PageData.report);
}

TEST_F(PageDataTest, RadioGroupsStartAtTheirInitialSelections)
{
    // An initial 0 means that no button is selected. Five of the groups share the unbroken run 451
    // to 472, so a range that is off by one would claim a button of its neighbour: 454 is
    // RadioAutostart, 455 already RadioController.
    const struct { RadioGroup group; int initial, first, last; } groups[] = {
        {RadioController, 0, 455, 459}, {RadioOption, 4001, 4001, 4008}, {RadioIoAddress, 460, 460, 463},
        {RadioInterrupt, 464, 464, 472}, {RadioMode, 451, 451, 452},     {RadioAutostart, 453, 453, 454},
    };
    for (const auto& g : groups) {
        SCOPED_TRACE(g.group);
        EXPECT_EQ(g.initial, GetPageRadio(g.group));
        int first = 0, last = 0;
        EXPECT_TRUE(GetRadioGroupRange(g.group, &first, &last));
        EXPECT_EQ(g.first, first);
        EXPECT_EQ(g.last, last);
        for (int control : {g.first, g.last}) EXPECT_EQ(g.group, RadioGroupOf(control));
        EXPECT_TRUE(SetPageRadio(g.last));
        EXPECT_EQ(g.last, GetPageRadio(g.group));
        // Clearing leaves no selection and does not return to the initial one: RadioOption goes
        // from 4008 to 0, not to 4001.
        ClearPageRadio(g.group);
        EXPECT_EQ(0, GetPageRadio(g.group));
    }
    // 450 and 473 lie just outside the run 451 to 472, and 4000 and 4009 just outside 4001 to
    // 4008.
    for (int control : {450, 473, 4000, 4009, 1030}) {
        EXPECT_EQ(-1, RadioGroupOf(control)) << control;
        EXPECT_FALSE(SetPageRadio(control)) << control;
    }
    int first = 0, last = 0;
    // kRadioGroups is the number of groups, so the highest valid group is one less.
    EXPECT_FALSE(GetRadioGroupRange(kRadioGroups, &first, &last));
    EXPECT_FALSE(GetRadioGroupRange(-1, &first, &last));
}

TEST_F(PageDataTest, TheReportTakesOnlyWhatFitsWhole)
{
    const std::string line(1000, 'r');
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(AppendReportText(line.c_str())) << i;
    // Four lines make 4000 characters, and this text fills the rest except for one byte, which the
    // terminating zero needs. The sum requires kReportText to be above 4000.
    EXPECT_TRUE(AppendReportText(std::string(kReportText - 1 - 4000, 's').c_str()));  // exactly full
    EXPECT_EQ(kReportText - 1, strlen(g_PageData.report));
    EXPECT_FALSE(AppendReportText("x"));
    EXPECT_EQ(kReportText - 1, strlen(g_PageData.report));
    // Null and empty texts add nothing, so they succeed even when the report is full.
    EXPECT_TRUE(AppendReportText(nullptr));
    EXPECT_TRUE(AppendReportText(""));
    ClearReportText();
    EXPECT_STREQ("", g_PageData.report);
    // One character too long even for an empty report, because of the terminating zero. The report
    // stays empty: unlike a page text, a report text is refused and not cut.
    EXPECT_FALSE(AppendReportText(std::string(kReportText, 't').c_str()));
    EXPECT_STREQ("", g_PageData.report);
}

}  // namespace
