#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "registry/keypath.h"
#include "registry/regkey.h"
#include "support/regscratch.h"
#include "support/regtree.h"
#include "support/testutil.h"

using zevtest::CapturedLog;
using zevtest::Bytes;
using zevtest::MakeMultiSz;
using zevtest::RegScratch;
using zevtest::SplitMultiSz;

namespace {

typedef std::vector<std::string> Texts;


// As in the error class, GetLastError gets no buffer length, so the array must have
// kRegErrorTextSize characters.
std::string ErrorText(CRegKey& key)
{
    char text[kRegErrorTextSize];
    key.GetLastError(text);
    return text;
}

// One allow entry of a key's access list.
struct AllowEntry {
    std::string sid;
    ACCESS_MASK mask;
    // The inheritance flags of the entry, such as CONTAINER_INHERIT_ACE. SetAccessList writes
    // them; the tests compare SIDs and masks but not these.
    BYTE flags;
    // Sorting by SID lines up two lists for comparison entry by entry. Entries with equal SIDs
    // have no defined order among themselves, so lists compared this way should name each SID
    // once.
    bool operator<(const AllowEntry& o) const { return sid < o.sid; }
};

// The allow entries of a key's access list, read directly.
std::vector<AllowEntry> AllowEntries(HKEY root, const std::string& path)
{
    // An empty result has several causes: the key did not open, its security could not be read, it
    // has no list or a null list, or the list holds no allow entries. Callers that need a real
    // list must therefore check for entries.
    std::vector<AllowEntry> entries;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, READ_CONTROL, &key) != ERROR_SUCCESS) return entries;
    std::vector<BYTE> buffer(4096);
    // The size goes in as the room available. A descriptor larger than 4096 bytes makes the call
    // fail, and the function then returns no entries.
    DWORD size = static_cast<DWORD>(buffer.size());
    LONG result = RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, buffer.data(), &size);
    // Closing before the result is looked at leaves no handle open on any of the returns below.
    // The descriptor is already in the buffer and does not need the key.
    RegCloseKey(key);
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    // GetSecurityDescriptorDacl does not copy the list: acl points into buffer, which must stay
    // alive and unchanged until the loop is done.
    if (result != ERROR_SUCCESS || !GetSecurityDescriptorDacl(buffer.data(), &present, &acl, &defaulted) || !present ||
        !acl)
        return entries;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(acl, i, &ace)) continue;
        // Every entry type starts with the same header, so the type can be read through this
        // pointer. Mask and SidStart are used after the type check, because other types may be
        // laid out differently.
        ACCESS_ALLOWED_ACE* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        char* sid = nullptr;
        // The SID is stored inside the entry, and SidStart is merely its first part, hence the
        // address. The text is allocated by the call and freed with LocalFree once the entry has
        // its own std::string copy.
        if (!ConvertSidToStringSidA(&allowed->SidStart, &sid)) continue;
        entries.push_back({sid, allowed->Mask, allowed->Header.AceFlags});
        LocalFree(sid);
    }
    return entries;
}

// Gives a key an access list with the given entries ("" SID list: an empty list, which
// refuses everybody).
void SetAccessList(HKEY root, const std::string& path, const std::vector<AllowEntry>& entries)
{
    HKEY key = nullptr;
    // A fatal assertion returns from this helper alone, which is also why it must return void; the
    // calling test goes on. WRITE_DAC is the one right needed to replace the list.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(root, path.c_str(), 0, WRITE_DAC, &key));
    std::vector<BYTE> acl(1024);
    // The list has 1024 bytes for its header and entries. Adding an entry that no longer fits
    // fails, and the assertion in the loop reports it.
    ASSERT_TRUE(InitializeAcl(reinterpret_cast<PACL>(acl.data()), static_cast<DWORD>(acl.size()), ACL_REVISION));
    for (const AllowEntry& entry : entries) {
        PSID sid = nullptr;
        ASSERT_TRUE(ConvertStringSidToSidA(entry.sid.c_str(), &sid));
        ASSERT_TRUE(AddAccessAllowedAceEx(reinterpret_cast<PACL>(acl.data()), ACL_REVISION, entry.flags, entry.mask, sid));
        LocalFree(sid);
    }
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    // The TRUE together with a non-null pointer matters. With no entries this is an empty list
    // that refuses access, whereas a null pointer here would mean a null list that grants it to
    // everybody.
    SetSecurityDescriptorDacl(&descriptor, TRUE, reinterpret_cast<PACL>(acl.data()), FALSE);
    // The result is kept and asserted after the close, because a failing assertion would leave the
    // function with the key still open.
    LONG result = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor);
    RegCloseKey(key);
    ASSERT_EQ(ERROR_SUCCESS, result);
}

// The framework builds a new fixture for each test, so each starts with its own scratch key. Two
// kinds of path are in use: CRegKey gets Root() with the full Path(), while the methods of scratch
// take names relative to the scratch key.
class RegKeyTest : public ::testing::Test {
protected:
    std::string Path(const std::string& sub = "") const { return scratch.PathOf(sub); }
    RegScratch scratch;
};

// The keys at or below one path of one root count as the product's own for the life of the
// object (the test of the key class's rights repair).
class OwnKeys {
public:
    OwnKeys(HKEY root, const std::string& path)
    {
        s_Root = root;
        s_Path = path;
        SetOwnKeyTest(Below);
    }
    ~OwnKeys() { SetOwnKeyTest(nullptr); }
    OwnKeys(const OwnKeys&) = delete;
    OwnKeys& operator=(const OwnKeys&) = delete;

private:
    static bool Below(HKEY root, const char* path) { return root == s_Root && IsKeyPathAtOrBelow(path, s_Path.c_str()); }
    static HKEY s_Root;
    static std::string s_Path;
};
HKEY OwnKeys::s_Root = nullptr;
std::string OwnKeys::s_Path;

// ------------------------------------------------------------------------------ opening

TEST_F(RegKeyTest, OpeningIsLogged)
{
    CapturedLog log;
    {
        // The temporary string from Path() is gone after this statement, so the GetPath check
        // below needs the key to hold a copy of its own. The surrounding block ends the key's
        // life, which puts the Close line into the log before it is looked for.
        CRegKey key(scratch.Root(), Path().c_str(), KEY_READ);
        EXPECT_EQ(0, key.GetLastError(nullptr));
        EXPECT_NE(nullptr, key.GetHandle());
        EXPECT_STREQ(Path().c_str(), key.GetPath());
    }
    EXPECT_TRUE(log.Contains("----------------------\nPfad: '" + Path() + "'\nCRegKey::Open \nTRUE, "));
    EXPECT_TRUE(log.Contains("CRegKey::Close "));
    {
        CRegKey root(scratch.Key(), nullptr, KEY_READ);  // a new handle of the root itself
        EXPECT_EQ(0, root.GetLastError(nullptr));
        EXPECT_EQ(nullptr, root.GetPath());
    }
    EXPECT_TRUE(log.Contains("----------------------\nKein Pfad\nCRegKey::Open \nTRUE, "));
}

