/*
 * Checks the text and path helpers at their edges: null, blank and oversized input, results that
 * just fit or miss by one byte, and two-byte characters whose second byte looks like a backslash
 * or a letter. Many tests run a table of cases, each under a SCOPED_TRACE that names the failing
 * row. The code page is a global setting, so tests that need two-byte characters hold a
 * TwoByteCodePage for their scope and the others count on single bytes. NextToken also carries
 * state from call to call. What a failed call leaves differs by function: a cut text, an emptied
 * buffer or the old text, and the tests pin down which.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "infra/textutil.h"

namespace {

// A Shift-JIS like code page: 0x81-0x9F and 0xE0-0xFC start a two-byte character whose second
// byte may be 0x5C, the backslash. "\x95\x5C" is one such character.
bool ShiftJisLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Installs the two-byte code page for one scope and returns to single bytes afterwards.
struct TwoByteCodePage {
    // The lead byte test is one global setting, not a stack: when an inner scope ends, an outer
    // one is back at single bytes too.
    TwoByteCodePage() { SetLeadByteTest(ShiftJisLeadByte); }
    ~TwoByteCodePage() { SetLeadByteTest(nullptr); }
};

// A buffer of size bytes followed by guard bytes that must survive every call.
class GuardedBuffer {
public:
    // The vector is 16 bytes longer than the size the tests pass on, and those extra bytes stay
    // '#'. CopyText cuts an initial text that is too long, so GuardedBuffer(3, "A\\B\\C") starts
    // out holding "A\\".
    explicit GuardedBuffer(size_t size, const char* initial = "") : m_Size(size), m_Bytes(size + kGuard, '#')
    {
        CopyText(m_Bytes.data(), size, initial);
    }
    char* Data() { return m_Bytes.data(); }
    size_t Size() const { return m_Size; }
    std::string Text() const { return m_Bytes.data(); }
    // Looks at the bytes from m_Size on; a call that writes even its closing zero one place too
    // far changes the first of them.
    bool GuardIntact() const
    {
        for (size_t i = m_Size; i < m_Bytes.size(); ++i)
            if (m_Bytes[i] != '#') return false;
        return true;
    }
private:
    static const size_t kGuard = 16;
    size_t m_Size;
    std::vector<char> m_Bytes;
};

// ---- bounded copy and format -------------------------------------------------------------

TEST(TextUtilBounded, CopyAppendAndFormatNeverPassTheBufferAndTellWhenTheyCut)
{
    // Six bytes hold five characters and the zero. Appending "cdefgh" to "ab" would give eight
    // characters, so "abcde" remains and the result is false.
    GuardedBuffer b(6);
    EXPECT_FALSE(CopyText(b.Data(), b.Size(), "abcdefghij"));
    EXPECT_EQ("abcde", b.Text());
    EXPECT_TRUE(CopyText(b.Data(), b.Size(), "ab"));
    EXPECT_FALSE(AppendText(b.Data(), b.Size(), "cdefgh"));
    EXPECT_EQ("abcde", b.Text());
    // A null source counts as an empty text: the buffer is emptied and nothing is reported as cut.
    EXPECT_TRUE(CopyText(b.Data(), b.Size(), nullptr));
    EXPECT_EQ("", b.Text());
    // The full text "12345-xyz" has nine characters; the first five stay and the zero takes the
    // sixth byte.
    EXPECT_FALSE(FormatText(b.Data(), b.Size(), "%d-%s", 12345, "xyz"));
    EXPECT_EQ("12345", b.Text());
    EXPECT_TRUE(b.GuardIntact());

    // Exactly size - 1 characters fit.
    EXPECT_TRUE(CopyText(b.Data(), b.Size(), "abcde"));
    EXPECT_TRUE(CopyText(b.Data(), b.Size(), "abc"));
    EXPECT_TRUE(AppendText(b.Data(), b.Size(), "de"));
    EXPECT_TRUE(FormatText(b.Data(), b.Size(), "%d", 12345));
    EXPECT_EQ("12345", b.Text());
    EXPECT_TRUE(b.GuardIntact());
}

// ---- blank, comment and trailing-character tests -------------------------------------------

TEST(TextUtilBlank, BlankCommentAndSpaceTests)
{
    // The two blank tests differ. IsBlank accepts null, the empty text and texts made of spaces,
    // tabs, CR and LF, while HasBlank looks for a space: "\t" is blank but has none. A comment
    // line may be indented, but a semicolon behind other text does not make one.
    struct Case { const char* text; bool blank, hasBlank, comment; } cases[] = {
        {nullptr, true, false, false},
        {"", true, false, false},
        {" \t\r\n", true, true, false},
        {"\t", true, false, false},
        {" x", false, true, false},
        {"C:\\Program Files", false, true, false},
        {"a\tb", false, false, false},
        {";comment", false, false, true},
        {" \t; indented", false, true, true},
        {"key=1 ;trailing", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(c.blank, IsBlank(c.text));
        EXPECT_EQ(c.hasBlank, HasBlank(c.text));
        EXPECT_EQ(c.comment, IsCommentLine(c.text));
    }
}

// Spaces, tabs, CR and LF go wherever they stand, inside the text too. A text with nothing else in
// it is the exception and is not reduced to "".
TEST(TextUtilBlank, RemoveBlanksKeepsABlankTextUnchanged)
{
    struct Case { const char* in; const char* out; } cases[] = {
        {" C:\\My Dir \t\r\n", "C:\\MyDir"},
        {"abc", "abc"},
        {"   ", "   "},   // a blank text stays as it is
        {"\t\r\n", "\t\r\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        char text[64];
        CopyText(text, sizeof text, c.in);
        RemoveBlanks(text);
        EXPECT_STREQ(c.out, text);
    }
}

// The last character has to be found by reading from the start, since the last byte alone does not
// tell whether 0x5C is a backslash or the second half of 0x95 0x5C. In the second row a real
// backslash follows such a pair, and just that one goes.
TEST(TextUtilBlank, CutTrailingCharNeverCutsATrailByte)
{
    TwoByteCodePage codePage;
    struct Case { const char* in; char c; const char* out; } cases[] = {
        {"C:\\DIR\\\x95\x5C", '\\', "C:\\DIR\\\x95\x5C"},   // ends in a two-byte character
        {"C:\\\x95\x5C\\", '\\', "C:\\\x95\x5C"},
        {"ab\x95\x5C", '\x95', "ab\x95\x5C"},                 // nor its lead byte
        {"ab\x95", '\x95', "ab"},                                // a lone lead byte is a character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        char text[32];
        CopyText(text, sizeof text, c.in);
        CutTrailingChar(text, c.c);
        EXPECT_STREQ(c.out, text);
    }
}

// One call takes off at most one character, so of two trailing backslashes one stays. A text of
// one matching character becomes empty.
TEST(TextUtilBlank, CutTrailingCharRemovesOnlyOneMatchingCharacter)
{
    struct Case { const char* in; char c; const char* out; } cases[] = {
        {"C:\\DIR\\", '\\', "C:\\DIR"},
        {"C:\\DIR\\\\", '\\', "C:\\DIR\\"},
        {"C:\\DIR", '\\', "C:\\DIR"},
        {"", '\\', ""},
        {"x", 'x', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        char text[32];
        CopyText(text, sizeof text, c.in);
        CutTrailingChar(text, c.c);
        EXPECT_STREQ(c.out, text);
    }
}

// ---- RemoveSubText, BlankJoin, NextToken, PrefixTokens ------------------------------------

TEST(TextUtilEdit, RemoveSubTextCutsTheFirstOccurrence)
{
    // The text before the part keeps its blanks, and what follows is joined on unless it is blank:
    // "-Log -x" leaves " -x" with its leading space, while "-x -Log  \t" leaves "-x ". An empty
    // part changes nothing.
    struct Case { const char* text; const char* part; const char* out; } cases[] = {
        {"-Log -x", "-Log", " -x"},
        {"-Log", "-Log", ""},
        {"-x -Log", "-Log", "-x "},
        {"-x -Log  \t", "-Log", "-x "},     // a blank rest is not appended again
        {"-Log -Log", "-Log", " -Log"},     // only the first occurrence
        {"-x -y", "-Log", "-x -y"},         // absent part: unchanged
        {"-log", "-Log", "-log"},           // case matters
        {"abc", "", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.part);
        char text[64];
        CopyText(text, sizeof text, c.text);
        RemoveSubText(text, c.part);
        EXPECT_STREQ(c.out, text);
    }
}

TEST(TextUtilEdit, BlankJoin)
{
    // An empty or null text gives "" even when there is something to add, so a caller cannot use
    // this to start a list from nothing. A blank addition adds neither itself nor the joining
    // space.
    struct Case { const char* text; const char* addition; const char* out; } cases[] = {
        {"", "x", ""},
        {"abc", "", "abc"},
        {"abc", " \t", "abc"},
        {"abc", "x", "abc x"},
        {nullptr, "x", ""},
        {"abc", nullptr, "abc"},
        {" ", " ", " "},                    // blank addition: the text itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " + " + (c.addition ? c.addition : "(null)"));
        EXPECT_STREQ(c.out, BlankJoin(c.text, c.addition));
    }
}

TEST(TextUtilEdit, BlankJoinThatDoesNotFitIsNull)
{
    const std::string a250(250, 'a'), a251(251, 'a'), a255(255, 'a'), a256(256, 'a');
    // The limit is 255 characters for the result: 251 + 1 + 4 = 256 is one too many. It holds for
    // the text alone as well, so 256 characters give null even with nothing to add.
    struct Case { const std::string* text; const char* addition; bool fits; } cases[] = {
        {&a250, "tail", true},     // 250 + blank + 4 = 255 characters
        {&a251, "tail", false},
        {&a255, "", true},         // the text alone
        {&a256, "", false},
        {&a256, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.text->size()) + " + " + (c.addition ? c.addition : "(null)"));
        const char* joined = BlankJoin(c.text->c_str(), c.addition);
        if (!c.fits) {
            EXPECT_EQ(nullptr, joined);
            continue;
        }
        ASSERT_NE(nullptr, joined);
        // The joining space is expected just for an addition that is not blank, hence the IsBlank
        // test. It also accepts null, so the sum with c.addition is never formed from a null
        // pointer.
        EXPECT_EQ(IsBlank(c.addition) ? *c.text : *c.text + " " + c.addition, joined);
    }
}

TEST(TextUtilEdit, BlankJoinOfItsOwnResult)
{
    // An earlier result may be passed back in, first as the text, then as the addition. The second
    // is the harder case: if input and output share storage, writing "-c " first would destroy "-a
    // -b" before it is read.
    const char* first = BlankJoin("-Log", "-x");
    EXPECT_STREQ("-Log -x -y", BlankJoin(first, "-y"));
    first = BlankJoin("-a", "-b");
    EXPECT_STREQ("-c -a -b", BlankJoin("-c", first));
}

// Collects every field NextToken gives for text until it returns null.
std::vector<std::string> AllTokens(const char* text, char c)
{
    std::vector<std::string> fields;
    // A text starts a new run, and null goes on with the one that NextToken remembers. Runs
    // therefore cannot be interleaved: a call with another text in this loop would replace the
    // text being read.
    for (const char* f = NextToken(text, c); f; f = NextToken(nullptr, c)) {
        fields.push_back(f);
        if (fields.size() > 100) break;  // a tokenizer that never stops
    }
    return fields;
}

TEST(TextUtilEdit, NextTokenFields)
{
    // Empty fields count at the front and in the middle but not at the end, so ",," gives two
    // fields and not three. An empty text has no field at all.
    struct Case { const char* text; std::vector<std::string> fields; } cases[] = {
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a"}},                  // an empty last field is not returned
        {",a", {"", "a"}},
        {"abc", {"abc"}},
        {"", {}},
        {",,", {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.fields, AllTokens(c.text, ','));
        // AllTokens has already read up to the null; a further call must give null again and not
        // start over or read on.
        EXPECT_EQ(nullptr, NextToken(nullptr, ','));  // stays exhausted
    }
}

TEST(TextUtilEdit, NextTokenRestartsWithANewTextAndWorksOnACopy)
{
    // Just one field of "1,2,3" is read, so "2,3" is still pending when "x;y" arrives. The next
    // call with null must give "y". The separator is passed with each call and may change with the
    // text.
    char first[] = "1,2,3";
    EXPECT_STREQ("1", NextToken(first, ','));
    EXPECT_STREQ("1,2,3", first);               // the caller's text is not split
    EXPECT_STREQ("x", NextToken("x;y", ';'));   // a new text starts over
    EXPECT_STREQ("y", NextToken(nullptr, ';'));
    EXPECT_EQ(nullptr, NextToken(nullptr, ';'));
}

TEST(TextUtilEdit, NextTokenTakesAtMost254CharactersAndRefusesLongerTexts)
{
    // A text of 254 characters without a separator comes back as one field of full length.
    std::string fits(254, 'x');
    EXPECT_EQ(std::vector<std::string>{fits}, AllTokens(fits.c_str(), ','));

    EXPECT_STREQ("a", NextToken("a,b", ','));  // "b" is left to read ...
    // 250 + 5 = 255 characters, one over the limit. The length of the whole text decides, so even
    // the first field, which would fit by itself, is not given.
    std::string tooLong = std::string(250, 'y') + ",zzzz";
    EXPECT_EQ(nullptr, NextToken(tooLong.c_str(), ','));
    EXPECT_EQ(nullptr, NextToken(nullptr, ','));  // ... until a text that does not fit ends it
}

TEST(TextUtilEdit, NextTokenWithTheSeparatorZeroGivesTheWholeText)
{
    // A longer text first, so that bytes behind the zero of the next one are not zero.
    AllTokens("0123456789,0123456789,0123456789", ',');
    // The separator equals the zero that ends the text. If that zero were taken for a separator, a
    // further field could start in the leftovers of the longer text, such as the "456789" behind
    // "abc".
    EXPECT_EQ(std::vector<std::string>{"abc"}, AllTokens("abc", '\0'));
    EXPECT_EQ(std::vector<std::string>{}, AllTokens("", '\0'));
}

TEST(TextUtilEdit, PrefixTokensRebuildsFromNonEmptyTokens)
{
    // Each character of seps separates by itself, and empty tokens vanish together with their
    // separators. The prefix goes before every token, the first included: "a,b;;c" becomes " -a -b
    // -c". With an empty prefix the tokens are simply run together.
    struct Case { const char* text; const char* seps; const char* prefix; const char* out; } cases[] = {
        {"a,b;;c", ",;", " -", " -a -b -c"},
        {",,a,,", ",", "/", "/a"},
        {"", ",", "/", ""},
        {",;,", ",;", "/", ""},
        {"one two", " ", "", "onetwo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char text[64];
        CopyText(text, sizeof text, c.text);
        EXPECT_TRUE(PrefixTokens(text, sizeof text, c.seps, c.prefix));
        EXPECT_STREQ(c.out, text);
    }
}

TEST(TextUtilEdit, PrefixTokensThatDoNotFitLeaveTheText)
{
    // Each token costs its length plus the prefix: (2 + 3) * 2 = 10 characters need 11 bytes. In
    // the last row the text itself fits its 8 bytes, but the result would have 4 * 3 = 12
    // characters. On failure the old text must still be whole.
    struct Case { size_t size; const char* text; bool fits; const char* out; } cases[] = {
        {11, "aaa,bbb", true, "--aaa--bbb"},     // 10 characters in 11 bytes
        {10, "aaa,bbb", false, "aaa,bbb"},
        {8, "a,b,c,d", false, "a,b,c,d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        GuardedBuffer b(c.size, c.text);
        EXPECT_EQ(c.fits, PrefixTokens(b.Data(), b.Size(), ",", "--"));
        EXPECT_EQ(c.out, b.Text());
        EXPECT_TRUE(b.GuardIntact());
    }
    // The work buffer holds 1023 characters: a longer result fails even in a larger buffer.
    std::string many;
    // The text has 300 * 3 = 900 characters, less than the work buffer holds; it is the added
    // prefixes that carry the result over the limit.
    for (int i = 0; i < 300; ++i) many += "ab,";
    std::vector<char> big(4096, '\0');
    CopyText(big.data(), big.size(), many.c_str());
    EXPECT_FALSE(PrefixTokens(big.data(), big.size(), ",", "--"));  // 300 * 4 = 1200 characters
    EXPECT_EQ(many, big.data());
}

// ---- case helpers -------------------------------------------------------------------------

TEST(TextUtilCase, TwoByteCharactersKeepTheirBytes)
{
    TwoByteCodePage codePage;
    // 0x95 0x61 and 0xE0 0x41 are two-byte characters: their trail bytes look like 'a' and 'A',
    // and the lead byte 0xE0 like a Latin-1 small letter.
    char upper[] = "c:\\\x95\x61x\xE0\x61";
    ToUpperText(upper);
    EXPECT_STREQ("C:\\\x95\x61X\xE0\x61", upper);
    // The same check in the other direction: read as single bytes, the trail byte 0x41 is 'A' and
    // would become 0x61, which makes it a different character.
    char lower[] = "C:\\\xE0\x41X";
    ToLowerText(lower);
    EXPECT_STREQ("c:\\\xE0\x41x", lower);
}

TEST(TextUtilCase, LatinOneLettersChangeCaseOtherBytesStay)
{
    // In Latin-1 the capitals 0xC0 to 0xDE and the small letters 0xE0 to 0xFE lie 0x20 apart, and
    // the text includes both ends of the range. 0xD7 and 0xF7 lie inside it but are signs, and
    // 0xDF and 0xFF have no partner of the other case there.
    char lower[] = "ABC \xC4\xD6\xDC\xC0\xDE \xD7 \xDF\xFF 123";
    ToLowerText(lower);
    EXPECT_STREQ("abc \xE4\xF6\xFC\xE0\xFE \xD7 \xDF\xFF 123", lower);  // multiplication sign stays

    char upper[] = "abc \xE4\xF6\xFC\xE0\xFE \xF7 \xDF\xFF 123";
    ToUpperText(upper);
    EXPECT_STREQ("ABC \xC4\xD6\xDC\xC0\xDE \xF7 \xDF\xFF 123", upper);  // division sign, sharp s and y diaeresis stay

    // Letters are compared after folding their case, so the sign of the result follows the
    // alphabet: "abc" comes before "ABD" although 'a' has a higher code than 'A'. Null compares
    // like an empty text.
    EXPECT_EQ(0, CompareNoCase("\xC4RGER", "\xE4rger"));
    EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
    EXPECT_GT(CompareNoCase("abd", "ABC"), 0);
    EXPECT_LT(CompareNoCase("ab", "abc"), 0);
    EXPECT_EQ(0, CompareNoCase(nullptr, ""));
    EXPECT_NE(0, CompareNoCase("\xD7", "\xF7"));  // multiplication and division sign are no letter pair

    // The literal is split after \xDC because 'b' and 'e' are hex digits and would be read as part
    // of the escape. "C:\\Programme\\" has 3 + 9 + 1 = 13 characters, which gives the offset
    // expected below.
    const char* text = "C:\\Programme\\\xDC" "ber\\x";
    EXPECT_EQ(text + 13, FindNoCase(text, "\xFC" "BER"));
    EXPECT_EQ(nullptr, FindNoCase(text, "uber"));
    EXPECT_EQ(nullptr, FindNoCase(nullptr, "x"));
}

// ---- path join ----------------------------------------------------------------------------

TEST(TextUtilPath, JoinPathAllVariants)
{
    // Exactly one backslash ends up between directory and name. A blank directory adds none, so
    // the name stays relative, while an empty or null name still gives the directory with its
    // closing backslash.
    struct Case { const char* dir; const char* name; const char* out; } cases[] = {
        {"C:\\DIR", "a.txt", "C:\\DIR\\a.txt"},
        {"C:\\DIR\\", "a.txt", "C:\\DIR\\a.txt"},
        {"", "a.txt", "a.txt"},
        {nullptr, "a.txt", "a.txt"},
        {" \t", "a.txt", "a.txt"},
        {"C:\\DIR", "", "C:\\DIR\\"},
        {"C:\\DIR\\", "", "C:\\DIR\\"},
        {"C:\\DIR", nullptr, "C:\\DIR\\"},
        {"C:", "a.txt", "C:\\a.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dir ? c.dir : "(null)") + " + " + (c.name ? c.name : "(null)"));
        EXPECT_STREQ(c.out, JoinPath(c.dir, c.name));
        // With a null buffer the result comes from the function's own storage, as in the form with
        // two arguments. With a caller's buffer, the pointer returned is that buffer.
        EXPECT_STREQ(c.out, JoinPath(c.dir, c.name, nullptr, 0));
        char buffer[64];
        EXPECT_EQ(buffer, JoinPath(c.dir, c.name, buffer, sizeof buffer));
        EXPECT_STREQ(c.out, buffer);
    }
}

TEST(TextUtilPath, TwoJoinsInOneExpressionKeepTheirResults)
{
    // The form with two arguments and the form with a null buffer must use separate storage, or
    // the second join would overwrite the first. The test covers one call of each form, not two of
    // the same form in one expression.
    const char* first = JoinPath("C:\\SRC", "a.dll");
    const char* second = JoinPath("D:\\DST", "b.dll", nullptr, 0);
    EXPECT_NE(first, second);
    EXPECT_STREQ("C:\\SRC\\a.dll", first);
    EXPECT_STREQ("D:\\DST\\b.dll", second);
    EXPECT_EQ("C:\\SRC\\a.dll -> D:\\DST\\b.dll",
              std::string(JoinPath("C:\\SRC", "a.dll")) + " -> " + JoinPath("D:\\DST", "b.dll", nullptr, 0));
}

TEST(TextUtilPath, JoinPathIntoItsOwnDirectoryAndIntoASmallBuffer)
{
    char path[64] = "C:\\DIR";
    JoinPath(path, "sub", path, sizeof path);  // the directory is the result buffer
    EXPECT_STREQ("C:\\DIR\\sub", path);

    // Here the order of copying matters: writing "C:\\DIR\\" into the buffer first would overwrite
    // "name.txt" before it is read.
    char name[64] = "name.txt";
    JoinPath("C:\\DIR", name, name, sizeof name);  // the name is the result buffer
    EXPECT_STREQ("C:\\DIR\\name.txt", name);
}

TEST(TextUtilPath, JoinPathThatDoesNotFitIsNullAndEmptiesTheBuffer)
{
    // 6 + 1 + 5 = 12 characters need 13 bytes. A missing name does not save the backslash:
    // "C:\\DIR" then gives 7 characters and fails in 7 bytes.
    struct Case { size_t size; const char* dir; const char* name; bool fits; } cases[] = {
        {13, "C:\\DIR", "a.txt", true},    // 12 characters in 13 bytes
        {12, "C:\\DIR", "a.txt", false},
        {8, "C:\\DIR\\", "", true},
        {7, "C:\\DIR", nullptr, false},   // the backslash it adds does not fit
        {4, "", "name", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        GuardedBuffer b(c.size, "old");
        const char* joined = JoinPath(c.dir, c.name, b.Data(), b.Size());
        EXPECT_EQ(c.fits ? b.Data() : nullptr, joined);
        if (!c.fits) {
            // The buffer started with "old", so this shows that a failed join empties it: a caller
            // who misses the null finds no stale or half-built path.
            EXPECT_EQ("", b.Text());
        }
        EXPECT_TRUE(b.GuardIntact());
    }

    // The static buffers hold 255 characters.
    std::string dir253 = "C:" + std::string(251, 'd');
    EXPECT_EQ(dir253 + "\\x", JoinPath(dir253.c_str(), "x"));
    EXPECT_EQ(dir253 + "\\x", JoinPath(dir253.c_str(), "x", nullptr, 0));
    EXPECT_EQ(nullptr, JoinPath(dir253.c_str(), "xy"));
    EXPECT_EQ(nullptr, JoinPath(dir253.c_str(), "xy", nullptr, 0));
    std::string longDir(600, 'd');
    char large[1024];
    // The result would have 602 characters and fit the 1024 bytes given, yet the call must fail: a
    // larger buffer does not lift the limit on the directory for JoinPathNoBlanks.
    EXPECT_EQ(nullptr, JoinPathNoBlanks(longDir.c_str(), "x", large, sizeof large));
    EXPECT_STREQ("", large);
    EXPECT_EQ(nullptr, JoinPathNoBlanks(dir253.c_str(), "xy", nullptr, 0));
}

TEST(TextUtilPath, JoinPathNoBlanksRemovesBlanksFromTheDirectoryOnly)
{
    // Blanks go before the check for a closing backslash: "C:\\DIR\\\r\n" ends in one once CR and
    // LF are gone, so no second is added. A directory of blanks counts as none.
    struct Case { const char* dir; const char* name; const char* out; } cases[] = {
        {" C:\\My Dir ", "a b.txt", "C:\\MyDir\\a b.txt"},
        {"C:\\DIR\\\r\n", "x", "C:\\DIR\\x"},
        {"  ", "x", "x"},
        {"C:\\DIR", "", "C:\\DIR\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        char buffer[64];
        std::string dirBefore = c.dir;
        EXPECT_STREQ(c.out, JoinPathNoBlanks(c.dir, c.name, buffer, sizeof buffer));
        // The blanks are taken out of a copy; the directory passed in keeps its own.
        EXPECT_EQ(dirBefore, c.dir);
        EXPECT_STREQ(c.out, JoinPathNoBlanks(c.dir, c.name, nullptr, 0));
    }
}

// ---- backslash, directory part --------------------------------------------------------------

TEST(TextUtilPath, AddBackslash)
{
    // An empty path becomes "\\", which names a root, so callers that mean "no directory" must
    // test for that first; JoinPath does not add one there.
    struct Case { const char* in; const char* out; } cases[] = {
        {"C:\\DIR", "C:\\DIR\\"},
        {"C:\\DIR\\", "C:\\DIR\\"},
        {"", "\\"},
        {"C:", "C:\\"},
        {"C:\\\x95\x5C", "C:\\\x95\x5C"},   // single-byte code page: 0x5C is a backslash
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        char path[32];
        CopyText(path, sizeof path, c.in);
        AddBackslash(path, sizeof path);
        EXPECT_STREQ(c.out, path);
    }
}

TEST(TextUtilPath, AddBackslashSeesATrailByteAsPartOfItsCharacter)
{
    TwoByteCodePage codePage;
    // The same bytes as in the last row of AddBackslash, now read as one character, so a separator
    // is still missing and is added.
    struct Case { const char* in; const char* out; } cases[] = {
        {"C:\\\x95\x5C", "C:\\\x95\x5C\\"},     // ends in a two-byte character
        {"C:\\\x95\x5C\\", "C:\\\x95\x5C\\"},   // ends in a real backslash
        {"C:\\a\x5C", "C:\\a\x5C"},
        {"\x95", "\x95\\"},                     // a lone lead byte at the end is a character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        char path[32];
        CopyText(path, sizeof path, c.in);
        AddBackslash(path, sizeof path);
        EXPECT_STREQ(c.out, path);
    }
    // JoinPath must judge the end of the directory by the same rule, or the name would be glued to
    // the two-byte character.
    EXPECT_STREQ("C:\\\x95\x5C\\x", JoinPath("C:\\\x95\x5C", "x"));
}

TEST(TextUtilPath, AddBackslashOnAFullBufferWritesNothing)
{
    // The three characters and the zero fill all 4 bytes. The text must stay as it is, neither cut
    // nor left without its zero.
    GuardedBuffer b(4, "abc");
    AddBackslash(b.Data(), b.Size());
    EXPECT_EQ("abc", b.Text());
    EXPECT_TRUE(b.GuardIntact());
}

TEST(TextUtilPath, GetDirPartInPlaceAndIntoABuffer)
{
    // The closing backslash belongs to the directory part. A path without one comes back whole,
    // not empty, so a result need not be a directory.
    struct Case { const char* in; const char* out; } cases[] = {
        {"C:\\DIR\\a.txt", "C:\\DIR\\"},
        {"C:\\DIR\\", "C:\\DIR\\"},
        {"\\a", "\\"},
        {"a.txt", "a.txt"},   // no backslash: unchanged
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        char path[32], buffer[32];
        CopyText(path, sizeof path, c.in);
        EXPECT_EQ(buffer, GetDirPart(path, buffer, sizeof buffer));
        EXPECT_STREQ(c.out, buffer);
        EXPECT_STREQ(c.in, path);
        // A null buffer means in place: the path itself is cut. This call comes last because the
        // checks above need the path uncut.
        EXPECT_EQ(path, GetDirPart(path, nullptr, 0));
        EXPECT_STREQ(c.out, path);
    }
}

TEST(TextUtilPath, GetDirPartIntoABufferTooSmallForTheDirectoryIsNull)
{
    // The size counts for the directory part alone: its 7 characters need 8 bytes. With 7 bytes,
    // copying first and cutting then would find the wrong backslash, so the call must give null
    // and an empty buffer.
    struct Case { size_t size; bool fits; const char* out; } cases[] = {
        {8, true, "C:\\DIR\\"},   // the directory part fits though the whole path does not
        {7, false, ""},             // never "C:\\" from a cut "C:\\DIR"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        char path[] = "C:\\DIR\\a.txt";
        GuardedBuffer b(c.size, "old");
        EXPECT_EQ(c.fits ? b.Data() : nullptr, GetDirPart(path, b.Data(), b.Size()));
        EXPECT_EQ(c.out, b.Text());
        EXPECT_TRUE(b.GuardIntact());
        EXPECT_STREQ("C:\\DIR\\a.txt", path);
    }
}

TEST(TextUtilPath, GetDirPartAndLastBackslashSkipTrailBytes)
{
    TwoByteCodePage codePage;
    // The real backslashes are at offsets 2 and 4; the 0x5C at offset 6 is a trail byte. A search
    // by single bytes would stop there and leave half a character at the end of the directory.
    char path[] = "C:\\a\\\x95\x5Cname";
    EXPECT_EQ(path + 4, FindLastBackslash(path));
    GetDirPart(path, nullptr, 0);
    EXPECT_STREQ("C:\\a\\", path);
}

// ---- registry form of paths -------------------------------------------------------------------

TEST(TextUtilPath, DoubleBackslashes)
{
    // The path is taken apart into its non-empty components, which are joined again with two
    // backslashes between them. That is why outer backslashes vanish, runs shrink and a path of
    // nothing but backslashes becomes empty.
    struct Case { const char* in; const char* out; } cases[] = {
        {"C:\\A\\B", "C:\\\\A\\\\B"},
        {"\\A\\B\\", "A\\\\B"},           // leading and trailing backslashes dropped
        {"C:\\\\A\\\\\\B", "C:\\\\A\\\\B"},  // runs of backslashes count as one
        {"ABC", "ABC"},
        {"\\\\", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        char path[64];
        CopyText(path, sizeof path, c.in);
        EXPECT_TRUE(DoubleBackslashes(path, sizeof path));
        EXPECT_STREQ(c.out, path);
    }
}

TEST(TextUtilPath, DoubleBackslashesSplitsOnlyAtWholeBackslashes)
{
    TwoByteCodePage codePage;
    // The last byte is 0x5C as well but belongs to a character, so it must not be dropped as a
    // trailing backslash.
    char path[64] = "C:\\\x95\x5C\\x\\\x95\x5C";   // two components end in the trail byte 0x5C
    EXPECT_TRUE(DoubleBackslashes(path, sizeof path));
    EXPECT_STREQ("C:\\\\\x95\x5C\\\\x\\\\\x95\x5C", path);
}

TEST(TextUtilPath, DoubleBackslashesThatDoNotFitLeaveThePath)
{
    // 85 parts "ab" give 85 * 2 + 84 * 2 = 338 characters when doubled.
    std::string in;
    // 85 * 3 = 255 characters fill the 256 bytes exactly, so the path goes in uncut. After the
    // failed call its trailing backslash must still be there, which shows that nothing was trimmed
    // beforehand.
    for (int i = 0; i < 85; ++i) in += "ab\\";
    GuardedBuffer b(256, in.c_str());
    EXPECT_FALSE(DoubleBackslashes(b.Data(), b.Size()));
    EXPECT_EQ(in, b.Text());
    EXPECT_TRUE(b.GuardIntact());

    struct Small { size_t size; bool fits; const char* out; } smalls[] = {
        {8, true, "A\\\\B\\\\C"},   // 7 characters in 8 bytes
        {7, false, "A\\B\\C"},
        {3, true, "A"},                 // the buffer held only "A\\": its trailing backslash goes
    };
    for (const Small& s : smalls) {
        SCOPED_TRACE(s.size);
        GuardedBuffer small(s.size, "A\\B\\C");
        // Taken from the buffer and not from the literal, because the constructor may already have
        // cut the path to the size.
        std::string before = small.Text();
        EXPECT_EQ(s.fits, DoubleBackslashes(small.Data(), small.Size()));
        EXPECT_EQ(s.fits ? std::string(s.out) : before, small.Text());
        EXPECT_TRUE(small.GuardIntact());
    }
}

// ---- components -------------------------------------------------------------------------------

TEST(TextUtilPath, FindPathComponentMatchesWholeComponentsWithoutCase)
{
    const char* path = "C:\\ZEVX\\Program\\zev\\bin\\ZEV";
    // n counts from 1, so 0 finds nothing. ZEVX at offset 3 does not count as a match, which makes
    // the component at 16 the first and the one at 24 the second. The name is compared with one
    // component at a time, so a name with a backslash in it cannot match.
    struct Case { const char* name; int n; int offset; } cases[] = {
        {"zev", 1, 16},
        {"ZEV", 2, 24},
        {"zev", 3, -1},
        {"program", 1, 8},
        {"c:", 1, 0},
        {"ZE", 1, -1},       // part of a component is no match
        {"zevx\\program", 1, -1},
        {"", 1, -1},
        {"zev", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " #" + std::to_string(c.n));
        const char* found = FindNthPathComponent(path, c.name, c.n);
        if (c.offset < 0)
            EXPECT_EQ(nullptr, found);
        else
            EXPECT_EQ(path + c.offset, found);
    }
    EXPECT_EQ(path + 16, FindPathComponent(path, "Zev"));
    EXPECT_EQ(nullptr, FindPathComponent(path, "bi"));
    EXPECT_EQ(nullptr, FindPathComponent(nullptr, "x"));
}

TEST(TextUtilPath, FindPathComponentSeesTwoByteCharactersWhole)
{
    TwoByteCodePage codePage;
    // The components start at offsets 0, 3, 9 and 13. Read as single bytes, the 0x5C at offset 4
    // would open a component "zev" at 5, and the one at 9 would become the second.
    const char* path = "C:\\\x95\x5Czev\\zev\\\x83\x41";
    EXPECT_EQ(path + 9, FindPathComponent(path, "zev"));            // not inside "\x95\x5Czev"
    EXPECT_EQ(path + 3, FindPathComponent(path, "\x95\x5CZEV"));
    EXPECT_EQ(nullptr, FindNthPathComponent(path, "zev", 2));
    EXPECT_EQ(path + 13, FindPathComponent(path, "\x83\x41"));
    EXPECT_EQ(nullptr, FindPathComponent(path, "\x83\x61"));       // another character, not another case
}

// ---- splitting a path -------------------------------------------------------------------------

TEST(TextUtilPath, SplitPathAndMakePath)
{
    // Each part keeps its own marks: the drive its colon, the directory its separators, the
    // extension its dot. The last dot counts, and just within the name, so "dir.x\\file" has no
    // extension. A slash separates like a backslash.
    struct Case { const char* path; const char* drive; const char* dir; const char* name; const char* ext; } cases[] = {
        {"C:\\WINDOWS\\sys.ini", "C:", "\\WINDOWS\\", "sys", ".ini"},
        {"D:\\IDriver", "D:", "\\", "IDriver", ""},
        {"\\IDriver", "", "\\", "IDriver", ""},
        {"C:", "C:", "", "", ""},
        {"C:file.txt", "C:", "", "file", ".txt"},
        {"a.b.c", "", "", "a.b", ".c"},
        {"dir.x\\file", "", "dir.x\\", "file", ""},
        {"/u/x.y", "", "/u/", "x", ".y"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        PathParts parts;
        SplitPath(c.path, &parts);
        EXPECT_STREQ(c.drive, parts.drive);
        EXPECT_STREQ(c.dir, parts.dir);
        EXPECT_STREQ(c.name, parts.name);
        EXPECT_STREQ(c.ext, parts.ext);
        char rebuilt[64];
        // Putting the parts together must give the path back character for character, slashes
        // included.
        ASSERT_TRUE(MakePath(rebuilt, sizeof rebuilt, parts));
        EXPECT_STREQ(c.path, rebuilt);
    }
}

TEST(TextUtilPath, SplitPathTwoByteCharactersAndLongParts)
{
    {
        TwoByteCodePage codePage;
        PathParts parts;
        SplitPath("C:\\\x95\x5Cx.y", &parts);   // the 0x5C is a trail byte, not a separator
        EXPECT_STREQ("\\", parts.dir);
        EXPECT_STREQ("\x95\x5Cx", parts.name);
    }
    PathParts parts;
    std::string name255(255, 'n');
    ASSERT_TRUE(SplitPath(("C:\\d\\" + name255).c_str(), &parts));
    EXPECT_EQ(name255, parts.name);
    // Each text makes one part 256 characters or longer: the name, the directory with its two
    // backslashes, and the extension, where the dot counts as well (1 + 255).
    for (const std::string& tooLong : {"C:\\d\\" + std::string(256, 'n'), "C:\\" + std::string(256, 'd') + "\\x",
                                       "C:\\d\\x." + std::string(255, 'e')}) {
        SCOPED_TRACE(tooLong.size());
        EXPECT_FALSE(SplitPath(tooLong.c_str(), &parts));
        // parts still holds the values of the successful split above, so the empty fields show
        // that a failure clears every part and not just the one that is too long.
        EXPECT_STREQ("", parts.drive);
        EXPECT_STREQ("", parts.dir);
        EXPECT_STREQ("", parts.name);
        EXPECT_STREQ("", parts.ext);
    }
    ASSERT_TRUE(SplitPath("C:\\dir\\name.txt", &parts));
    // The constructor cuts the initial text to 7 characters, hence "unchang" below. The rebuilt
    // path would need 15 characters; MakePath then leaves the buffer alone, while JoinPath empties
    // it.
    GuardedBuffer small(8, "unchanged");
    EXPECT_FALSE(MakePath(small.Data(), small.Size(), parts));
    EXPECT_EQ("unchang", small.Text());
    EXPECT_TRUE(small.GuardIntact());
}

}  // namespace
