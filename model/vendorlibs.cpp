// The maker's two libraries: the configuration library reports the configured controllers,
// the hardware library reads revision and serial number of a card and answers whether a
// controller is loaded. Both are loaded for each use, by their full path from the places of the
// system's library search but the current directory, and freed afterwards; every path
// releases the objects it obtained before the library goes.

#include <cstring>

#include "app/services/pump.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/handle.h"
#include "infra/librarysearch.h"
#include "infra/msglookup.h"
#include "infra/safeformat.h"
#include "infra/textutil.h"
#include "model/comports.h"
#include "model/controllerinfo.h"
#include "model/ctrlregistry.h"
#include "model/ctrltypes.h"
#include "model/paramlist.h"
#include "model/regfields.h"
#include "registry/regaccess.h"
#include "standins/include/zevvendor.h"
#include "sysconfig/regwrite.h"
#include "sysconfig/services.h"

namespace {

const size_t kErrorText = 256;  // error texts of the hardware library's operations
const size_t kRegText = 256;    // key paths, and texts of the registry access layer
const UINT kProgressText = WM_USER + 1;

// An object of a library, released through the library's release export (a function of the
// library, not a closer of the system's: no handle guard); declared after the library's guard
// so that it goes first.
template <typename T, typename ReleaseFn>
class LibraryObject {
public:
    LibraryObject(T* object, ReleaseFn release) : m_Object(object), m_Release(release) {}
    ~LibraryObject()
    {
        if (m_Object && m_Release) m_Release(m_Object);
    }
    LibraryObject(const LibraryObject&) = delete;
    LibraryObject& operator=(const LibraryObject&) = delete;
    T* operator->() const { return m_Object; }
    T* Get() const { return m_Object; }

private:
    T* m_Object;
    ReleaseFn m_Release;
};

// The caller's error text is for the user and the log: one that does not fit its buffer is cut
// there, and the log says so.
void SetText(char* text, size_t size, const char* value)
{
    if (!text || size == 0) return;
    CopyText(text, size, value);
    if (strlen(value) >= size) DebugLog().PrintLine("CCI Fehlertext gek\xfcrzt");
}

// The protocol, SPIDs and directory numbers of the record from the controller's parameter list.
void KeepParameters(const char* list, CurrentCard& record)
{
    ControllerParameters parameters;
    ReadParameterList(list, &parameters);
    if (parameters.hasProtocol) record.Protocol = parameters.protocol;
    if (parameters.hasSPID2) CopyText(record.SPID2, sizeof record.SPID2, parameters.SPID2);
    if (parameters.hasSPID) CopyText(record.SPID, sizeof record.SPID, parameters.SPID);
    if (parameters.hasDN2) CopyText(record.DN2, sizeof record.DN2, parameters.DN2);
    if (parameters.hasDN) CopyText(record.DN, sizeof record.DN, parameters.DN);
}

}  // namespace

BOOL CControllerInfo::InitCurrentCards(HWND progress)
{
    DebugLog().PrintLine("CCI InitCurrentCards");
    int bus = GetTypeBusClass(GetSetupCardType());
    if (IsWin9x() && bus == BusUsb) {
        DebugLog().PrintLine("USB Supplement installiert?");
        if (!RegKeyExists("Enum\\USB")) return StopWithError(1042);
    }
    if (GetOsId() == WinNT351 && bus == BusIsaPnP) return StopWithError(1054);
    if (IsWinNT() && bus == BusIsaPnP) {
        DebugLog().PrintLine("Pr\xfc" "fe, ob PnP Enabler l\xe4uft");
        if (ServiceGetState("pnpisa") != SERVICE_STOPPED) return StopWithError(1041);
    }
    bool konfig = CurrentProgramMode() == KonfigMode;
    HasRegRight = CheckRights(progress, !konfig);
    if (!konfig && !HasRegRight) return StopWithError(1021);

    {
        LibraryHandle library(LoadLibraryFromSearchPlaces(ZEV_CFG_DLL_NAME));
        if (!library) return StopWithError(3008);
        auto getConfig = ProcAddress<GetIsdnCfgFn>(library, ZEV_EXPORT_GET_CFG);
        auto releaseConfig = ProcAddress<ReleaseIsdnCfgFn>(library, ZEV_EXPORT_RELEASE_CFG);
        if (!getConfig || !releaseConfig) return StopWithError(3009);
        LibraryObject<ZevConfig, ReleaseIsdnCfgFn> config(getConfig(), releaseConfig);
        if (!config.Get()) return StopWithError(3010);
        switch (ActOnConfigStatus(config.Get())) {
        case StopFailed:
            return FALSE;
        case StopNothingConfigured:
            return TRUE;  // the records stay as they are
        case ReadTheRecords:
            break;
        }
        for (int i = 0; i < kZevNumEntries; ++i) ReadRecord(i, &config->entries[i], bus);
    }

    if (!CheckMixOfControllers()) return FALSE;
    ReadCardDetails(progress);
    if (bus == BusSerial && !IsComPortAvailable()) return StopWithError(2123);
    return TRUE;
}

