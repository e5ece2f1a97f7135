// The copy list: the files of the installation medium, where they go, and the protocol variants
// of a passive controller's driver.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/lists.h"
#include "infra/listscan.h"
#include "infra/msglookup.h"
#include "infra/pathrules.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"

namespace {

const char* TextOrEmpty(const char* text) { return text ? text : ""; }

// The size of the file at path, or -1 when it cannot be opened.
long SizeOfReadableFile(const char* path)
{
    FILE* file = fopen(path, "rb");
    if (!file) return -1;
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    fclose(file);
    return size;
}

// The size of the file at path as its directory gives it, without opening it; -1 when there is
// no such file (or a folder of that name) or its size does not fit, as the stream would say.
long SizeOfListedFile(const char* path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || data.nFileSizeHigh != 0 || data.nFileSizeLow > 0x7FFFFFFF)
        return -1;
    return static_cast<long>(data.nFileSizeLow);
}

// The size of a source file of the medium, looked for in the program's directory first and
// then by its name alone; 0 when it cannot be opened, which the log says with the file's path.
// Only a required file (verify) is opened for it: its size 0 refuses the list, so it must be
// readable now. Any other file's size only weighs it in the progress, and an open costs a
// hundred times what the directory's answer does (three calls to Wine's server), once per file
// of a medium that may hold a thousand; a file that cannot be read fails at its copy all the same.
int SizeOfSourceFile(const char* name, bool required)
{
    if (IsBlank(name)) return 0;
    long (*sizeOf)(const char*) = required ? SizeOfReadableFile : SizeOfListedFile;
    char path[512];
    JoinPath(GetProgramDir(), name, path, sizeof path);
    long size = sizeOf(path);
    if (size < 0) size = sizeOf(name);
    if (size >= 0) return static_cast<int>(size);
    DebugLog().PrintLine("Datei des Mediums fehlt oder ist nicht lesbar: '%s'", path);
    return 0;
}

// The protocol codes whose files mark a passive controller's driver variants, in test order.
const int kVariantProtocols[] = {Proto1TR6, ProtoDSS1, ProtoNI1};

int SetupDriverKind() { return g_ControllerList ? g_ControllerList->GetDriverKind() : 0; }

}  // namespace

CObjList::CObjList() : m_CardType(0) { DebugLog().PrintLine("CObjList"); }

CObjList::~CObjList() { DebugLog().PrintLine("~CObjList"); }

bool CObjList::ScanLine(const char* section, const char* line)
{
    DebugLog().PrintLine("CObjList::ScanLine '%s'", TextOrEmpty(line));
    ObjLineFields fields;
    if (!ScanObjLine(line, &fields)) {
        m_LastError = 1006;
        return false;
    }
    // The source is joined to the program's directory, the target to its target directory:
    // a name that leads out of them makes the list not valid, before anything is measured.
    for (const char* name : {fields.sourceName, fields.targetName}) {
        if (IsPlainRelativeName(name)) continue;
        DebugLog().PrintLine("Dateiname nicht zul\xe4ssig: '%s'", name);
        m_LastError = 1006;
        return false;
    }
    int size = fields.hasSize ? fields.size : SizeOfSourceFile(fields.sourceName, fields.verify);
    if (fields.verify && size == 0) {
        DebugLog().PrintLine("Erforderliche Datei fehlt auf dem Medium: '%s'", TextOrEmpty(fields.sourceName));
        m_LastError = 1004;  // a required file is missing
        return false;
    }

    CObjEntry* entry = new (std::nothrow) CObjEntry;
    if (!entry) return false;
    CopyText(entry->section, sizeof entry->section, section);
    CopyText(entry->sourceName, sizeof entry->sourceName, fields.sourceName);
    CopyText(entry->targetName, sizeof entry->targetName, fields.targetName);
    entry->number = fields.number;
    entry->packed = fields.packed;
    entry->expand = fields.expand;
    entry->readOnly = fields.readOnly;
    entry->backup = fields.backup;
    entry->verify = fields.verify;
    entry->size = size;
    if (!AddElement(entry)) {
        delete entry;
        return false;
    }

    if (m_CardType != 0) {
        ToLowerText(entry->targetName);
        // A type that the table does not know has no driver: its file names would be the bare
        // extensions (".tr6", ".usa", ".sys"), which match every such target, and its variants
        // would be files named ".sys".
        if (IsBlank(GetTypeBaseName(m_CardType))) return true;
        for (int code : kVariantProtocols) {
            const char* firmware = GetFirmwareFileName(m_CardType, code);
            if (strstr(entry->targetName, firmware)) AddDriverVariant(entry, code);
        }
    }
    return true;
}

int CObjList::GetSizeOfAllFiles() const
{
    int total = 0;
    for (CListNode* node = m_Head; node; node = node->next) total += static_cast<const CObjEntry*>(node->element)->size;
    DebugLog().PrintLine("CObjList::GetSizeOfAllFiles %d", total);
    return total;
}

bool CObjList::GetTargetDir(const CObjEntry* entry, size_t size, char* buffer) const
{
    if (size == 0 || !entry || !buffer) return false;
    CopyText(buffer, size, g_ControllerList ? g_ControllerList->szInstallPath : "");
    const char* key = entry->section;
    if (strstr(key, "WinSys32")) {
        CopyText(buffer, size, GetSystemDir());
    } else if (strstr(key, "WinSys")) {
        CopyText(buffer, size, GetSystemDir());
        if (IsWinNT()) {
            // The 16-bit system directory of Windows NT: "...\SYSTEM32" without its "32".
            char* bits = strstr(buffer, "32");
            if (bits) *bits = '\0';
        }
    } else if (strstr(key, "Win")) {
        CopyText(buffer, size, GetWindowsDir());
    } else if (strstr(key, "Drv")) {
        char systemDir[300];
        CopyText(systemDir, sizeof systemDir, GetSystemDir());
        if (!IsWinNT()) AppendText(systemDir, sizeof systemDir, "32");
        JoinPath(systemDir, GetStringByID(2083), buffer, size);
    }
    return true;
}

bool CObjList::GetTargetPath(unsigned index, size_t size, char* buffer) const
{
    if (size == 0 || !buffer) return false;
    const CObjEntry* entry = static_cast<const CObjEntry*>(GetAt(index));
    if (!GetTargetDir(entry, size, buffer)) return false;
    JoinPath(buffer, entry->targetName, buffer, size);
    return true;
}

void CObjList::SetCardType(int type)
{
    DebugLog().PrintLine("CObjList::SetCardType %d", type);
    m_CardType = type;
}

bool CObjList::AddDriverVariant(const CObjEntry* entry, int protocolCode)
{
    DebugLog().PrintLine("CObjList::AddDriverVariant %d", protocolCode);
    if (!entry) return false;
    CObjEntry* variant = new (std::nothrow) CObjEntry(*entry);
    if (!variant) return false;
    int driverKind = SetupDriverKind();
    CopyText(variant->targetName, sizeof variant->targetName, GetDriverFileName(m_CardType, driverKind));
    CopyText(variant->section, sizeof variant->section,
             IsWinNT() || driverKind == CIniInfo::DriverWdm ? "Drv" : "WinSys");
    variant->protocolCode = protocolCode;
    if (!AddElement(variant)) {
        delete variant;
        return false;
    }
    return true;
}
