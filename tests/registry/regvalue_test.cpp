/*
 * Tests the registry value classes against real values under a scratch key. The usual path is to
 * seed or leave out a value through the scratch helper, construct an object that reads it, call
 * one or more operations, and compare both the returned code and the bytes in the registry. Errors
 * are sticky: a recorded error makes later writes and deletes return that same code until
 * ClearError, so many tests build a new object after an expected failure.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "registry/regvalue.h"
#include "support/regscratch.h"

using zevtest::Bytes;
using zevtest::MakeMultiSz;
using zevtest::RegScratch;
using zevtest::SplitMultiSz;

namespace {

// Written as Texts({"a", "c"}) in the checks, because the round brackets keep the list's commas
// from splitting the arguments of the EXPECT macros.
typedef std::vector<std::string> Texts;


// Google Test builds a new fixture for each test, so no test sees the scratch object of another.
// The tests rely on names such as "New" and "Missing" not existing when they start.
class RegValueTest : public ::testing::Test {
protected:
    // The stored list of a multi-string value, read directly.
    Texts StoredList(const char* name)
    {
        DWORD type = 0;
        std::string bytes;
        // EXPECT rather than ASSERT, since the ASSERT macros return without a value and can't be
        // used in a function that returns a list. After a failed query the test goes on with
        // whatever bytes holds.
        EXPECT_TRUE(scratch.QueryValue("", name, &type, &bytes));
        EXPECT_EQ(static_cast<DWORD>(REG_MULTI_SZ), type);
        return SplitMultiSz(bytes);
    }
    // As a fixture member it outlives the value objects local to a test body, so the key they were
    // given stays available until they are destroyed.
    RegScratch scratch;
};

// Both arguments null is an accepted empty object with no error; one missing alone is an error at
// once. Set then returns the stored ValueName code. The last check matters because Windows takes a
// null or empty value name as the key's default value, so a write let through would land there.
TEST_F(RegValueTest, ConstructionWithoutHandleOrName)
{
    CRegSzValue empty(nullptr, nullptr);
    EXPECT_EQ(0, empty.GetLastError(nullptr));
    CRegSzValue noHandle(nullptr, "x");
    EXPECT_EQ(RegErr::Handle, noHandle.GetLastError(nullptr));
    CRegSzValue noName(scratch.Key(), nullptr);
    EXPECT_EQ(RegErr::ValueName, noName.GetLastError(nullptr));
    EXPECT_EQ(RegErr::ValueName, noName.Set("x"));
    EXPECT_FALSE(scratch.ValueExists("", ""));  // never the key's default value
}

TEST_F(RegValueTest, ExistingValueIsReadAtConstruction)
{
    scratch.SetText("", "Name", "Hello");
    CRegSzValue value(scratch.Key(), "Name");
    EXPECT_TRUE(value.IsValid());
    EXPECT_STREQ("Hello", value.Get());
    // Five letters and the terminating zero: the size counts bytes as stored, not the length of
    // the text.
    EXPECT_EQ(6u, value.GetSize());
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), value.GetType());
    EXPECT_STREQ("Name", value.GetName());
}

TEST_F(RegValueTest, FreshObjectForMissingNameIsValidAndWriteCreatesIt)
{
    CRegSzValue value(scratch.Key(), "New");
    // Valid and existing are separate states: a missing value is no error, which is what lets the
    // first Write create it.
    EXPECT_TRUE(value.IsValid());
    EXPECT_FALSE(value.Exists());
    EXPECT_EQ(0, value.Write("abc"));
    EXPECT_TRUE(value.Exists());
    EXPECT_STREQ("abc", value.Get());
    CRegSzValue again(scratch.Key(), "New");
    EXPECT_STREQ("abc", again.Get());
}

// Reading before writing is what spoils the object here: Get finds no string data, records
// TypeMismatch, and the Write after it returns that code without creating the value.
TEST_F(RegValueTest, GetOnFreshObjectRecordsTypeMismatchAndRefusesFurtherWork)
{
    CRegSzValue value(scratch.Key(), "New");
    EXPECT_EQ(nullptr, value.Get());
    EXPECT_EQ(RegErr::TypeMismatch, value.GetLastError(nullptr));
    EXPECT_EQ(RegErr::TypeMismatch, value.Write("abc"));
    EXPECT_FALSE(value.IsValid());
    EXPECT_FALSE(scratch.ValueExists("", "New"));
}

TEST_F(RegValueTest, SetStoresTheTerminatingZeroWriteHandsOverOnlyTheText)
{
    CRegSzValue set(scratch.Key(), "Set");
    EXPECT_EQ(0, set.Set("abc"));
    EXPECT_EQ(4u, set.GetSize());
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(scratch.QueryValue("", "Set", &type, &bytes));
    // The explicit length 4 is needed; built from the literal alone, the string would stop at the
    // first zero and hold three bytes.
    EXPECT_EQ(std::string("abc\0", 4), bytes);

    CRegSzValue write(scratch.Key(), "Write");
    EXPECT_EQ(0, write.Write("abc"));
    EXPECT_EQ(3u, write.GetSize());  // three bytes went to the system
    ASSERT_TRUE(scratch.QueryValue("", "Write", &type, &bytes));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    // Wine, like Windows NT, counts a forgotten terminating zero that follows the data, so the
    // registry holds four bytes here too.
    EXPECT_EQ(std::string("abc\0", 4), bytes);
}

TEST_F(RegValueTest, ExpandSzWriteKeepsItsType)
{
    scratch.SetValue("", "Path", REG_EXPAND_SZ, std::string("%windir%\0", 9));
    CRegExpandSzValue value(scratch.Key(), "Path");
    EXPECT_EQ(0, value.Write("%SystemRoot%\\zev"));
    // Get returns the text with its variable unexpanded, exactly as it was written.
    EXPECT_STREQ("%SystemRoot%\\zev", value.Get());
    EXPECT_EQ(0, value.GetLastError(nullptr));
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(scratch.QueryValue("", "Path", &type, &bytes));
    EXPECT_EQ(static_cast<DWORD>(REG_EXPAND_SZ), type);
    // The plain-string class refuses the expandable value.
    CRegSzValue plain(scratch.Key(), "Path");
    EXPECT_EQ(nullptr, plain.Get());
    EXPECT_EQ(RegErr::TypeMismatch, plain.GetLastError(nullptr));
}

// The type and size arguments go both ways: on input the wanted type and the room in the buffer,
// on success the real ones. Type 0 accepts what is stored, so {4, 0} succeeds and reports
// REG_BINARY, while {4, REG_SZ} is refused although the size fits.
TEST_F(RegValueTest, GetDataChecksBufferSizeAndType)
{
    scratch.SetValue("", "Bin", REG_BINARY, Bytes({1, 2, 3, 4}));
    struct Case { DWORD size; DWORD type; int error; } cases[] = {
        {3, 0, RegErr::MemLow},                // one byte too small: nothing copied
        {4, REG_SZ, RegErr::TypeMismatch},
        {4, 0, 0},
        {9, REG_BINARY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        CRegValue value(scratch.Key(), "Bin");
        BYTE buffer[16];
        // The 0xEE filling shows how much was written: buffer[0] must keep it after a failure, and
        // buffer[4] after a successful copy of four bytes, even when the caller offered nine.
        memset(buffer, 0xEE, sizeof buffer);
        DWORD size = c.size, type = c.type;
        void* result = value.GetData(buffer, &type, &size);
        EXPECT_EQ(c.error, value.GetLastError(nullptr));
        if (c.error) {
            EXPECT_EQ(nullptr, result);
            EXPECT_EQ(0xEE, buffer[0]);
        } else {
            EXPECT_EQ(buffer, result);
            EXPECT_EQ(4u, size);
            EXPECT_EQ(static_cast<DWORD>(REG_BINARY), type);
            EXPECT_EQ(0, memcmp(buffer, "\1\2\3\4", 4));
            EXPECT_EQ(0xEE, buffer[4]);
        }
    }
    CRegValue value(scratch.Key(), "Bin");
    DWORD size = 4;
    EXPECT_EQ(nullptr, value.GetData(nullptr, nullptr, &size));
    EXPECT_EQ(RegErr::Parameter, value.GetLastError(nullptr));
}

TEST_F(RegValueTest, PendingErrorStopsWritesAndDelete)
{
    scratch.SetText("", "Name", "old");
    CRegSzValue value(scratch.Key(), "Name");
    value.SetLastError(RegErr::NotFound);
    EXPECT_EQ(RegErr::NotFound, value.Write("new"));
    EXPECT_EQ(RegErr::NotFound, value.Delete());
    // With an error pending the object reports itself as absent and of size 0, although the value
    // "old" is still in the registry.
    EXPECT_FALSE(value.Exists());
    EXPECT_EQ(0u, value.GetSize());
    // The temporary object lives until the end of the comparison, so the pointer from Get is still
    // good while it is used.
    EXPECT_STREQ("old", CRegSzValue(scratch.Key(), "Name").Get());
    value.ClearError();
    EXPECT_EQ(0, value.Write("new"));
    EXPECT_STREQ("new", CRegSzValue(scratch.Key(), "Name").Get());
}

TEST_F(RegValueTest, DeleteRemovesTheValueAndLeavesTheObjectWritable)
{
    scratch.SetNumber("", "N", 7);
    CRegDwordValue value(scratch.Key(), "N");
    EXPECT_EQ(0, value.Delete());
    EXPECT_FALSE(scratch.ValueExists("", "N"));
    EXPECT_TRUE(value.IsValid());
    EXPECT_EQ(0, value.Write(8));
    EXPECT_EQ(8u, CRegDwordValue(scratch.Key(), "N").Get());
}

TEST_F(RegValueTest, ResetOfAValueObjectClearsItsContentNotItsError)
{
    scratch.SetText("", "Name", "x");
    CRegSzValue value(scratch.Key(), "Name");
    value.SetLastError(RegErr::NotFound);
    // Reset succeeds even with an error pending and leaves that error in place. ClearError has to
    // come first to reveal the Handle error behind it.
    EXPECT_EQ(0, value.Reset());
    EXPECT_EQ(RegErr::NotFound, value.GetLastError(nullptr));
    value.ClearError();
    EXPECT_FALSE(value.IsValid());  // no handle any more
    EXPECT_EQ(RegErr::Handle, value.GetLastError(nullptr));
}

TEST_F(RegValueTest, TextContainsWithAndWithoutCase)
{
    scratch.SetText("", "Manu", "XABCY");
    CRegSzValue value(scratch.Key(), "Manu");
    char lower[] = "abc";
    char upper[] = "ABC";
    EXPECT_FALSE(value.Contains(lower, true));
    EXPECT_TRUE(value.Contains(upper, true));
    EXPECT_TRUE(value.Contains(lower, false));
    EXPECT_TRUE(value.Contains(upper, false));
    EXPECT_STREQ("ABC", upper);  // the caller's text stays as it was
    // A text that isn't found is a plain false with no error. Only the null argument below records
    // one, which is why it comes last for this object.
    EXPECT_FALSE(value.Contains("abd", false));
    EXPECT_EQ(0, value.GetLastError(nullptr));
    EXPECT_FALSE(value.Contains(nullptr, false));
    EXPECT_EQ(RegErr::Parameter, value.GetLastError(nullptr));

    CRegSzValue missing(scratch.Key(), "Missing");
    EXPECT_FALSE(missing.Contains("a", false));
    EXPECT_EQ(RegErr::Parameter, missing.GetLastError(nullptr));
}

TEST_F(RegValueTest, DwordEqualsGetAndSet)
{
    scratch.SetNumber("", "Five", 5);
    EXPECT_TRUE(CRegDwordValue(scratch.Key(), "Five").Equals(5));
    EXPECT_FALSE(CRegDwordValue(scratch.Key(), "Five").Equals(6));
    EXPECT_FALSE(CRegDwordValue(scratch.Key(), "Missing").Equals(5));
    // Asked for 0 as well as 5, so that a missing value can't pass for a stored zero.
    EXPECT_FALSE(CRegDwordValue(scratch.Key(), "Missing").Equals(0));

    // These four bytes would read as the number 5, but the stored type decides: Get returns 0 and
    // records TypeMismatch. A returned 0 therefore needs a look at GetLastError.
    scratch.SetValue("", "Bin", REG_BINARY, Bytes({5, 0, 0, 0}));
    CRegDwordValue binary(scratch.Key(), "Bin");
    EXPECT_EQ(0u, binary.Get());
    EXPECT_EQ(RegErr::TypeMismatch, binary.GetLastError(nullptr));

    CRegDwordValue number(scratch.Key(), "New");
    EXPECT_EQ(0, number.Set(0x12345678));
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(scratch.QueryValue("", "New", &type, &bytes));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    // A REG_DWORD is stored with its lowest byte first.
    EXPECT_EQ(Bytes({0x78, 0x56, 0x34, 0x12}), bytes);
    EXPECT_EQ(0x12345678u, number.Get());
}

TEST_F(RegValueTest, BinaryContainsBytes)
{
    scratch.SetValue("", "Bin", REG_BINARY, Bytes({1, 1, 2}));
    CRegBinaryValue value(scratch.Key(), "Bin");
    const BYTE oneTwo[] = {1, 2}, twoOne[] = {2, 1}, all[] = {1, 1, 2}, tooLong[] = {1, 1, 2, 0};
    // The search for {1, 2} in {1, 1, 2} starts to match at offset 0, fails on the second byte and
    // must try again from offset 1. Skipping the bytes already compared would miss it.
    EXPECT_TRUE(value.ContainsBytes(oneTwo, 2));
    EXPECT_TRUE(value.ContainsBytes(all, 3));
    EXPECT_FALSE(value.ContainsBytes(twoOne, 2));
    EXPECT_FALSE(value.ContainsBytes(tooLong, 4));  // never reads past the data
    EXPECT_FALSE(value.ContainsBytes(nullptr, 2));
    ASSERT_NE(nullptr, value.Get());
    EXPECT_EQ(0, memcmp(value.Get(), all, 3));

    CRegBinaryValue written(scratch.Key(), "New");
    EXPECT_EQ(RegErr::Parameter, written.Write(nullptr, 2));
}

// FindItem returns a byte offset, not an index: "a\0b\0c\0\0" puts "b" at 2 and "c" at 4. Offset 0
// means either the first text or a failure, so only the error code tells "a" from "d". The empty
// text is not found, even though the closing zero could look like one.
TEST_F(RegValueTest, MultiStringFindItem)
{
    scratch.SetValue("", "List", REG_MULTI_SZ, MakeMultiSz({"a", "b", "c"}));
    struct Case { const char* text; bool caseSensitive; DWORD offset; int error; } cases[] = {
        {"b", true, 2, 0},
        {"a", true, 0, 0},
        {"c", true, 4, 0},
        {"d", true, 0, RegErr::NotFound},
        {"B", false, 2, 0},
        {"B", true, 0, RegErr::NotFound},
        {"", true, 0, RegErr::NotFound},
        {nullptr, true, 0, RegErr::Parameter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        // A new object for each case, as a NotFound left by one would carry over to the next.
        CRegMultiSzValue list(scratch.Key(), "List");
        EXPECT_EQ(c.offset, list.FindItem(c.text, c.caseSensitive));
        EXPECT_EQ(c.error, list.GetLastError(nullptr));
        if (c.text) {
            CRegMultiSzValue again(scratch.Key(), "List");
            EXPECT_EQ(c.error == 0, again.ContainsItem(c.text, c.caseSensitive));
        }
    }
}

TEST_F(RegValueTest, MultiStringRemoveItem)
{
    scratch.SetValue("", "List", REG_MULTI_SZ, MakeMultiSz({"a", "b", "c"}));
    CRegMultiSzValue list(scratch.Key(), "List");
    EXPECT_EQ(0, list.RemoveItem("b", true));
    EXPECT_EQ(Texts({"a", "c"}), StoredList("List"));
    EXPECT_EQ(2, list.Count());  // the copy follows the write
    EXPECT_EQ(0, list.RemoveItem("C", false));
    EXPECT_EQ(Texts({"a"}), StoredList("List"));
    // The failing removal comes last because its error stays in the object.
    EXPECT_EQ(RegErr::NotFound, list.RemoveItem("x", true));
    EXPECT_EQ(Texts({"a"}), StoredList("List"));
}

// A text inserted and taken out again leaves the list as it was, byte for byte (the service group
// order list of Windows NT after an installation and a removal): no empty text is left.
TEST_F(RegValueTest, MultiStringInsertedAndRemovedAgainIsAsItWas)
{
    // The anchor "TDI" alone, in the middle and at the front, so the insertion falls at offset 0
    // and inside the list.
    const std::string cases[] = {MakeMultiSz({"TDI"}), MakeMultiSz({"a", "TDI", "b"}), MakeMultiSz({"TDI", "b"})};
    for (const std::string& original : cases) {
        scratch.SetValue("", "List", REG_MULTI_SZ, original);
        {
            CRegMultiSzValue list(scratch.Key(), "List");
            ASSERT_EQ(0, list.InsertBefore("ZEV CAPI", "TDI", false));
        }
        {
            // A second object reads the list back from the registry, so the removal works on what
            // was really stored and not on the first object's copy.
            CRegMultiSzValue list(scratch.Key(), "List");
            ASSERT_EQ(0, list.RemoveItem("ZEV CAPI", false));
        }
        char data[64];
        DWORD type = 0, size = sizeof data;
        // The size is in and out: it must hold the buffer's room before the call and holds the
        // stored byte count after it. Raw bytes are compared because a split list wouldn't show
        // the number of closing zeros.
        ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(scratch.Key(), "List", nullptr, &type, reinterpret_cast<BYTE*>(data), &size));
        EXPECT_EQ(original, std::string(data, size));
    }
    // The one text taken out: the empty list, a single zero.
    scratch.SetValue("", "List", REG_MULTI_SZ, MakeMultiSz({"only"}));
    {
        CRegMultiSzValue list(scratch.Key(), "List");
        ASSERT_EQ(0, list.RemoveItem("only", true));
    }
    char data[8];
    DWORD size = sizeof data;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(scratch.Key(), "List", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size));
    EXPECT_EQ(std::string(1, '\0'), std::string(data, size));
}

TEST_F(RegValueTest, MultiStringRemoveLastTextOfAnUnclosedList)
{
    // A list written without its closing zeros still ends cleanly after a removal.
    scratch.SetValue("", "List", REG_MULTI_SZ, std::string("a\0bc", 4));
    CRegMultiSzValue list(scratch.Key(), "List");
    // In the four bytes "a\0bc" the last text ends with the data and not with a zero, and must
    // still be found. The offset 2 is what RemoveAt takes below.
    EXPECT_EQ(2u, list.FindItem("bc", true));
    EXPECT_EQ(0, list.RemoveAt(2));
    EXPECT_EQ(Texts({"a"}), StoredList("List"));
}

TEST_F(RegValueTest, MultiStringInsertBefore)
{
    scratch.SetValue("", "List", REG_MULTI_SZ, MakeMultiSz({"a", "b", "c"}));
    CRegMultiSzValue list(scratch.Key(), "List");
    EXPECT_EQ(0, list.InsertBefore("x", "c", true));
    EXPECT_EQ(Texts({"a", "b", "x", "c"}), StoredList("List"));
    // The same object goes on from its own updated list; "A" matches "a" without case, so the new
    // text goes to offset 0.
    EXPECT_EQ(0, list.InsertBefore("first", "A", false));
    EXPECT_EQ(Texts({"first", "a", "b", "x", "c"}), StoredList("List"));

    CRegMultiSzValue missingAnchor(scratch.Key(), "List");
    EXPECT_EQ(RegErr::NotFound, missingAnchor.InsertBefore("y", "zz", true));
    EXPECT_EQ(5u, StoredList("List").size());
    // Not the object above: its NotFound would still be pending and could hide the Parameter error
    // expected here.
    CRegMultiSzValue noText(scratch.Key(), "List");
    EXPECT_EQ(RegErr::Parameter, noText.InsertBefore(nullptr, "a", true));
}

// The list is "a\0b\0\0", five bytes. Offset 6 lies beyond the end for an insertion, and 5, just
// past the last byte, is already too far for a removal.
TEST_F(RegValueTest, MultiStringInsertAtAndRemoveAtBounds)
{
    scratch.SetValue("", "List", REG_MULTI_SZ, MakeMultiSz({"a", "b"}));  // 5 bytes
    {
        CRegMultiSzValue list(scratch.Key(), "List");
        EXPECT_EQ(RegErr::Parameter, list.InsertAt("x", 6));
    }
    {
        CRegMultiSzValue list(scratch.Key(), "List");
        EXPECT_EQ(RegErr::Parameter, list.RemoveAt(5));
    }
    {
        CRegMultiSzValue list(scratch.Key(), "List");
        EXPECT_EQ(0, list.InsertAt("z", 4));  // before the closing zero: appended
    }
    EXPECT_EQ(Texts({"a", "b", "z"}), StoredList("List"));
    // A missing value becomes a proper one-text list.
    CRegMultiSzValue fresh(scratch.Key(), "Fresh");
    EXPECT_EQ(0, fresh.InsertAt("only", 0));
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(scratch.QueryValue("", "Fresh", &type, &bytes));
    // Four letters, the zero of the text and the zero that closes the list.
    EXPECT_EQ(std::string("only\0\0", 6), bytes);
}

TEST_F(RegValueTest, MultiStringWalkAndCount)
{
    scratch.SetValue("", "List", REG_MULTI_SZ, MakeMultiSz({"a", "bb", "c"}));
    CRegMultiSzValue list(scratch.Key(), "List");
    // GetFirst must start a walk; GetNext before it records NoGetFirst, which has to be cleared
    // before the object is used further. Running off the end is different: it returns null and
    // records nothing.
    EXPECT_EQ(nullptr, list.GetNext());
    EXPECT_EQ(RegErr::NoGetFirst, list.GetLastError(nullptr));
    list.ClearError();
    EXPECT_EQ(3, list.Count());
    Texts walked;
    for (const char* text = list.GetFirst(); text; text = list.GetNext()) walked.push_back(text);
    EXPECT_EQ(Texts({"a", "bb", "c"}), walked);
    EXPECT_EQ(nullptr, list.GetNext());  // and again none
    EXPECT_EQ(0, list.GetLastError(nullptr));

    scratch.SetValue("", "Empty", REG_MULTI_SZ, std::string("\0", 1));
    CRegMultiSzValue empty(scratch.Key(), "Empty");
    EXPECT_EQ(0, empty.Count());
    EXPECT_EQ(nullptr, empty.GetFirst());
    EXPECT_EQ(nullptr, empty.GetNext());
    EXPECT_EQ(0, CRegMultiSzValue(scratch.Key(), "Missing").Count());
}

TEST_F(RegValueTest, MultiStringSetWritesTheGivenSize)
{
    CRegMultiSzValue list(scratch.Key(), "List");
    const char data[] = "one\0two\0";  // with the literal's own zero: three texts' worth of room
    // Nine bytes are the two texts with their zeros, eight in all, and the literal's implicit
    // zero, which closes the list.
    EXPECT_EQ(0, list.Set(data, 9));
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(scratch.QueryValue("", "List", &type, &bytes));
    EXPECT_EQ(static_cast<DWORD>(REG_MULTI_SZ), type);
    EXPECT_EQ(Texts({"one", "two"}), SplitMultiSz(bytes));
    EXPECT_STREQ("one", list.Get());
}

}  // namespace