TEST_F(RegKeyTest, MissingPathRecordsInvalidPathAndEveryOperationRefuses)
{
    CapturedLog log;
    CRegKey key(scratch.Root(), Path("Missing\\Deeper").c_str(), KEY_ALL_ACCESS);
    EXPECT_TRUE(log.Contains("CRegKey::Open \nCRegError::SetLastError() ERROR_INVALID_PATH\nFALSE ,0\n"));
    EXPECT_EQ(RegErr::InvalidPath, key.GetLastError(nullptr));
    EXPECT_EQ("Invalid path! FALSE", ErrorText(key));
    EXPECT_EQ(nullptr, key.GetHandle());
    EXPECT_EQ(nullptr, key.GetPath());
    EXPECT_FALSE(key.Exist());

    const BYTE bytes[] = {1};
    // Both pointers start as null, so the checks after the loop show that a refused call hands out
    // no object.
    CRegValue* value = nullptr;
    CRegKey* sub = nullptr;
    // Operations that return an error code are used as they are. Those that return a pointer, a
    // count or a truth value are translated to 3, the number of InvalidPath, when they refuse and
    // to 0 when they do not. GetNumOfValues() returning 0 thus becomes 3 and passes, and a count
    // of 2 would become 0 and fail.
    std::vector<std::pair<const char*, std::function<int()>>> operations = {
        {"CreateSubKey", [&] { return key.CreateSubKey("x"); }},
        {"DeleteSubKey", [&] { return key.DeleteSubKey("x"); }},
        {"DeleteAllSubKey", [&] { return key.DeleteAllSubKey("x"); }},
        {"CopyKey", [&] { return key.CopyKey("a", "b"); }},
        {"RenameKey", [&] { return key.RenameKey("a", "b"); }},
        {"DeleteValue", [&] { return key.DeleteValue("x"); }},
        {"CopyValue", [&] { return key.CopyValue("a", "b"); }},
        {"RenameValue", [&] { return key.RenameValue("a", "b"); }},
        {"Flush", [&] { return key.Flush(); }},
        {"GetCurrentValue", [&] { return key.GetCurrentValue(&value); }},
        {"GetCurrentKey", [&] { return key.GetCurrentKey(&sub); }},
        {"GetNumOfValues", [&] { return key.GetNumOfValues() == 0 ? 3 : 0; }},
        {"GetFirstValue", [&] { return key.GetFirstValue() ? 0 : 3; }},
        {"GetFirstSubKey", [&] { return key.GetFirstSubKey() ? 0 : 3; }},
        {"DoesSubKeyExist", [&] { return key.DoesSubKeyExist("x") ? 0 : 3; }},
        {"DoesValueExist", [&] { return key.DoesValueExist("x") ? 0 : 3; }},
        {"FindSubKey", [&] { return key.FindSubKey("x", false) ? 0 : 3; }},
        {"FindValue", [&] { return key.FindValue("x", false) ? 0 : 3; }},
        {"FindKeyInAllSubKeys", [&] { return key.FindKeyInAllSubKeys("x", false) ? 0 : 3; }},
        {"FindValueInAllSubKeys", [&] { return key.FindValueInAllSubKeys("x", "y", false) ? 0 : 3; }},
        {"FindDataInValue char", [&] { return key.FindDataInValue("x", "y") ? 0 : 3; }},
        {"FindDataInValue long", [&] { return key.FindDataInValue("x", 1L) ? 0 : 3; }},
        {"FindDataInValue bin", [&] { return key.FindDataInValue("x", bytes, 1) ? 0 : 3; }},
    };
    for (auto& operation : operations) {
        SCOPED_TRACE(operation.first);
        EXPECT_EQ(RegErr::InvalidPath, operation.second());
        EXPECT_EQ(RegErr::InvalidPath, key.GetLastError(nullptr));
        EXPECT_FALSE(key.IsMultiError());  // refusing records nothing more
    }
    EXPECT_EQ(nullptr, value);
    EXPECT_EQ(nullptr, sub);
    // The scratch key is still without subkeys, so neither the failed opening nor the refused
    // CreateSubKey made "Missing" on the way.
    EXPECT_EQ(Texts{}, scratch.SubKeys(""));
}

// ----------------------------------------------------------------------------- creating

TEST_F(RegKeyTest, CreateSubKeyMakesEveryPartOutermostFirst)
{
    CapturedLog log;
    CRegKey key(scratch.Root(), Path().c_str(), KEY_ALL_ACCESS);
    EXPECT_EQ(0, key.CreateSubKey("A\\B\\C"));
    for (const char* sub : {"A", "A\\B", "A\\B\\C"}) {
        SCOPED_TRACE(sub);
        EXPECT_TRUE(scratch.KeyExists(sub));
        // The class name is given to the intermediate keys too, not just to the innermost one.
        EXPECT_EQ("OwnClass", scratch.KeyClass(sub));
    }
    std::string text = log.Text();
    // Each step logs the part of the path still to be made, so the text shrinks from 'A\B\C' to
    // 'C'. The opening quote in the patterns keeps 'B\C' from matching inside 'A\B\C'.
    size_t outer = text.find("CRegKey::CreateSubKey 'A\\B\\C'");
    size_t middle = text.find("CRegKey::CreateSubKey 'B\\C'");
    size_t inner = text.find("CRegKey::CreateSubKey 'C'");
    // Asserting the innermost position is enough. If one of the others were missing it would be
    // npos, the largest size_t, and the "less than" checks below would fail.
    ASSERT_NE(std::string::npos, inner);
    EXPECT_LT(outer, middle);
    EXPECT_LT(middle, inner);

    // Existing parts are used as they are.
    EXPECT_EQ(0, key.CreateSubKey("A\\B2"));
    EXPECT_EQ(Texts({"B", "B2"}), scratch.SubKeys("A"));
    EXPECT_EQ(RegErr::Parameter, key.CreateSubKey(nullptr));
}

TEST_F(RegKeyTest, DefaultSecurityCarriesNoAccessListOfItsOwn)
{
    SECURITY_ATTRIBUTES* attributes = g_RegSecurity.GetSecurityAttributes();
    ASSERT_NE(nullptr, attributes);
    EXPECT_EQ(0, g_RegSecurity.GetLastError(nullptr));
    EXPECT_EQ(sizeof(SECURITY_ATTRIBUTES), attributes->nLength);
    EXPECT_TRUE(attributes->bInheritHandle);
    // Both flags start as TRUE, so a FALSE afterwards must come from the call.
    BOOL present = TRUE, defaulted = TRUE;
    PACL acl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(attributes->lpSecurityDescriptor, &present, &acl, &defaulted));
    EXPECT_FALSE(present);  // not a null list, which would let everybody in
}

// A key made with the default security gets what the system gives a key made without any
// (on Windows the parent's inheritable entries; Wine gives its default list either way), never
// a null list that lets everybody in.
TEST_F(RegKeyTest, NewKeyGetsTheRightsOfAKeyMadeWithoutSecurity)
{
    scratch.CreateKey("Parent");
    SetAccessList(scratch.Root(), Path("Parent"),
                  {{"S-1-5-32-544", KEY_ALL_ACCESS, CONTAINER_INHERIT_ACE}, {"S-1-5-4", KEY_READ, CONTAINER_INHERIT_ACE}});
    CRegKey key(scratch.Root(), Path("Parent").c_str(), KEY_ALL_ACCESS);
    ASSERT_EQ(0, key.CreateSubKey("Ours"));
    // This key is made by the scratch object, not by CRegKey, and serves as the reference: the
    // expected rights come from the running system and not from a fixed list.
    scratch.CreateKey("Parent\\Plain");
    std::vector<AllowEntry> ours = AllowEntries(scratch.Root(), Path("Parent\\Ours"));
    std::vector<AllowEntry> plain = AllowEntries(scratch.Root(), Path("Parent\\Plain"));
    // AllowEntries also returns nothing when reading fails, and two empty lists would compare as
    // equal. This assertion keeps the test from passing that way.
    ASSERT_FALSE(plain.empty());
    // The sizes must agree before the loop, which indexes both lists up to the size of one.
    ASSERT_EQ(plain.size(), ours.size());
    std::sort(ours.begin(), ours.end());
    std::sort(plain.begin(), plain.end());
    for (size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(plain[i].sid, ours[i].sid);
        EXPECT_EQ(plain[i].mask, ours[i].mask);
    }
}

