// The registry access layer against the real registry of the test prefix. Each test works on its
// own scratch key; tests that need the fixed paths of the message table make exactly those keys
// and remove them again.
#include "registry/regaccess.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "infra/environment.h"
#include "infra/msglookup.h"
#include "registry/regkey.h"
#include "support/regscratch.h"
#include "support/regtree.h"
#include "support/scratchkey.h"
#include "support/testmedium.h"
#include "support/testutil.h"

using zevtest::CapturedLog;
using zevtest::FixedKey;
using zevtest::QueryRawValue;
using zevtest::RawValue;
using zevtest::ScratchKey;
using zevtest::SetDwordValue;
using zevtest::SetRawValue;
using zevtest::SetTextValue;
using zevtest::TestMedium;

namespace {

// Key paths and value names come from the message table by number, so the tests ask for them
// through the same lookup and do not spell them out.
std::string Msg(unsigned id) { return GetStringByID(id); }
std::string Join(const std::string& a, const std::string& b) { return a + "\\" + b; }
// The explicit size keeps zero bytes inside the data, where a plain conversion from a literal
// would stop at the first. Bytes("5\0", 2) is the digit and one zero; the zero the compiler
// appends to the literal is not counted.
std::string Bytes(const char* data, size_t size) { return std::string(data, size); }

// Counts log lines, mostly to learn how often a key was really opened. The search goes on one
// character after each hit, so overlapping hits count too: "aa" is found twice in "aaa".
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Gives the key an access list without entries: nobody may open it any more.
bool RefuseAllAccess(const std::string& path)
{
    // WRITE_DAC is the one right that RegSetKeySecurity needs to replace the access list, so
    // nothing more is requested.
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS) return false;
    // The bare ACL structure is just the header, which is all the room a list without entries
    // needs. The descriptor will only point at it, so both locals must live until
    // RegSetKeySecurity has returned.
    ACL acl;
    SECURITY_DESCRIPTOR descriptor;
    // The order matters: the list and the descriptor must be initialised before they are joined,
    // and && stops at the first failure. TRUE with a real but empty list refuses everyone; a null
    // list in the same place would grant everyone full access.
    bool ok = InitializeAcl(&acl, sizeof acl, ACL_REVISION) &&
              InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
              SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE) &&
              RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
    // The key is closed on success and on failure alike, since
    // NoHandleLeftOpenAfterTheCachedKeysAreClosed counts handles after calling this.
    RegCloseKey(key);
    return ok;
}

// Hands back the system's error code instead of a bool, so that a caller can tell a refusal
// (ERROR_ACCESS_DENIED) from a key that is not there. It goes straight to the system, past the
// cache of the layer under test.
LONG OpenForAllAccess(const std::string& path)
{
    HKEY key;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (result == ERROR_SUCCESS) RegCloseKey(key);
    return result;
}

// The layer keeps one read key and one write key that outlive a single call, and so would outlive
// a test. TearDown runs before the members are destroyed, so both cached handles are closed by the
// time the scratch key goes and no test starts with the key of the one before.
class RegAccess : public ::testing::Test {
protected:
    void TearDown() override
    {
        RegCloseWriteKey();
        RegCloseReadKey();
    }
    ScratchKey scratch;
};

// ---------------------------------------------------------------------------------------------
// The key cache

TEST_F(RegAccess, ReadOfMissingKeyCachesKeyObjectWithInvalidPath)
{
    std::string missing = scratch.Path("missing");
    EXPECT_FALSE(RegKeyExists(missing.c_str()));
    CRegKey* cached = RegGetCachedReadKey();
    ASSERT_NE(nullptr, cached);
    // The failed open still leaves an object in the cache, and that object carries the error. A
    // non-null cached key therefore does not mean that the key is there.
    EXPECT_EQ(3, cached->GetLastError(nullptr));

    // A good open of another path puts a key without error in place of the failed one.
    EXPECT_TRUE(RegKeyExists(scratch.Path().c_str()));
    ASSERT_NE(nullptr, RegGetCachedReadKey());
    EXPECT_EQ(0, RegGetCachedReadKey()->GetLastError(nullptr));
}

TEST_F(RegAccess, SecondRequestOfSamePathReusesCachedKey)
{
    CapturedLog log;
    std::string path = scratch.Path();
    std::string other = path;
    // toupper is defined only for values of unsigned char and EOF, so a plain char with its high
    // bit set must be cast first.
    for (char& c : other) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));

    ASSERT_TRUE(RegOpenReadKey(path.c_str()));
    CRegKey* first = RegGetCachedReadKey();
    ASSERT_TRUE(RegOpenReadKey(other.c_str()));  // the same key in another case
    EXPECT_EQ(first, RegGetCachedReadKey());
    // The layer logs one "Pfad: " line for each real open, so a count of 1 after two requests
    // shows that the second was served from the cache. The pointer comparison alone could be
    // fooled by a new object at the old address.
    EXPECT_EQ(1u, CountOf(log.Text(), "Pfad: ")) << "the cached key must not be opened again";

    ASSERT_TRUE(RegOpenWriteKey(path.c_str()));
    ASSERT_TRUE(RegOpenWriteKey(path.c_str()));
    // One line came from the read key and one from the first write request; the second write
    // request adds none.
    EXPECT_EQ(2u, CountOf(log.Text(), "Pfad: ")) << "the write key is a cache of its own, opened once";
    EXPECT_NE(RegGetCachedReadKey(), RegGetCachedWriteKey());
    EXPECT_NE(RegGetCachedReadKey()->GetHandle(), RegGetCachedWriteKey()->GetHandle());
    // The two keys are opened with different rights, which is why one cannot stand in for the
    // other: reads ask only for query and enumeration, so they do not need full access to the key.
    EXPECT_EQ(KEY_ALL_ACCESS, RegGetCachedWriteKey()->GetAccess());
    EXPECT_EQ(static_cast<REGSAM>(KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS), RegGetCachedReadKey()->GetAccess());
}

TEST_F(RegAccess, KeyWithErrorOrOtherPathIsOpenedAgain)
{
    CapturedLog log;
    std::string missing = scratch.Path("later");
    EXPECT_FALSE(RegKeyExists(missing.c_str()));
    EXPECT_FALSE(RegKeyExists(missing.c_str()));
    // Had the first failure been reused, the count would be 1 here and the key made below would go
    // on being reported as missing.
    EXPECT_EQ(2u, CountOf(log.Text(), "Pfad: ")) << "a key that carries an error is never reused";

    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, missing));
    EXPECT_TRUE(RegKeyExists(missing.c_str())) << "the new open sees the key made meanwhile";
    EXPECT_TRUE(RegKeyExists(scratch.Path().c_str()));
    // Two failed opens, one good open of the key made meanwhile and one for the scratch path add
    // up to 4. The last is needed because the cache holds a single read key, so another path
    // displaces it.
    EXPECT_EQ(4u, CountOf(log.Text(), "Pfad: "));
    EXPECT_STREQ(scratch.Path().c_str(), RegGetCachedReadKey()->GetPath());
}

