// The scripted user of the tests is strict: a box that a test did not script fails the test.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <windows.h>

#include "infra/msgboxseam.h"
#include "support/testutil.h"

using zevtest::ScriptedUser;

namespace {

// Sends boxes with a fixed text and caption through ShowSystemMessageBox, so that a case varies
// only the style and the script. A ScriptedUser answers while it is in scope, records the boxes
// and reports leftover answers when it is destroyed. The expected failures are caught by
// EXPECT_NONFATAL_FAILURE, which turns them into passes.
int Show(unsigned style) { return ShowSystemMessageBox(nullptr, "Text", "Caption", style); }

TEST(ScriptedUser, AnswersEachBoxFromTheScriptInOrder)
{
    ScriptedUser user;
    user.Answer(kIdYes);
    user.Answer(kIdCancel);
    EXPECT_EQ(kIdYes, Show(kMbYesNo | kMbIconQuestion));
    EXPECT_EQ(kIdCancel, Show(kMbOkCancel | kMbIconError));
    ASSERT_EQ(2u, user.Boxes().size());
    EXPECT_EQ("Text", user.Boxes()[1].text);
    EXPECT_EQ("Caption", user.Boxes()[1].caption);
    EXPECT_EQ(kMbOkCancel | kMbIconError, user.Boxes()[1].style);
}

TEST(ScriptedUser, UnscriptedBoxFailsAndIsAnsweredSafely)
{
    // The fallback is the button that declines, or OK where the box has no other.
    const struct { unsigned style; int safe; } cases[] = {
        {kMbYesNo, kIdNo}, {kMbOkCancel, kIdCancel}, {kMbOk, kIdOk}, {MB_YESNOCANCEL, kIdCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        ScriptedUser user;
        int answer = 0;
        EXPECT_NONFATAL_FAILURE(answer = Show(c.style), "message box without a scripted answer \"Caption\": Text");
        EXPECT_EQ(c.safe, answer);
    }
}

TEST(ScriptedUser, AnswerThatTheBoxDoesNotOfferFails)
{
    ScriptedUser user;
    user.Answer(kIdYes);
    int answer = 0;
    EXPECT_NONFATAL_FAILURE(answer = Show(kMbOk | kMbIconWarning), "is not a button of the message box");
    // The rejected answer counts as used: otherwise the user's destructor would fail this test at
    // its end.
    EXPECT_EQ(kIdOk, answer);
}

TEST(ScriptedUser, AnswersLeftUnusedFailAtTheEnd)
{
    // The inner block destroys the user inside the macro, where its failure is caught. Two answers
    // less one box leave 1.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUser user;
            user.Answer(kIdOk);
            user.Answer(kIdNo);
            Show(kMbOk);
        },
        "1 scripted answer(s) left unused");
}

TEST(ScriptedUser, BoxWithoutAnyScriptedUserFails)
{
    int answer = 0;
    EXPECT_NONFATAL_FAILURE(answer = Show(kMbYesNo), "message box while no ScriptedUser answers");
    EXPECT_EQ(kIdNo, answer);
}

}  // namespace
