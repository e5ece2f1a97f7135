// The section lists: reading sections of a list file, the list operations, the file name and
// key/value lists.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "infra/lists.h"
#include "infra/textutil.h"
#include "support/testutil.h"

using zevtest::CapturedLog;
using zevtest::ScratchDir;

namespace {

// Records what the section reader hands to ScanLine; a line holding "FAIL" fails with the
// error code set in failCode.
class RecordingList : public CList {
public:
    bool ScanLine(const char* section, const char* line) override
    {
        // Recorded before the check for "FAIL", so the line in error is among the lines seen as
        // well.
        seen.emplace_back(section, line);
        if (strstr(line, "FAIL")) {
            // A failing ScanLine leaves its code in m_LastError and returns false. A failCode of 0
            // plays a scanner that gives no reason.
            m_LastError = failCode;
            return false;
        }
        // Handed to the list by AddElement; nothing in these tests deletes it afterwards.
        CListElement* element = new CListElement;
        CopyText(element->section, sizeof element->section, section);
        return AddElement(element);
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const auto& s : seen) lines.push_back(s.second);
        return lines;
    }
    std::vector<std::pair<std::string, std::string>> seen;
    int failCode = 1006;
};

using Lines = std::vector<std::string>;

class SectionReading : public ::testing::Test {
protected:
    // Writes the same file name each time, so a second call in a test replaces the first content.
    std::string Write(const std::string& content)
    {
        dir.Write("list.ini", content);
        return dir.File("list.ini");
    }
    ScratchDir dir;
};

TEST_F(SectionReading, ReadsTheSectionsInOrderAndPassesLinesUnchanged)
{
    std::string path = Write(
        "[Setup]\r\nSections=Files\r\n\r\n"
        "[Extra]\r\ne1 = x\r\n"
        "[Files]\r\n"
        "f1 = a, 1\r\n"
        "\r\n   \t\r\n"
        "; a comment\r\n"
        "  ;indented comment\r\n"
        "f2\r\n"
        "[Other]\r\no1\r\n");
    RecordingList list;
    ASSERT_TRUE(list.FillListFromFile(path.c_str(), "Files, Extra"));
    // The order is that of the request, not of the file: Files comes first although [Extra] stands
    // before it. Blank lines and comments, indented ones too, never reach ScanLine, and CR LF
    // arrives as a plain "\n".
    EXPECT_EQ((Lines{"f1 = a, 1\n", "f2\n", "e1 = x\n"}), list.Lines());
    // The section name as the caller wrote it, blank included.
    EXPECT_EQ("Files", list.seen[0].first);
    EXPECT_EQ(" Extra", list.seen[2].first);
    EXPECT_EQ(3u, list.GetCount());
    EXPECT_EQ(0, list.GetError());
}

TEST_F(SectionReading, MissingSecondSectionKeepsTheFirstAndFailsWith1005)
{
    std::string path = Write("[Files]\nf1\nf2\n");
    CapturedLog log;
    RecordingList list;
    // A failure does not undo what was read: f1 and f2 stay in the list, so a caller has to look
    // at the return value and not at the count.
    EXPECT_FALSE(list.FillListFromFile(path.c_str(), "Files,Extra"));
    EXPECT_EQ(2u, list.GetCount());
    EXPECT_EQ(1005, list.GetError());
    EXPECT_TRUE(log.Contains("CList::FillListFromFile '" + path + "','Files,Extra'\n"));
    // The search text is logged in lower case, the section name as the caller gave it.
    EXPECT_TRUE(log.Contains("CList::FillListFromSection 'Extra'\nSuche Sektion:[extra]\n"));
    EXPECT_TRUE(log.Contains("'Extra' nicht gefunden\n"));
}

TEST_F(SectionReading, StopsAtTheFirstFailingSection)
{
    std::string path = Write("[A]\na1\n[C]\nc1\n");
    RecordingList list;
    // B is missing, so C is never looked for, although the file has it.
    EXPECT_FALSE(list.FillListFromFile(path.c_str(), "A,B,C"));
    EXPECT_EQ((Lines{"a1\n"}), list.Lines());
}