// ------------------------------------------------------------------------------ deleting

TEST_F(RegKeyTest, DeleteSubKeyRefusesAKeyWithSubkeys)
{
    CapturedLog log;
    scratch.CreateKey("T\\Child");
    CRegKey key(scratch.Root(), Path().c_str(), KEY_ALL_ACCESS);
    EXPECT_EQ(RegErr::MoreSubKeys, key.DeleteSubKey("T"));
    EXPECT_EQ(RegErr::MoreSubKeys, key.GetLastError(nullptr));
    EXPECT_TRUE(log.Contains("CRegKey::DeleteSubKey 'T'\n"));
    EXPECT_TRUE(log.Contains("++SubKeys\n"));
    EXPECT_TRUE(scratch.KeyExists("T\\Child"));
    // The refusal left MoreSubKeys pending, and the next deletion would be refused because of it.
    key.ClearError();
    EXPECT_EQ(0, key.DeleteSubKey("T\\Child"));
    EXPECT_FALSE(scratch.KeyExists("T\\Child"));
    EXPECT_TRUE(scratch.KeyExists("T"));
    EXPECT_EQ(RegErr::InvalidPath, key.DeleteSubKey("Missing"));
    // There is no ClearError after the failed deletion above, and the null name is still answered
    // with Parameter.
    EXPECT_EQ(RegErr::Parameter, key.DeleteSubKey(nullptr));
}

TEST_F(RegKeyTest, DeleteAllSubKeyRemovesTheWholeTree)
{
    // Several children on each level, so the walk must step back after each deletion.
    for (const char* sub : {"T\\c1\\g1", "T\\c1\\g2", "T\\c2\\g1\\d", "T\\c2\\g2", "T\\c3", "Keep"})
        scratch.CreateKey(sub);
    // A value deep in the tree must not hinder the deletion; subkeys are what DeleteSubKey refuses
    // on.
    scratch.SetText("T\\c2\\g1", "v", "x");
    CRegKey key(scratch.Root(), Path().c_str(), KEY_ALL_ACCESS);
    EXPECT_EQ(0, key.DeleteAllSubKey("T"));
    EXPECT_EQ(0, key.GetLastError(nullptr));
    EXPECT_FALSE(scratch.KeyExists("T"));
    EXPECT_EQ(Texts({"Keep"}), scratch.SubKeys(""));
    // A tree that is already gone is reported as an error and not taken as a success.
    EXPECT_EQ(RegErr::InvalidPath, key.DeleteAllSubKey("T"));
}

// A child that cannot be deleted (its name, outside the code page, does not open through the
// ANSI calls) ends the walk: the children before it are gone, it and those after it stay, and
// the key itself stays with 17 reported.
TEST_F(RegKeyTest, DeleteAllSubKeyStopsAtAChildItCannotDelete)
{
    scratch.CreateKey("T\\a\\x");
    scratch.CreateKey("T\\m");
    zevtest::WideNamedKey stuck(scratch.Root(), Path("T"), L"k\x4E2D");
    ASSERT_TRUE(stuck.Made());
    // This confirms what the test rests on: the ANSI enumeration returns "k?" for the middle child
    // and that name does not open. On a system whose code page contains the character, the test
    // stops here.
    ASSERT_EQ(std::vector<zevtest::AnsiName>({{"a", true}, {"k?", false}, {"m", true}}),
              zevtest::AnsiNames(scratch.Root(), Path("T"), false));

    CapturedLog log;
    CRegKey key(scratch.Root(), Path().c_str(), KEY_ALL_ACCESS);
    EXPECT_EQ(RegErr::MoreSubKeys, key.DeleteAllSubKey("T"));
    EXPECT_EQ(RegErr::MoreSubKeys, key.GetLastError(nullptr));
    EXPECT_TRUE(log.Contains("CRegKey::DeleteSubKey 'T'\n"));
    EXPECT_TRUE(log.Contains("++SubKeys\n"));
    // The tree listing gives names in UTF-8, where U+4E2D is the three bytes E4 B8 AD. "a" is gone
    // together with its child "x", so the walk had finished one whole branch before it stopped.
    EXPECT_EQ(std::vector<std::string>({"k\xE4\xB8\xAD", "m"}), zevtest::RegistryTree(scratch.Root(), Path("T")));
}

TEST_F(RegKeyTest, WorksUnderLocalMachine)
{
    // This needs a process that may write under HKEY_LOCAL_MACHINE. The scratch object is declared
    // before the key and so outlives it: the key is closed before the scratch object is destroyed.
    RegScratch machine(HKEY_LOCAL_MACHINE);
    CRegKey key(HKEY_LOCAL_MACHINE, machine.Path().c_str(), KEY_ALL_ACCESS);
    ASSERT_EQ(0, key.GetLastError(nullptr));
    EXPECT_EQ(0, key.CreateSubKey("A\\B\\C"));
    EXPECT_TRUE(machine.KeyExists("A\\B\\C"));
    EXPECT_EQ(0, key.DeleteAllSubKey("A"));
    EXPECT_FALSE(machine.KeyExists("A"));
}

// ------------------------------------------------------------------------------- copying

TEST_F(RegKeyTest, CopyKeyRefusesAnExistingTargetAndAMissingSource)
{
    scratch.SetText("Src", "v", "x");
    scratch.CreateKey("Dst");
    CRegKey key(scratch.Root(), Path().c_str(), KEY_ALL_ACCESS);
    EXPECT_EQ(RegErr::AlreadyExist, key.CopyKey("Src", "Dst"));
    // A refused copy must not merge the source's values into the existing key.
    EXPECT_FALSE(scratch.ValueExists("Dst", "v"));
    key.ClearError();
    EXPECT_EQ(RegErr::NotFound, key.CopyKey("Nope", "New"));
    // A missing source must not leave an empty target behind.
    EXPECT_FALSE(scratch.KeyExists("New"));
    key.ClearError();
    EXPECT_EQ(RegErr::Parameter, key.CopyKey(nullptr, "New"));
}

TEST_F(RegKeyTest, CopyKeyCopiesValuesAndSubkeys)
{
    // The lengths are explicit because a std::string built from a plain literal stops at the first
    // zero: "hello" with its terminator is 6 bytes. The copy is compared byte for byte, so lost
    // terminators, an expanded %windir% or a changed type would show. The entry with the empty
    // name is the key's default value.
    const std::map<std::string, std::pair<DWORD, std::string>> values = {
        {"Text", {REG_SZ, std::string("hello\0", 6)}},
        {"Expand", {REG_EXPAND_SZ, std::string("%windir%\0", 9)}},
        {"Number", {REG_DWORD, Bytes({5, 0, 0, 0})}},
        {"Bin", {REG_BINARY, Bytes({1, 0, 2})}},
        {"List", {REG_MULTI_SZ, MakeMultiSz({"a", "b"})}},
        {"Resources", {REG_RESOURCE_LIST, Bytes({9, 9})}},
        {"", {REG_SZ, std::string("default\0", 8)}},
    };
    for (const auto& v : values) scratch.SetValue("Src", v.first, v.second.first, v.second.second);
    scratch.SetText("Src\\Sub\\Deep", "D", "deep");
    scratch.CreateKey("Src\\Empty");

    CRegKey key(scratch.Root(), Path().c_str(), KEY_ALL_ACCESS);
    EXPECT_EQ(0, key.CopyKey("Src", "Copy"));
    EXPECT_EQ(0, key.GetLastError(nullptr));
    for (const auto& v : values) {
        SCOPED_TRACE(v.first);
        DWORD type = 0;
        std::string bytes;
        ASSERT_TRUE(scratch.QueryValue("Copy", v.first, &type, &bytes));
        EXPECT_EQ(v.second.first, type);
        EXPECT_EQ(v.second.second, bytes);
    }
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(scratch.QueryValue("Copy\\Sub\\Deep", "D", &type, &bytes));
    EXPECT_EQ(std::string("deep\0", 5), bytes);
    // A subkey without values or children has nothing to copy, yet it must exist in the target.
    EXPECT_TRUE(scratch.KeyExists("Copy\\Empty"));
    EXPECT_TRUE(scratch.KeyExists("Src\\Sub\\Deep"));  // the source stays
}

