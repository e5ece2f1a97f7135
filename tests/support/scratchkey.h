#pragma once
// Registry fixtures below HKEY_LOCAL_MACHINE: a private scratch key per test, keys of fixed
// paths (the paths the message table names) that a test needs for a while, and direct Win32
// access to values, so that tests set up and inspect the registry without the code under test.

#include <windows.h>

#include <string>

namespace zevtest {

// The root of all scratch keys, below HKEY_LOCAL_MACHINE.
extern const char* const kScratchRoot;  // "SOFTWARE\\ZEVTest"

// Whether path below HKLM exists (also when it refuses to be opened).
bool RegKeyPresent(const std::string& path);

// One value as the registry holds it.
struct RawValue {
    bool exists = false;
    DWORD type = 0;
    std::string bytes;
};
// The value name of path below HKLM; exists is false when it cannot be read.
RawValue QueryRawValue(const std::string& path, const std::string& name);
// Creates the key when needed and writes the value; true on success.
bool SetRawValue(const std::string& path, const std::string& name, DWORD type, const std::string& bytes);
bool SetDwordValue(const std::string& path, const std::string& name, DWORD number);
// A text value with its terminating zero (REG_SZ unless another type is given).
bool SetTextValue(const std::string& path, const std::string& name, const std::string& text,
                  DWORD type = REG_SZ);
// Deletes the value when it is there.
void DeleteRawValue(const std::string& path, const std::string& name);
// The bytes of a DWORD, least significant first.
std::string DwordBytes(DWORD number);

// HKLM\SOFTWARE\ZEVTest\<suite>.<test>: removed, then created; removed again at the end (and
// the root too when nothing else is left in it).
class ScratchKey {
public:
    ScratchKey();
    ~ScratchKey();
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string Path(const std::string& sub) const { return m_Path + "\\" + sub; }

private:
    std::string m_Path;
};

// A key of a fixed path below HKLM for the life of the object. A key of that path that is
// already there is moved aside (copied below the scratch root and removed) and put back at the
// end, so the test sees only what it makes; parents that were missing are created and removed
// again. With create false the key is left absent.
class FixedKey {
public:
    explicit FixedKey(const std::string& path, bool create = true);
    ~FixedKey();
    FixedKey(const FixedKey&) = delete;
    FixedKey& operator=(const FixedKey&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string Path(const std::string& sub) const { return m_Path + "\\" + sub; }

private:
    std::string m_Path;
    std::string m_AsidePath;       // where the earlier key waits, or ""
    std::string m_OutermostMade;   // the first parent this object created, or ""
};

}  // namespace zevtest