TEST_F(SectionReading, HeaderMatching)
{
    // The name asked for loses its blanks before the comparison, but the line in the file keeps
    // them. A header with a blank inside the brackets can therefore not be reached, not even by
    // the same spelling.
    struct Case { const char* file; const char* section; bool found; } cases[] = {
        {"[FILES]\nf\n", "Files", true},
        {"[FILES]\nf\n", "Fi les", true},             // blanks of the name are ignored
        {"[Fi les]\nf\n", "Files", false},            // but not blanks inside the brackets
        {"[Fi les]\nf\n", "Fi les", false},
        {"x ; [Files]\nf\n", "Files", false},         // after ';' it is no header
        {";[Files]\nf\n", "Files", false},
        {"  [Files] ; note\nf\n", "Files", true},    // indented, comment behind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.section);
        std::string path = Write(c.file);
        RecordingList list;
        EXPECT_EQ(c.found, list.FillListFromFile(path.c_str(), c.section));
        EXPECT_EQ(c.found ? 0 : 1005, list.GetError());
        EXPECT_EQ(c.found ? Lines{"f\n"} : Lines{}, list.Lines());
    }
}

TEST_F(SectionReading, IndentedHeaderDoesNotEndTheSection)
{
    std::string path = Write("[Files]\nf1\n [Other]\nf2\n[Next]\nn1\n");
    RecordingList list;
    ASSERT_TRUE(list.FillListFromFile(path.c_str(), "Files"));
    // Only a bracket in the first column ends a section, so " [Other]" is handed on as an ordinary
    // line. The search for a header is more generous: there an indented one is found.
    EXPECT_EQ((Lines{"f1\n", " [Other]\n", "f2\n"}), list.Lines());
}

TEST_F(SectionReading, RepeatedHeaderEndsTheSection)
{
    std::string path = Write("[Files]\nf1\n[Files]\nf2\n");
    RecordingList list;
    ASSERT_TRUE(list.FillListFromFile(path.c_str(), "Files"));
    // Sections of the same name are not joined. The second [Files] ends the first, and f2 is not
    // read.
    EXPECT_EQ((Lines{"f1\n"}), list.Lines());
}

TEST_F(SectionReading, EmptySectionIsFound)
{
    std::string path = Write("[Files]\n; nothing\n[Next]\nn1\n");
    RecordingList list;
    // True with a count of 0 tells an empty section from a missing one, which gives false and
    // 1005.
    EXPECT_TRUE(list.FillListFromFile(path.c_str(), "Files"));
    EXPECT_EQ(0u, list.GetCount());
}

// A physical line longer than the line buffer (129 characters and the zero) is one line, as
// the system's profile reader and a person see it: its tail is never a line of its own.
TEST_F(SectionReading, EntryLongerThanTheLineBufferEndsTheReadWith1006)
{
    const std::string longLine(300, 'x');
    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"long entry", "[Files]\n" + longLine + "\nlast\n"},
        {"entry after 129 blanks", "[Files]\n" + std::string(140, ' ') + "readme.wri=x\nlast\n"},
        {"entry just one character too long", "[Files]\n" + std::string(130, 'y') + "\r\nlast\r\n"},
        // Its tail would begin with a bracket, read as a piece it ended the section.
        {"tail with a bracket", "[Files]\n" + std::string(129, 'x') + "[tail]\nlater\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CapturedLog log;
        RecordingList list;
        EXPECT_FALSE(list.FillListFromFile(Write(c.content).c_str(), "Files"));
        EXPECT_EQ(1006, list.GetError());
        EXPECT_EQ(Lines{}, list.Lines());  // nothing of it, nor the lines after it
        EXPECT_TRUE(log.Contains("Zeile zu lang: '"));
    }
}