TEST_F(RegAccess, BlankPathLeavesCacheAlone)
{
    ASSERT_TRUE(RegOpenReadKey(scratch.Path().c_str()));
    ASSERT_TRUE(RegOpenWriteKey(scratch.Path().c_str()));
    CRegKey* read = RegGetCachedReadKey();
    CRegKey* write = RegGetCachedWriteKey();
    // The cast gives all three list elements the type const char*; a bare nullptr would keep the
    // compiler from deducing the element type. Null, empty and whitespace alone all count as
    // blank.
    for (const char* blank : {static_cast<const char*>(nullptr), "", " \t\r\n"}) {
        EXPECT_FALSE(RegOpenReadKey(blank));
        EXPECT_FALSE(RegOpenWriteKey(blank));
        EXPECT_FALSE(RegKeyExists(blank));
    }
    // A refused call must return before it touches the cache, so both objects are still the ones
    // opened above.
    EXPECT_EQ(read, RegGetCachedReadKey());
    EXPECT_EQ(write, RegGetCachedWriteKey());
}

TEST_F(RegAccess, CloseDestroysCachedKeys)
{
    ASSERT_TRUE(RegOpenReadKey(scratch.Path().c_str()));
    ASSERT_TRUE(RegOpenWriteKey(scratch.Path().c_str()));
    EXPECT_TRUE(RegCloseWriteKey());
    EXPECT_EQ(nullptr, RegGetCachedWriteKey());
    EXPECT_NE(nullptr, RegGetCachedReadKey()) << "the two caches are separate";
    EXPECT_TRUE(RegCloseReadKey());
    EXPECT_EQ(nullptr, RegGetCachedReadKey());
    // Closing can be repeated, which lets TearDown close both keys without asking whether a test
    // has opened them.
    EXPECT_TRUE(RegCloseReadKey()) << "closing an absent key is fine";
    EXPECT_TRUE(RegCloseWriteKey());
}

TEST_F(RegAccess, ReadAfterWriteOfSameKeySeesWrittenData)
{
    char text[256];
    // This read of an absent value succeeds with an empty text and leaves the read key cached. The
    // write then goes through the separate write key, so the second read shows that an already
    // open read key sees the new data.
    ASSERT_TRUE(RegGetValue(scratch.Path().c_str(), "Name", text));
    EXPECT_STREQ("", text);
    ASSERT_TRUE(RegCreateValue(scratch.Path().c_str(), "Name", "written", 0));
    ASSERT_TRUE(RegGetValue(scratch.Path().c_str(), "Name", text));
    EXPECT_STREQ("written", text);
}

TEST_F(RegAccess, ValueExistsAsksTheReadKey)
{
    ASSERT_TRUE(SetDwordValue(scratch.Path(), "There", 1));
    EXPECT_TRUE(RegValueExists(scratch.Path().c_str(), "There"));
    EXPECT_FALSE(RegValueExists(scratch.Path().c_str(), "Absent"));
    // A missing key and a blank path give the same answer as a missing value, so FALSE does not
    // tell the caller which of them was absent.
    EXPECT_FALSE(RegValueExists(scratch.Path("missing").c_str(), "There"));
    EXPECT_FALSE(RegValueExists("", "There"));
}

// ---------------------------------------------------------------------------------------------
// Reading numbers and texts

TEST_F(RegAccess, NumberFromFourBinaryBytesEqualsDword)
{
    // The high bit is set, so the number is negative as an int (-2128394905). All 32 bits must
    // come through unchanged in both stored forms.
    const DWORD number = 0x81234567;
    ASSERT_TRUE(SetDwordValue(scratch.Path(), "AsDword", number));
    ASSERT_TRUE(SetRawValue(scratch.Path(), "AsBinary", REG_BINARY, zevtest::DwordBytes(number)));
    int fromDword = 0, fromBinary = 0;
    EXPECT_TRUE(RegGetValue(scratch.Path().c_str(), "AsDword", &fromDword));
    EXPECT_TRUE(RegGetValue(scratch.Path().c_str(), "AsBinary", &fromBinary));
    EXPECT_EQ(static_cast<int>(number), fromDword);
    EXPECT_EQ(fromDword, fromBinary);
}