BOOL CControllerInfo::StopWithError(int id)
{
    SetErrorID(id);
    DebugLog().PrintLine("%s", GetStringByID(static_cast<unsigned>(id)));
    return FALSE;
}

// Whether the records are read after the configuration library's result code. An error ID that
// is set on the way on stays for the pages to report.
CControllerInfo::ConfigStatusAction CControllerInfo::ActOnConfigStatus(void* configurationObject)
{
    ZevConfig* config = static_cast<ZevConfig*>(configurationObject);
    int status = config->ops->GetStatus(config);
    if (status == 0 || status == -30) return ReadTheRecords;
    if (status == -27) {
        SetErrorID(1051);
        return IsDebugMode() ? ReadTheRecords : StopFailed;
    }
    if ((status == -19 || status == -20) && IsWinNT()) return StopNothingConfigured;
    if (status == -1) {
        SetErrorID(1018);
        return IsWinNT() ? ReadTheRecords : StopFailed;
    }
    StoreErrStr(config);
    return IsWinNT() || IsDebugMode() ? ReadTheRecords : StopFailed;
}

void CControllerInfo::ReadRecord(int index, const ZevCtrlEntry* entry, int bus)
{
    CurrentCard& record = CurrentCards[index];
    record.Present = entry->present;
    record.typ = entry->type;
    record.IOAddress = entry->ioBase;
    record.IRQ = entry->irq;
    CopyText(record.CtrlName, sizeof record.CtrlName, MakeCtrlName(record.typ, index));
    record.isAutoCompress = IsAutoCompressSet(record.CtrlName);
    if (entry->present) record.State = StateEnabled;
    if (entry->disabled) record.State = StateDisabled;
    record.ServerProtocol = ProtoNone;
    ReadInfFileName(&record, bus);
    if (entry->params) KeepParameters(entry->params->list, record);
}

bool CControllerInfo::IsAutoCompressSet(const char* ctrlName)
{
    char parametersKey[kRegText];
    if (!JoinKeyPath(parametersKey, sizeof parametersKey, {RegSoft, ctrlName, GetStringByID(2035), GetStringByID(2037)}))
        return false;
    char value[kRegText] = "";
    RegGetValue(parametersKey, GetStringByID(2099), value);
    // The switch is kept as the four characters backslash, x, 0, 1, not as one byte.
    return CompareNoCase(value, "\\x01") == 0;
}

void CControllerInfo::ReadInfFileName(CurrentCard* record, int bus)
{
    if (IsWin9x()) {
        char controllerKey[kRegText];
        if (JoinKeyPath(controllerKey, sizeof controllerKey, {RegSoft, record->CtrlName}))
            ReadTextField(controllerKey, GetStringByID(2092), record->InfFileName, sizeof record->InfFileName);
    } else if (GetOsId() == WinNT40 && bus == BusIsaPnP) {
        // NT 4.0 keeps the ISA Plug and Play controllers in the device class of the control set.
        char index[16], deviceKey[kRegText];
        FormatText(index, sizeof index, "%04u", static_cast<unsigned>(AktController));
        if (JoinKeyPath(deviceKey, sizeof deviceKey,
                        {GetStringByID(2079), GetStringByID(2135), GetStringByID(2133), index}))
            ReadTextField(deviceKey, GetStringByID(2092), record->InfFileName, sizeof record->InfFileName);
    }
}

