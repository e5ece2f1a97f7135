#include "model/iniinfo.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/fileutil.h"
#include "infra/msgboxseam.h"
#include "infra/msglookup.h"
#include "infra/pathrules.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"

namespace {

const char kSetup[] = "Setup";
const int kValueSize = 255;  // every value of setup.ini is read into a buffer of 255 characters

const char kDefaultCopyRight[] = "Copyright (C) ZEV Kommunikationstechnik. All rights reserved.";

// The driver's and the firmware's file names of the type end in texts of the medium's message
// table (the driver file extensions), and the drivers folder is one of its texts: all are
// joined to the system's directories, so each must be a plain name inside its directory.
bool IsPlainName(const char* name)
{
    if (IsPlainRelativeName(name)) return true;
    DebugLog().PrintLine("Dateiname nicht zul\xe4ssig: '%s'", name ? name : "");
    return false;
}

bool DriverNamesArePlain(int type, int driverKind)
{
    if (!IsPlainName(GetDriverFileName(type, driverKind)) || !IsPlainName(GetStringByID(2083))) return false;
    for (int protocol : {ProtoDSS1, Proto1TR6, ProtoNI1})  // every form of the firmware's name
        if (!IsPlainName(GetFirmwareFileName(type, protocol))) return false;
    return true;
}

}  // namespace

// The zeros in m_DriverKind and m_SetupCardType mean "not known yet" and are what GetInformation
// tests for.
CIniInfo::CIniInfo()
    : m_pTypeTable(nullptr), m_ErrorID(0), m_Language(1), m_SetupCardType(0), m_AddInfo{0, 0, 0}, m_OS(IniOsWin95),
      m_DriverKind(0), m_Mode(0), m_Transparent(1), m_Stretch(1)
{
    DebugLog().PrintLine("CIniInfo");
    m_AddText[0] = m_MainText[0] = m_IDriver[0] = m_CopyRight[0] = '\0';
    m_ProgGroup[0] = m_ManuClass[0] = m_Debug[0] = m_ClassInstaller[0] = m_Logo[0] = '\0';
    m_LanguageName[0] = '\0';
    ReadLanguage();
    // On any other system the pointer stays null. GetInformation then finds no card type and ends
    // with error 1002.
    if (IsWinNT())
        m_pTypeTable = new CCtrlTypeTableNT;
    else if (IsWin9x())
        m_pTypeTable = new CCtrlTypeTable95;
    else
        DebugLog().PrintLine("Unbekanntes OS im CCI Konstruktor");
}

CIniInfo::~CIniInfo()
{
    DebugLog().PrintLine("~CIniInfo");
    m_FileList.Clear();
    delete m_pTypeTable;
}

// The language of the message table: the "Language" key of setup.ini in the program directory,
// or the language of the user's locale when it is blank. A value that is neither "deutsch" nor
// "english" counts as blank.
void CIniInfo::ReadLanguage()
{
    char value[kValueSize] = "";
    // Without a path the value stays blank, and the locale decides.
    const char* iniPath = JoinPath(GetProgramDir(), "setup.ini");
    if (iniPath) GetPrivateProfileStringA(kSetup, "Language", "", value, sizeof value, iniPath);
    if (CompareNoCase(value, "deutsch") == 0) {
        m_Language = 0;
    } else if (CompareNoCase(value, "english") == 0) {
        m_Language = 1;
    } else {
        // Only the primary language is compared, so Austrian or Swiss German also selects 0. Every
        // other language selects 1.
        LANGID primary = PRIMARYLANGID(LANGIDFROMLCID(GetThreadLocale()));
        m_Language = primary == LANG_GERMAN ? 0 : 1;
    }
}

void CIniInfo::ReadText(const char* path, const char* key, const char* defaultValue, char* out)
{
    // The size is not passed in, so out must hold kValueSize bytes. The Windows call counts the
    // closing zero, which leaves 254 characters; longer values are cut.
    GetPrivateProfileStringA(kSetup, key, defaultValue, out, kValueSize, path);
    DebugLog().PrintLine("%s: '%s'", key, out);
}

