/*
 * Writes the registry entries of an already installed controller for the lifetime of one object.
 * The constructor first notes which keys are missing, then creates and fills them; the destructor
 * deletes from the noted keys down, leaving keys that were there before.
 */
#include "installedcontroller.h"

#include <windows.h>

#include <initializer_list>

#include "support/regscratch.h"

namespace zevtest {

namespace {

const char* const kSoftKey = "SOFTWARE\\ZEV\\ISDN\\1";
const char* const kDriverKey = "SYSTEM\\CurrentControlSet\\Services\\r3cbase";
const char* const kParametersKey = "SYSTEM\\CurrentControlSet\\Services\\r3cbase\\Parameters\\1";

// The first key of a chain (each below the one before) that does not exist yet: "" for none.
std::string FirstMissing(std::initializer_list<std::string> chain)
{
    // With only SOFTWARE\ZEV present, the software chain yields SOFTWARE\ZEV\ISDN; deleting that
    // one tree later also removes the keys below it.
    for (const std::string& path : chain) {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return path;
        RegCloseKey(key);
    }
    return "";
}

// Opens but never creates the key, and returns silently if that fails, so the key must exist
// first.
void SetText(const std::string& path, const char* name, const std::string& text)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    // The size includes the terminating null, as REG_SZ requires: 5 bytes for "DSS1".
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

void SetNumber(const std::string& path, const char* name, DWORD number)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(key);
}

}  // namespace

// Both lookups must run before the body creates keys; afterwards nothing would appear missing and
// nothing would be removed.
InstalledController::InstalledController(const std::string& installPath)
    : m_SoftCreated(FirstMissing({"SOFTWARE\\ZEV", "SOFTWARE\\ZEV\\ISDN", kSoftKey, std::string(kSoftKey) + "\\1"})),
      m_DriverCreated(FirstMissing({kDriverKey, std::string(kDriverKey) + "\\Parameters", kParametersKey}))
{
    zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, std::string(kSoftKey) + "\\1");
    SetText(kSoftKey, "Manufacturer", "ZEV ISDN Controller Software");
    SetText(kSoftKey, "DriverName", "r3cbase");
    SetText(kSoftKey, "InstallPath", installPath);
    SetText(std::string(kSoftKey) + "\\1", "Protocol", "DSS1");
    zevtest::CreateRegistryKey(HKEY_LOCAL_MACHINE, kParametersKey);
    SetText(kParametersKey, "CardName", "R3at");
    // The wizard walks expect address 150 and interrupt 10 to be disabled as taken.
    SetNumber(kParametersKey, "IoBase", 0x150);
    SetNumber(kParametersKey, "Interrupt", 10);
}

InstalledController::~InstalledController()
{
    // An empty name means the whole chain existed already, so no key is deleted.
    if (!m_SoftCreated.empty()) zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, m_SoftCreated);
    if (!m_DriverCreated.empty()) zevtest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, m_DriverCreated);
}

}  // namespace zevtest