TEST_F(SectionReading, LinesUpToTheBufferAndLongCommentsAndHeadersAreReadWhole)
{
    const std::string evil = "readme.wri=..\\..\\windows\\evil8.txt,1,0,0,0,0,0,";
    std::string path = Write(
        "[Files]" + std::string(200, ' ') + "; a header with a long comment behind it\r\n" +
        std::string(127, 'a') + "\r\n" +                // 128 characters with the line end
        std::string(129, 'b') + "\n" +                   // 129 characters, the line end after them
        "c" + std::string(200, ' ') + "\r\n" +           // only blanks behind the buffer
        ";" + std::string(140, '-') + evil + "\r\n" +    // a comment hides no entry
        "   ;" + std::string(200, '=') + "[Other]\r\n" +  // nor a header
        std::string(150, ' ') + "\r\n" +                 // a long blank line
        "last\r\n");
    RecordingList list;
    ASSERT_TRUE(list.FillListFromFile(path.c_str(), "Files"));
    // The file is read as text: a line ends in a line feed.
    EXPECT_EQ((Lines{std::string(127, 'a') + "\n", std::string(129, 'b'), "c" + std::string(128, ' '), "last\n"}),
              list.Lines());
}

TEST_F(SectionReading, ScanFailureStopsReadingAndClosesTheFile)
{
    std::string path = Write("[Files]\nf1\nFAIL\nf3\n");
    CapturedLog log;
    RecordingList list;
    list.failCode = 1004;
    // The code 1004 from ScanLine reaches the caller unchanged, and f3 is not read.
    EXPECT_FALSE(list.FillListFromFile(path.c_str(), "Files"));
    EXPECT_EQ(1004, list.GetError());
    EXPECT_EQ((Lines{"f1\n", "FAIL\n"}), list.Lines());
    EXPECT_TRUE(log.Contains("Scan Fehler 1004\n"));
    // Windows does not delete a file that another handle holds open without delete sharing, so a
    // successful deletion shows that the reader closed its handle.
    EXPECT_TRUE(DeleteFileA(path.c_str())) << "the list file is still open";
}

TEST_F(SectionReading, ScanFailureWithoutCodeBecomes1005)
{
    std::string path = Write("[Files]\nFAIL\n");
    RecordingList list;
    list.failCode = 0;
    EXPECT_FALSE(list.FillListFromFile(path.c_str(), "Files"));
    // The 0 is replaced, so that a read that failed does not report an error code of "none".
    EXPECT_EQ(1005, list.GetError());
}

TEST_F(SectionReading, FileIsClosedWhenTheSectionIsFoundOrMissing)
{
    std::string path = Write("[Files]\nf1\n");
    RecordingList list;
    EXPECT_TRUE(list.FillListFromFile(path.c_str(), "Files"));
    // The same list meets both ways out of the reader, section found and section missing, and
    // either one has to close the file.
    EXPECT_FALSE(list.FillListFromFile(path.c_str(), "Missing"));
    EXPECT_TRUE(DeleteFileA(path.c_str())) << "the list file is still open";
}

TEST_F(SectionReading, MissingFileFailsWith1001)
{
    CapturedLog log;
    RecordingList list;
    std::string path = dir.File("none.ini");
    EXPECT_FALSE(list.FillListFromFile(path.c_str(), "Files"));
    // The code tells the causes apart: 1001 for the file, 1003 for a blank section text, 1005 for
    // a section that is not there.
    EXPECT_EQ(1001, list.GetError());
    EXPECT_TRUE(log.Contains("'" + path + "' nicht gefunden\n"));
}

TEST_F(SectionReading, BlankSectionsFailWith1003)
{
    std::string path = Write("[Files]\nf1\n");
    // The file exists and has a section, so 1003 can only come from the text. The cast gives the
    // null the type const char*; a bare nullptr would keep the braces from having one element
    // type.
    for (const char* sections : {"", " \t", static_cast<const char*>(nullptr)}) {
        RecordingList list;
        EXPECT_FALSE(list.FillListFromFile(path.c_str(), sections));
        EXPECT_EQ(1003, list.GetError());
        EXPECT_EQ(0u, list.GetCount());
    }
}

