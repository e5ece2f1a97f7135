#pragma once
// The stand-ins of the maker's driver, loader and load service (build\standins) put where the
// system runs them, and services made and asked directly through the service control manager,
// not through the program's wrappers: for tests in a prefix of their own.

#include <windows.h>

#include <string>

namespace zevtest {

// build\standins\<name>.
std::string StandinPath(const std::string& name);
// The system directory, without a final backslash.
std::string SystemDirectory();
// Copies the stand-in <name> into directory as targetName (its own name when empty).
bool CopyStandin(const std::string& name, const std::string& directory, const std::string& targetName = "");

// A kernel driver service for system32\drivers\<file> (the form the setup writes), started on demand.
bool CreateDriverService(const std::string& name, const std::string& file);
// An own-process program service running binaryPath, started on demand.
bool CreateProgramService(const std::string& name, const std::string& binaryPath);
bool StartNamedService(const std::string& name);
// The current state (SERVICE_STOPPED ... SERVICE_RUNNING), or 0 when the service does not exist.
DWORD ServiceStateOf(const std::string& name);
// Stops (when running) and deletes the service; true when it is gone, its registry key too (it
// waits for that up to 10 seconds).
bool RemoveService(const std::string& name);

}  // namespace zevtest