TEST_F(RegKeyTest, RenameKeyMovesTheTree)
{
    scratch.SetText("Old\\Sub", "v", "x");
    scratch.SetNumber("Old", "n", 3);
    scratch.CreateKey("Taken");
    CRegKey key(scratch.Root(), Path().c_str(), KEY_ALL_ACCESS);
    EXPECT_EQ(RegErr::AlreadyExist, key.RenameKey("Old", "Taken"));
    // The rename was refused because of its target, so the source must still be complete, children
    // included.
    EXPECT_TRUE(scratch.KeyExists("Old\\Sub"));
    key.ClearError();
    EXPECT_EQ(0, key.RenameKey("Old", "New"));
    EXPECT_FALSE(scratch.KeyExists("Old"));
    EXPECT_TRUE(scratch.ValueExists("New\\Sub", "v"));
    EXPECT_TRUE(scratch.ValueExists("New", "n"));
}

// CopyKey and RenameKey with the same arguments, so each case runs through both.
struct TreeOperation {
    const char* name;
    std::function<int(CRegKey&, const char*, const char*)> call;
};
const TreeOperation kTreeOperations[] = {
    {"CopyKey", [](CRegKey& key, const char* from, const char* to) { return key.CopyKey(from, to); }},
    {"RenameKey", [](CRegKey& key, const char* from, const char* to) { return key.RenameKey(from, to); }},
};

// A blank old name opens the key itself, and a target at or below the source grows inside the
// tree being copied: either would copy the key into its own child until the path limit.
TEST_F(RegKeyTest, CopyAndRenameRefuseABlankNameAndATargetInsideTheSource)
{
    struct Case {
        const char* oldName;
        const char* newName;
        int code;
        const char* logged;
    };
    // Spaces and tabs alone count as a blank name. The inside test ignores case, as registry names
    // do: "src\SUB\Deeper" lies below "Src". The last case shows that it also works for a source
    // of more than one part.
    const Case cases[] = {
        {"", "Copy", RegErr::Parameter, "ERROR_PARAMETER"},
        {" \t", "Copy", RegErr::Parameter, "ERROR_PARAMETER"},
        {"Src", "", RegErr::Parameter, "ERROR_PARAMETER"},
        {"Src", "Src\\Inside", RegErr::InvalidPath, "ERROR_INVALID_PATH"},
        {"Src", "src\\SUB\\Deeper", RegErr::InvalidPath, "ERROR_INVALID_PATH"},
        {"Src\\Sub", "SRC\\sub\\X", RegErr::InvalidPath, "ERROR_INVALID_PATH"},
    };
    int number = 0;
    for (const TreeOperation& operation : kTreeOperations) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(operation.name) + " '" + c.oldName + "' to '" + c.newName + "'");
            // Each case on a tree of its own, so that one case's junk cannot spoil the next.
            std::string base = "case" + std::to_string(++number);
            scratch.SetText(base + "\\Src", "v", "x");
            scratch.SetText(base + "\\Src\\Sub", "w", "y");
            // The listing covers the whole case tree, so one stray key or value anywhere in it
            // makes the comparison below fail.
            const std::vector<std::string> before = zevtest::RegistryTree(scratch.Root(), Path(base));
            // A new capture for each case keeps the logged error of an earlier case from
            // satisfying the check.
            CapturedLog log;
            CRegKey key(scratch.Root(), Path(base).c_str(), KEY_ALL_ACCESS);
            EXPECT_EQ(c.code, operation.call(key, c.oldName, c.newName));
            EXPECT_EQ(c.code, key.GetLastError(nullptr));
            EXPECT_TRUE(log.Contains(std::string("CRegError::SetLastError() ") + c.logged + "\n"));
            std::vector<std::string> after = zevtest::RegistryTree(scratch.Root(), Path(base));
            EXPECT_EQ(before, after) << "nothing may be written: " << after.size() << " keys and values";
        }
    }
}

// A copy that fails below the first level returns the failure, and the old tree stays whole:
// RenameKey removes it only after a complete copy.
TEST_F(RegKeyTest, CopyAndRenameKeepTheOldTreeWhenANestedCopyFails)
{
    struct Case {
        const char* label;
        const char* target;
        int code;
    };
    // A subkey name that fits below "Src" (in 255 characters) but not below the longer target's
    // name. It is made relative to Src: the system's ANSI calls take no longer paths.
    const std::string longName(245, 'k');
    scratch.SetText("Src", "top", "1");
    {
        HKEY src = nullptr, sub = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(scratch.Root(), Path("Src").c_str(), 0, KEY_ALL_ACCESS, &src));
        // The name is passed relative to the open source key, so the call does not see the full
        // path, which would be too long for it.
        LONG made = RegCreateKeyExA(src, longName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
        // The length 2 counts the "x" and its terminating zero.
        if (made == ERROR_SUCCESS) made = RegSetValueExA(sub, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
        if (sub) RegCloseKey(sub);
        RegCloseKey(src);
        // The outcome is asserted after both keys are closed; sub is still null if the creation
        // failed.
        ASSERT_EQ(ERROR_SUCCESS, made);
    }
    // Below "Src" the path takes 3 + 1 + 245 = 249 characters and fits into 255. Below
    // "LongerTarget" it takes 12 + 1 + 245 = 258 and does not, so the copy fails at the subkey
    // after the first level has been entered.
    const Case pathLimit = {"a path over the limit", "LongerTarget", RegErr::LessMemAlloc};
    // A value whose name the ANSI calls cannot give back: the enumeration names it, but no
    // value of that name exists.
    scratch.SetText("Src2\\Inner", "a", "1");
    ASSERT_TRUE(zevtest::SetWideNamedText(scratch.Root(), Path("Src2\\Inner"), L"z\x4E2D", "x"));
    ASSERT_EQ(std::vector<zevtest::AnsiName>({{"a", true}, {"z?", false}}),
              zevtest::AnsiNames(scratch.Root(), Path("Src2\\Inner"), true));
    // The unreadable value sits one level down, in "Inner", so its error has to travel up out of
    // the nested copy to reach the caller.
    const Case unreadableValue = {"a value name outside the code page", "Target2", RegErr::NotFound};

    for (const TreeOperation& operation : kTreeOperations) {
        // Both operations run on the same two sources. That works because neither a copy nor a
        // failed rename may change them, which the comparison in each round confirms.
        for (const std::pair<const char*, Case>& source : {std::make_pair("Src", pathLimit),
                                                            std::make_pair("Src2", unreadableValue)}) {
            const Case& c = source.second;
            SCOPED_TRACE(std::string(operation.name) + ": " + c.label);
            const std::vector<std::string> before = zevtest::RegistryTree(scratch.Root(), Path(source.first));
            // Without this check a source missing from the start would pass, since an empty
            // listing equals another empty listing.
            ASSERT_FALSE(before.empty());
            CRegKey key(scratch.Root(), Path().c_str(), KEY_ALL_ACCESS);
            EXPECT_EQ(c.code, operation.call(key, source.first, c.target));
            EXPECT_EQ(before, zevtest::RegistryTree(scratch.Root(), Path(source.first)));
            // The failed copy can leave part of the target behind. It is removed because the next
            // operation uses the same target name and would otherwise stop at AlreadyExist, short
            // of the failure meant here.
            zevtest::DeleteRegistryTree(scratch.Root(), Path(c.target));
        }
    }
}

TEST_F(RegKeyTest, CopyValueKeepsTypeAndSizeAndRefusesAnExistingTarget)
{
    // The zeros at both ends would get lost if the data were handled as text or its length taken
    // from a terminator.
    scratch.SetValue("", "A", REG_BINARY, Bytes({0, 1, 0}));
    scratch.SetText("", "B", "keep");
    CRegKey key(scratch.Root(), Path().c_str(), KEY_ALL_ACCESS);
    // An existing target value is reported as Access, whereas CopyKey reports an existing target
    // key as AlreadyExist.
    EXPECT_EQ(RegErr::Access, key.CopyValue("A", "B"));
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(scratch.QueryValue("", "B", &type, &bytes));
    EXPECT_EQ(std::string("keep\0", 5), bytes);
    key.ClearError();
    EXPECT_EQ(RegErr::NotFound, key.CopyValue("Missing", "C"));
    key.ClearError();
    EXPECT_EQ(0, key.CopyValue("A", "C"));
    ASSERT_TRUE(scratch.QueryValue("", "C", &type, &bytes));
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), type);
    EXPECT_EQ(Bytes({0, 1, 0}), bytes);

    scratch.CreateKey("Other");
    CRegKey other(scratch.Root(), Path("Other").c_str(), KEY_ALL_ACCESS);
    // Source and target may share a name when a different key is passed as the third argument.
    // Without that argument the copy stays in the same key.
    EXPECT_EQ(0, key.CopyValue("A", "A", &other));
    EXPECT_TRUE(scratch.ValueExists("Other", "A"));
}

