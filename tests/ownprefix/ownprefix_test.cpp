// The tests of this program each run in a prefix of their own, copied from the template: what
// one of them leaves in the system directory or the registry, the next one does not see.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

const char kMarkerFile[] = "C:\\windows\\system32\\zev-ownprefix-marker.txt";
const char kMarkerKey[] = "Software\\ZEV-OwnPrefixMarker";

// Finds no marker of an earlier test, then leaves both markers behind.
void ExpectNoMarkerThenLeaveOne()
{
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(kMarkerFile)) << "a test before left its file here";
    HKEY key = nullptr;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMarkerKey, 0, KEY_READ, &key))
        << "a test before left its key here";
    if (key) RegCloseKey(key);

    HANDLE file = CreateFileA(kMarkerFile, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMarkerKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
    RegCloseKey(key);
}

TEST(OwnPrefix, FirstTestLeavesMarkers) { ExpectNoMarkerThenLeaveOne(); }
TEST(OwnPrefix, SecondTestFindsNoneOfThem) { ExpectNoMarkerThenLeaveOne(); }

// The copy is a prefix of its own, not the shared one of the other test programs.
TEST(OwnPrefix, IsNotTheSharedPrefix)
{
    char prefix[MAX_PATH] = "";
    ASSERT_NE(0u, GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix));
    EXPECT_NE(std::string::npos, std::string(prefix).find("/wineprefix-own/prefix.")) << prefix;
}

}  // namespace