TEST_F(RegAccess, NumberReadsOfEveryStoredForm)
{
    struct Case {
        const char* label;
        DWORD type;
        std::string bytes;  // empty label: value missing
        int expected;
    };
    // The int read is lenient: it returns TRUE for each of these rows and gives 0 for what is no
    // number. Short binary data fills the low bytes, so 34 12 becomes 0x1234; longer data is cut
    // after four bytes.
    const Case cases[] = {
        {"dword", REG_DWORD, zevtest::DwordBytes(1234567), 1234567},
        {"binary of two bytes fills the low bytes of 0", REG_BINARY, Bytes("\x34\x12", 2), 0x1234},
        {"binary of one byte", REG_BINARY, Bytes("\xFE", 1), 0xFE},
        {"binary of six bytes: the first four", REG_BINARY, Bytes("\x78\x56\x34\x12\xAA\xBB", 6), 0x12345678},
        {"empty binary", REG_BINARY, std::string(), 0},
        {"text", REG_SZ, Bytes("5\0", 2), 0},
        {"missing", REG_NONE, std::string(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Only the row labelled "missing" stores nothing. The empty binary row does store a value,
        // one of length zero.
        if (strcmp(c.label, "missing") != 0) {
            ASSERT_TRUE(SetRawValue(scratch.Path(), "Number", c.type, c.bytes));
        }
        // No byte of the start value is zero, so bytes left unwritten would show: the two-byte row
        // would give 0x7F7F1234 instead of 0x1234 if the number were not cleared first.
        int out = 0x7F7F7F7F;
        EXPECT_TRUE(RegGetValue(scratch.Path().c_str(), "Number", &out));
        EXPECT_EQ(c.expected, out);
        // Removed after each row, so that the last one really meets a missing value and not the
        // text of the row before.
        zevtest::DeleteRawValue(scratch.Path(), "Number");
    }
}

TEST_F(RegAccess, NumberReadChecksItsArguments)
{
    CapturedLog log;
    ASSERT_TRUE(SetDwordValue(scratch.Path(), "N", 7));
    int out = 99;
    EXPECT_FALSE(RegGetValue(scratch.Path().c_str(), " ", &out));
    EXPECT_FALSE(RegGetValue(scratch.Path().c_str(), static_cast<const char*>(nullptr), &out));
    EXPECT_FALSE(RegGetValue(scratch.Path().c_str(), "N", static_cast<int*>(nullptr)));
    EXPECT_FALSE(RegGetValue("", "N", &out));
    // The refused calls must leave the caller's number as it was. That sets them apart from the
    // next case, a missing key, which succeeds and writes 0.
    EXPECT_EQ(99, out);
    EXPECT_TRUE(RegGetValue(scratch.Path("missing").c_str(), "N", &out)) << "a missing key reads as 0";
    EXPECT_EQ(0, out);
    EXPECT_TRUE(RegGetValue(scratch.Path().c_str(), "N", &out));
    EXPECT_EQ(7, out);
    EXPECT_TRUE(log.Contains("RegGetValue: '" + scratch.Path() + "','N'\n"));
}

// The strict counterpart of the int read: anything but a REG_DWORD returns FALSE and leaves the
// output alone. A stored zero can so be told from a missing value, which RegGetValue reads as 0
// with TRUE in both cases.
TEST_F(RegAccess, DwordReadTakesOnlyDwords)
{
    CapturedLog log;
    struct Case {
        const char* label;
        DWORD type;  // REG_NONE: value missing
        std::string bytes;
        BOOL result;
        DWORD expected;  // out after the call; 77 is what it held before
    };
    const Case cases[] = {
        {"dword", REG_DWORD, zevtest::DwordBytes(0x81234567), TRUE, 0x81234567},
        {"dword of zero", REG_DWORD, zevtest::DwordBytes(0), TRUE, 0},
        {"four binary bytes", REG_BINARY, zevtest::DwordBytes(2), FALSE, 77},
        {"text", REG_SZ, Bytes("2\0", 2), FALSE, 77},
        {"missing", REG_NONE, std::string(), FALSE, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Deleted before each row, so the "missing" row finds nothing left from the text row above
        // it.
        zevtest::DeleteRawValue(scratch.Path(), "Start");
        if (c.type != REG_NONE) {
            ASSERT_TRUE(SetRawValue(scratch.Path(), "Start", c.type, c.bytes));
        }
        // The start value 77 is stored by no row, so finding it afterwards proves that the call
        // wrote nothing.
        DWORD out = 77;
        EXPECT_EQ(c.result, RegGetDwordValue(scratch.Path().c_str(), "Start", &out));
        EXPECT_EQ(c.expected, out);
    }
    // The last row left the value missing. It is stored again so that the calls below fail for
    // their key or name and not for want of the value.
    ASSERT_TRUE(SetDwordValue(scratch.Path(), "Start", 3));
    DWORD out = 77;
    EXPECT_FALSE(RegGetDwordValue(scratch.Path("missing").c_str(), "Start", &out));
    EXPECT_FALSE(RegGetDwordValue("", "Start", &out));
    EXPECT_FALSE(RegGetDwordValue(scratch.Path().c_str(), " ", &out));
    EXPECT_EQ(77u, out);
    EXPECT_FALSE(RegGetDwordValue(scratch.Path().c_str(), "Start", nullptr));
    EXPECT_TRUE(log.Contains("RegGetDwordValue: '" + scratch.Path() + "','Start'\n"));
}

// Strings to be expanded, lists and numbers all read as an empty text with TRUE. The return value
// therefore says only that the arguments were good; a caller that needs to know whether a plain
// string is stored cannot learn it from here.
TEST_F(RegAccess, TextReadTakesOnlyPlainStrings)
{
    struct Case {
        const char* name;
        DWORD type;
        std::string bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"Plain", REG_SZ, Bytes("hello\0", 6), "hello"},
        {"Expand", REG_EXPAND_SZ, Bytes("%SystemRoot%\\x\0", 15), ""},
        {"Multi", REG_MULTI_SZ, Bytes("a\0b\0\0", 5), ""},
        {"Number", REG_DWORD, zevtest::DwordBytes(65), ""},
    };
    for (const Case& c : cases) ASSERT_TRUE(SetRawValue(scratch.Path(), c.name, c.type, c.bytes));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start text shows that the buffer is really emptied when nothing can be read, and not
        // just left as it was.
        char out[256] = "junk";
        EXPECT_TRUE(RegGetValue(scratch.Path().c_str(), c.name, out));
        EXPECT_STREQ(c.expected, out);
    }
    char out[256] = "junk";
    EXPECT_TRUE(RegGetValue(scratch.Path().c_str(), "Absent", out));
    EXPECT_STREQ("", out);
    strcpy(out, "junk");
    EXPECT_TRUE(RegGetValue(scratch.Path("missing").c_str(), "Plain", out));
    EXPECT_STREQ("", out);
}

TEST_F(RegAccess, TextReadCutsLongTextsAndChecksArguments)
{
    // The read fills a buffer that it takes to be 256 bytes: 255 characters and the closing zero.
    // The local one has 300 bytes, so a write past that limit would land in known '#' bytes and be
    // seen at out[256].
    ASSERT_TRUE(SetTextValue(scratch.Path(), "Long", std::string(300, 'x')));
    char out[300];
    memset(out, '#', sizeof out);
    EXPECT_TRUE(RegGetValue(scratch.Path().c_str(), "Long", out));
    EXPECT_EQ(std::string(255, 'x'), std::string(out));
    EXPECT_EQ('#', out[256]) << "nothing written past the 256 bytes of the caller's buffer";

    // Refused arguments leave the text alone, while a missing key or value empties it.
    strcpy(out, "keep");
    EXPECT_FALSE(RegGetValue(scratch.Path().c_str(), static_cast<const char*>(nullptr), out));
    EXPECT_FALSE(RegGetValue(scratch.Path().c_str(), "Long", static_cast<char*>(nullptr)));
    EXPECT_FALSE(RegGetValue(" ", "Long", out));
    EXPECT_STREQ("keep", out);
}

TEST_F(RegAccess, TextReadUnderGivenRootLeavesCacheAlone)
{
    CapturedLog log;
    ASSERT_TRUE(SetTextValue(scratch.Path(), "Plain", "from root"));
    // This key does not exist, and yet RegOpenReadKey returns TRUE: it reports that a key object
    // is cached, not that the key could be opened. RegKeyExists is the call that looks at the
    // error.
    ASSERT_TRUE(RegOpenReadKey(scratch.Path("elsewhere").c_str()));
    CRegKey* cached = RegGetCachedReadKey();

    char out[256] = "junk";
    EXPECT_TRUE(RegGetValue(HKEY_LOCAL_MACHINE, scratch.Path().c_str(), "Plain", out));
    EXPECT_STREQ("from root", out);
    // The form that takes a root key works past the cache, so a caller may use it without losing
    // the read key it has open.
    EXPECT_EQ(cached, RegGetCachedReadKey());
    EXPECT_TRUE(log.Contains("RegGetValue: '" + scratch.Path() + "','Plain'\n"));

    strcpy(out, "junk");
    EXPECT_TRUE(RegGetValue(HKEY_LOCAL_MACHINE, scratch.Path("missing").c_str(), "Plain", out));
    EXPECT_STREQ("", out);
    strcpy(out, "keep");
    EXPECT_FALSE(RegGetValue(HKEY_LOCAL_MACHINE, scratch.Path().c_str(), "", out));
    EXPECT_FALSE(RegGetValue(HKEY_LOCAL_MACHINE, scratch.Path().c_str(), "Plain", static_cast<char*>(nullptr)));
    EXPECT_STREQ("keep", out);
}

TEST_F(RegAccess, NumberOfSubKeys)
{
    CapturedLog log;
    // Creating "b\\deeper" puts a key two levels down. Only direct children count, so the answer
    // is 3 and not 4.
    for (const char* sub : {"a", "b", "b\\deeper", "c"}) ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, scratch.Path(sub)));
    EXPECT_EQ(3, RegGetNumOfSubKeys(scratch.Path().c_str()));
    EXPECT_EQ(0, RegGetNumOfSubKeys(scratch.Path("missing").c_str()));
    EXPECT_EQ(0, RegGetNumOfSubKeys(""));
    EXPECT_TRUE(log.Contains("RegGetNumOfSubKeys'" + scratch.Path() + "'\n"));
}