// ---- list operations

// A file name list with the given (section, file name) elements.
void Fill(CFNList& list, const std::vector<std::pair<const char*, const char*>>& items)
{
    for (const auto& item : items) {
        CFname* element = new CFname;
        CopyText(element->section, sizeof element->section, item.first);
        CopyText(element->fileName, sizeof element->fileName, item.second);
        // ASSERT_TRUE returns from the function without a value, so Fill has to be void and take
        // the list by reference.
        ASSERT_TRUE(list.AddElement(element));
    }
}

// Gives the names in order and checks the list on the way: the walk from the end must give the
// same names, and the count must agree. A test that calls it checks the links as well. The
// elements must be CFname, although the parameter is a plain CList.
Lines Names(const CList& list)
{
    Lines names;
    for (CListNode* node = list.GetFirstNode(); node; node = node->next)
        names.push_back(static_cast<CFname*>(node->element)->fileName);
    // The backward links must tell the same story.
    Lines backward;
    for (CListNode* node = list.GetLastNode(); node; node = node->prev)
        backward.insert(backward.begin(), static_cast<CFname*>(node->element)->fileName);
    EXPECT_EQ(names, backward);
    EXPECT_EQ(names.size(), list.GetCount());
    return names;
}

TEST(ListOperations, RemoveAtHeadMiddleAndLast)
{
    struct Case { unsigned index; Lines left; } cases[] = {
        {0, {"b", "c"}},
        {1, {"a", "c"}},
        {2, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CFNList list;
        Fill(list, {{"S", "a"}, {"S", "b"}, {"S", "c"}});
        ASSERT_TRUE(list.RemoveAt(c.index));
        EXPECT_EQ(c.left, Names(list));
        // Two elements are left in each case, so index 1 is the last. Both ends must be closed
        // with null and the tail must point to that last node, also when the head or the tail
        // itself was removed.
        EXPECT_EQ(nullptr, list.GetFirstNode()->prev);
        EXPECT_EQ(nullptr, list.GetNodeAt(1)->next);
        EXPECT_EQ(list.GetNodeAt(1)->element, list.GetLast());
    }
}

TEST(ListOperations, RemoveAtOutsideTheListFails)
{
    CFNList list;
    // An index equal to the count is already outside: 0 in an empty list, 1 in a list of one
    // element.
    EXPECT_FALSE(list.RemoveAt(0));
    EXPECT_EQ(0u, list.GetCount());
    Fill(list, {{"S", "a"}});
    EXPECT_FALSE(list.RemoveAt(1));
    EXPECT_TRUE(list.RemoveAt(0));
    // Removing the only element has to reset both the head and the tail, or one of them would
    // point to a node that is gone.
    EXPECT_EQ(nullptr, list.GetFirstNode());
    EXPECT_EQ(nullptr, list.GetLast());
}

TEST(ListOperations, AccessByIndex)
{
    CFNList list;
    EXPECT_EQ(nullptr, list.GetFirst());
    EXPECT_EQ(nullptr, list.GetLastNode());
    Fill(list, {{"S", "a"}, {"S", "b"}});
    EXPECT_STREQ("a", static_cast<CFname*>(list.GetFirst())->fileName);
    EXPECT_STREQ("b", static_cast<CFname*>(list.GetAt(1))->fileName);
    // An index past the end gives null, which callers have to test before they use the element.
    EXPECT_EQ(nullptr, list.GetAt(2));
    EXPECT_EQ(nullptr, list.GetNodeAt(2));
}

// Access by index goes on from the element found last (the copy step takes the list in order):
// forwards, backwards, after an element was added or removed before or behind it, every index
// still gives its element, as a plain array of the same operations says.
TEST(ListOperations, EveryIndexGivesItsElementWhateverWasAskedOrChangedBefore)
{
    CFNList list;
    std::vector<std::string> model;
    auto add = [&](const char* name) {
        Fill(list, {{"S", name}});
        model.push_back(name);
    };
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(model.size(), list.GetCount());
        for (unsigned i : {3u, 1u, 4u, 0u, 2u, 4u, 5u}) {
            CListElement* element = list.GetAt(i);
            if (i >= model.size()) {
                EXPECT_EQ(nullptr, element) << i;
                continue;
            }
            ASSERT_NE(nullptr, element) << i;
            EXPECT_EQ(model[i], static_cast<CFname*>(element)->fileName) << i;
        }
        EXPECT_EQ(model.empty() ? nullptr : list.GetNodeAt(static_cast<unsigned>(model.size() - 1)),
                  list.GetLastNode());
    };
    for (const char* name : {"a", "b", "c", "d", "e"}) add(name);
    check("five added");
    ASSERT_TRUE(list.RemoveAt(1));  // before the element found last
    model.erase(model.begin() + 1);
    check("the second removed");
    list.GetAt(3);
    ASSERT_TRUE(list.RemoveAt(3));  // the element found last itself
    model.erase(model.begin() + 3);
    check("the element found last removed");
    add("f");
    check("one added behind");
    list.GetAt(2);
    ASSERT_TRUE(list.RemoveAt(0));
    model.erase(model.begin());
    check("the head removed");
    list.RemoveAll();
    model.clear();
    check("all removed");
    add("g");
    check("one added to the empty list");
}