// An enumerated value is lower-cased and each recognised name searched in it, in table order;
// the first found sets the member. A blank value or one without any of the names changes nothing.
void CIniInfo::ReadEnumerated(const char* path, const char* key, const char* const names[], const int values[],
                              int count, int* member)
{
    char value[kValueSize];
    ReadText(path, key, "", value);
    if (IsBlank(value)) return;
    ToLowerText(value);
    // The order of names decides, not the order in the value: "delete,install" for Mode gives 1,
    // because "install" is searched first. Names must be lower case to match the lowered value.
    for (int i = 0; i < count; ++i) {
        if (strstr(value, names[i])) {
            *member = values[i];
            return;
        }
    }
}

bool CIniInfo::GetInformation(const char* path)
{
    DebugLog().PrintLine("CIniInfo::GetInformation '%s'", path ? path : "");
    ReadText(path, "AddText", "", m_AddText);
    ReadText(path, "MainText", "", m_MainText);
    ReadText(path, "IDriver", "C:\\IDriver", m_IDriver);
    ReadText(path, "CopyRight", kDefaultCopyRight, m_CopyRight);
    ReadText(path, "ProgGroup", "ZEV", m_ProgGroup);
    ReadText(path, "ManuClass", "ZEV ISDN-Controller", m_ManuClass);
    ReadText(path, "Logo", "", m_Logo);
    ReadText(path, "Debug", "0", m_Debug);
    ReadText(path, "ClassInstaller", "", m_ClassInstaller);

    static const char* const kOsNames[] = {"win95", "win98", "winnt"};
    static const int kOsValues[] = {IniOsWin95, IniOsWin98, IniOsWinNT};
    ReadEnumerated(path, "OS", kOsNames, kOsValues, 3, &m_OS);
    static const char* const kModeNames[] = {"install", "config", "delete"};
    static const int kModeValues[] = {1, 4, 2};
    ReadEnumerated(path, "Mode", kModeNames, kModeValues, 3, &m_Mode);
    static const char* const kDriverNames[] = {"vxd", "sys", "wdm"};
    static const int kDriverValues[] = {DriverVxd, DriverSys, DriverWdm};
    ReadEnumerated(path, "Driver", kDriverNames, kDriverValues, 3, &m_DriverKind);
    if (m_DriverKind == 0) {
        m_ErrorID = 1047;
        return false;
    }

    char cardType[kValueSize];
    ReadText(path, "CardType", "", cardType);
    m_SetupCardType = m_pTypeTable ? m_pTypeTable->FindTypeByKeyName(cardType) : 0;
    if (m_SetupCardType == 0) {
        m_ErrorID = 1002;
        return false;
    }

    if (!DriverNamesArePlain(m_SetupCardType, m_DriverKind)) {
        m_ErrorID = 1006;
        return false;
    }

    if (m_FileList.GetCount() != 0) {
        ShowSystemMessageBox(nullptr, "#1111", "Error", kMbOk);
        return false;
    }
    m_FileList.SetCardType(m_pTypeTable->IsPassive(m_SetupCardType) ? m_SetupCardType : 0);

    static const char* const kAddInfoKeys[] = {"AddInfo0", "AddInfo1", "AddInfo2"};
    for (int i = 0; i < 3; ++i) {
        m_AddInfo[i] = static_cast<int>(GetPrivateProfileIntA(kSetup, kAddInfoKeys[i], 0, path));
        DebugLog().PrintLine("%s: %d", kAddInfoKeys[i], m_AddInfo[i]);
    }
    char flag[kValueSize];
    ReadText(path, "Transparent", "1", flag);
    m_Transparent = flag[0] ? flag[0] - '0' : 1;
    ReadText(path, "Stretch", "1", flag);
    m_Stretch = flag[0] ? flag[0] - '0' : 1;
    char sections[kValueSize];
    ReadText(path, "Sections", "", sections);

    m_FileList.Clear();
    if (!m_FileList.FillListFromFile(path, sections)) {
        m_ErrorID = m_FileList.GetError();
        return false;
    }
    if (m_CardTypeValues.FillListFromFile(path, "CardType")) return true;
    m_ErrorID = m_CardTypeValues.GetError();
    if (m_ErrorID == 1005) {  // the section is optional
        m_ErrorID = 0;
        return true;
    }
    return false;
}