// ---------------------------------------------------------------------------------------------
// Writing

TEST_F(RegAccess, CreateValueChoosesTheTypeByPercentSignAndListSize)
{
    // The buffer is zeroed, so after the five letters of "abcde" come the zero that ends the entry
    // and the one that ends the list. Size 7 takes in exactly these.
    char list[16] = {};
    strcpy(list, "abcde");
    struct Case {
        const char* name;
        const char* data;
        int size;
        DWORD type;
        std::string bytes;
    };
    // A size above zero makes a list of that many bytes. With size 0 the data is a text, and a
    // single percent sign anywhere makes it REG_EXPAND_SZ, even in "50%" where there is nothing to
    // expand. Texts are stored with their closing zero, so the empty one takes one byte.
    const Case cases[] = {
        {"Plain", "C:\\ZEV\\bin", 0, REG_SZ, Bytes("C:\\ZEV\\bin\0", 11)},
        {"Expand", "%SystemRoot%\\x", 0, REG_EXPAND_SZ, Bytes("%SystemRoot%\\x\0", 15)},
        {"PercentAtEnd", "50%", 0, REG_EXPAND_SZ, Bytes("50%\0", 4)},
        {"Empty", "", 0, REG_SZ, Bytes("\0", 1)},
        {"List", list, 7, REG_MULTI_SZ, Bytes("abcde\0\0", 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(RegCreateValue(scratch.Path().c_str(), c.name, c.data, c.size));
        // Read back past the layer, because its own text read would show the expandable string and
        // the list as empty.
        RawValue stored = QueryRawValue(scratch.Path(), c.name);
        ASSERT_TRUE(stored.exists);
        EXPECT_EQ(c.type, stored.type);
        EXPECT_EQ(c.bytes, stored.bytes);
    }
}

TEST_F(RegAccess, CreateValueLogsPathNameAndData)
{
    CapturedLog log;
    char list[16] = {};
    strcpy(list, "abcde");
    RegCreateValue(scratch.Path().c_str(), "Plain", "text", 0);
    RegCreateValue(scratch.Path().c_str(), "List", list, 7);
    RegCreateValue(scratch.Path().c_str(), "Number", -5);
    std::string text = log.Text();
    EXPECT_NE(std::string::npos, text.find("RegCreateValue: '" + scratch.Path() + "','Plain' 'text'\n")) << text;
    EXPECT_NE(std::string::npos, text.find("RegCreateValue: '" + scratch.Path() + "','List'\n\t'abcde'\n")) << text;
    EXPECT_NE(std::string::npos, text.find("RegCreateValue: '" + scratch.Path() + "','Number',-5\n")) << text;
}

TEST_F(RegAccess, CreateValueRefusesMissingArgumentsAndNegativeListSize)
{
    char list[16] = "abc";
    EXPECT_FALSE(RegCreateValue(scratch.Path().c_str(), nullptr, "x", 0));
    EXPECT_FALSE(RegCreateValue(scratch.Path().c_str(), "V", nullptr, 0));
    EXPECT_FALSE(RegCreateValue("  ", "V", "x", 0));
    EXPECT_FALSE(RegCreateValue(scratch.Path().c_str(), "V", list, -1));
    // All refused calls that had a usable path and name aimed at "V", so its absence shows that
    // none of them wrote before failing.
    EXPECT_FALSE(QueryRawValue(scratch.Path(), "V").exists);
}

TEST_F(RegAccess, CreateValueUnderMissingKeyReportsSuccessButWritesNothing)
{
    // Writes report success whenever a key object exists; callers ask RegIsKeyAccessible first.
    EXPECT_TRUE(RegCreateValue(scratch.Path("missing").c_str(), "V", "x", 0));
    EXPECT_TRUE(RegCreateValue(scratch.Path("missing").c_str(), "N", 1));
    EXPECT_FALSE(zevtest::RegKeyPresent(scratch.Path("missing")));
}

TEST_F(RegAccess, CreateNumberValueWritesFourByteDword)
{
    EXPECT_TRUE(RegCreateValue(scratch.Path().c_str(), "Number", -2));
    RawValue stored = QueryRawValue(scratch.Path(), "Number");
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), stored.type);
    // -2 is stored as its 32-bit pattern 0xFFFFFFFE; the sign lives on only in the way a reader
    // takes the number.
    EXPECT_EQ(zevtest::DwordBytes(0xFFFFFFFE), stored.bytes);
    EXPECT_FALSE(RegCreateValue(scratch.Path().c_str(), " ", 1));
    EXPECT_FALSE(RegCreateValue("", "Number", 1));
}

TEST_F(RegAccess, CreateSubkeyMakesEveryMissingKeyOfTheName)
{
    CapturedLog log;
    // One call makes three levels, "one", "two" below it and "three" below that, so callers need
    // not walk down the path themselves.
    EXPECT_TRUE(RegCreateSubkey(scratch.Path().c_str(), "one\\two\\three"));
    EXPECT_TRUE(zevtest::RegKeyPresent(scratch.Path("one\\two\\three")));
    EXPECT_TRUE(log.Contains("RegCreateSubkey: '" + scratch.Path() + "','one\\two\\three'\n"));
    EXPECT_FALSE(RegCreateSubkey(scratch.Path().c_str(), ""));
    EXPECT_FALSE(RegCreateSubkey("", "x"));
}