TEST_F(RegKeyTest, RenameValueMovesAndKeepsTheOldOneWhenTheCopyFails)
{
    scratch.SetNumber("", "Old", 7);
    scratch.SetNumber("", "Taken", 1);
    CRegKey key(scratch.Root(), Path().c_str(), KEY_ALL_ACCESS);
    EXPECT_EQ(RegErr::Access, key.RenameValue("Old", "Taken"));
    EXPECT_TRUE(scratch.ValueExists("", "Old"));
    key.ClearError();
    EXPECT_EQ(0, key.RenameValue("Old", "New"));
    EXPECT_FALSE(scratch.ValueExists("", "Old"));
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(scratch.QueryValue("", "New", &type, &bytes));
    // A number is stored with its lowest byte first, so 7 reads back as 7, 0, 0, 0.
    EXPECT_EQ(Bytes({7, 0, 0, 0}), bytes);

    // A target key that cannot be written: the copy fails and the old value stays.
    scratch.CreateKey("ReadOnly");
    // The rights of a handle are fixed when it is opened, so writing through this one fails even
    // though the account may write to the key.
    CRegKey readOnly(scratch.Root(), Path("ReadOnly").c_str(), KEY_READ);
    // The check asks for a failure and leaves open which code it is; what counts is that the old
    // value is not deleted afterwards.
    EXPECT_NE(0, key.RenameValue("New", "New", &readOnly));
    EXPECT_TRUE(scratch.ValueExists("", "New"));
    EXPECT_FALSE(scratch.ValueExists("ReadOnly", "New"));
}

TEST_F(RegKeyTest, DeleteValue)
{
    scratch.SetText("", "v", "x");
    CRegKey key(scratch.Root(), Path().c_str(), KEY_ALL_ACCESS);
    EXPECT_EQ(0, key.DeleteValue("v"));
    EXPECT_FALSE(scratch.ValueExists("", "v"));
    EXPECT_EQ(RegErr::InvalidPath, key.DeleteValue("v"));  // the system's "file not found"
}

// -------------------------------------------------------------------------- existence

TEST_F(RegKeyTest, ExistenceTests)
{
    scratch.SetText("Sub", "v", "x");
    CRegKey key(scratch.Root(), Path().c_str(), KEY_ALL_ACCESS);
    EXPECT_TRUE(key.DoesSubKeyExist("Sub"));
    EXPECT_FALSE(key.DoesSubKeyExist("Nope"));
    EXPECT_TRUE(key.Exist());
    CRegKey sub(scratch.Root(), Path("Sub").c_str(), KEY_READ);
    EXPECT_TRUE(sub.DoesValueExist("v"));
    EXPECT_FALSE(sub.DoesValueExist("w"));
    // The null name records Parameter, which is left pending for the next check: "v" was found a
    // moment ago and is now reported as absent. Callers must look at the error before they trust a
    // false.
    EXPECT_FALSE(sub.DoesValueExist(nullptr));
    EXPECT_EQ(RegErr::Parameter, sub.GetLastError(nullptr));
    // A pending error is not an answer "exists"; Exist does not look at it.
    EXPECT_FALSE(sub.DoesValueExist("v"));
    // SetLastError plants a pending error without a failing operation, to show the difference
    // between DoesSubKeyExist and Exist on the same key.
    key.SetLastError(RegErr::NoItem);
    EXPECT_FALSE(key.DoesSubKeyExist("Sub"));
    EXPECT_TRUE(key.Exist());
}

// ------------------------------------------------------------------------------ searches

TEST_F(RegKeyTest, FindValueForAMissingNameLeavesNoItemPending)
{
    scratch.SetText("", "Alpha", "x");
    scratch.SetText("", "Beta", "y");
    CRegKey key(scratch.Root(), Path().c_str(), KEY_ALL_ACCESS);
    // The second argument asks for exact case. With false "alpha" finds "Alpha"; further down the
    // same name with true does not.
    EXPECT_TRUE(key.FindValue("alpha", false));
    EXPECT_EQ(0, key.GetLastError(nullptr));
    // A search without a result is recorded as an error, so a caller who wants to go on with this
    // key has to clear it even if the absence was expected.
    EXPECT_FALSE(key.FindValue("Missing", false));
    EXPECT_EQ(RegErr::NoItem, key.GetLastError(nullptr));
    EXPECT_EQ(RegErr::NoItem, key.DeleteValue("Alpha"));  // refused until cleared
    EXPECT_TRUE(scratch.ValueExists("", "Alpha"));
    key.ClearError();
    EXPECT_FALSE(key.FindValue("alpha", true));
    key.ClearError();
    EXPECT_TRUE(key.FindValue("Beta", true));
    // This works without a ClearError because the successful search before it left nothing
    // pending.
    EXPECT_EQ(0, key.DeleteValue("Alpha"));
}