// The mix of controllers this setup can handle.
BOOL CControllerInfo::CheckMixOfControllers()
{
    int passive = 0, active = 0;
    for (const CurrentCard& record : CurrentCards) {
        if (record.Present && record.typ == 0) return StopWithError(1002);
        if (record.typ == 0) continue;
        if (IsActiveType(record.typ))
            ++active;
        else
            ++passive;
    }
    if (passive && active) return StopWithError(1017);
    if (passive > 1) return StopWithError(1019);
    if (passive == 1 && CurrentCards[0].typ != GetSetupCardType()) return StopWithError(1053);
    return TRUE;
}

// Serial number and revision of each present controller and, in the server edition, its
// protocols as the registry keeps them.
void CControllerInfo::ReadCardDetails(HWND progress)
{
    for (int i = 0; i < NumOfCtrlSlots && i < kZevNumEntries; ++i) {
        if (progress) {
            char text[256];
            FormatMessageArgs(text, sizeof text, GetStringByID(67), {i + 1});
            SendMessageA(progress, kProgressText, 1028, reinterpret_cast<LPARAM>(text));
            KeepWindowsDrawn(50);
        }
        CurrentCard& record = CurrentCards[i];
        if (!record.Present) continue;
        char errorText[kErrorText] = "";
        GetHardInfo(i, &record, errorText, sizeof errorText);
        if (IsServerEdition()) {
            char value[kRegText] = "";
            record.ServerProtocol = RegGetCtrlValue(i, GetStringByID(2032), value) ? ParseProtocolName(value) : ProtoP2M;
            value[0] = '\0';
            record.Protocol = RegGetCtrlValue(i, GetStringByID(2031), value) ? ParseProtocolName(value) : ProtoDSS1;
        }
    }
}

void CControllerInfo::StoreErrStr(void* configurationObject)
{
    DebugLog().PrintLine("StoreErrStr");
    ZevConfig* config = static_cast<ZevConfig*>(configurationObject);
    const char* first = nullptr;
    const char* second = nullptr;
    config->ops->GetErrorTexts(config, &first, &second);
    if (!first || !second) return;
    DebugLog().PrintLine("%s", first);
    DebugLog().PrintLine("%s", second);
    if (m_ErrorText) {
        DebugLog().PrintLine("L\xf6sche alten Fehler:'%s'", m_ErrorText);
        delete[] m_ErrorText;
        m_ErrorText = nullptr;
    }
    size_t size = strlen(first) + strlen(second) + 20;
    m_ErrorText = new char[size];
    if (IsBlank(first))
        CopyText(m_ErrorText, size, second);
    else
        FormatText(m_ErrorText, size, "%s\n%s", first, second);
    DebugLog().PrintLine("%s", m_ErrorText);
    SetErrorID(1040);
}

