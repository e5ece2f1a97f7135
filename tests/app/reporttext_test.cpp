// The text rules of the controller information report. Free of Win32: the native build runs
// these cases under the sanitizers too.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/reporttext.h"

namespace {

// Runs tables of texts through two helpers that work on the caller's character buffer.
// StatementBeforeQuestion writes the part of a message before its last question, and
// BreakLongValueAfterStar breaks an overlong last value in place. For each helper one test covers
// the text rules and the next the exact buffer size at which the result stops fitting.
TEST(ReportText, StatementBeforeTheClosingQuestion)
{
    const struct { const char* message; bool ok; const char* statement; } cases[] = {
        {"The controller was not found. It is switched off. Do you want to open the properties?", true,
         "The controller was not found. It is switched off."},
        {"One. Two? Three.", true, "One."},                    // the last "?" counts, and the last "." before it
        {"A statement without question.", true, "A statement without question."},
        {"Do you want to cancel?", false, ""},                 // a question alone states nothing
        {"?", false, ""},
        {"", true, ""},
        {nullptr, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "null");
        // The old content shows that the buffer is overwritten in each row: a refused message must
        // leave an empty string here.
        char out[128] = "stale";
        EXPECT_EQ(c.ok, StatementBeforeQuestion(c.message, out, sizeof out));
        EXPECT_STREQ(c.statement, out);
    }
}

TEST(ReportText, AStatementThatDoesNotFitIsNoStatement)
{
    const struct { const char* message; size_t size; bool ok; const char* statement; } cases[] = {
        {"Ab. c?", 4, true, "Ab."},      // "Ab." and its zero fit exactly
        {"Ab. c?", 3, false, ""},
        {"Abcd", 5, true, "Abcd"},
        {"Abcd", 4, false, ""},          // a whole text cut would read as another statement
        {"Abcd", 0, false, "x"},         // nothing written at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " into " + std::to_string(c.size));
        // The call gets the size from the table, not the size of this array, so a new row must not
        // exceed 8.
        char out[8] = "x";
        EXPECT_EQ(c.ok, StatementBeforeQuestion(c.message, out, c.size));
        EXPECT_STREQ(c.statement, out);
    }
}

// The length is measured from the tab of the last line; above 35 characters the line breaks after
// its last star. The break is a newline, a tab and two spaces, so a third space in an expected
// text is the one that already followed the star.
TEST(ReportText, ALongLastValueBreaksAfterItsStar)
{
    const std::string head = "Controller\t: 1\nLine type\t: leased\n";
    // Tab, colon and space are 3 characters, then come 28 digits, the star and 3 digits: one more
    // digit crosses the limit.
    const std::string value35 = "\t: 1234567890123456789012345678*123";  // 35 characters from the tab
    const struct { const char* what; std::string report; bool broken; std::string after; } cases[] = {
        {"long value with a star", head + "Channels\t: two channels bundled * and something more",
         true, head + "Channels\t: two channels bundled *\n\t   and something more"},
        {"the last star counts", head + "Channels\t: one * two * three and a long rest of words",
         true, head + "Channels\t: one * two *\n\t   three and a long rest of words"},
        {"35 characters stay", "Channels" + value35, false, "Channels" + value35},
        {"36 characters break", "Channels" + value35 + "4", true, "Channels\t: 1234567890123456789012345678*\n\t  1234"},
        {"long value without a star", head + "Channels\t: two channels bundled and something more", false,
         head + "Channels\t: two channels bundled and something more"},
        {"a star of another line", "Serial\t: *42\nChannels\t: two channels bundled and something more", false,
         "Serial\t: *42\nChannels\t: two channels bundled and something more"},
        {"no tab", "a long text without any tab but with a * inside it", false,
         "a long text without any tab but with a * inside it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        char report[256];
        strcpy(report, c.report.c_str());
        EXPECT_EQ(c.broken, BreakLongValueAfterStar(report, sizeof report));
        EXPECT_EQ(c.after, report);
    }
}

TEST(ReportText, ABreakThatDoesNotFitLeavesTheReport)
{
    const std::string text = "Channels\t: two channels bundled * and something more";
    char report[128];
    strcpy(report, text.c_str());
    // Room for the text and three of the four characters the break inserts.
    EXPECT_FALSE(BreakLongValueAfterStar(report, text.size() + 4));
    EXPECT_EQ(text, report);
    // The four inserted characters and the terminating zero need 5 more than the text. This call
    // reuses the buffer, so the refused call must have left it whole.
    EXPECT_TRUE(BreakLongValueAfterStar(report, text.size() + 5));
    EXPECT_FALSE(BreakLongValueAfterStar(nullptr, 10));
}

}  // namespace
