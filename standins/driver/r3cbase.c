/* The controller driver stand-in: a real kernel driver, loaded by the system's service control
 * manager as the driver service of a controller type (r3cbase.sys, e5base.sys). It drives no
 * hardware. It does what the setup relies on a controller driver to do when it starts:
 *  - it reads, for each controller key Parameters\1 .. Parameters\4 of its own service key, the
 *    interrupt and I/O base the setup wrote there, and writes them back (a real driver writes the
 *    resources it found; this one found exactly those);
 *  - it leaves its start report in its service key: the number LoadState (0 = started) and the
 *    text StartReport ("NoError", or "Error=<n>,<reason>").
 * A test makes the start fail with the number value StandInFailStart = 1 in the service key:
 * the driver then writes LoadState = 1 and StartReport = "Error=1,StandInFailStart" and returns
 * STATUS_UNSUCCESSFUL. A controller key with an interrupt or I/O base that is not a number
 * fails the start the same way (LoadState = 2, "Error=2,Parameters\<n>"): a driver without its
 * resources cannot start.
 * Only kernel calls that Wine's ntoskrnl implements are used (Zw*Key, RtlInitUnicodeString). */
#include <ddk/wdm.h>

enum {
    kMaxControllers = 4,
    kStateStarted = 0,
    kStateFailStartRequested = 1,
    kStateBadParameters = 2
};

/* The value and key names the setup and the driver share (the setup's message table holds the
 * same texts). */
static const WCHAR kParametersKey[] = L"Parameters";
static const WCHAR kInterruptValue[] = L"Interrupt";
static const WCHAR kIoBaseValue[] = L"IoBase";
static const WCHAR kStateValue[] = L"LoadState";
static const WCHAR kReportValue[] = L"StartReport";
static const WCHAR kFailStartValue[] = L"StandInFailStart";

/* Opens the key name below parent (or the absolute path name when parent is NULL). */
static NTSTATUS OpenKey(HANDLE parent, PUNICODE_STRING name, HANDLE* key)
{
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, parent, NULL);
    return ZwOpenKey(key, KEY_READ | KEY_WRITE, &attributes);
}

/* Reads the REG_DWORD value name of key; false when it is missing or not a number. */
static BOOLEAN ReadNumber(HANDLE key, const WCHAR* name, ULONG* number)
{
    /* The partial information header and four bytes of data, aligned for the header. */
    union {
        KEY_VALUE_PARTIAL_INFORMATION info;
        UCHAR bytes[sizeof(KEY_VALUE_PARTIAL_INFORMATION) + sizeof(ULONG)];
    } buffer;
    UNICODE_STRING valueName;
    ULONG length = 0;
    RtlInitUnicodeString(&valueName, name);
    if (!NT_SUCCESS(ZwQueryValueKey(key, &valueName, KeyValuePartialInformation, &buffer, sizeof buffer, &length)))
        return FALSE;
    if (buffer.info.Type != REG_DWORD || buffer.info.DataLength != sizeof(ULONG))
        return FALSE;
    *number = *(const ULONG*)buffer.info.Data;
    return TRUE;
}

static NTSTATUS WriteNumber(HANDLE key, const WCHAR* name, ULONG number)
{
    UNICODE_STRING valueName;
    RtlInitUnicodeString(&valueName, name);
    return ZwSetValueKey(key, &valueName, 0, REG_DWORD, &number, sizeof number);
}

static NTSTATUS WriteText(HANDLE key, const WCHAR* name, const WCHAR* text)
{
    UNICODE_STRING valueName;
    ULONG bytes = sizeof(WCHAR);  /* the closing zero */
    const WCHAR* end = text;
    while (*end) {
        ++end;
        bytes += sizeof(WCHAR);
    }
    RtlInitUnicodeString(&valueName, name);
    return ZwSetValueKey(key, &valueName, 0, REG_SZ, (PVOID)text, bytes);
}

/* The start report: the state number and the text the setup shows when the state is not 0. */
static void WriteStartReport(HANDLE serviceKey, ULONG state, const WCHAR* text)
{
    WriteNumber(serviceKey, kStateValue, state);
    WriteText(serviceKey, kReportValue, text);
}

/* Reads the interrupt and I/O base of controller key Parameters\<number> and writes them back.
 * STATUS_SUCCESS also when the controller key does not exist (no such controller);
 * STATUS_UNSUCCESSFUL when it exists without both numbers. */
static NTSTATUS ReadBackController(HANDLE parametersKey, int number)
{
    WCHAR name[2];
    UNICODE_STRING keyName;
    HANDLE controllerKey = NULL;
    ULONG interrupt = 0;
    ULONG ioBase = 0;
    NTSTATUS status;

    name[0] = (WCHAR)(L'0' + number);
    name[1] = 0;
    RtlInitUnicodeString(&keyName, name);
    if (!NT_SUCCESS(OpenKey(parametersKey, &keyName, &controllerKey)))
        return STATUS_SUCCESS;
    status = STATUS_UNSUCCESSFUL;
    if (ReadNumber(controllerKey, kInterruptValue, &interrupt) && ReadNumber(controllerKey, kIoBaseValue, &ioBase)) {
        status = WriteNumber(controllerKey, kInterruptValue, interrupt);
        if (NT_SUCCESS(status))
            status = WriteNumber(controllerKey, kIoBaseValue, ioBase);
    }
    ZwClose(controllerKey);
    return status;
}

/* The read-back of every controller key; the number of the first one that failed, or 0. */
static int ReadBackControllers(HANDLE serviceKey)
{
    UNICODE_STRING keyName;
    HANDLE parametersKey = NULL;
    int number;
    int failed = 0;

    RtlInitUnicodeString(&keyName, kParametersKey);
    if (!NT_SUCCESS(OpenKey(serviceKey, &keyName, &parametersKey)))
        return 0;  /* no controller configured: nothing to read back */
    for (number = 1; number <= kMaxControllers && failed == 0; ++number) {
        if (!NT_SUCCESS(ReadBackController(parametersKey, number)))
            failed = number;
    }
    ZwClose(parametersKey);
    return failed;
}

/* Nothing to release: the driver holds no device and no handle after DriverEntry. Its presence
 * lets the service be stopped and the file be unloaded. */
static void NTAPI DriverUnload(PDRIVER_OBJECT driver)
{
    (void)driver;
}

NTSTATUS NTAPI DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath)
{
    static const WCHAR* const kBadParametersReports[kMaxControllers + 1] = {
        L"", L"Error=2,Parameters\\1", L"Error=2,Parameters\\2", L"Error=2,Parameters\\3",
        L"Error=2,Parameters\\4"};
    HANDLE serviceKey = NULL;
    ULONG failStart = 0;
    NTSTATUS status = STATUS_SUCCESS;
    int badController;

    driver->DriverUnload = DriverUnload;
    if (!NT_SUCCESS(OpenKey(NULL, registryPath, &serviceKey)))
        return STATUS_UNSUCCESSFUL;  /* no key, no report: the start fails plainly */

    if (ReadNumber(serviceKey, kFailStartValue, &failStart) && failStart != 0) {
        WriteStartReport(serviceKey, kStateFailStartRequested, L"Error=1,StandInFailStart");
        status = STATUS_UNSUCCESSFUL;
    } else if ((badController = ReadBackControllers(serviceKey)) != 0) {
        WriteStartReport(serviceKey, kStateBadParameters, kBadParametersReports[badController]);
        status = STATUS_UNSUCCESSFUL;
    } else {
        WriteStartReport(serviceKey, kStateStarted, L"NoError");
    }
    ZwClose(serviceKey);
    return status;
}
