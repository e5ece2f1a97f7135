#pragma once
// The medium's setup.ini: which controller type it installs, which files belong to it, the texts
// and logo of the wizard, program group and device class names, the system and driver model it
// was built for, and a few option bits. Read once at start-up; the base of the controller info
// object.

#include "infra/lists.h"

class CCtrlTypeTable;

class CIniInfo {
public:
    CIniInfo();
    virtual ~CIniInfo();
    CIniInfo(const CIniInfo&) = delete;
    CIniInfo& operator=(const CIniInfo&) = delete;

    // Reads setup.ini at path. On failure m_ErrorID holds the reason (1047, 1002, a list code).
    virtual bool GetInformation(const char* path);
    virtual int GetLanguage() const;
    virtual bool IsAddInfo0Bit6() const;
    virtual bool IsAddInfo0Bit7() const;
    virtual int GetSetupCardType() const;
    virtual int GetSizeOfAllFiles() const;
    virtual int GetErrorID() const;
    virtual void SetErrorID(int id);
    virtual int GetIniOS() const;
    virtual const char* GetAddText() const;
    virtual const char* GetMainText() const;
    virtual const char* GetIDriverPath();
    virtual const char* GetCopyRight() const;
    virtual const char* GetProgGroup() const;
    virtual const char* GetManuClass() const;
    virtual int GetProtocolVariant() const;
    virtual bool IsServerEdition() const;
    virtual bool IsLogFileEnabled() const;
    virtual int GetDriverKind() const;
    // The driver file extension (".sys", ".vxd"), lower case; false for a buffer below 5 bytes
    // (nothing written) or an unknown driver kind (out = "").
    virtual bool GetDriverExtension(char* out, int size) const;
    virtual void ClearErrorID();
    virtual const char* GetLanguageName(int language);
    virtual bool IsDebugMode() const;
    virtual bool HasClassInstaller() const;
    virtual const char* GetClassInstaller() const;
    virtual bool IsAddInfo0Bit8() const;

    // Option bits of AddInfo0 and the OS values of setup.ini.
    enum { IniOsWin95 = 1, IniOsWinNT = 2, IniOsWin98 = 3 };
    enum { DriverVxd = 1, DriverSys = 2, DriverWdm = 3 };

    CObjList m_FileList;
    CKVList m_CardTypeValues;
    CCtrlTypeTable* m_pTypeTable;
    int m_ErrorID;
    int m_Language;
    int m_SetupCardType;
    int m_AddInfo[3];
    int m_OS;
    int m_DriverKind;
    char m_AddText[255];
    char m_MainText[255];
    int m_Mode;
    char m_IDriver[255];
    char m_CopyRight[255];
    char m_ProgGroup[255];
    char m_ManuClass[255];
    char m_Debug[255];
    char m_ClassInstaller[255];
    char m_Logo[255];
    int m_Transparent;
    int m_Stretch;

private:
    void ReadLanguage();
    void ReadText(const char* path, const char* key, const char* defaultValue, char* out);
    void ReadEnumerated(const char* path, const char* key, const char* const names[], const int values[],
                        int count, int* member);
    char m_LanguageName[16];
};
