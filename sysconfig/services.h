#pragma once
// The Windows NT services: thin wrappers around the service control manager, which set the
// service error code that GetServiceLastError returns, and the writers of the service entries.

#include <windows.h>

// Service error codes.
enum ServiceError {
    SvcNoError = 0, SvcNoManager = 1, SvcMissing = 2, SvcNotStopped = 3, SvcNotDeleted = 4,
    SvcNoQuery = 5, SvcStartFailed = 6, SvcTimeout = 7
};

BOOL ServiceInstall(const char* name, const char* displayName, DWORD startType, DWORD serviceType,
                    const char* binaryPath, const char* loadOrderGroup, const char* dependencies);
BOOL ServiceDelete(const char* name);
// The current state of the service (1 stopped ... 4 running), or 0 with the error code set.
DWORD ServiceGetState(const char* name);
BOOL ServiceStartStop(int start, const char* name);
int GetServiceLastError();
// The system's error number (GetLastError) of the service manager's call behind the last failed
// wrapper; 0 when the wrapper succeeded or failed without a system error.
DWORD GetServiceLastSystemError();
// Logs "<what> <name> : <service code>" and, when there is one, the system's error number and
// text beside it: the line of a caller whose service step failed.
void LogServiceFailure(const char* what, const char* name);
// Sets the code back to no error: for a caller to whom a missing service is no error of the run
// (the load service that a first installation has not made yet), so that the code does not later
// read as a service that could not be set up.
void ForgetServiceLastError();

// The load service's binary path (size bytes): message 2008 joined with the program of message
// 5000, a leading "\SystemRoot" written as "%SystemRoot%" (a program service is started through
// CreateProcess, which knows only that form). False when it does not fit.
bool LoadServiceBinaryPath(char* path, size_t size);

BOOL CreateServiceEntries();
BOOL CreateLoadServiceEntries();
void RestartDriver(HWND parent);
