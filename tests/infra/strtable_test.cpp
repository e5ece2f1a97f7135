#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "infra/debugfile.h"
#include "infra/msgbuild.h"
#include "infra/strtable.h"
#include "support/testutil.h"
#include "tabletext.h"

using zevtest::CapturedLog;
using zevtest::IndySection;
using zevtest::ReadFile;
using zevtest::ScratchDir;

namespace {

// A complete table with english lines after the required ones.
std::string MinimalTable(const std::string& englishLines = "", const std::set<uint32_t>& missing = {})
{
    return IndySection(missing) + "[english]\r\n" + englishLines;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

class StringTableTest : public ::testing::Test {
protected:
    // Writes content to a scratch file and loads it.
    std::unique_ptr<CStringTable> Load(const std::string& content, const char* language = "english")
    {
        dir.Write("t.txt", content);
        return std::make_unique<CStringTable>(Path().c_str(), language, &log);
    }
    std::string Path() const { return dir.File("t.txt"); }
    // "Error in column C line L of file "<path>": what"
    std::string ColumnError(unsigned column, unsigned line, const char* what) const
    {
        return "Error in column " + std::to_string(column) + " line " + std::to_string(line) +
               " of file " + Quoted(Path()) + ": " + what;
    }
    std::string LineError(unsigned line, const char* what) const
    {
        return "Error in line " + std::to_string(line) + " of file " + Quoted(Path()) + ": " + what;
    }
    std::string MissingSection(const char* name) const
    {
        return std::string("Section [") + name + "] not found in file " + Quoted(Path());
    }

    ScratchDir dir;
    CDebugFile log;  // closed: the loader requires one, the tests read GetErrorText
};

std::string TextOf(const CStringTable& table, uint32_t id)
{
    const CStringEntry* entry = table.Find(id);
    return entry ? entry->text : "<none>";
}

::testing::AssertionResult SameEntries(const CStringTable& a, const CStringTable& b)
{
    if (a.GetCount() != b.GetCount())
        return ::testing::AssertionFailure() << a.GetCount() << " entries against " << b.GetCount();
    for (size_t i = 0; i < a.GetCount(); ++i) {
        const CStringEntry& x = a.GetEntry(i);
        const CStringEntry& y = b.GetEntry(i);
        if (x.id != y.id || x.text != y.text || x.insertCodes != y.insertCodes)
            return ::testing::AssertionFailure() << "entry " << i << " (ID " << x.id << ") differs";
    }
    return ::testing::AssertionSuccess();
}

const std::string kPlainFixture = ZEV_TEST_DATA "\\strtable\\table.txt";
const std::string kPackedFixture = ZEV_BINARY_DIR "\\testdata\\strtable\\table.bin";

// ---------------------------------------------------------------------------------------------
// The file forms

TEST_F(StringTableTest, PackedFileLoadsLikeItsPlainText)
{
    std::string packedBytes = ReadFile(kPackedFixture);
    ASSERT_FALSE(packedBytes.empty()) << "the build packs " << kPackedFixture;
    EXPECT_GE(static_cast<unsigned char>(packedBytes[0]), 128u);  // it has a pair table
    EXPECT_LT(packedBytes.size(), ReadFile(kPlainFixture).size() / 2);
    for (const char* language : {"english", "deutsch"}) {
        SCOPED_TRACE(language);
        CStringTable plain(kPlainFixture.c_str(), language, &log);
        CStringTable packed(kPackedFixture.c_str(), language, &log);
        ASSERT_FALSE(plain.HasError()) << plain.GetErrorText();
        ASSERT_FALSE(packed.HasError()) << packed.GetErrorText();
        EXPECT_TRUE(SameEntries(plain, packed));
    }
}

TEST_F(StringTableTest, FixtureEntriesReadAsWritten)
{
    struct Case { const char* language; uint32_t id; std::string text; std::vector<int32_t> codes; } cases[] = {
        {"english", 2020, "english 2020", {}},        // the later entry of an ID wins
        {"deutsch", 2020, "deutsch 2020", {}},
        {"deutsch", 9000, "M\xe4rchen", {}},           // not the skipped section's later 9000
        {"english", 9000, "M\xe4rchen", {}},
        {"english", 9001, "Tab\there, line\nbreak, bell\a, back\\slash, kept \\q", {}},
        {"english", 9002, "Two pieces joined", {3}},    // continuation line with its own code
        {"english", 9003, "%s in group %s", {1, 2}},    // codes, then a comment
        {"english", 9004, "text, then a comment", {}},
        {"english", 9005, "say \"hi\"", {}},
        {"english", 9006, "", {}},
        {"english", 9007, "split over two lines", {}},  // backslash at the line end
        {"english", 9008, "after a bare line feed", {}},
        {"english", 9009, "codes with junk", {1, 2}},   // "1x" reads as 1, ";3" is a comment
        {"english", 10, "Message 10 of the setup tool", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.id));
        CStringTable table(kPlainFixture.c_str(), c.language, &log);
        ASSERT_FALSE(table.HasError()) << table.GetErrorText();
        const CStringEntry* entry = table.Find(c.id);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(c.text, entry->text);
        EXPECT_EQ(c.codes, entry->insertCodes);
    }
    CStringTable deutsch(kPlainFixture.c_str(), "deutsch", &log);
    EXPECT_EQ(nullptr, deutsch.Find(9001));  // english only
}

// Builds a packed file by hand: pair k = (pair k-1, ' ') with pair 0 = (';', ' '), so code k
// expands to a comment line and needs k + 1 nested expansions. It stands on a line of its own
// between the "indy" section and the english header.
std::string NestedCommentFile(int depth)
{
    std::string file(1, static_cast<char>(128 + depth));
    file += "; ";
    for (int k = 1; k < depth; ++k) file += std::string(1, static_cast<char>(128 + k - 1)) + " ";
    return file + IndySection() + std::string(1, static_cast<char>(128 + depth - 1)) + "\r\n[english]\r\n";
}

TEST_F(StringTableTest, NestingUpToTheStackExpandsDeeperNestingEndsTheReading)
{
    auto fits = Load(NestedCommentFile(15));
    EXPECT_FALSE(fits->HasError()) << fits->GetErrorText();
    auto tooDeep = Load(NestedCommentFile(16));
    EXPECT_EQ(MissingSection("english"), tooDeep->GetErrorText());
    EXPECT_NE(nullptr, tooDeep->Find(5558));  // everything before the code was read
}

// A reading that stops early reads as the end of the file; the log tells where and why, since
// the table may still load with the texts after that place missing.
TEST_F(StringTableTest, EarlyStopOfTheReaderIsLoggedWithItsPlace)
{
    const std::string indy = IndySection();
    const unsigned indyLines = static_cast<unsigned>(std::count(indy.begin(), indy.end(), '\n'));
    struct Case { std::string file; unsigned long offset; unsigned line; const char* why; } cases[] = {
        {NestedCommentFile(16), static_cast<unsigned long>(1 + 32 + indy.size()), indyLines + 1,
         "pairs nested deeper than the 16 pending bytes"},
        {"\x81" "ab" "[indy]\r\n\x90", 11, 2, "a code outside the pair table"},
        {"\x82" "a\x95" "\x80" "b" "[indy]\r\n\x81", 13, 2, "a code outside the pair table"},  // in a pair's pair
        {"\x81" "a\x80" "[indy]\r\n\x80", 11, 2, "a pair that contains itself"},
        {"\x82" "\x81" "a" "\x80" "b" "[indy]\r\n#y\x80", 15, 2, "a pair that contains itself"},  // through another
        {"\x85" "ab", 3, 1, "the pair table is cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CapturedLog captured;
        dir.Write("t.txt", c.file);
        CStringTable table(Path().c_str(), "english", g_DebugFile);
        EXPECT_TRUE(table.HasError());
        std::string line = "Reading of file " + Quoted(Path()) + " stopped at byte " + std::to_string(c.offset) +
                           " (line " + std::to_string(c.line) + "): " + c.why + "\n";
        EXPECT_TRUE(captured.Contains("\n" + line)) << captured.Text();
    }

    // A table that holds every required ID before the stop still loads: only the log tells.
    CapturedLog captured;
    dir.Write("t.txt", "\x81" "ab" + MinimalTable("9100 \"before\"\r\n\x90\r\n9101 \"after\"\r\n"));
    CStringTable table(Path().c_str(), "english", g_DebugFile);
    EXPECT_FALSE(table.HasError()) << table.GetErrorText();
    EXPECT_EQ("before", TextOf(table, 9100));
    EXPECT_EQ(nullptr, table.Find(9101));
    EXPECT_TRUE(captured.Contains("): a code outside the pair table\n")) << captured.Text();

    // The line cut short by the stop may be what the parser refuses; the stop is logged too.
    CapturedLog refused;
    dir.Write("t.txt", "\x81" "ab" "[indy]\r\n10 \"open\x90\r\n");
    CStringTable cut(Path().c_str(), "english", g_DebugFile);
    EXPECT_EQ(ColumnError(9, 2, "wrong syntax"), cut.GetErrorText());
    EXPECT_TRUE(refused.Contains("stopped at byte 19 (line 2): a code outside the pair table\n")) << refused.Text();

    CapturedLog whole;  // a file read to its end logs nothing of the kind
    CStringTable packed(kPackedFixture.c_str(), "english", g_DebugFile);
    EXPECT_FALSE(packed.HasError()) << packed.GetErrorText();
    EXPECT_FALSE(whole.Contains("stopped at byte")) << whole.Text();
}

TEST_F(StringTableTest, PairsOfPairsExpandFully)
{
    // pair 0 = "ab", pair 1 = "cd", pair 2 = pair 0 + pair 1, pair 3 = pair 2 + pair 2
    std::string file = "\x84" "ab" "cd" "\x80\x81" "\x82\x82";
    file += MinimalTable("9100 \"\x83\x82\"\r\n");
    auto table = Load(file);
    ASSERT_FALSE(table->HasError()) << table->GetErrorText();
    EXPECT_EQ("abcdabcdabcd", TextOf(*table, 9100));
}

TEST_F(StringTableTest, EscapesOfBothLevels)
{
    struct Case { const char* written; const char* text; } cases[] = {
        {"\"\\^e\"", "\xe4"},                   // backslash, caret, c: code c + 127
        {"\"\\^A\\^~\"", "\xc0\xfd"},
        {"\"x\\\r\ny\"", "xy"},                 // backslash and CR LF: the line goes on
        {"\"x\\\ny\"", "xy"},                   // ... and a bare LF
        {"\"\\t\\n\\r\\a\\b\\f\\v\"", "\t\n\r\a\b\f\v"},
        {"\"a\\\\b\"", "a\\b"},                 // two backslashes give one
        {"\"a\\\\^e\"", "a\\^e"},               // an escaped backslash does not start \^
        {"\"\\\\n\"", "\\n"},
        {"\"kept \\q\\1\"", "kept \\q\\1"},     // unknown escapes stay
        {"\"say \\\"hi\\\"\"", "say \"hi\""},   // backslash and quote inside a text
        {"\"end \\\"", nullptr},                // the quote is escaped: the text never closes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        auto table = Load(MinimalTable(std::string("9100 ") + c.written + "\r\n"));
        if (!c.text) {
            EXPECT_TRUE(table->HasError());
            continue;
        }
        ASSERT_FALSE(table->HasError()) << table->GetErrorText();
        EXPECT_EQ(c.text, TextOf(*table, 9100));
    }
}

TEST_F(StringTableTest, ContinuationLines)
{
    auto joined = Load(MinimalTable("9100 \"first \" 1\r\n\t\"second \" 2 ; note\r\n  \"third\"\r\n"));
    ASSERT_FALSE(joined->HasError()) << joined->GetErrorText();
    EXPECT_EQ("first second third", TextOf(*joined, 9100));
    EXPECT_EQ((std::vector<int32_t>{1, 2}), joined->Find(9100)->insertCodes);

    auto orphan = Load("; head\r\n[indy]\r\n  \"orphan\"\r\n10 \"a\"\r\n");
    EXPECT_EQ(LineError(3, "unreferenced continuation line"), orphan->GetErrorText());
}

// ---------------------------------------------------------------------------------------------
// Errors

TEST_F(StringTableTest, SyntaxErrorsNameTheirColumnAndLine)
{
    struct Case { std::string content; unsigned column, line; const char* what; } cases[] = {
        {"[indy]\r\n1x0 \"a\"\r\n", 2, 2, "wrong syntax"},           // letter inside the ID
        {"[indy]\r\n10\r\n", 3, 2, "wrong syntax"},                  // line ends after the ID
        {"[indy]\r\n10   \r\n", 6, 2, "wrong syntax"},               // ... before the quote
        {"[indy]\r\n10 \"abc\r\n", 8, 2, "wrong syntax"},            // ... inside the text
        {"[indy]\r\n10 x\"a\"\r\n", 4, 2, "wrong syntax"},           // not a quote after the ID
        {"[indy]\r\n10\"a\"\r\n", 3, 2, "wrong syntax"},             // no blank after the ID
        {"[indy]\r\n  @\r\n", 3, 2, "wrong syntax"},
        {"[indy]\r\n\r\n\tx\r\n", 2, 3, "wrong syntax"},             // empty lines count
        {"[ind-y]\r\n", 5, 1, "wrong syntax"},                       // not a letter in the name
        {"[indy]\r\n4294967296 \"a\"\r\n", 10, 2, "wrong syntax"},   // ID beyond 32 bits
        {"[xx]\r\ntext [1\r\n", 7, 2, "wrong syntax"},               // "[" and a digit, skipped section
        {"abc [2]\r\n", 6, 1, "wrong syntax"},                       // ... before the first header
        {"[indy]\r\n10 \"a\\\r\nb\"\r\n1x\r\n", 2, 4, "wrong syntax"},  // lines count as in the file
        {"[indy", 6, 1, "unknown token type"},                       // header not closed
        {"[indy]\r\n10 \"a\"\r\n[english\r\n", 9, 3, "unknown token type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        auto table = Load(c.content);
        EXPECT_EQ(ColumnError(c.column, c.line, c.what), table->GetErrorText());
    }
}

TEST_F(StringTableTest, TooLongTextOrSectionNameIsABufferOverflow)
{
    const std::string x300(300, 'x');
    struct Case { std::string content; unsigned line; } cases[] = {
        {"[indy]\r\n10 \"" + x300 + "\"\r\n", 2},
        {"[indy]\r\n10 \"a\"\r\n  \"" + x300 + "\"\r\n", 3},
        {"[" + x300 + "]\r\n", 1},
        {"[indy]\r\n10 \"a\" 1 2 " + std::string(300, '3') + "\r\n", 2},  // codes cut off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.substr(0, 20));
        EXPECT_EQ(LineError(c.line, "buffer overflow"), Load(c.content)->GetErrorText());
    }
    // An over-long comment loses nothing: the line is cut and loads.
    auto comment = Load(MinimalTable("; " + x300 + "\r\n9100 \"after\"\r\n"));
    EXPECT_FALSE(comment->HasError()) << comment->GetErrorText();
    EXPECT_EQ("after", TextOf(*comment, 9100));
}

// Blanks have no meaning at the end of a line, so dropping them where a line is cut loses
// nothing: a blank line stays an empty line however long it is.
TEST_F(StringTableTest, BlanksPastTheCutAreNoOverflow)
{
    const std::string blanks300 = std::string(150, ' ') + std::string(150, '\t');
    struct Case { std::string lines; const char* text; std::vector<int32_t> codes; } cases[] = {
        {blanks300 + "\r\n9100 \"a\"\r\n", "a", {}},                 // blank line
        {"9100 \"a\"" + blanks300 + "\r\n", "a", {}},                  // trailing blanks
        {"9100 \"a\" 1 2" + blanks300 + "\r\n", "a", {1, 2}},          // ... after the codes
        {"9100 \"a\"\r\n  \"b\"" + blanks300 + "\r\n", "ab", {}},      // ... after a continuation
        {"9100 \"a\"" + blanks300 + "\\\r\n" + blanks300 + "\r\n", "a", {}},  // joined blank lines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.substr(0, 12));
        auto table = Load(MinimalTable(c.lines));
        ASSERT_FALSE(table->HasError()) << table->GetErrorText();
        EXPECT_EQ(c.text, TextOf(*table, 9100));
        EXPECT_EQ(c.codes, table->Find(9100)->insertCodes);
    }
    // Anything but blanks after the cut is still lost content: a code after the blanks.
    const std::string indy = IndySection();
    const unsigned englishLine = static_cast<unsigned>(std::count(indy.begin(), indy.end(), '\n')) + 2;
    EXPECT_EQ(LineError(englishLine, "buffer overflow"),
              Load(MinimalTable("9100 \"a\"" + blanks300 + "3\r\n"))->GetErrorText());
    // A text left open before the blanks ends with the whole line: its column counts them all.
    EXPECT_EQ(ColumnError(7 + 300 + 1, 2, "wrong syntax"),
              Load("[indy]\r\n10 \"abc" + blanks300 + "\r\n")->GetErrorText());
}

TEST_F(StringTableTest, MissingSections)
{
    EXPECT_EQ(MissingSection("unknLanguage"), Load(MinimalTable(), "")->GetErrorText());
    EXPECT_EQ(MissingSection("unknLanguage"), Load(MinimalTable(), nullptr)->GetErrorText());
    EXPECT_EQ(MissingSection("indy"), Load("[english]\r\n10 \"a\"\r\n")->GetErrorText());
    EXPECT_EQ(MissingSection("indy"), Load("")->GetErrorText());
    EXPECT_EQ(MissingSection("english"), Load(IndySection() + "[deutsch]\r\n")->GetErrorText());
    EXPECT_EQ(MissingSection("francais"), Load(MinimalTable(), "francais")->GetErrorText());
    // A syntax error is reported, not the sections and IDs missing after it.
    EXPECT_EQ(ColumnError(4, 2, "wrong syntax"), Load("[indy]\r\n10 x\r\n")->GetErrorText());
}

TEST_F(StringTableTest, MissingIdNamesTheFirstGapOfTheLastRangeWithOne)
{
    const std::string builtIn = "Internal string table isn't consistent. No string for ID #";
    // An empty error stands for the built-in text naming ID 20.
    struct Case { std::set<uint32_t> missing; const char* own1056; std::string error; } cases[] = {
        {{20}, nullptr, builtIn + "20 found!"},
        {{20, 5558}, nullptr, builtIn + "5558 found!"},
        {{21, 22, 601, 600}, nullptr, builtIn + "600 found!"},
        {{5501, 5500, 10}, nullptr, builtIn + "5500 found!"},
        {{1056}, nullptr, builtIn + "1056 found!"},
        {{5501}, "Fehlt: %d!", "Fehlt: 5501!"},  // the table's own wording
        {{20}, "%5.3d%% [%x]", ""},  // two conversions: not safe
        {{20}, "ID %04u fehlt, 100%%", "ID 0020 fehlt, 100%"},
        {{20}, "%s fehlt", ""},  // a text conversion: not safe
        {{20}, "%n", ""},
        {{20}, "%ld", ""},
        {{20}, "%*d", ""},
        {{20}, "%#d", ""},
        {{20}, "%#x fehlt", "0x14 fehlt"},
        {{20}, "%99999d", ""},
        {{20}, "keine Nummer", ""},  // no conversion at all
        {{20}, "", ""},  // empty: the built-in text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own1056 ? c.own1056 : "built-in");
        std::set<uint32_t> missing = c.missing;
        std::string english;
        if (c.own1056) {
            missing.insert(1056);
            english = std::string("1056 \"") + c.own1056 + "\"\r\n";
        }
        auto table = Load(MinimalTable(english, missing));
        EXPECT_TRUE(table->HasError());
        EXPECT_EQ(c.error.empty() ? builtIn + "20 found!" : c.error, table->GetErrorText());
    }
}

TEST_F(StringTableTest, LogIsRequiredAndTheFileMustOpen)
{
    dir.Write("t.txt", MinimalTable());
    CStringTable noLog(Path().c_str(), "english", nullptr);
    EXPECT_EQ(std::string("Invalid pointer to Debug-File!"), noLog.GetErrorText());
    CStringTable noLanguage(Path().c_str(), "", nullptr);  // the language is checked first
    EXPECT_EQ(MissingSection("unknLanguage"), noLanguage.GetErrorText());

    std::string missing = dir.File("missing.bin");
    CStringTable absent(missing.c_str(), "english", &log);
    EXPECT_TRUE(absent.HasError());
    EXPECT_EQ("Couldn't open file " + Quoted(missing) + " : file not found!", absent.GetErrorText());
}

TEST_F(StringTableTest, ErrorIsWrittenToTheLogAsOneLine)
{
    CapturedLog captured;
    dir.Write("t.txt", "[indy]\r\n10 x\r\n");
    CStringTable table(Path().c_str(), "english", g_DebugFile);
    EXPECT_TRUE(captured.Contains("\n" + ColumnError(4, 2, "wrong syntax") + "\n")) << captured.Text();

    CStringTable good(kPlainFixture.c_str(), "english", g_DebugFile);
    EXPECT_FALSE(good.HasError());
    EXPECT_STREQ("", good.GetErrorText());
}

// ---------------------------------------------------------------------------------------------
// Lines, sections and lookup

TEST_F(StringTableTest, LinesThatLoadOrAreIgnored)
{
    struct Case { std::string content; const char* text9100; } cases[] = {
        {MinimalTable("9100 \"a\"\r\n"), "a"},
        {MinimalTable("\t 9100\t\"a\"\t; comment\r\n"), "a"},             // blanks are tabs too
        {MinimalTable("# comment\r\n   ; comment\r\n\r\n  \t\r\n9100 \"a\"\r\n"), "a"},
        {MinimalTable("9100 \"a\""), "a"},                                // no line end at the end
        {MinimalTable("9100 \"a\"\n\n9101 \"b\"\n"), "a"},                // bare line feeds
        {MinimalTable("9100 \"a[b]\" ; [7\r\n"), "a[b]"},
        {MinimalTable("[fr]\r\n9100 \"no\" ; [1\r\nstray text\r\n[English] tail\r\n9100 \"a\"\r\n"), "a"},
        {"head text\r\n" + MinimalTable("9100 \"a\"\r\n"), "a"},
        {"[INDY]" + MinimalTable("9100 \"a\"\r\n").substr(6), "a"},       // header case
        {MinimalTable("[]\r\n9100 \"skipped\"\r\n[english]\r\n9100 \"a\"\r\n"), "a"},
        {MinimalTable("9100 \"a\r\rb\"\r\n"), "a\r\rb"},                  // a lone CR is text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.substr(c.content.size() > 80 ? c.content.size() - 80 : 0));
        auto table = Load(c.content);
        ASSERT_FALSE(table->HasError()) << table->GetErrorText();
        EXPECT_EQ(c.text9100, TextOf(*table, 9100));
    }
}

TEST_F(StringTableTest, IndexLetsTheLaterDuplicateWinAScanTheFirst)
{
    auto indexed = Load(MinimalTable("2020 \"english\"\r\n9998 \"top\"\r\n"));
    ASSERT_FALSE(indexed->HasError()) << indexed->GetErrorText();
    EXPECT_TRUE(indexed->HasIndex());
    EXPECT_EQ(9998u, indexed->GetHighestId());
    EXPECT_EQ("english", TextOf(*indexed, 2020));
    EXPECT_EQ("top", TextOf(*indexed, 9998));
    EXPECT_EQ(nullptr, indexed->Find(9));
    EXPECT_EQ(nullptr, indexed->Find(9999));

    auto scanned = Load(MinimalTable("2020 \"english\"\r\n9999 \"big\"\r\n4294967295 \"max\"\r\n"));
    ASSERT_FALSE(scanned->HasError()) << scanned->GetErrorText();
    EXPECT_FALSE(scanned->HasIndex());
    EXPECT_EQ("m2020", TextOf(*scanned, 2020));
    EXPECT_EQ("big", TextOf(*scanned, 9999));
    EXPECT_EQ("max", TextOf(*scanned, 4294967295u));
    EXPECT_EQ(nullptr, scanned->Find(9));
    EXPECT_EQ(nullptr, scanned->Find(10000));
}

// Files that must load or fail without harm; the reason is reported where it is certain.
TEST_F(StringTableTest, HostileFilesFailCleanly)
{
    std::string junk;
    for (int i = 0; i < 3000; ++i) junk.push_back(static_cast<char>((i * 7919 + 13) % 251));
    struct Case { std::string content; std::string error; } cases[] = {
        {"", MissingSection("indy")},                                       // empty file
        {"\x85" "ab", MissingSection("indy")},                              // pair table cut short
        {"\x81" "ab" "[indy]\r\n\x90", MissingSection("english")},        // code outside the table
        {"\x81" "a\x80" "[indy]\r\n\x80", MissingSection("english")},     // pair containing itself
        {"\x81\x80" "a" "[indy]\r\n\x80", MissingSection("english")},     // ... by its first byte
        {"[indy]\r\n10 \"no closing quote\r\n", ColumnError(21, 2, "wrong syntax")},
        {"[indy]\r\n10 \"" + std::string(5000, 'x') + "\r\n", LineError(2, "buffer overflow")},
        {std::string(5000, '\\'), MissingSection("indy")},
        {"\\^\\^\\", MissingSection("indy")},
        {std::string("[indy]\0\r\n", 9), MissingSection("english")},
        {junk, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.substr(0, 30));
        auto table = Load(c.content);
        EXPECT_TRUE(table->HasError());
        if (!c.error.empty()) {
            EXPECT_EQ(c.error, table->GetErrorText());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Building a message and the result ring

const char* TestInsert(int code)
{
    switch (code) {
    case 1: return "ZEV Title";
    case 2: return "ZEV Group";
    case 3: return "";  // an empty manufacturer class
    default: return "never";
    }
}

TEST(MessageBuildTest, InsertCodesFillThePlaceholders)
{
    struct Case { const char* text; std::vector<int32_t> codes; const char* result; } cases[] = {
        {"%s in %s", {1, 2}, "ZEV Title in ZEV Group"},
        {"%s in %s", {2}, "ZEV Group in %s"},
        {"%s-%s", {3, 1}, "ZEV Title-%s"},              // an empty text leaves the %s in place
        {"100%% of %s", {2}, "100%% of ZEV Group"},     // other % pairs are copied unchanged
        {"%%s and %s", {1}, "%%s and ZEV Title"},
        {"no place", {1}, "no place"},
        {"a%sb%", {}, "a%sb%"},
        {"end %", {1}, "end %"},
        {"%s %s", {1, 4, 2}, "ZEV Title %s"},           // code 4 ends the substitution
        {"%s", {0}, "%s"},
        {"%s", {-1, 1}, "%s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CStringEntry entry{77, c.text, c.codes};
        char result[kMessageTextMax + 1];
        BuildMessage(entry, TestInsert, result, sizeof result);
        EXPECT_STREQ(c.result, result);
    }
}

TEST(MessageBuildTest, WrongInsertCodeIsLogged)
{
    CapturedLog captured;
    CStringEntry entry{2047, "%s and %s", {1, 4, 2}};
    char result[kMessageTextMax + 1];
    BuildMessage(entry, TestInsert, result, sizeof result);
    EXPECT_STREQ("ZEV Title and %s", result);
    EXPECT_TRUE(captured.Contains("Falscher Index in GetStringByID() f\xfcr String-ID 2047!\n"))
        << captured.Text();
}

TEST(MessageBuildTest, WorkingTextIsCutAt1023CharactersAndThatIsLogged)
{
    CapturedLog captured;
    std::string longText = std::string(1010, 'a') + "%s" + std::string(50, 'b');
    CStringEntry entry{1, longText, {1}};
    char result[2048];
    BuildMessage(entry, TestInsert, result, sizeof result);
    EXPECT_EQ(std::string(1010, 'a') + "ZEV Title" + std::string(4, 'b'), result);
    EXPECT_TRUE(captured.Contains("\nGetStringByID()::Text der String-ID 1 gek\xfcrzt auf 1023 Zeichen!\n"))
        << captured.Text();

    CStringEntry tooLong{2, std::string(1100, 'c'), {}};  // without inserts
    BuildMessage(tooLong, TestInsert, result, sizeof result);
    EXPECT_EQ(std::string(1023, 'c'), result);
    EXPECT_TRUE(captured.Contains("String-ID 2 gek\xfcrzt auf 1023 Zeichen!\n")) << captured.Text();

    char small[8];
    CStringEntry fits{3, "%s in %s", {1, 2}};
    BuildMessage(fits, TestInsert, small, sizeof small);
    EXPECT_STREQ("ZEV Tit", small);
    EXPECT_TRUE(captured.Contains("String-ID 3 gek\xfcrzt auf 7 Zeichen!\n")) << captured.Text();

    CStringEntry exact{4, std::string(1023, 'd'), {}};  // fits to the last character: nothing to log
    BuildMessage(exact, TestInsert, result, sizeof result);
    EXPECT_EQ(std::string(1023, 'd'), result);
    EXPECT_FALSE(captured.Contains("String-ID 4 ")) << captured.Text();
}

TEST(StringRingTest, ElevenStoresReuseTheFirstSlot)
{
    CStringRing ring;
    EXPECT_EQ(-1, ring.CurrentSlot());
    const char* first = ring.Store("first");
    EXPECT_EQ(0, ring.CurrentSlot());
    const char* second = ring.Store("second");
    std::vector<const char*> kept = {first, second};
    for (int i = 3; i <= 10; ++i) kept.push_back(ring.Store(("text " + std::to_string(i)).c_str()));
    EXPECT_EQ(9, ring.CurrentSlot());
    EXPECT_STREQ("first", first);      // ten results alive at once
    EXPECT_STREQ("text 10", kept[9]);
    const char* eleventh = ring.Store("eleventh");
    EXPECT_EQ(0, ring.CurrentSlot());  // the first result's slot was freed and refilled
    EXPECT_STREQ("eleventh", eleventh);
    EXPECT_STREQ("second", second);    // the second is still valid
    EXPECT_STREQ("", ring.Store(nullptr));
    ring.Release();
    EXPECT_EQ(-1, ring.CurrentSlot());
    EXPECT_STREQ("again", ring.Store("again"));
    EXPECT_EQ(0, ring.CurrentSlot());
}

}  // namespace
