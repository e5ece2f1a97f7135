// The journal's text: every record written as a line reads back as it was; a journal that a
// crash left half-written or that was damaged is read defensively; and the checks that keep an
// undo inside the product's places. Free of Win32: the same cases run natively under the
// sanitizers.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "infra/journalformat.h"

namespace {

// Given as a number, 0x01 plus 0x20, because windows.h is not included here.
const uint32_t FILE_ATTRIBUTE_READONLY_FOR_TEST = 0x21;  // read-only and archive

// The record that has to open every journal. The tests change its version or leave it out to get a
// journal that is refused.
JournalRecord Header()
{
    JournalRecord header;
    header.kind = JournalKind::Header;
    header.version = kJournalVersion;
    header.osId = 7;
    return header;
}

// Sets the texts and leaves the other fields at their defaults. The number is still missing: it
// depends on the line's place in the journal, so Journal or the test sets it.
JournalRecord Record(JournalKind kind, const std::string& path, const std::string& second = std::string())
{
    JournalRecord record;
    record.kind = kind;
    record.path = path;
    record.second = second;
    return record;
}

// A value that was there, hence exists is true; a default JournalValue stands for one that was
// not. data holds raw bytes, so a caller whose data contains zeros has to pass a string built with
// its length.
JournalValue Value(const std::string& name, uint32_t type, const std::string& data)
{
    JournalValue value;
    value.name = name;
    value.exists = true;
    value.type = type;
    value.data = data;
    return value;
}

// One record of each kind, with texts that need every escape.
std::vector<JournalRecord> EveryKind()
{
    // Header and Commit are not in the list: Journal writes the header itself, and lines after a
    // commit count as damage.
    std::vector<JournalRecord> records;
    records.push_back(Record(JournalKind::Place, "C:\\Program Files\\ZEV ISDN"));
    records.push_back(Record(JournalKind::Dir, "C:\\Program Files\\ZEV ISDN\\100%"));
    records.push_back(Record(JournalKind::DirGone, "C:\\ZEV\\ISDN\\Old"));
    // The byte 0xE4 lies outside printable ASCII and has to be escaped, as a line may not contain
    // it.
    records.push_back(Record(JournalKind::New, "C:\\Program Files\\ZEV ISDN\\a#b\xe4.txt"));
    records.push_back(Record(JournalKind::Temp, "C:\\WINDOWS\\SYSTEM32\\ZEV1a2B.TMP"));
    // The second text is the path of the kept copy. It has to lie in the same directory as the
    // file, or the reader takes the record for damage.
    records.push_back(Record(JournalKind::Kept, "C:\\WINDOWS\\SYSTEM32\\capi2032.dll", "C:\\WINDOWS\\SYSTEM32\\ZEVff.tmp"));
    JournalRecord attributes = Record(JournalKind::Attributes, "C:\\ZEV\\ISDN\\r3.t4");
    attributes.attributes = FILE_ATTRIBUTE_READONLY_FOR_TEST;
    records.push_back(attributes);
    records.push_back(Record(JournalKind::Key, "HKLM\\SOFTWARE\\ZEV"));
    JournalRecord value = Record(JournalKind::Value, "HKLM\\SYSTEM\\CurrentControlSet\\Control\\ServiceGroupOrder", "List");
    // The length is given because the data contains zeros: 4 bytes for TDI with its zero, 9 for
    // ZEV CAPI with its zero and 1 that closes the list make 14.
    value.values.push_back(Value("List", 7, std::string("TDI\0ZEV CAPI\0\0", 14)));
    records.push_back(value);
    JournalRecord none = Record(JournalKind::Value, "HKCU\\Software\\ZEV", "");
    none.values.push_back(JournalValue());  // the default value, which was not there
    records.push_back(none);
    // A removed key carries its values in the same record. The three cover a string, the default
    // value with its empty name, and a value without data whose name contains a blank and an
    // asterisk, which also separate fields and introduce the check sum.
    JournalRecord gone = Record(JournalKind::KeyGone, "HKLM\\SOFTWARE\\ZEV\\ISDN\\1\\2");
    gone.values.push_back(Value("Protocol", 1, std::string("DSS1\0", 5)));
    gone.values.push_back(Value("", 4, std::string("\x01\x00\x00\x00", 4)));
    gone.values.push_back(Value("with blank, 100% and *", 3, std::string()));
    records.push_back(gone);
    JournalRecord acl = Record(JournalKind::Acl, "HKLM\\SOFTWARE\\ZEV");
    acl.data = std::string("\x01\x00\x04\x80", 4);
    records.push_back(acl);
    records.push_back(Record(JournalKind::ServiceCreated, "r3cbase"));
    JournalRecord deleted = Record(JournalKind::ServiceDeleted, "ZEVLoad");
    deleted.service.type = 0x10;
    deleted.service.start = 2;
    deleted.service.errorControl = 1;
    deleted.service.binaryPath = "%SystemRoot%\\System32\\zevlsvc.exe";
    deleted.service.group = "ZEV CAPI";
    // 7 characters and two zeros, the second of which ends the list.
    deleted.service.dependencies = std::string("r3cbase\0\0", 9);
    deleted.service.displayName = "ZEVLoad";
    records.push_back(deleted);
    records.push_back(Record(JournalKind::ServiceStarted, "r3cbase"));
    records.push_back(Record(JournalKind::ServiceStopped, "ZEVLoad"));
    records.push_back(Record(JournalKind::ProgmanGroup, "ZEV ISDN"));
    records.push_back(Record(JournalKind::ProgmanItem, "ZEV ISDN", "R3 Readme"));
    return records;
}

// Takes the records by value, because it numbers them 1, 2, 3 in their order. The caller's own
// records stay without a number.
std::string Journal(std::vector<JournalRecord> records)
{
    std::string text = FormatJournalRecord(Header());
    unsigned number = 0;
    for (JournalRecord& record : records) {
        record.number = ++number;
        text += FormatJournalRecord(record);
    }
    return text;
}

// The order counts as well: the same values in another order are not the same.
bool SameValues(const std::vector<JournalValue>& a, const std::vector<JournalValue>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].exists != b[i].exists || a[i].type != b[i].type || a[i].data != b[i].data)
            return false;
    return true;
}