TEST_F(RegAccess, RemoveValueTellsWhetherItWasDeleted)
{
    ASSERT_TRUE(SetTextValue(scratch.Path(), "Gone", "x"));
    EXPECT_TRUE(RegRemoveValue(scratch.Path().c_str(), "Gone"));
    EXPECT_FALSE(QueryRawValue(scratch.Path(), "Gone").exists);
    // Unlike the writes, which return TRUE under a missing key, a removal returns TRUE only if a
    // value was there to delete.
    EXPECT_FALSE(RegRemoveValue(scratch.Path().c_str(), "Gone")) << "nothing left to delete";
    EXPECT_FALSE(RegRemoveValue(scratch.Path().c_str(), " "));
    EXPECT_FALSE(RegRemoveValue("", "Gone"));
}

TEST_F(RegAccess, RemoveAllKeysRemovesTheWholeTree)
{
    CapturedLog log;
    std::string tree = scratch.Path("tree");
    // The tree has branches of different depth, and a value is set on a middle key below, so
    // deleting only leaves or only one branch would not pass.
    for (const char* sub : {"a\\b\\c", "a\\d", "e"}) ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, Join(tree, sub)));
    ASSERT_TRUE(SetTextValue(Join(tree, "a\\b"), "V", "x"));
    // The neighbour shows that the removal ends at the named key and does not take the rest of its
    // parent.
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, scratch.Path("sibling")));

    EXPECT_TRUE(RegRemoveAllKeys(tree.c_str()));
    EXPECT_FALSE(zevtest::RegKeyPresent(tree));
    EXPECT_TRUE(zevtest::RegKeyPresent(scratch.Path("sibling")));
    EXPECT_TRUE(log.Contains("RegRemoveAllKeys '" + tree + "'\n"));
}

TEST_F(RegAccess, RemoveAllKeysRefusesPathsItCannotSplitSafely)
{
    // A key straight below the root: its path holds no backslash.
    const char* top = "ZEVTestRemoveAllKeysTop";
    // The child gives the key something to lose: a removal that ran in spite of the refusal would
    // show in the check below.
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, std::string(top) + "\\child"));
    EXPECT_FALSE(RegRemoveAllKeys(top));
    EXPECT_TRUE(zevtest::RegKeyPresent(std::string(top) + "\\child"));
    // This key lies outside the scratch key, so the test has to remove it itself.
    zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, top);

    std::string victim = scratch.Path("victim");
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, Join(victim, "child")));
    // The path is split at its last backslash into a parent and the name to delete, and both must
    // be non-blank. Here the parent is empty; in the next call the name is.
    EXPECT_FALSE(RegRemoveAllKeys("\\victim")) << "blank parent";
    EXPECT_FALSE(RegRemoveAllKeys((victim + "\\").c_str())) << "blank last part would empty the parent";
    EXPECT_TRUE(zevtest::RegKeyPresent(Join(victim, "child")));

    // A path longer than the buffer whose first 255 characters name an existing key: cut, it
    // would delete that key instead of the one named.
    std::string prefix = scratch.Path() + "\\";
    // The filler brings the path to exactly 255 characters: with a prefix of 40 it is 208 long,
    // and 40 + 208 + 7 for "\\victim" gives 255. The prefix may not exceed 248 characters, or the
    // unsigned subtraction would wrap round.
    std::string filler(255 - prefix.size() - strlen("\\victim"), 'f');
    std::string cutVictim = prefix + filler + "\\victim";
    ASSERT_EQ(255u, cutVictim.size());
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, cutVictim));
    // The named key does not exist. If the path were cut at 255 characters, "\\notthere" would
    // fall away and what is left would be exactly cutVictim, so the check below would find it
    // gone.
    EXPECT_FALSE(RegRemoveAllKeys((cutVictim + "\\notthere").c_str()));
    EXPECT_TRUE(zevtest::RegKeyPresent(cutVictim));
}

TEST_F(RegAccess, RenameSubkeyMovesValuesAndSubkeys)
{
    ASSERT_TRUE(SetTextValue(scratch.Path("old\\inner"), "V", "kept"));
    EXPECT_TRUE(RegRenameSubkey(scratch.Path().c_str(), "old", "new"));
    EXPECT_FALSE(zevtest::RegKeyPresent(scratch.Path("old")));
    EXPECT_EQ(Bytes("kept\0", 5), QueryRawValue(scratch.Path("new\\inner"), "V").bytes);
    EXPECT_FALSE(RegRenameSubkey("", "new", "newer"));
}

// The renumbering of the controllers after a removal relies on the answer: a rename onto a
// key that exists already (or from one that does not) did not happen, and says so.
TEST_F(RegAccess, RenameSubkeyReportsARenameThatDidNotHappen)
{
    ASSERT_TRUE(SetTextValue(scratch.Path("2"), "Protocol", "DSS1"));
    ASSERT_TRUE(SetTextValue(scratch.Path("1"), "Protocol", "1TR6"));
    const std::vector<std::string> before = zevtest::RegistryTree(HKEY_LOCAL_MACHINE, scratch.Path());
    EXPECT_FALSE(RegRenameSubkey(scratch.Path().c_str(), "2", "1")) << "the new name exists";
    EXPECT_FALSE(RegRenameSubkey(scratch.Path().c_str(), "3", "4")) << "the old key does not";
    EXPECT_EQ(before, zevtest::RegistryTree(HKEY_LOCAL_MACHINE, scratch.Path())) << "both keys as they were";
    EXPECT_TRUE(RegRenameSubkey(scratch.Path().c_str(), "2", "3"));
    EXPECT_EQ(Bytes("DSS1\0", 5), QueryRawValue(scratch.Path("3"), "Protocol").bytes);
}