TEST_F(RegKeyTest, FindSubKeyAndTheLengthLimitOfSearchedNames)
{
    CapturedLog log;
    scratch.CreateKey("Alpha");
    CRegKey key(scratch.Root(), Path().c_str(), KEY_ALL_ACCESS);
    EXPECT_TRUE(key.FindSubKey("ALPHA", false));
    // A name of 255 characters is the longest accepted. It is really searched for and ends with
    // NoItem, while one more character is refused as LessMemAlloc.
    EXPECT_FALSE(key.FindSubKey(std::string(255, 'a').c_str(), false));
    EXPECT_EQ(RegErr::NoItem, key.GetLastError(nullptr));
    key.ClearError();
    std::string tooLong(256, 'a');
    EXPECT_FALSE(key.FindSubKey(tooLong.c_str(), false));
    EXPECT_EQ(RegErr::LessMemAlloc, key.GetLastError(nullptr));
    // The log's line buffer (255 characters) cuts the line before its end.
    EXPECT_TRUE(log.Contains("\n'" + std::string(200, 'a')));
    key.Reset();
    EXPECT_FALSE(key.FindValue(tooLong.c_str(), true));
    EXPECT_EQ(RegErr::LessMemAlloc, key.GetLastError(nullptr));
    key.Reset();
    // Here the long text is the data searched for and not a name, and it is held to the same
    // limit.
    EXPECT_FALSE(key.FindValueInAllSubKeys("Manu", tooLong.c_str(), false));
    EXPECT_EQ(RegErr::LessMemAlloc, key.GetLastError(nullptr));
    key.Reset();
    EXPECT_FALSE(key.FindKeyInAllSubKeys(nullptr, false));
    EXPECT_EQ(RegErr::Parameter, key.GetLastError(nullptr));
}

TEST_F(RegKeyTest, FindValueInAllSubKeysTellsWhereItFound)
{
    CapturedLog log;
    scratch.SetText("A", "Manu", "other");
    scratch.SetText("A\\B", "Manu", "XABCY");
    scratch.SetNumber("C", "Manu", 5);  // another type: skipped
    scratch.CreateKey("D\\E");
    CRegKey key(scratch.Root(), Path().c_str(), KEY_READ);
    // The data is matched as a part of the text and without regard to case: "abc" is found inside
    // "XABCY". "A" has the value too, but with other text, so the search must go on into its
    // subkey.
    EXPECT_TRUE(key.FindValueInAllSubKeys("Manu", "abc", false));
    // The found path includes the path of the searched key itself, not just the part below it.
    EXPECT_STREQ(Path("A\\B").c_str(), key.GetFoundPath());
    EXPECT_TRUE(log.Contains("1 found:TRUE  SubKey:0\n"));
    EXPECT_TRUE(log.Contains("2 found:TRUE\n"));

    EXPECT_FALSE(key.FindValueInAllSubKeys("Manu", "zzz", false));
    // A search without a result empties the found path, so the place of the earlier match cannot
    // be mistaken for a new one.
    EXPECT_STREQ("", key.GetFoundPath());
    EXPECT_TRUE(log.Contains("3 found:FALSE\n"));
    EXPECT_TRUE(log.Contains("Type mismatch ignore search\n"));
    key.Reset();

    scratch.SetText("", "Manu", "abc here");  // found in the key itself
    // The subkey match still exists, but the key's own values are looked at first. The exact-case
    // argument does not apply to the data here: "ABC" with true still matches "abc here".
    EXPECT_TRUE(key.FindValueInAllSubKeys("Manu", "ABC", true));
    EXPECT_STREQ(Path().c_str(), key.GetFoundPath());
    // The number logged is the count of subkeys of the key where the match was made. The scratch
    // key has three, A, C and D, and A\B above had none.
    EXPECT_TRUE(log.Contains("1 found:TRUE  SubKey:3\n"));
}

TEST_F(RegKeyTest, FindKeyInAllSubKeys)
{
    CapturedLog log;
    scratch.CreateKey("A\\B\\Target");
    scratch.CreateKey("C");
    CRegKey key(scratch.Root(), Path().c_str(), KEY_READ);
    // The match lies three levels down and differs in case. The last check of this test repeats
    // the search with exact case and finds nothing.
    EXPECT_TRUE(key.FindKeyInAllSubKeys("target", false));
    key.Reset();
    EXPECT_FALSE(key.FindKeyInAllSubKeys("Nowhere", false));
    EXPECT_TRUE(log.Contains("keine SubKeys mehr"));
    key.Reset();
    EXPECT_FALSE(key.FindKeyInAllSubKeys("target", true));
}

TEST_F(RegKeyTest, FindDataInValueInItsThreeForms)
{
    CapturedLog log;
    scratch.SetValue("", "Bin", REG_BINARY, Bytes({1, 1, 2}));
    scratch.SetNumber("", "Num", 5);
    scratch.SetText("", "Text", "XABCY");
    CRegKey key(scratch.Root(), Path().c_str(), KEY_READ);
    const BYTE oneTwo[] = {1, 2}, twoOne[] = {2, 1};
    // The bytes 1, 1, 2 start with a false match: the first 1 fits but is followed by another 1.
    // The search must start again at the second byte to find 1, 2 there.
    EXPECT_TRUE(key.FindDataInValue("Bin", oneTwo, 2));
    EXPECT_FALSE(key.FindDataInValue("Bin", twoOne, 2));
    // A value of another type is simply no match for the form used; it is not an error.
    EXPECT_FALSE(key.FindDataInValue("Num", oneTwo, 2));
    EXPECT_TRUE(key.FindDataInValue("Num", 5L));
    EXPECT_FALSE(key.FindDataInValue("Num", 6L));
    EXPECT_FALSE(key.FindDataInValue("Bin", 5L));
    EXPECT_TRUE(key.FindDataInValue("Text", "abc"));
    EXPECT_FALSE(key.FindDataInValue("Text", "abd"));
    EXPECT_FALSE(key.FindDataInValue("Num", "5"));
    EXPECT_FALSE(key.FindDataInValue("Missing", "a"));
    // None of the misses above has left an error, not even the one for a missing value. FindValue
    // differs here, as it records NoItem.
    EXPECT_EQ(0, key.GetLastError(nullptr));
    EXPECT_TRUE(log.Contains("CRegKey::FindDataInValue bin 'Bin'\nTRUE\n"));
    EXPECT_TRUE(log.Contains("CRegKey::FindDataInValue long 'Num',5\nTRUE\n"));
    EXPECT_TRUE(log.Contains("CRegKey::FindDataInValue char 'Text','abc' \nTRUE\n"));
    EXPECT_TRUE(log.Contains("CRegKey::FindDataInValue char 'Num','5' \nType mismatch ignore search\n"));
    // Blank search text is refused as a bad argument and, unlike the misses, does leave an error.
    EXPECT_FALSE(key.FindDataInValue("Text", " "));
    EXPECT_EQ(RegErr::Parameter, key.GetLastError(nullptr));
}

// --------------------------------------------------------------------------- enumeration