::testing::AssertionResult SameRecord(const JournalRecord& a, const JournalRecord& b)
{
    // The number is compared too, so the expected record has to be numbered before the call.
    bool same = a.kind == b.kind && a.number == b.number && a.path == b.path && SameValues(a.values, b.values) &&
                a.data == b.data && a.attributes == b.attributes && a.service.type == b.service.type && a.service.start == b.service.start &&
                a.service.errorControl == b.service.errorControl && a.service.binaryPath == b.service.binaryPath &&
                a.service.group == b.service.group && a.service.dependencies == b.service.dependencies &&
                a.service.displayName == b.service.displayName;
    // The second text is written for the kinds that carry one.
    if (a.kind == JournalKind::Kept || a.kind == JournalKind::ProgmanItem) same = same && a.second == b.second;
    if (same) return ::testing::AssertionSuccess();
    // Formats the record that was read as a line again, so the message shows which field differs.
    return ::testing::AssertionFailure() << "record " << a.number << " (" << JournalKindName(a.kind)
                                         << ") reads back as another: " << FormatJournalRecord(b);
}

// For journals that must be readable as a whole; damaged and torn lines are left for the caller to
// check. It uses EXPECT because a failing ASSERT returns without a value, which a function with a
// result cannot do.
JournalContents Read(const std::string& text)
{
    JournalContents contents;
    JournalError error;
    EXPECT_TRUE(ReadJournal(text.data(), text.size(), &contents, &error)) << error.reason << " at line " << error.line;
    return contents;
}

TEST(JournalFormat, EveryKindOfRecordReadsBackAsItWasWritten)
{
    std::vector<JournalRecord> records = EveryKind();
    std::string text = Journal(records);
    JournalContents contents = Read(text);
    EXPECT_EQ(7, contents.header.osId);
    EXPECT_TRUE(contents.damagedLines.empty());
    EXPECT_FALSE(contents.torn);
    ASSERT_EQ(records.size(), contents.records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        // Journal numbered its own copy, so the originals get the same numbers here.
        records[i].number = static_cast<unsigned>(i + 1);
        EXPECT_TRUE(SameRecord(records[i], contents.records[i]));
    }
}

TEST(JournalFormat, EachRecordIsOneLineOfPrintableTextWithItsCheckSum)
{
    for (JournalRecord record : EveryKind()) {
        record.number = 1;
        std::string line = FormatJournalRecord(record);
        SCOPED_TRACE(line);
        // The 2 characters of " *", 8 digits and CR LF make 12. In a shorter line the positions
        // computed below would fall before its start.
        ASSERT_GE(line.size(), 12u);
        EXPECT_EQ("\r\n", line.substr(line.size() - 2));
        std::string body = line.substr(0, line.size() - 2);
        // 0x20 to 0x7E is printable ASCII. Taken as unsigned char, a byte such as 0xE4 is reported
        // as 228 and not as a negative number.
        for (unsigned char c : body) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int(c);
        // The last ten characters are the check sum's part: a blank, the asterisk and eight
        // digits.
        EXPECT_EQ(" *", body.substr(body.size() - 10, 2));
    }
}