TEST_F(RegAccess, RenameSubkeyWritesNothingForABlankOldNameOrATargetInsideTheOldKey)
{
    ASSERT_TRUE(SetTextValue(scratch.Path("old\\inner"), "V", "kept"));
    const std::vector<std::string> before = zevtest::RegistryTree(HKEY_LOCAL_MACHINE, scratch.Path());
    struct Case {
        const char* oldName;
        const char* newName;
        const char* logged;
    };
    const Case cases[] = {
        {"", "new", "ERROR_PARAMETER"},
        {"old", "old\\new", "ERROR_INVALID_PATH"},
        {"old", "OLD\\inner\\x", "ERROR_INVALID_PATH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.oldName + "' to '" + c.newName + "'");
        CapturedLog log;
        EXPECT_FALSE(RegRenameSubkey(scratch.Path().c_str(), c.oldName, c.newName)) << "a refused rename is no success";
        EXPECT_TRUE(log.Contains(std::string("CRegError::SetLastError() ") + c.logged + "\n"));
        std::vector<std::string> after = zevtest::RegistryTree(HKEY_LOCAL_MACHINE, scratch.Path());
        EXPECT_EQ(before, after) << "nothing may be written: " << after.size() << " keys and values";
    }
}

// Which cached keys a removal of A\B (by RegRemoveAllKeys, or by renaming B) must drop: the key
// itself and every key below it, compared without case on whole path components.
struct CachedKeyCase {
    const char* cached;  // below the scratch key
    bool dropped;
};
// "A\\BC" begins with the same letters as "A\\B" but is its neighbour, so a plain comparison of
// prefixes would drop it wrongly. "A" is the parent, which stays in the registry. The second row
// combines other case with a deeper key.
const CachedKeyCase kCachedKeyCases[] = {
    {"A\\B", true},
    {"a\\b\\C", true},
    {"A\\BC", false},
    {"A", false},
};

// Caches a read key on each case's path in turn, lets remove take A\B away and checks what
// RegKeyExists answers afterwards.
void CheckCachedKeysAfterRemoval(const ScratchKey& scratch, const std::function<BOOL()>& remove)
{
    // Each pass starts from a freshly built tree, because the one before ended by deleting A. A
    // failed ASSERT leaves only this helper, not the test that called it; neither caller does
    // anything after it.
    for (const CachedKeyCase& c : kCachedKeyCases) {
        SCOPED_TRACE(c.cached);
        for (const char* sub : {"A\\B\\C", "A\\BC"})
            ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, scratch.Path(sub)));
        std::string cached = scratch.Path(c.cached);
        ASSERT_TRUE(RegKeyExists(cached.c_str()));
        // Kept to compare addresses afterwards: a key that should stay must still be the same
        // object, not one opened again.
        CRegKey* before = RegGetCachedReadKey();

        EXPECT_TRUE(remove());
        ASSERT_FALSE(zevtest::RegKeyPresent(scratch.Path("A\\B")));
        if (c.dropped) {
            // Checked before RegKeyExists is called again, since that call puts a new object in
            // the cache, even for a missing key.
            EXPECT_EQ(nullptr, RegGetCachedReadKey());
            EXPECT_FALSE(RegKeyExists(cached.c_str())) << "a removed key must not be reported as present";
        } else {
            EXPECT_EQ(before, RegGetCachedReadKey()) << "a key outside the removed tree stays cached";
            EXPECT_TRUE(RegKeyExists(cached.c_str()));
        }
        // A deleted behind the layer's back: neither cached key may outlive it.
        RegCloseReadKey();
        RegCloseWriteKey();
        zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, scratch.Path("A"));
    }
}

TEST_F(RegAccess, RemoveAllKeysDropsTheCachedKeysOfTheRemovedTree)
{
    std::string removed = scratch.Path("A\\B");
    CheckCachedKeysAfterRemoval(scratch, [&] { return RegRemoveAllKeys(removed.c_str()); });
}

TEST_F(RegAccess, RenameSubkeyDropsTheCachedKeysOfTheOldTree)
{
    std::string parent = scratch.Path("A");
    // Renaming leaves A\D behind in place of A\B. The helper deletes all of A after each pass, so
    // the next rename does not meet a target that is already there.
    CheckCachedKeysAfterRemoval(scratch, [&] { return RegRenameSubkey(parent.c_str(), "B", "D"); });
}

TEST_F(RegAccess, InsertMultiStringItemOnceBeforeTheAnchor)
{
    // Nine bytes: "a", "Bee" and "c" with a zero each make 2 + 4 + 2, and one more zero ends the
    // list. Adding "x" with its zero gives the 11 bytes expected below.
    const std::string list = Bytes("a\0Bee\0c\0\0", 9);
    struct Case {
        const char* label;
        const char* anchor;
        const char* item;
        BOOL result;
        std::string after;
    };
    // TRUE means that the item is in the list afterwards, whether it was added or already there,
    // so the call can be repeated without doubling an entry. The spelling already stored is kept.
    // Without the anchor nothing is written and the answer is FALSE.
    const Case cases[] = {
        {"item present in another case", "c", "BEE", TRUE, list},
        {"inserted before the anchor (any case)", "C", "x", TRUE, Bytes("a\0Bee\0x\0c\0\0", 11)},
        {"before the first entry", "a", "x", TRUE, Bytes("x\0a\0Bee\0c\0\0", 11)},
        {"anchor missing", "zz", "x", FALSE, list},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(SetRawValue(scratch.Path(), "List", REG_MULTI_SZ, list));
        EXPECT_EQ(c.result, RegInsertMultiStringItem(scratch.Path().c_str(), "List", c.anchor, c.item));
        RawValue stored = QueryRawValue(scratch.Path(), "List");
        EXPECT_EQ(static_cast<DWORD>(REG_MULTI_SZ), stored.type);
        EXPECT_EQ(c.after, stored.bytes);
    }
}

TEST_F(RegAccess, InsertMultiStringItemRefusesBlankArgumentsAndMissingList)
{
    const std::string list = Bytes("a\0\0", 3);
    ASSERT_TRUE(SetRawValue(scratch.Path(), "List", REG_MULTI_SZ, list));
    const char* path = scratch.Path().c_str();
    EXPECT_FALSE(RegInsertMultiStringItem(path, "", "a", "x"));
    EXPECT_FALSE(RegInsertMultiStringItem(path, "List", " ", "x"));
    EXPECT_FALSE(RegInsertMultiStringItem(path, "List", "a", nullptr));
    EXPECT_FALSE(RegInsertMultiStringItem("", "List", "a", "x"));
    EXPECT_EQ(list, QueryRawValue(scratch.Path(), "List").bytes);
    // An absent list is not created, because there is no anchor in it to insert before.
    EXPECT_FALSE(RegInsertMultiStringItem(path, "Absent", "a", "x")) << "no list, so no anchor";
    EXPECT_FALSE(QueryRawValue(scratch.Path(), "Absent").exists);
}

