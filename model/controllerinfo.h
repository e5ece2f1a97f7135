#pragma once
// The controller info object: the one object through which the setup sees the controllers (the
// four controller records found on the system and the controller being edited, CurCtrl, whose
// fields are the members below), the registry key paths and directories that belong to it, the
// last error, and through its base the setup configuration. Log lines begin "CCI".

#include <windows.h>

#include "infra/infinfo.h"
#include "model/iniinfo.h"

class CStringTable;
struct ZevCtrlEntry;

// Controller states.
enum CtrlState { StateEnabled = 0, StateDisabled = 1, StateNew = 2, StateDefault = 3 };

// One controller record.
struct CurrentCard {
    int Present;
    int typ;
    int IOAddress;
    int IRQ;
    int Protocol;
    int ServerProtocol;
    int isAutoCompress;
    int State;
    char SPID[255];
    char SPID2[255];
    char DN[255];
    char DN2[255];
    char CtrlName[10];
    char Revision[128];
    char SerialNumber[128];
    int CardID;
    char InfFileName[255];
};

class CControllerInfo : public CIniInfo {
public:
    CControllerInfo();
    ~CControllerInfo() override;

    // Reads setup.ini, then takes stock of the controllers. 0 when setup.ini failed or a
    // controller error stops the program (the error ID tells which).
    virtual int GetInformation(const char* path, HWND progress);
    virtual BOOL SetCurrentCardToDefault(int index);
    virtual BOOL SetCurrentCardToCurCtrl(int index);
    virtual BOOL SetCurCtrlToDefault(BOOL newCtrl);
    virtual BOOL SetCurCtrlToCtrl(int index);
    virtual int GetFirstNewCtrl();
    virtual int GetNumOfInstalledCtrl();
    virtual int GetNumOfActivatedCtrl();
    virtual BOOL IsControllerPresent(int index);
    virtual BOOL IsControllerInstalled(int index);
    virtual int GetNumOfCtrlSlots() const;
    // errorText (errorTextSize bytes) gets the message of a failure, or is emptied.
    virtual BOOL GetHardInfo(int index, CurrentCard* record, char* errorText, size_t errorTextSize);
    virtual BOOL IsCtrlLoaded(int index, char* errorText, size_t errorTextSize);
    virtual BOOL IsAnyFileInUse();
    virtual BOOL IsFirstCtrlLoaded(int ignored);
    virtual BOOL ShowAllCtrl(BOOL currentOnly);
    virtual BOOL FindFirstNewCtrl(int* index);
    virtual BOOL FindFirstDisabledCtrl(int* index);
    virtual BOOL ReportError(HWND parent, BOOL questionStyle, BOOL always);
    virtual BOOL FindCtrlByState(int* index, int state);

    void InitInstallPaths();
    BOOL InitBaseValuesAndIRQs();
    int GetIODefault(int type);
    int GetIRQDefault(int type);
    void GetCAPI_Identifier(const char* path);
    void GetHardwareKeyPath(int type, char* out, size_t size);
    void InitRegistryInfo();
    int IsAutostart();
    BOOL GetDetectedPCMCIA();
    BOOL InitCurrentCards(HWND progress);
    void StoreErrStr(void* configurationObject);

    using CIniInfo::GetInformation;

    // The current controller (CurCtrl).
    int AktController;
    int CardType;
    int BaseAddress;
    int Interrupt;
    char Revision[128];
    char SerialNumber[128];
    int State;
    int Changed;
    int ChangedIOandIRQ;
    int ChangedProtocol;
    int HasRegRight;
    int Protocol;
    int ServerProtocol;
    int isAutoCompress;
    char SPID[255];
    char SPID2[255];
    char DN[255];
    char DN2[255];
    int basevalues[4];
    int irqvalues[9];
    char CtrlName[12];
    int CardID;
    char InfFileName[255];
    int Autostart;
    int DetectedPCMCIA;
    int DriverStartedAgain;
    char RegSoft[255];
    char CAPI_Identifier[20];
    char RegHard[255];
    char ErrorTxt[255];
    char szAddText[255];
    char szInstallPath[260];
    char szUninstDir[260];
    int ComPort;
    CurrentCard CurrentCards[4];
    CInfInfo m_InfInfo;
    CStringTable* m_strTable;
    int NumOfCtrlSlots;
    char* m_ErrorText;       // the configuration library's error texts (heap, owned)
    int m_FileInUseResult;   // cached TRUE result of IsAnyFileInUse

private:
    // What InitCurrentCards does after the configuration library's result code.
    enum ConfigStatusAction { ReadTheRecords, StopFailed, StopNothingConfigured };

    int SlotsForCardType();
    void ResetRecord(int index);
    // Keeps the error ID and logs its message text; FALSE.
    BOOL StopWithError(int id);
    ConfigStatusAction ActOnConfigStatus(void* configurationObject);
    void ReadRecord(int index, const ZevCtrlEntry* entry, int bus);
    bool IsAutoCompressSet(const char* ctrlName);
    void ReadInfFileName(CurrentCard* record, int bus);
    BOOL CheckMixOfControllers();
    void ReadCardDetails(HWND progress);
};

// The one controller info object of the run (null before start-up creates it).
extern CControllerInfo* g_ControllerList;