TEST(JournalFormat, ALastLineThatIsNotWholeIsDroppedWithoutCountingAsDamage)
{
    std::vector<JournalRecord> records = EveryKind();
    std::string whole = Journal(records);
    // A valid record with the number that comes next, so that being incomplete is the one reason
    // for the reader to drop it.
    std::string lastLine = FormatJournalRecord([&] {
        JournalRecord r = Record(JournalKind::New, "C:\\ZEV\\late.txt");
        r.number = static_cast<unsigned>(records.size() + 1);
        return r;
    }());
    // What a crash can leave at the end of the file. The second row has its text and check sum
    // complete and lacks just CR LF; the last one has a line end, but no check sum that matches.
    struct Case { const char* what; std::string tail; } cases[] = {
        {"cut in the middle", lastLine.substr(0, lastLine.size() / 2)},
        {"without its line end", lastLine.substr(0, lastLine.size() - 2)},
        {"zero bytes of a file that grew before its data came", std::string(37, '\0')},
        {"garbage ended by a line feed", "12 new C:\\x *000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JournalContents contents = Read(whole + c.tail);
        // torn reports the dropped end by itself, so a caller can tell an interrupted write from
        // damage inside the journal.
        EXPECT_TRUE(contents.torn);
        EXPECT_TRUE(contents.damagedLines.empty());
        EXPECT_EQ(records.size(), contents.records.size());
    }
}

TEST(JournalFormat, ADamagedLineIsReportedAndTheOthersAreKept)
{
    std::vector<JournalRecord> records = EveryKind();
    std::string text = Journal(records);
    // Line 4 (record 3): one character changed, which its check sum does not match.
    size_t start = 0;
    // Each round moves past one line feed, so after three rounds start is at the beginning of the
    // fourth line.
    for (int line = 1; line < 4; ++line) start = text.find('\n', start) + 1;
    // Y is used if the character already is X, so the text is changed in any case.
    text[start + 8] = text[start + 8] == 'X' ? 'Y' : 'X';
    JournalContents contents = Read(text);
    EXPECT_EQ(std::vector<unsigned>{4}, contents.damagedLines);
    ASSERT_EQ(records.size() - 1, contents.records.size());
    // Record 3 is missing, and record 4 is accepted after it: the gap that a damaged line leaves
    // in the numbers is not counted as a second damage.
    EXPECT_EQ(2u, contents.records[1].number);
    EXPECT_EQ(4u, contents.records[2].number);
}

TEST(JournalFormat, LinesOutOfTheirPlaceOrAfterTheEndAreDamage)
{
    JournalRecord first = Record(JournalKind::New, "C:\\ZEV\\a.txt");
    first.number = 1;
    JournalRecord again = first;  // the same number twice: a line lost or repeated
    JournalRecord end = Record(JournalKind::Commit, "");
    end.number = 3;
    JournalRecord late = Record(JournalKind::New, "C:\\ZEV\\b.txt");
    late.number = 4;
    JournalRecord last = late;
    last.number = 5;
    std::string text = FormatJournalRecord(Header()) + FormatJournalRecord(first) + FormatJournalRecord(again) +
                       FormatJournalRecord(end) + FormatJournalRecord(late) + FormatJournalRecord(last);
    JournalContents contents = Read(text);
    EXPECT_TRUE(contents.committed);
    EXPECT_EQ((std::vector<unsigned>{3, 5}), contents.damagedLines);
    EXPECT_TRUE(contents.torn);  // the last line, after the end as well
}

// Here ReadJournal returns false with a reason, unlike a damaged line, which is left out while the
// rest is read. The last row has a valid header, so it is the length of its second line that makes
// the reader give up.
TEST(JournalFormat, AJournalWithoutItsHeaderOrOfAnotherVersionIsNotFollowed)
{
    JournalRecord newer = Header();
    newer.version = kJournalVersion + 1;
    JournalRecord record = Record(JournalKind::New, "C:\\ZEV\\a.txt");
    record.number = 1;
    struct Case { const char* what; std::string text; const char* reason; } cases[] = {
        {"empty", "", "empty"},
        {"no header", FormatJournalRecord(record), "no journal header"},
        {"header cut", FormatJournalRecord(Header()).substr(0, 10), "no journal header"},
        {"another version", FormatJournalRecord(newer), "unknown version"},
        {"a line of 2 MB", FormatJournalRecord(Header()) + std::string(2 * 1024 * 1024, 'x') + "\n", "line too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JournalContents contents;
        JournalError error;
        EXPECT_FALSE(ReadJournal(c.text.data(), c.text.size(), &contents, &error));
        EXPECT_EQ(c.reason, error.reason);
    }
}

TEST(JournalFormat, RecordsThatNameNoPlaceOfTheProductAreDamage)
{
    // Each record is written by FormatJournalRecord and so has a check sum that matches. What
    // refuses it is the check of its contents: the form of the path or name, the directory of a
    // kept copy, or the registry area.
    struct Case { const char* what; JournalRecord record; } cases[] = {
        {"a relative path", Record(JournalKind::New, "ZEV\\a.txt")},
        {"a path that climbs", Record(JournalKind::New, "C:\\ZEV\\..\\boot.ini")},
        {"a device path", Record(JournalKind::New, "\\\\?\\C:\\ZEV\\a.txt")},
        {"a stream", Record(JournalKind::New, "C:\\ZEV\\a.txt:hidden")},
        {"a temporary file of another name", Record(JournalKind::Temp, "C:\\ZEV\\setup.exe")},
        {"a kept copy in another directory",
         Record(JournalKind::Kept, "C:\\WINDOWS\\SYSTEM32\\capi2032.dll", "C:\\ZEV1.tmp")},
        {"a key of the security hive", Record(JournalKind::Key, "HKLM\\SECURITY\\Policy")},
        {"the software hive itself", Record(JournalKind::Key, "HKLM\\SOFTWARE")},
        {"a key of another user", Record(JournalKind::Key, "HKU\\S-1-5-18\\Software\\x")},
        {"a service name with a path", Record(JournalKind::ServiceCreated, "..\\r3cbase")},
        {"a group name that breaks the command", Record(JournalKind::ProgmanGroup, "ZEV\")][DeleteGroup(Main")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JournalRecord record = c.record;
        record.number = 1;
        // A commit follows the bad record, because a bad last line would count as torn and not
        // only as damage. It has number 2, as the refused line still takes its place in the count.
        JournalContents contents = Read(FormatJournalRecord(Header()) + FormatJournalRecord(record) +
                                        FormatJournalRecord([] {
                                            JournalRecord end = Record(JournalKind::Commit, "");
                                            end.number = 2;
                                            return end;
                                        }()));
        EXPECT_EQ(std::vector<unsigned>{2}, contents.damagedLines);
        // The size is tested first, so that an empty list is not indexed.
        EXPECT_TRUE(contents.records.size() == 1 && contents.records[0].kind == JournalKind::Commit);
    }
}

// A matching check sum does not prove the contents: the count a line announces also has to agree
// with the values that follow it.
TEST(JournalFormat, AKeyGoneRecordCannotAnnounceMoreValuesThanItHolds)
{
    JournalRecord gone = Record(JournalKind::KeyGone, "HKLM\\SOFTWARE\\ZEV");
    gone.values.push_back(Value("a", 1, "x"));
    gone.number = 1;
    std::string line = FormatJournalRecord(gone);
    // The count of values ("1") made 999999 and the check sum made right again.
    size_t count = line.find(" 1 a ");
    ASSERT_NE(std::string::npos, count);
    // Puts the large count in place of the two characters " 1". The rest is taken from the blank
    // before the name up to the old check sum, which is left out.
    std::string body = line.substr(0, count) + " 999999" + line.substr(count + 2, line.rfind(" *") - count - 2);
    // Eight digits and the closing zero.
    char sum[9];
    // The sum covers the body without the " *" in front of the digits, as the forged line has to
    // be valid in everything but its count.
    snprintf(sum, sizeof sum, "%08x", JournalChecksum(body.data(), body.size()));
    std::string forged = body + " *" + sum + "\r\n";
    // The empty line at the end keeps the forged one from being the last, where it would be taken
    // for a torn end.
    JournalContents contents = Read(FormatJournalRecord(Header()) + forged + "\r\n");
    EXPECT_EQ(std::vector<unsigned>{2}, contents.damagedLines);
}

TEST(JournalPlaces, PlainAbsolutePaths)
{
    // A plain path is a drive letter, a colon and a backslash, then names with one backslash
    // between them and none at the end; the root alone may end in one. Parts of . or .. would lead
    // elsewhere, and Windows drops a dot or blank at the end of a name, so such a path could name
    // the same file as another text.
    const struct { const char* path; bool plain; } cases[] = {
        {"C:\\", true},
        {"C:\\ZEV\\ISDN\\setup.exe", true},
        {"d:\\a b\\c", true},
        {"C:", false},
        {"C:ZEV", false},
        {"\\ZEV", false},
        {"\\\\server\\share\\x", false},
        {"C:\\ZEV\\", false},
        {"C:\\ZEV\\\\x", false},
        {"C:\\ZEV\\.\\x", false},
        {"C:\\ZEV\\..", false},
        {"C:\\ZEV\\x.", false},
        {"C:\\ZEV\\x ", false},
        {"C:\\ZEV\\*.dll", false},
        {"C:\\ZEV\\x:y", false},
        {"C:\\ZEV/x", false},
        {"C:\\ZEV\\x\ty", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.plain, IsPlainAbsolutePath(c.path)) << c.path;
    // The limit is MAX_PATH with its closing zero: 3 + 256 = 259 characters still fit, 3 + 257 =
    // 260 do not.
    EXPECT_FALSE(IsPlainAbsolutePath("C:\\" + std::string(257, 'x')));
    EXPECT_TRUE(IsPlainAbsolutePath("C:\\" + std::string(256, 'x')));
}

TEST(JournalPlaces, APathIsAtOrBelowADirectoryPartByPart)
{
    // Whole parts are compared, without regard to case: C:\ZEVX begins with the text C:\ZEV but is
    // another directory. A directory may end in a backslash and counts as lying in itself. An
    // empty directory contains nothing, so a place that was not set does not admit every path.
    const struct { const char* path; const char* dir; bool below; } cases[] = {
        {"C:\\ZEV\\ISDN\\a.txt", "C:\\ZEV", true},
        {"C:\\zev\\isdn", "C:\\ZEV\\ISDN", true},
        {"C:\\ZEV\\ISDN", "C:\\ZEV\\ISDN\\", true},
        {"C:\\ZEVX\\a.txt", "C:\\ZEV", false},
        {"C:\\ZE", "C:\\ZEV", false},
        {"C:\\WINDOWS\\x", "C:\\", true},
        {"D:\\ZEV", "C:\\ZEV", false},
        {"C:\\ZEV", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.below, IsPathAtOrBelow(c.path, c.dir)) << c.path << " in " << c.dir;
}

TEST(JournalPlaces, TemporaryFileNamesAsTheSystemMakesThem)
{
    // Up to three characters, then one to four hexadecimal digits and .tmp, in either case. The
    // prefix may be missing, as in 1.tmp.
    for (const char* name : {"ZEV1.tmp", "ZEV1A2B.TMP", "ZEVffff.tmp", "Z0.tmp", "1.tmp"})
        EXPECT_TRUE(IsTemporaryFileName(name)) << name;
    // In turn: no digits, five digits, a letter that is no hexadecimal digit, a prefix of five
    // characters, two wrong extensions, one extension too many, a path instead of a name, and a
    // dot in the prefix.
    for (const char* name : {"ZEV.tmp", "ZEV12345.tmp", "ZEVG.tmp", "ZEVXY1.tmp", "ZEV1.dll", "setup.exe",
                             "ZEV1.tmp.exe", "..\\ZEV1.tmp", "ZE.V1.tmp"})
        EXPECT_FALSE(IsTemporaryFileName(name)) << name;
}

TEST(JournalPlaces, RegistryPathsOfTheProductsAreas)
{
    // A path has to name a key below one of the areas; the area itself is refused, with or without
    // a backslash at its end. Upper and lower case count alike. CurrentControlSet is accepted
    // while a numbered control set is not, and empty parts are refused as in file paths.
    const struct { const char* path; bool own; } cases[] = {
        {"HKLM\\SOFTWARE\\ZEV", true},
        {"hklm\\software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZEV ISDN", true},
        {"HKLM\\SYSTEM\\CurrentControlSet\\Services\\r3cbase\\Parameters\\1", true},
        {"HKLM\\Enum\\Root\\ZEVISDN", true},
        {"HKCU\\Software\\ZEV", true},
        {"HKLM\\SOFTWARE", false},
        {"HKLM\\SOFTWARE\\", false},
        {"HKLM\\SYSTEM\\Setup", false},
        {"HKLM\\SYSTEM\\ControlSet001\\Services\\x", false},
        {"HKLM\\SAM\\x", false},
        {"HKCR\\CLSID\\x", false},
        {"HKLM\\SOFTWARE\\ZEV\\\\x", false},
        {"HKLM\\SOFTWARE\\ZEV\\", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.own, IsProductRegistryPath(c.path)) << c.path;
    EXPECT_TRUE(IsProductRegistryPath("HKLM\\SOFTWARE\\" + std::string(246, 'k')));
    EXPECT_FALSE(IsProductRegistryPath("HKLM\\SOFTWARE\\" + std::string(247, 'k')));
}

}  // namespace