// The list keeps its closing zeros (each removal writes two more); its texts are what counts.
// The load order group goes into the system's group order list at an installation and out of it
// at the removal: the list then holds the very bytes it held before, with no zero bytes added.
TEST_F(RegAccess, RemoveMultiStringItemGivesBackTheListAsItWasBeforeTheInsert)
{
    const std::string lists[] = {Bytes("TDI\0\0", 5), Bytes("Base\0TDI\0PNP_TDI\0\0", 19)};
    for (const std::string& before : lists) {
        SCOPED_TRACE(zevtest::SplitMultiSz(before).size());
        ASSERT_TRUE(SetRawValue(scratch.Path(), "List", REG_MULTI_SZ, before));
        ASSERT_TRUE(RegInsertMultiStringItem(scratch.Path().c_str(), "List", "TDI", "ZEV CAPI"));
        ASSERT_NE(before, QueryRawValue(scratch.Path(), "List").bytes);
        EXPECT_TRUE(RegRemoveMultiStringItem(scratch.Path().c_str(), "List", "ZEV CAPI"));
        EXPECT_EQ(before, QueryRawValue(scratch.Path(), "List").bytes);
    }
}

// The list keeps its closing zeros (each removal writes two more); its texts are what counts.
TEST_F(RegAccess, RemoveMultiStringItemTakesOutEveryEqualEntry)
{
    using Texts = std::vector<std::string>;
    struct Case {
        const char* label;
        std::string before;
        const char* item;
        Texts after;
    };
    // Entries are compared whole and without case, and all equal ones go: "x", "a", "x" leaves
    // just "a", while "xy" is not touched by "x". An absent item still returns TRUE, as the list
    // is then already as wanted.
    const Case cases[] = {
        {"middle, other case", Bytes("Base\0ZEV CAPI\0TDI\0\0", 19), "zev capi", Texts{"Base", "TDI"}},
        {"twice", Bytes("x\0a\0x\0\0", 7), "x", Texts{"a"}},
        {"only entry", Bytes("x\0\0", 3), "x", Texts{}},
        {"absent", Bytes("a\0b\0\0", 5), "x", Texts{"a", "b"}},
        {"longer entry is another", Bytes("xy\0\0", 4), "x", Texts{"xy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(SetRawValue(scratch.Path(), "List", REG_MULTI_SZ, c.before));
        EXPECT_TRUE(RegRemoveMultiStringItem(scratch.Path().c_str(), "List", c.item));
        RawValue stored = QueryRawValue(scratch.Path(), "List");
        EXPECT_EQ(static_cast<DWORD>(REG_MULTI_SZ), stored.type);
        // Split into texts before comparing, so the number of closing zeros does not matter.
        EXPECT_EQ(c.after, zevtest::SplitMultiSz(stored.bytes));
    }
    // Here a missing list counts as success, where the insertion returns FALSE for it: an item
    // that is to be gone is gone, but one that is to be added has no place.
    EXPECT_TRUE(RegRemoveMultiStringItem(scratch.Path().c_str(), "Absent", "x")) << "no list: nothing to take out";
    EXPECT_FALSE(QueryRawValue(scratch.Path(), "Absent").exists);
    EXPECT_FALSE(RegRemoveMultiStringItem(scratch.Path().c_str(), "List", ""));
    EXPECT_FALSE(RegRemoveMultiStringItem("", "List", "x"));
}

// ---------------------------------------------------------------------------------------------
// Whether a key may be written

TEST_F(RegAccess, KeyAccessibleWhenItExistsOrCanBeCreated)
{
    CapturedLog log;
    int state = -1;
    // The state gives the reason behind the answer: 0 for a key that is there, 1 for one that is
    // missing but can be made, 2 for one that refuses access and 3 for any other failure. The
    // first two go with TRUE, the others with FALSE.
    EXPECT_TRUE(RegIsKeyAccessible(scratch.Path("missing").c_str(), &state));
    EXPECT_EQ(1, state);
    state = -1;
    EXPECT_TRUE(RegIsKeyAccessible(scratch.Path().c_str(), &state));
    EXPECT_EQ(0, state);
    EXPECT_TRUE(RegIsKeyAccessible(scratch.Path().c_str(), nullptr));
    state = -1;
    EXPECT_FALSE(RegIsKeyAccessible("", &state));
    // A blank path is turned down before the state is written, so a caller must not read the state
    // without a value of its own in it.
    EXPECT_EQ(-1, state);
    // A name longer than a key name may be: neither missing nor refused.
    EXPECT_FALSE(RegIsKeyAccessible(scratch.Path(std::string(300, 'q')).c_str(), &state));
    EXPECT_EQ(3, state);

    std::string text = log.Text();
    EXPECT_NE(std::string::npos, text.find("RegIsKeyAccessible: '" + scratch.Path() + "' \n")) << text;
    // The three TRUE lines come from the missing key, the existing key and the call without a
    // state pointer. The two FALSE lines come from the blank path, which is logged as well, and
    // the overlong name.
    EXPECT_EQ(3u, CountOf(text, "RegIsKeyAccessible:TRUE\n"));
    EXPECT_EQ(2u, CountOf(text, "RegIsKeyAccessible:FALSE\n"));
}

TEST_F(RegAccess, KeyRefusingAllAccessIsRepairedOrReportedAsRefused)
{
    CapturedLog log;
    std::string locked = scratch.Path("locked");
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, locked));
    ASSERT_TRUE(RefuseAllAccess(locked));
    // Without this check the rest could pass for the wrong reason, on a system where the empty
    // access list does not keep the process out.
    ASSERT_EQ(ERROR_ACCESS_DENIED, OpenForAllAccess(locked)) << "the empty access list must hold";

    int state = -1;
    BOOL accessible = RegIsKeyAccessible(locked.c_str(), &state);
    RegCloseWriteKey();

    // The key class tries once to give the key a usable access list.
    EXPECT_TRUE(log.Contains("first chance access denied"));
    EXPECT_TRUE(log.Contains("CRegKey::ChangeRights"));
    // Whether the repair works depends on the system and on the account running the test, so both
    // outcomes are accepted. The log tells which one to expect, and an open made past the layer
    // must agree with it.
    bool repaired = !log.Contains("Cannot change rights") && !log.Contains("no way");
    EXPECT_EQ(repaired, OpenForAllAccess(locked) == ERROR_SUCCESS) << "the log must tell what happened";
    std::printf("[ info     ] repair of an empty access list %s\n", repaired ? "succeeded" : "failed");
    RecordProperty("AccessListRepaired", repaired ? "yes" : "no");
    if (repaired) {
        EXPECT_TRUE(accessible);
        // A repaired key looks to the caller like one that was never locked.
        EXPECT_EQ(0, state);
    } else {
        EXPECT_FALSE(accessible);
        EXPECT_EQ(2, state);
    }
}

// ---------------------------------------------------------------------------------------------
// Searches