TEST_F(RegKeyTest, ValueEnumerationMakesObjectsOfTheRightType)
{
    CapturedLog log;
    scratch.SetText("", "S", "x");
    scratch.SetValue("", "E", REG_EXPAND_SZ, std::string("%a%\0", 4));
    scratch.SetValue("", "B", REG_BINARY, Bytes({1}));
    scratch.SetNumber("", "D", 4);
    scratch.SetValue("", "M", REG_MULTI_SZ, MakeMultiSz({"m"}));
    // No value class exists for this type, so GetCurrentValue has to fail on it without ending the
    // walk.
    scratch.SetValue("", "R", REG_RESOURCE_LIST, Bytes({8}));
    CRegKey key(scratch.Root(), Path().c_str(), KEY_READ);
    EXPECT_EQ(6u, key.GetNumOfValues());
    // GetNextValue continues a walk and does not begin one, so without GetFirstValue it returns
    // null and records NoGetFirst.
    EXPECT_EQ(nullptr, key.GetNextValue());
    EXPECT_EQ(RegErr::NoGetFirst, key.GetLastError(nullptr));
    key.Reset();

    std::map<std::string, std::string> kinds;
    for (const char* name = key.GetFirstValue(); name; name = key.GetNextValue()) {
        // IsLastValue stays false even on the final value. It turns true after GetNextValue has
        // run past the end, so it cannot be used to look ahead.
        EXPECT_FALSE(key.IsLastValue());
        CRegValue* value = nullptr;
        int result = key.GetCurrentValue(&value);
        // The first cast that succeeds names the kind. "expand" in the expected map therefore also
        // shows that CRegExpandSzValue does not derive from CRegSzValue, since "sz" would win
        // otherwise.
        std::string kind = result ? "error " + std::to_string(result)
                         : dynamic_cast<CRegSzValue*>(value) ? "sz"
                         : dynamic_cast<CRegExpandSzValue*>(value) ? "expand"
                         : dynamic_cast<CRegBinaryValue*>(value) ? "binary"
                         : dynamic_cast<CRegDwordValue*>(value) ? "dword"
                         : dynamic_cast<CRegMultiSzValue*>(value) ? "multi" : "?";
        if (value) {
            EXPECT_STREQ(name, value->GetName());
            EXPECT_EQ(0, value->GetLastError(nullptr));
        }
        kinds[name] = kind;
        // The caller owns the object and must delete it. For the resource list the pointer is
        // still null, and delete then does nothing.
        delete value;
        key.ClearError();  // the 9 of the resource list
    }
    EXPECT_EQ((std::map<std::string, std::string>{{"S", "sz"}, {"E", "expand"}, {"B", "binary"}, {"D", "dword"},
                                                   {"M", "multi"}, {"R", "error 9"}}),
              kinds);
    EXPECT_TRUE(log.Contains("Type REG_RESOURCE_LIST\n"));
    // The value walk logs each further name plainly; "next:" belongs to the subkey walk.
    EXPECT_TRUE(log.Contains("CRegKey::GetNextValue\nCount 1\n'"));
    EXPECT_FALSE(log.Contains("next:'"));
    // Reaching the end counts as an error too, so the key refuses further work until NoItem is
    // cleared.
    EXPECT_EQ(RegErr::NoItem, key.GetLastError(nullptr));
    EXPECT_TRUE(key.IsLastValue());
    key.Reset();
    EXPECT_FALSE(key.IsLastValue());  // no walk started
    EXPECT_EQ(RegErr::NoGetFirst, key.GetLastError(nullptr));
    key.Reset();
    EXPECT_EQ(RegErr::Parameter, key.GetCurrentValue(nullptr));
}

TEST_F(RegKeyTest, SubKeyEnumerationOpensTheCurrentSubKey)
{
    CapturedLog log;
    scratch.SetText("K1", "v", "1");
    scratch.SetText("K2", "v", "2");
    CRegKey key(scratch.Root(), Path().c_str(), KEY_READ);
    EXPECT_EQ(2u, key.GetNumOfSubKeys());
    CRegKey* sub = nullptr;
    // As with values, there is no current subkey before GetFirstSubKey; the output pointer stays
    // null.
    EXPECT_EQ(RegErr::NoGetFirst, key.GetCurrentKey(&sub));
    EXPECT_EQ(nullptr, sub);
    key.Reset();
    // Names are gathered in a set, so the test does not depend on the order in which the system
    // lists them.
    std::set<std::string> names;
    for (const char* name = key.GetFirstSubKey(); name; name = key.GetNextSubKey()) {
        EXPECT_FALSE(key.IsLastSubKey());
        ASSERT_EQ(0, key.GetCurrentKey(&sub));
        ASSERT_NE(nullptr, sub);
        EXPECT_EQ(0, sub->GetLastError(nullptr));
        // The new key keeps the bare name, relative to the key it was reached from, and not the
        // full path.
        EXPECT_STREQ(name, sub->GetPath());
        // It is opened with the same access as its parent, here KEY_READ.
        EXPECT_EQ(static_cast<REGSAM>(KEY_READ), sub->GetAccess());
        EXPECT_TRUE(sub->DoesValueExist("v"));
        // Each GetCurrentKey call makes a new object that belongs to the caller, so it is deleted
        // before the pointer is used again.
        delete sub;
        names.insert(name);
    }
    EXPECT_EQ(std::set<std::string>({"K1", "K2"}), names);
    EXPECT_TRUE(log.Contains("next:'K"));
    EXPECT_TRUE(key.IsLastSubKey());
    EXPECT_EQ(RegErr::NoItem, key.GetLastError(nullptr));

    CRegKey leaf(scratch.Root(), Path("K1").c_str(), KEY_READ);
    // A key without subkeys gives null and NoItem at the first call, the same end state as a
    // finished walk.
    EXPECT_EQ(nullptr, leaf.GetFirstSubKey());
    EXPECT_EQ(RegErr::NoItem, leaf.GetLastError(nullptr));
    EXPECT_TRUE(log.Contains("CRegKey::GetFirstSubKey \nCRegError::SetLastError() ERROR_NO_ITEM\n'NULL'\n"));
}

// ------------------------------------------------------------------------------- helpers

TEST_F(RegKeyTest, JoinPathAndItsLimit)
{
    CRegKey key(scratch.Root(), Path().c_str(), KEY_READ);
    // A null joined means that the loop builds the expected path itself. The sizes test the limit
    // from both sides: 250 + 1 + 4 = 255 characters fit and 251 + 1 + 4 = 256 do not. With an
    // empty second part the backslash still counts, so 255 + 1 = 256 fails as well. A backslash
    // already there is not doubled, and an empty first part adds none.
    struct Case { std::string a, b; const char* joined; } cases[] = {
        {"a", "b", "a\\b"},
        {"a\\", "b", "a\\b"},
        {"", "b", "b"},
        {"a", "", "a\\"},
        {"a\\", "", "a\\"},
        {std::string(250, 'x'), "abcd", nullptr},  // 255 characters fit
        {std::string(251, 'x'), "abcd", nullptr},  // 256 do not
        {std::string(255, 'x'), "", nullptr},
        {std::string(400, 'x'), std::string(400, 'y'), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.size());
        // LessMemAlloc from one case would otherwise still be pending in the next and spoil its
        // check for 0.
        key.Reset();
        const char* joined = key.JoinPath(c.a.c_str(), c.b.c_str());
        std::string expected = c.joined ? c.joined : c.a + "\\" + c.b;
        if (expected.size() < 256) {
            ASSERT_NE(nullptr, joined);
            EXPECT_EQ(expected, joined);
            EXPECT_EQ(0, key.GetLastError(nullptr));
        } else {
            EXPECT_EQ(nullptr, joined);
            EXPECT_EQ(RegErr::LessMemAlloc, key.GetLastError(nullptr));
        }
    }
}

TEST_F(RegKeyTest, UpdateAndFlush)
{
    CapturedLog log;
    CRegKey key(scratch.Root(), Path().c_str(), KEY_ALL_ACCESS);
    EXPECT_EQ(0, key.Update());
    EXPECT_EQ(0, key.Flush());
    EXPECT_TRUE(log.Contains("CRegKey::Update\n"));
    EXPECT_TRUE(log.Contains("CRegKey::Flush\n"));
}

// ------------------------------------------------------------------------------- rights