TEST(ListOperations, RemoveAllAndClearEmptyTheList)
{
    CFNList list;
    Fill(list, {{"S", "a"}, {"S", "b"}});
    EXPECT_TRUE(list.RemoveAll());
    EXPECT_EQ(Lines{}, Names(list));
    // An emptied list can be filled again, and emptying one that has nothing in it succeeds too.
    Fill(list, {{"S", "c"}});
    list.Clear();
    EXPECT_EQ(Lines{}, Names(list));
    EXPECT_TRUE(list.RemoveAll());
}

TEST(ListOperations, LogLines)
{
    CapturedLog log;
    {
        // The inner blocks end the lists before the log is compared, since their destructors write
        // lines too.
        CFNList list;
        Fill(list, {{"S", "a"}, {"S", "b"}, {"S", "c"}});
    }
    {
        CKVList kv;
    }
    // The base class logs first on construction and last on destruction. Adding to an empty list
    // logs "erstes", later additions the count before them: 1, then 2. The empty key/value list
    // logs no RemoveAll line. The comparison starts at the first "CList" to pass over what the log
    // holds before it.
    EXPECT_EQ("CList\nCFNList()\n"
              "CFname()\nCList::AddElementerstes\n"
              "CFname()\nCList::AddElement 1\n"
              "CFname()\nCList::AddElement 2\n"
              "~CList\nCList::RemoveAll\n"
              "CList\nCKVList\n~CKVList\n~CList\n",
              log.Text().substr(log.Text().find("CList\n")));
}

TEST(ListOperations, GetFilesFromSectionFollowsTheSubstringRule)
{
    CFNList list;
    // The text only has to occur in the section name: "WinSys" holds "Win" and so belongs to the
    // run. "Drv" does not and ends it, so w3 is never reached.
    Fill(list, {{"Files", "f1"}, {"Win", "w1"}, {"WinSys", "s1"}, {"Win", "w2"}, {"Drv", "d1"}, {"Win", "w3"}});
    std::vector<std::string> got;
    // The first call names the section and starts the walk; calls with null go on from the element
    // returned last, in the manner of strtok.
    for (CListElement* e = list.GetFilesFromSection("Win"); e; e = list.GetFilesFromSection(nullptr))
        got.push_back(static_cast<CFname*>(e)->fileName);
    // The run ends at the first element of another section.
    EXPECT_EQ((Lines{"w1", "s1", "w2"}), got);
    EXPECT_EQ(nullptr, list.GetFilesFromSection(nullptr));  // the cursor was reset

    // A new text starts again at the head of the list.
    CListElement* sys = list.GetFilesFromSection("Sys");
    ASSERT_NE(nullptr, sys);
    EXPECT_STREQ("s1", static_cast<CFname*>(sys)->fileName);
    EXPECT_EQ(nullptr, list.GetFilesFromSection(nullptr));
    // Reaching the end of a run is no error, so the null that ends a loop goes with the code 0.
    EXPECT_EQ(0, list.GetError());

    EXPECT_EQ(nullptr, list.GetFilesFromSection("win"));   // case-sensitive
    EXPECT_EQ(1005, list.GetError());
    EXPECT_EQ(nullptr, list.GetFilesFromSection(nullptr)); // the text was emptied
    // Going on after a failed search counts as a search for a blank text, hence 1003 and not 1005
    // again.
    EXPECT_EQ(1003, list.GetError());
}