BOOL CControllerInfo::GetHardInfo(int index, CurrentCard* record, char* errorText, size_t errorTextSize)
{
    DebugLog().PrintLine("CCI GetHardInfo");
    if (!record) return FALSE;
    record->SerialNumber[0] = record->Revision[0] = '\0';
    SetText(errorText, errorTextSize, "");
    CCtrlTypeTable* table = GetTypeTable();
    if (!table || !table->HasSerialNumber(record->typ)) {
        DebugLog().PrintLine("Ctrl ohne SerNum");
        return TRUE;
    }
    // Logs the message text with logFormat, hands it to the caller and keeps the error ID.
    auto failWithTextAndError = [&](int id, const char* logFormat) {
        const char* text = GetStringByID(static_cast<unsigned>(id));
        DebugLog().PrintLine(logFormat, text);
        SetText(errorText, errorTextSize, text);
        SetErrorID(id);
        return FALSE;
    };

    LibraryHandle library(LoadLibraryFromSearchPlaces(ZEV_HARD_DLL_NAME));
    if (!library) return failWithTextAndError(3000, "%s");
    auto getHardware = ProcAddress<GetIsdnHardwareFn>(library, ZEV_EXPORT_GET_HARDWARE);
    if (!getHardware) return failWithTextAndError(3001, "%s 1");
    // The release is looked up before the object is made: an object that could not be given
    // back would stay behind in the library.
    auto releaseHardware = ProcAddress<ReleaseIsdnHardwareFn>(library, ZEV_EXPORT_RELEASE_HARDWARE);
    if (!releaseHardware) return failWithTextAndError(3001, "%s 2");
    LibraryObject<ZevHardware, ReleaseIsdnHardwareFn> hardware(getHardware(record->typ), releaseHardware);
    if (!hardware.Get()) return failWithTextAndError(1002, "%s");

    int32_t state = 0, flag = 0;
    hardware->ops->GetReadiness(hardware.Get(), &state, &flag);
    if (state != 2 && flag != 0) return failWithTextAndError(3011, "%s 3");

    char serial[kZevTextSize + 1] = "";
    int code = hardware->ops->ReadSerialNumber(hardware.Get(), record->IOAddress, serial);
    serial[kZevTextSize] = '\0';
    CopyText(record->SerialNumber, sizeof record->SerialNumber, serial);
    if (code == 0) return TRUE;
    if (code != 5) {
        char text[kErrorText];
        int id = code == 3 ? 3005 : code == 4 ? 3006 : code == 6 ? 3003 : 3007;
        FormatMessageArgs(text, sizeof text, GetStringByID(static_cast<unsigned>(id)), {index});
        DebugLog().PrintLine("Fehler '%s'", text);
        SetText(errorText, errorTextSize, text);
        SetErrorID(id);
        CopyText(record->SerialNumber, sizeof record->SerialNumber, GetStringByID(1202));
        return FALSE;
    }

    // Code 5: the card answers through the CAPI object.
    auto getCapi = ProcAddress<GetZEV_CapiFn>(library, ZEV_EXPORT_GET_CAPI);
    if (!getCapi) return failWithTextAndError(3001, "%s 4");
    auto releaseCapi = ProcAddress<ReleaseZEV_CapiFn>(library, ZEV_EXPORT_RELEASE_CAPI);
    if (!releaseCapi) return failWithTextAndError(3001, "%s 5");
    LibraryObject<ZevCapi, ReleaseZEV_CapiFn> capi(getCapi(), releaseCapi);
    if (!capi.Get()) return failWithTextAndError(3002, "%s");
    char texts[6][kZevTextSize + 1] = {};
    int32_t io = record->IOAddress, irq = record->IRQ;
    capi->ops->GetCtrlInfo(capi.Get(), index, &io, &irq, texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]);
    record->IOAddress = io;
    record->IRQ = irq;
    texts[1][kZevTextSize] = texts[3][kZevTextSize] = '\0';
    CopyText(record->Revision, sizeof record->Revision, texts[1]);
    CopyText(record->SerialNumber, sizeof record->SerialNumber, texts[3]);
    KeepWindowsDrawn(400);
    return TRUE;
}

BOOL CControllerInfo::IsCtrlLoaded(int index, char* errorText, size_t errorTextSize)
{
    DebugLog().PrintLine("CCI IsCtrlLoaded %d ", index);
    SetText(errorText, errorTextSize, "");
    // Logs the message text with logFormat and hands it to the caller; the error ID is not
    // this operation's to touch.
    auto failWithTextOnly = [&](int id, const char* logFormat) {
        const char* text = GetStringByID(static_cast<unsigned>(id));
        DebugLog().PrintLine(logFormat, text);
        SetText(errorText, errorTextSize, text);
        return FALSE;
    };
    LibraryHandle library(LoadLibraryFromSearchPlaces(ZEV_HARD_DLL_NAME));
    if (!library) return failWithTextOnly(3000, "%s");
    auto getCapi = ProcAddress<GetZEV_CapiFn>(library, ZEV_EXPORT_GET_CAPI);
    if (!getCapi) return failWithTextOnly(3001, "%s 1");
    auto releaseCapi = ProcAddress<ReleaseZEV_CapiFn>(library, ZEV_EXPORT_RELEASE_CAPI);
    if (!releaseCapi) return failWithTextOnly(3001, "%s 2");
    LibraryObject<ZevCapi, ReleaseZEV_CapiFn> capi(getCapi(), releaseCapi);
    if (!capi.Get()) return failWithTextOnly(3002, "%s");

    if (capi->ops->IsUnavailable(capi.Get()) != 0) {
        const char* text = GetStringByID(1034);
        DebugLog().PrintLine("%s", text);
        SetText(errorText, errorTextSize, text);
        return TRUE;
    }
    unsigned char profile[kZevProfileSize * 2] = {};
    BOOL loaded;
    if (capi->ops->GetProfile(capi.Get(), index + 1, profile) == kZevCapiNotInstalled) {
        DebugLog().PrintLine("0x1109");
        loaded = FALSE;
    } else {
        loaded = ZevProfileBChannels(profile) != 0;
    }
    DebugLog().PrintLine(loaded ? "TRUE" : "FALSE");
    return loaded;
}