TEST_F(RegAccess, FindKeyByValueTellsWhereTheDriverValueHoldsTheData)
{
    TestMedium medium(WinNT40);
    std::string driverValue = Msg(2078);
    ASSERT_TRUE(SetTextValue(scratch.Path("first"), driverValue, "other.sys"));
    // The hit lies one level deeper than the other driver value, has a folder in front and differs
    // in case. So the search must go down the tree and look for the text anywhere in the data,
    // without regard to case.
    ASSERT_TRUE(SetTextValue(scratch.Path("second\\inner"), driverValue, "C:\\x\\ZevDrv.SYS"));

    char out[256] = "junk";
    EXPECT_TRUE(RegFindKeyByValue(scratch.Path().c_str(), "zevdrv.sys", out));
    EXPECT_EQ(scratch.Path("second\\inner"), std::string(out));

    strcpy(out, "junk");
    // TRUE with an empty path means that the search ran and found nothing, so callers must look at
    // the path and not only at the result.
    EXPECT_TRUE(RegFindKeyByValue(scratch.Path().c_str(), "nowhere.sys", out));
    EXPECT_STREQ("", out);
    strcpy(out, "junk");
    EXPECT_FALSE(RegFindKeyByValue("", "zevdrv.sys", out));
    // A blank start path empties the output too, unlike RegGetValue, which leaves the text alone
    // when it refuses its arguments.
    EXPECT_STREQ("", out);
}

TEST_F(RegAccess, SoftPathFoundTwoLevelsBelowTheSoftwareRoot)
{
    TestMedium medium(WinNT40);
    // The search starts at a fixed path from the message table, so this key cannot be placed below
    // the scratch key.
    FixedKey software(Join(Msg(2004), "ZEVTestSoftPath"));
    // The maker's name stands in the middle of the text and in another case than the one asked for
    // below, so the match must be a part of the value and ignore case.
    ASSERT_TRUE(SetTextValue(software.Path("Sub"), Msg(2017), "The ZevTestMaker GmbH"));

    char out[256] = "junk";
    EXPECT_TRUE(RegGetSoftPath(out, "zevtestMAKER"));
    EXPECT_EQ(software.Path("Sub"), std::string(out));
    EXPECT_TRUE(medium.Log().Contains("RegGetSoftPath 'zevtestMAKER'\n"));
    EXPECT_TRUE(medium.Log().Contains("Manu gefunden ->'" + software.Path("Sub") + "'\n"));

    // Unlike RegFindKeyByValue, this search returns FALSE when nothing is found; the path is
    // emptied in both.
    EXPECT_FALSE(RegGetSoftPath(out, "ZevTestNobody"));
    EXPECT_STREQ("", out);
    EXPECT_TRUE(medium.Log().Contains("Manu nicht gefunden ->''\n"));

    strcpy(out, "keep");
    // A missing name is refused before the output is cleared, so the old text stays. A search
    // without a hit empties it.
    EXPECT_FALSE(RegGetSoftPath(out, nullptr));
    EXPECT_STREQ("keep", out);
    EXPECT_FALSE(RegGetSoftPath(nullptr, "zevtestmaker"));
}

TEST_F(RegAccess, SoftPathOnlyOnWindowsNT)
{
    // The key and the value would give a hit under Windows NT; only the system given to the medium
    // differs, so the FALSE below comes from the system and not from missing data.
    TestMedium medium(Win98, zevtest::Win95SetupIni());
    FixedKey software(Join(Msg(2004), "ZEVTestSoftPath"));
    ASSERT_TRUE(SetTextValue(software.Path("Sub"), Msg(2017), "ZevTestMaker"));
    char out[256] = "junk";
    EXPECT_FALSE(RegGetSoftPath(out, "ZevTestMaker"));
    EXPECT_STREQ("", out);
}

// ---------------------------------------------------------------------------------------------
// Resources

TEST_F(RegAccess, NoHandleLeftOpenAfterTheCachedKeysAreClosed)
{
    TestMedium medium(WinNT40);
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, scratch.Path("tree\\a\\b")));
    ASSERT_TRUE(SetTextValue(scratch.Path("tree\\a\\b"), Msg(2078), "zevdrv.sys"));
    ASSERT_TRUE(SetRawValue(scratch.Path(), "Bin", REG_BINARY, Bytes("\x01\x02", 2)));
    std::string locked = scratch.Path("locked");
    ASSERT_TRUE(zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, locked));
    ASSERT_TRUE(RefuseAllAccess(locked));

    // The first use of the root key may leave a lasting handle in the system's libraries.
    RegKeyExists(scratch.Path().c_str());
    RegCloseReadKey();
    long before = zevtest::CountProcessHandles();
    ASSERT_GT(before, 0) << "the handle count cannot be read";
    HKEY probe;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, scratch.Path().c_str(), 0, KEY_READ, &probe));
    // A check of the measure itself: if the count did not rise by one for an open registry key,
    // the equal counts at the end would prove nothing.
    ASSERT_EQ(before + 1, zevtest::CountProcessHandles()) << "the count must see registry keys";
    RegCloseKey(probe);

    const char* path = scratch.Path().c_str();
    char text[256];
    int number = 0, state = 0;
    // The results of these calls are not looked at, since other tests check them. What counts is
    // that the ways out differ: missing keys, absent values, searches with and without a hit, and
    // a refused key, where a handle is easily left open.
    RegKeyExists(scratch.Path("missing").c_str());
    RegValueExists(path, "Bin");
    RegGetValue(path, "Bin", &number);
    RegGetValue(path, "Absent", text);
    RegGetValue(HKEY_LOCAL_MACHINE, path, "Absent", text);
    RegGetNumOfSubKeys(path);
    RegFindKeyByValue(path, "zevdrv", text);
    RegGetSoftPath(text, "ZevTestNobody");
    RegCreateValue(path, "Text", "x", 0);
    RegCreateValue(path, "Number", 3);
    RegCreateSubkey(path, "made\\deeper");
    RegRenameSubkey(path, "made", "renamed");
    // Three bytes, the entry "a" with its zero and the zero that ends the list, so the insertion
    // in the next line finds its anchor.
    RegCreateValue(path, "List", "a\0\0", 3);
    RegInsertMultiStringItem(path, "List", "a", "b");
    RegRemoveValue(path, "Text");
    RegIsKeyAccessible(scratch.Path("missing").c_str(), &state);
    RegIsKeyAccessible(locked.c_str(), &state);
    RegRemoveAllKeys(scratch.Path("tree").c_str());
    // Both caches may rightly hold an open handle up to this point, so they have to be closed
    // before the handles are counted again.
    RegCloseReadKey();
    RegCloseWriteKey();
    EXPECT_EQ(before, zevtest::CountProcessHandles());
}

}  // namespace