TEST(ListOperations, GetFilesFromSectionWithBlankTextFails)
{
    CFNList list;
    Fill(list, {{"Files", "f1"}});
    EXPECT_EQ(nullptr, list.GetFilesFromSection(""));
    EXPECT_EQ(1003, list.GetError());
}

TEST(ListOperations, CursorDoesNotOutliveItsElement)
{
    CFNList list;
    Fill(list, {{"Win", "w1"}, {"Win", "w2"}});
    ASSERT_NE(nullptr, list.GetFilesFromSection("Win"));
    // The cursor stands on w1 when w1 is removed. The walk then ends instead of going on to w2, so
    // code that removes while it walks has to start again with the section name.
    ASSERT_TRUE(list.RemoveAt(0));
    EXPECT_EQ(nullptr, list.GetFilesFromSection(nullptr));
}

TEST(FileNameList, RemoveFilesOfRemovesTheFirstExactMatchPerKeepName)
{
    CFNList kill;
    Fill(kill, {{"S", "a.dll"}, {"S", "B.DLL"}, {"S", "a.dll"}, {"S", "c.dll"}});
    CFNList keep;
    Fill(keep, {{"K", "a.dll"}, {"K", "b.dll"}, {"K", "x.dll"}});
    // "a.dll" takes the first of the two equal names, "b.dll" does not match "B.DLL" because of
    // its case, and "x.dll" finds nothing: 4 - 1 = 3 names stay.
    kill.RemoveFilesOf(keep);
    EXPECT_EQ((Lines{"B.DLL", "a.dll", "c.dll"}), Names(kill));
    EXPECT_EQ(3u, keep.GetCount());
}

TEST(FileNameList, RemoveFilesOfStopsWhenEmpty)
{
    CFNList kill;
    Fill(kill, {{"S", "a"}});
    CFNList keep;
    Fill(keep, {{"K", "a"}, {"K", "a"}, {"K", "b"}});
    // The first "a" empties the list, so the other two keep names are looked up in an empty one;
    // the second call starts with nothing at all.
    kill.RemoveFilesOf(keep);
    EXPECT_EQ(Lines{}, Names(kill));
    kill.RemoveFilesOf(keep);
    EXPECT_EQ(Lines{}, Names(kill));
}

TEST(FileNameList, RemoveFilesOfItselfEmptiesTheList)
{
    CFNList list;
    Fill(list, {{"S", "a"}, {"S", "b"}});
    // The list that is walked for names is the one that loses them, so the walk must not depend on
    // a node that has just been removed.
    list.RemoveFilesOf(list);
    EXPECT_EQ(Lines{}, Names(list));
}

TEST_F(SectionReading, FileNameListReadsNamesBeforeTheComma)
{
    std::string path = Write("[Files]\nABC.DLL , 1\n  my prog.exe\n[Help]\nx.hlp,2\n");
    CFNList list;
    ASSERT_TRUE(list.FillListFromFile(path.c_str(), "Files,Help"));
    // The name ends at the comma and loses its blanks everywhere, not only at the ends: "my
    // prog.exe" becomes "myprog.exe". Its case is kept.
    EXPECT_EQ((Lines{"ABC.DLL", "myprog.exe", "x.hlp"}), Names(list));
    EXPECT_STREQ("Help", list.GetLast()->section);
}