int CIniInfo::GetLanguage() const { return m_Language; }
bool CIniInfo::IsAddInfo0Bit6() const { return (m_AddInfo[0] & 0x40) != 0; }
bool CIniInfo::IsAddInfo0Bit7() const { return (m_AddInfo[0] & 0x80) != 0; }
int CIniInfo::GetSetupCardType() const { return m_SetupCardType; }
int CIniInfo::GetSizeOfAllFiles() const { return m_FileList.GetSizeOfAllFiles(); }
int CIniInfo::GetErrorID() const { return m_ErrorID; }
void CIniInfo::SetErrorID(int id) { m_ErrorID = id; }
int CIniInfo::GetIniOS() const { return m_OS; }
const char* CIniInfo::GetAddText() const { return m_AddText; }
const char* CIniInfo::GetMainText() const { return m_MainText; }
const char* CIniInfo::GetCopyRight() const { return m_CopyRight; }
const char* CIniInfo::GetProgGroup() const { return m_ProgGroup; }
const char* CIniInfo::GetManuClass() const { return m_ManuClass; }
// The low two bits of AddInfo0 form a number from 0 to 3, while the neighbouring getters test
// single bits. AddInfo0 = 147 (0x93) gives variant 3, the server edition and bit 7 set, and no log
// file.
int CIniInfo::GetProtocolVariant() const { return m_AddInfo[0] & 0x3; }
bool CIniInfo::IsServerEdition() const { return (m_AddInfo[0] & 0x10) != 0; }
bool CIniInfo::IsLogFileEnabled() const { return (m_AddInfo[0] & 0x20) != 0; }
int CIniInfo::GetDriverKind() const { return m_DriverKind; }
void CIniInfo::ClearErrorID() { m_ErrorID = 0; }
bool CIniInfo::HasClassInstaller() const { return !IsBlank(m_ClassInstaller); }
const char* CIniInfo::GetClassInstaller() const { return m_ClassInstaller; }
bool CIniInfo::IsAddInfo0Bit8() const { return (m_AddInfo[0] & 0x100) != 0; }

// The proposed install directory. On a read-only medium (a CD-ROM) a proposal on the medium's own
// drive cannot be used: in InstallMode, before an install path was chosen, its drive letter is
// replaced by that of the Windows directory, and the change stays.
const char* CIniInfo::GetIDriverPath()
{
    if (IsBlank(m_IDriver)) return "";
    // Without an info object no install path can have been chosen, so that case counts as "none
    // yet".
    bool noPathYet = g_ControllerList == nullptr || IsBlank(g_ControllerList->szInstallPath);
    if (CurrentProgramMode() == InstallMode && noPathYet) {
        char drive[_MAX_DRIVE] = "", dir[_MAX_DIR] = "";
        _splitpath(m_IDriver, drive, dir, nullptr, nullptr);
        char place[kValueSize];
        // _splitpath takes the last component as a file name, so "D:\IDriver" is tested as "D:\",
        // the parent directory.
        CopyText(place, sizeof place, drive);
        AppendText(place, sizeof place, dir);
        bool systemError = false;
        // Overwrites the member itself: "D:\IDriver" becomes "C:\IDriver" when Windows lies on C,
        // and later calls start from that.
        if (UTisRO(drive, place, &systemError) != 0) UTcopyDriveLetter(m_IDriver, sizeof m_IDriver, GetWindowsDir());
    }
    return m_IDriver;
}

bool CIniInfo::GetDriverExtension(char* out, int size) const
{
    // Five bytes hold the dot, three letters and the closing zero. A smaller buffer is refused
    // untouched, whereas an unknown driver kind empties it.
    if (!out || size < 5) return false;
    const char* extension;
    if (m_DriverKind == DriverVxd) {
        extension = GetStringByID(1044);
    } else if (m_DriverKind == DriverSys || m_DriverKind == DriverWdm) {
        extension = GetStringByID(1045);
    } else {
        out[0] = '\0';
        return false;
    }
    CopyText(out, static_cast<size_t>(size), ".");
    AppendText(out, static_cast<size_t>(size), extension);
    // Lowered last, so the case of the message text does not matter.
    ToLowerText(out);
    return true;
}

const char* CIniInfo::GetLanguageName(int language)
{
    // A number other than 0 or 1 leaves the name of the previous call in place, or the empty text
    // if there was none.
    if (language == 0) CopyText(m_LanguageName, sizeof m_LanguageName, "deutsch");
    if (language == 1) CopyText(m_LanguageName, sizeof m_LanguageName, "english");
    return m_LanguageName;
}

bool CIniInfo::IsDebugMode() const
{
    // Looks at the first character only, so "10" also switches debugging on.
    bool on = m_Debug[0] == '1';
    DebugLog().PrintLine("ACHTUNG m_Debug ist %s gesetzt!", on ? "" : "nicht");
    return on;
}
