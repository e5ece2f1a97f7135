#pragma once
// What the setup knows about the controller models it installs: one constant table of 13
// controller types keyed by type id, and the free functions that turn type ids, protocol numbers
// and controller indexes into file names, key names and texts.
//
// Every lookup of an unknown type id, or of an inconsistent table, gives the neutral answer:
// "" for texts, 0 for numbers and properties.

// Bus classes.
enum BusClass { BusNone = 0, BusIsa = 1, BusIsaPnP = 2, BusPci = 3, BusPcCard = 4, BusUsb = 5, BusSerial = 6 };

// Protocol numbers (the controller's Protocol and ServerProtocol).
enum ProtocolNumber {
    ProtoDSS1 = 0, ProtoCT1 = 1, ProtoVN3 = 2, ProtoNI1 = 3, ProtoAUSTEL = 4, Proto5ESS = 5, Proto1TR6 = 6,
    ProtoGSM = 7, ProtoP2M = 8, ProtoP2P = 9, ProtoLeasedLine = 10, ProtoDIG64S = 11, ProtoDIG64S2 = 12,
    ProtoDoubleDIG64S = 13, ProtoDIGS01 = 14, ProtoDIGS02 = 15, ProtoNone = 16
};

// Indexes of the seven properties, in the order of GetTypesWithFlag.
enum TypeProperty {
    PropActive = 0, PropMobile = 1, PropSerialNumber = 2, PropIoAndIrq = 3, PropSerialLink = 4,
    PropPnP = 5, PropHotPlug = 6
};

// A list of type ids made by GetTypesWithFlag; the caller deletes the list and its array.
struct CTypeList {
    int count;
    int* types;
};

class CCtrlTypeTable {
public:
    CCtrlTypeTable();
    virtual const char* GetBaseName(int type) const = 0;
    virtual bool GetNtParamFlag(int type) const = 0;
    virtual bool HasNtCardId(int type) const = 0;
    virtual const char* GetHardwareRoot(int type) const = 0;
    virtual ~CCtrlTypeTable() = default;

    bool IsTableConsistent();
    bool IsValid() const { return m_Invalid == 0; }

    const char* GetInfFile(int type) const;
    const char* GetKeyName(int type) const;
    const char* GetDisplayName(int type) const;
    const char* GetBaseDisplayName(int type) const;
    const char* GetTestProgram(int type) const;
    int FindTypeByKeyName(const char* keyName) const;
    int GetBaseTypeId(int type) const;
    int GetBusClass(int type) const;
    bool IsActive(int type) const { return HasProperty(type, PropActive); }
    bool IsMobile(int type) const { return HasProperty(type, PropMobile); }
    bool HasSerialNumber(int type) const { return HasProperty(type, PropSerialNumber); }
    bool HasIoAndIrq(int type) const { return HasProperty(type, PropIoAndIrq); }
    bool IsSerialLink(int type) const { return HasProperty(type, PropSerialLink); }
    bool IsPnP(int type) const { return HasProperty(type, PropPnP); }
    bool IsHotPlug(int type) const { return HasProperty(type, PropHotPlug); }
    bool IsPassive(int type) const { return !IsActive(type); }
    // The types whose property equals wanted, in table order; null when none.
    CTypeList* GetTypesWithFlag(int property, int wanted) const;
    CTypeList* GetPassiveTypes() const { return GetTypesWithFlag(PropActive, 0); }

protected:
    int Row(int type) const;      // row of the type, or -1 (also for an invalid table)

private:
    bool HasProperty(int type, int property) const;
    int m_Invalid;
};

// The Windows NT variant: the NT flags, the hardware root is message 2000.
class CCtrlTypeTableNT final : public CCtrlTypeTable {
public:
    const char* GetBaseName(int type) const override;
    bool GetNtParamFlag(int type) const override;
    bool HasNtCardId(int type) const override;
    const char* GetHardwareRoot(int type) const override;
};

// The Windows 95 variant: the hardware root is the enumerator of the bus class.
class CCtrlTypeTable95 final : public CCtrlTypeTable {
public:
    const char* GetBaseName(int type) const override;
    bool GetNtParamFlag(int type) const override { (void)type; return false; }
    bool HasNtCardId(int type) const override { (void)type; return false; }
    const char* GetHardwareRoot(int type) const override;
};

void DeleteTypeList(CTypeList* list);

// The type table object of the controller info object, or null (no controller info object yet,
// or a system that is neither Windows 95/98 nor NT).
CCtrlTypeTable* GetTypeTable();

// Free functions. Texts come back in static buffers that the next call of the same function
// overwrites.
const char* GetProtocolName(int protocol);
const char* GetProtocolDisplayName(int protocol);
bool IsLeasedLineProtocol(int protocol);
const char* GetProtocolPairName(int protocol, int serverProtocol);
int ParseProtocolName(const char* text);
const char* GetLineTypeText(int serverProtocol);
const char* GetChannelText(int serverProtocol);
const char* GetFirmwareFileName(int type, int protocol);
const char* GetDriverFileName(int type, int driverKind);
const char* GetCtrlDisplayName(int type);
const char* MakeCtrlName(int type, int index);
const char* GetMessageText(int id);

// Conveniences over GetTypeTable() that give the neutral answer without a table.
bool IsActiveType(int type);
bool IsPassiveType(int type);
int GetTypeBusClass(int type);
const char* GetTypeBaseName(int type);
const char* GetTypeKeyName(int type);