// The names are joined to the install and uninstall directories: one that leads out of them
// makes the list not valid, and is not kept.
TEST_F(SectionReading, FileNameListRefusesNamesThatLeadOutOfTheirDirectory)
{
    const char* const lines[] = {
        "..\\..\\windows\\win.ini", "C:\\windows\\system32\\kernel32.dll", "\\windows\\win.ini",
        "zevcapi.dll:hidden", "sub\\..\\..\\x.dll", "...\\x.dll", " , 1", "nul",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        CapturedLog log;
        CFNList list;
        EXPECT_FALSE(list.FillListFromFile(Write(std::string("[Files]\nfirst.dll\n") + line + "\nlast.dll\n").c_str(),
                                           "Files"));
        EXPECT_EQ(1006, list.GetError());
        EXPECT_EQ(Lines{"first.dll"}, Names(list));
        EXPECT_TRUE(log.Contains("Dateiname nicht zul\xe4ssig: '"));
    }
}

TEST(FileNameList, BlankLineFailsWith1006)
{
    CFNList list;
    // Called directly, because the section reader drops blank lines before they reach ScanLine.
    EXPECT_FALSE(list.ScanLine("S", " \r\n"));
    EXPECT_EQ(1006, list.GetError());
    EXPECT_EQ(0u, list.GetCount());
}

TEST_F(SectionReading, KeyValueListReadsPairs)
{
    std::string path = Write("[CardType]\nKey = Value , rest\nBus=PCI\n");
    CKVList list;
    ASSERT_TRUE(list.FillListFromFile(path.c_str(), "CardType"));
    // An ASSERT, since GetFirst gives null for an empty list and the lines below would read
    // through it.
    ASSERT_EQ(2u, list.GetCount());
    auto* first = static_cast<CKVEntry*>(list.GetFirst());
    EXPECT_STREQ("CardType", first->section);
    EXPECT_STREQ("Key", first->key);
    // The value ends at the comma, and the blanks around key and value are dropped.
    EXPECT_STREQ("Value", first->value);
    auto* last = static_cast<CKVEntry*>(list.GetLast());
    EXPECT_STREQ("Bus", last->key);
    EXPECT_STREQ("PCI", last->value);
}

TEST(KeyValueList, LineErrors)
{
    CKVList list;
    EXPECT_FALSE(list.ScanLine("S", "NoEquals\n"));
    EXPECT_EQ(1006, list.GetError());
    // A blank value is a line in error too, with its own code.
    CKVList fresh;
    // Each error gets a list of its own: the code expected is 1006 every time, so one left over
    // from the line before would hide a missing one.
    EXPECT_FALSE(fresh.ScanLine("S", "Key= \n"));
    EXPECT_EQ(1006, fresh.GetError());
    EXPECT_EQ(0u, fresh.GetCount());
    CKVList beforeComma;
    // Text behind the comma does not count as a value, so this one is blank as well.
    EXPECT_FALSE(beforeComma.ScanLine("S", "Key= ,x\n"));
    EXPECT_EQ(1006, beforeComma.GetError());
}

// The line in error ends the reading with its own code, never with the code of a missing
// section, which the setup configuration would take for an absent [CardType].
TEST_F(SectionReading, KeyValueLineWithBlankValueEndsTheReadWith1006)
{
    std::string path = Write("[CardType]\nA=1\nKey=\nB=2\n");
    CKVList list;
    EXPECT_FALSE(list.FillListFromFile(path.c_str(), "CardType"));
    EXPECT_EQ(1006, list.GetError());
    // A=1 was added before the error and stays; B=2 comes after it and is not read.
    EXPECT_EQ(1u, list.GetCount());
}

}  // namespace
