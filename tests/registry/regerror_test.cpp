/*
 * Checks how CRegError records, combines, clears and words registry error codes. The tests put a
 * code in through SetLastError or SetLastSystemError and read it back through GetLastError, which
 * returns the code and, given a buffer, also writes its text in the language set at that moment.
 * The object holds two pieces of state that are cleared separately: the pending code and the
 * multi-error flag, which many of the texts show as a closing TRUE or FALSE. Tests that check log
 * lines create a CapturedLog before the calls they watch.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "registry/regerror.h"
#include "support/testutil.h"

using zevtest::CapturedLog;

namespace {

std::string TextOf(CRegError& error)
{
    // GetLastError takes a bare pointer and no length, so the buffer must have the full
    // kRegErrorTextSize characters.
    char text[kRegErrorTextSize];
    error.GetLastError(text);
    return text;
}

TEST(RegErrorTest, NewObjectHasNoErrorAndEnglishText)
{
    CRegError error;
    EXPECT_EQ(0, error.GetLastError(nullptr));
    EXPECT_FALSE(error.IsMultiError());
    EXPECT_EQ("No Error FALSE", TextOf(error));
}

TEST(RegErrorTest, FirstErrorStaysAndAFurtherOneSetsMultiError)
{
    CapturedLog log;
    CRegError error;
    EXPECT_EQ(1, error.SetLastError(RegErr::InvalidPath));
    // The second call returns 1 like the first although its code is dropped, so the return value
    // does not tell whether a code was stored.
    EXPECT_EQ(1, error.SetLastError(RegErr::Access));
    EXPECT_EQ(RegErr::InvalidPath, error.GetLastError(nullptr));
    EXPECT_TRUE(error.IsMultiError());
    EXPECT_EQ("Invalid path! TRUE", TextOf(error));
    // Both codes are logged, so the log is the place where the dropped one can still be seen.
    EXPECT_TRUE(log.Contains("CRegError::SetLastError() ERROR_INVALID_PATH\n"
                             "CRegError::SetLastError() ERROR_ACCESS\n"
                             "m_MultiError = TRUE!!!!\n"));
}

TEST(RegErrorTest, ClearErrorKeepsMultiErrorResetClearsBoth)
{
    CRegError error;
    error.SetLastError(RegErr::NoItem);
    // The same code twice also counts as a further error: the flag is about a code already
    // pending, not about different codes.
    error.SetLastError(RegErr::NoItem);
    EXPECT_EQ(0, error.ClearError());
    EXPECT_EQ(0, error.GetLastError(nullptr));
    EXPECT_TRUE(error.IsMultiError());
    error.SetLastError(RegErr::NotFound);  // recorded again now that nothing is pending
    EXPECT_EQ(RegErr::NotFound, error.GetLastError(nullptr));
    EXPECT_EQ(0, error.Reset());
    EXPECT_EQ(0, error.GetLastError(nullptr));
    EXPECT_FALSE(error.IsMultiError());
}

TEST(RegErrorTest, GermanTextOfTypeMismatch)
{
    CRegError error;
    EXPECT_EQ(1, error.SetLanguage(1));
    error.SetLastError(RegErr::TypeMismatch);
    // The literal is split after \xfc because a hex escape takes in every hex digit that follows,
    // and the "b" would become part of it.
    EXPECT_EQ("Typen stimmen nicht \xfc" "berein! FALSE", TextOf(error));
    // The language is applied when the text is read: the error recorded under German now reads in
    // English.
    error.SetLanguage(0);
    EXPECT_EQ("Type mismatch! FALSE", TextOf(error));
}

TEST(RegErrorTest, TextsInBothLanguagesStayInsideTheBuffer)
{
    // Code 19 has no closing flag, and 20 and 25 give an empty string, so callers cannot count on
    // a text ending in TRUE or FALSE.
    struct Case { int code; const char* english; const char* german; } cases[] = {
        {1, "Invalid registry handle! FALSE", "Ung\xfc" "ltiger Registry-Handle! FALSE"},
        {3, "Invalid path! FALSE", "Ung\xfc" "ltiger Pfad! FALSE"},
        {7, "No more items! FALSE", "Keine weiteren Eintr\xe4" "ge! FALSE"},
        {8, "update() was not called! FALSE", "Update() nicht aufgerufen! FALSE"},
        {10, "a required parameter is missing! FALSE", "Ein ben\xf6" "tigter Parameter fehlt! FALSE"},
        {15, "ERROR_ACL_INIT FALSE", "ERROR_ACL_INIT FALSE"},
        {16, "More data available, variable too small FALSE",
         "Es sind mehr Daten vorhanden, als in der Variablen gespeichert werden k\xf6" "nnen FALSE"},
        {18, "Subkey or value already exist. FALSE", "Subkey oder Value existiert bereits FALSE"},
        {19, "Cannot create subdirectory in root directory",
         "Im Rootverzeichnis k\xf6" "nnen keine Unterverzeichnisse erzeugt werden."},
        {20, "", ""},
        {25, "", ""},  // a code without a text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        for (int german = 0; german < 2; ++german) {
            CRegError error;
            error.SetLanguage(german);
            error.SetLastError(c.code);
            // The 20 extra characters are a guard zone filled with '#': a text running past
            // kRegErrorTextSize changes one of them.
            char text[kRegErrorTextSize + 20];
            memset(text, '#', sizeof text);
            EXPECT_EQ(c.code, error.GetLastError(text));
            EXPECT_STREQ(german ? c.german : c.english, text);
            for (size_t i = kRegErrorTextSize; i < sizeof text; ++i) ASSERT_EQ('#', text[i]) << i;
        }
    }
}

TEST(RegErrorTest, SystemErrorsAreMapped)
{
    // The mapping is many to one, for instance 2 and 3 both give InvalidPath. Numbers without an
    // entry of their own, such as 1168 or -1, end as Unspecified.
    struct Case { long system; int code; } cases[] = {
        {2, RegErr::InvalidPath}, {3, RegErr::InvalidPath}, {5, RegErr::Access}, {6, RegErr::Access},
        {8, RegErr::MemLow}, {87, RegErr::RootDir}, {234, RegErr::LessMemAlloc}, {259, RegErr::NoItem},
        {1, RegErr::Unspecified}, {1168, RegErr::Unspecified}, {-1, RegErr::Unspecified},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        CRegError error;
        EXPECT_EQ(1, error.SetLastSystemError(c.system));
        EXPECT_EQ(c.code, error.GetLastError(nullptr));
    }
}

TEST(RegErrorTest, SystemErrorZeroRecordsNothing)
{
    CapturedLog log;
    CRegError error;
    EXPECT_EQ(0, error.SetLastSystemError(0));
    EXPECT_EQ(0, error.GetLastError(nullptr));
    error.SetLastError(RegErr::Access);
    EXPECT_EQ(0, error.SetLastSystemError(0));
    EXPECT_FALSE(error.IsMultiError());  // not counted as a further error either
    // Cutting at the first "CRegError" drops whatever precedes it in the log. Comparing all the
    // rest for equality shows that the zero recorded after ERROR_ACCESS added no line.
    EXPECT_EQ("CRegError::SetLastError() ERROR_ACCESS\n", log.Text().substr(log.Text().find("CRegError")));
}

TEST(RegErrorTest, UnknownCodeIsLoggedByNumberAndKept)
{
    CapturedLog log;
    CRegError error;
    error.SetLastError(25);
    EXPECT_EQ(25, error.GetLastError(nullptr));
    EXPECT_TRUE(log.Contains("CRegError::SetLastError() unknown 25\n"));
}

}  // namespace