// A key whose access list refuses everybody: opening it repairs the list, and the second
// attempt opens it (Wine lets the owner change the list of a key it cannot read).
TEST_F(RegKeyTest, AccessDeniedAtOpeningRepairsTheRights)
{
    scratch.SetText("Locked", "v", "x");
    SetAccessList(scratch.Root(), Path("Locked"), {});
    HKEY probe = nullptr;
    ASSERT_EQ(ERROR_ACCESS_DENIED, RegOpenKeyExA(scratch.Root(), Path("Locked").c_str(), 0, KEY_READ, &probe));

    OwnKeys own(scratch.Root(), Path());
    CapturedLog log;
    CRegKey key(scratch.Root(), Path("Locked").c_str(), KEY_READ);
    EXPECT_TRUE(log.Contains("CRegKey::Open \nfirst chance access denied\nCRegKey::ChangeRights \nTRUE, "));
    EXPECT_FALSE(log.Contains("Cannot change rights"));
    EXPECT_FALSE(log.Contains("no way"));
    EXPECT_EQ(0, key.GetLastError(nullptr));
    EXPECT_TRUE(key.DoesValueExist("v"));

    std::vector<AllowEntry> entries = AllowEntries(scratch.Root(), Path("Locked"));
    std::sort(entries.begin(), entries.end());
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("S-1-5-32-544", entries[0].sid);
    EXPECT_EQ(static_cast<ACCESS_MASK>(KEY_ALL_ACCESS), entries[0].mask);
    EXPECT_EQ("S-1-5-4", entries[1].sid);
    EXPECT_EQ(static_cast<ACCESS_MASK>(KEY_READ), entries[1].mask);
}

// The access list of a key that is not the product's own (the system's, another program's) is
// never rewritten: the refusal stands, also for a key opened below an own one, also when no
// key is the product's own; the key opened through an own key's handle keeps where it lies.
TEST_F(RegKeyTest, AccessDeniedOfAKeyThatIsNotTheProductsOwnStands)
{
    scratch.SetText("Theirs\\Locked", "v", "x");
    scratch.SetText("Ours\\Locked", "v", "x");
    const std::vector<AllowEntry> readOnly = {{"S-1-5-18", KEY_READ, 0}};
    for (const char* sub : {"Theirs\\Locked", "Ours\\Locked"}) SetAccessList(scratch.Root(), Path(sub), readOnly);
    struct Case {
        const char* what;
        bool ownTest;
        const char* opened;  // below the scratch key, opened directly or below "Ours" / "Theirs"
        bool throughParent;
        bool repaired;
    };
    const Case cases[] = {
        {"another key", true, "Theirs\\Locked", false, false},
        {"another key through its parent", true, "Theirs\\Locked", true, false},
        {"no key is the product's", false, "Ours\\Locked", false, false},
        {"an own key through its parent", true, "Ours\\Locked", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetAccessList(scratch.Root(), Path(c.opened), readOnly);
        std::unique_ptr<OwnKeys> own;
        if (c.ownTest) own.reset(new OwnKeys(scratch.Root(), Path("Ours")));
        CapturedLog log;
        int error = 0;
        if (c.throughParent) {
            std::string parent = std::string(c.opened).substr(0, std::string(c.opened).find('\\'));
            CRegKey top(scratch.Root(), Path(parent).c_str(), KEY_ALL_ACCESS);
            ASSERT_EQ(0, top.GetLastError(nullptr));
            ASSERT_NE(nullptr, top.GetFirstSubKey());
            CRegKey* sub = nullptr;
            ASSERT_EQ(0, top.GetCurrentKey(&sub));
            error = sub->GetLastError(nullptr);
            delete sub;
        } else {
            CRegKey key(scratch.Root(), Path(c.opened).c_str(), KEY_ALL_ACCESS);
            error = key.GetLastError(nullptr);
        }
        EXPECT_TRUE(log.Contains("first chance access denied\nCRegKey::ChangeRights \n"));
        std::vector<AllowEntry> entries = AllowEntries(scratch.Root(), Path(c.opened));
        if (c.repaired) {
            EXPECT_EQ(0, error);
            EXPECT_EQ(2u, entries.size());
            continue;
        }
        EXPECT_EQ(RegErr::Access, error);
        EXPECT_TRUE(log.Contains("kein eigener Schl\xfcssel: '" + Path(c.opened) + "'"));
        EXPECT_TRUE(log.Contains("Cannot change rights"));
        ASSERT_EQ(1u, entries.size()) << "the access list was rewritten";
        EXPECT_EQ("S-1-5-18", entries[0].sid);
        EXPECT_EQ(static_cast<ACCESS_MASK>(KEY_READ), entries[0].mask);
    }
}

// ------------------------------------------------------------------------------- handles

TEST_F(RegKeyTest, EveryKeyOpenedIsClosedAgain)
{
    long before = zevtest::CountProcessHandles();
    ASSERT_GT(before, 0) << "the handle count is not available";
    {
        HKEY leaked = nullptr;  // the count sees one more open key
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(scratch.Root(), Path().c_str(), 0, KEY_READ, &leaked));
        EXPECT_EQ(before + 1, zevtest::CountProcessHandles());
        RegCloseKey(leaked);
        ASSERT_EQ(before, zevtest::CountProcessHandles());
    }

    scratch.SetText("Src\\A\\B", "Manu", "XABCY");
    scratch.SetValue("Src", "List", REG_MULTI_SZ, MakeMultiSz({"a", "b", "c"}));
    scratch.SetNumber("Src", "N", 1);
    scratch.SetValue("Src", "R", REG_RESOURCE_LIST, Bytes({1}));
    scratch.CreateKey("Locked");
    SetAccessList(scratch.Root(), Path("Locked"), {});
    OwnKeys own(scratch.Root(), Path());  // the locked key's rights are repaired
    long prepared = zevtest::CountProcessHandles();
    {
        CRegKey key(scratch.Root(), Path().c_str(), KEY_ALL_ACCESS);
        EXPECT_EQ(0, key.CreateSubKey("X\\Y\\Z"));
        EXPECT_EQ(0, key.CopyKey("Src", "Copy"));
        EXPECT_EQ(0, key.RenameKey("Copy", "Moved"));
        EXPECT_EQ(RegErr::MoreSubKeys, key.DeleteSubKey("X"));
        key.ClearError();
        EXPECT_TRUE(key.FindValueInAllSubKeys("Manu", "abc", false));
        EXPECT_TRUE(key.FindKeyInAllSubKeys("B", false));
        key.Reset();
        EXPECT_EQ(0, key.DeleteAllSubKey("X"));
        EXPECT_EQ(RegErr::AlreadyExist, key.CopyKey("Src", "Moved"));
        key.Reset();

        CRegKey src(scratch.Root(), Path("Src").c_str(), KEY_ALL_ACCESS);
        for (const char* name = src.GetFirstValue(); name; name = src.GetNextValue()) {
            CRegValue* value = nullptr;
            src.GetCurrentValue(&value);
            delete value;
            src.ClearError();
        }
        src.Reset();
        for (const char* name = src.GetFirstSubKey(); name; name = src.GetNextSubKey()) {
            CRegKey* sub = nullptr;
            src.GetCurrentKey(&sub);
            delete sub;
        }
        src.Reset();
        EXPECT_EQ(0, src.CopyValue("N", "N2"));
        EXPECT_EQ(0, src.RenameValue("N2", "N3"));
        CRegMultiSzValue list(src.GetHandle(), "List");
        EXPECT_EQ(0, list.InsertBefore("x", "c", true));
        EXPECT_TRUE(src.DoesSubKeyExist("A"));
        EXPECT_TRUE(src.Exist());

        CRegKey missing(scratch.Root(), Path("Missing").c_str(), KEY_READ);
        EXPECT_EQ(RegErr::InvalidPath, missing.GetLastError(nullptr));
        CRegKey locked(scratch.Root(), Path("Locked").c_str(), KEY_READ);
        EXPECT_EQ(0, locked.GetLastError(nullptr));
    }
    EXPECT_EQ(prepared, zevtest::CountProcessHandles());
}

}  // namespace
