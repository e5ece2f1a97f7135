/*
 * Describes the controller models in constant parallel arrays and turns type ids, protocol numbers
 * and slot indexes into names and texts. A lookup goes from type id to row number through Row, and
 * that row number then indexes whichever array holds the answer, so the arrays must agree in
 * order; the constructor checks this and an inconsistent table answers as if it knew no type. The
 * free functions reach the table through the global controller info object and also work without
 * it. Text they compose lies in a static buffer of each function, which makes them unsuitable for
 * concurrent calls.
 */
#include "model/ctrltypes.h"

#include <cstring>

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/msgboxseam.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"

namespace {

// Sizes the four arrays that are indexed by row. A new type needs a row at the same position in
// each of them.
const int kTypeCount = 13;

// The table is held as parallel arrays, each row beginning with its type id, so that the
// consistency check can prove that all of them list the types in the same order.
struct TypeTexts {
    // baseType links a variant to its main model: type 36 has base 32, so its base display name is
    // "R3" while its own is "R3 PCI".
    int type, baseType;
    const char *infFile, *keyName, *displayName, *testProgram;
    int busClass;
};
// This array is the reference for the row order. Key names must differ even when case is ignored,
// because FindTypeByKeyName returns the first match.
const TypeTexts kTexts[kTypeCount] = {
    {16, 16, "e5setup.inf", "E5", "E5", "e5test.exe", BusIsa},
    {18, 18, "e5psetup.inf", "E5p", "E5plus", "e5ptest.exe", BusIsa},
    {17, 17, "epcmset.inf", "E5pcmcia", "E5 PCMCIA", "epcmtest.exe", BusPcCard},
    {21, 21, "kusbset.inf", "E5usb", "KORVO!Card USB", "kusbtst.exe", BusUsb},
    {24, 24, "ksetup.inf", "KORVOE5", "KORVO!Card", "ktest.exe", BusIsa},
    {26, 26, "kpnpset.inf", "KORVOpnp", "KORVO!Card PnP", "kpnptest.exe", BusIsaPnP},
    {27, 27, "kpciset.inf", "KORVOpci", "KORVO!Card PCI", "kpcitest.exe", BusPci},
    {25, 25, "kpcmset.inf", "KORVOpcmcia", "KORVO!Card PCMCIA", "kpcmtest.exe", BusPcCard},
    {32, 32, "r3setup.inf", "R3at", "R3", "r3test.exe", BusIsa},
    {36, 32, "r3pciset.inf", "R3pci", "R3 PCI", "r3test.exe", BusPci},
    {35, 35, "rpcmset.inf", "R3pcmcia", "R3 PCMCIA", "rpcmtest.exe", BusPcCard},
    {38, 38, "r3usbset.inf", "R3usb", "R3 USB", "r3test.exe", BusUsb},
    {90, 90, "sioset.inf", "GSMserial", "Nordel DataLink", "test.exe", BusSerial},
};

// active, mobile, serial number, I/O and IRQ, serial link, Plug and Play, hot-plug
struct TypeProperties {
    int type;
    // Indexed directly by TypeProperty, 0 to 6, so the columns must keep the order of that enum.
    unsigned char flags[7];
};
// Reading a row: type 36 has {1, 0, 1, 1, 0, 1, 0}, which makes it active, with serial number, I/O
// and IRQ, and Plug and Play, but not mobile, serial link or hot-plug.
const TypeProperties kProperties[kTypeCount] = {
    {16, {0, 0, 0, 1, 0, 0, 0}}, {18, {0, 0, 1, 1, 0, 0, 0}}, {17, {0, 0, 0, 1, 0, 0, 1}},
    {21, {0, 0, 0, 0, 0, 0, 1}}, {24, {0, 0, 0, 1, 0, 0, 0}}, {26, {0, 0, 0, 1, 0, 1, 0}},
    {27, {0, 0, 0, 1, 0, 1, 0}}, {25, {0, 0, 0, 1, 0, 0, 1}}, {32, {1, 0, 1, 1, 0, 0, 0}},
    {36, {1, 0, 1, 1, 0, 1, 0}}, {35, {1, 0, 1, 1, 0, 1, 0}}, {38, {1, 0, 1, 0, 0, 0, 1}},
    {90, {0, 0, 0, 0, 1, 0, 0}},
};

// Driver base names of the NT variant, with the parameter flag and the card id flag.
struct NtDriver {
    int type;
    const char* baseName;
    int paramFlag, cardIdFlag;
};
// Types 32, 36 and 35 share "r3cbase", so a type cannot be found back from its base name.
const NtDriver kNtDrivers[kTypeCount] = {
    {16, "e5base", 1, 0}, {18, "e5pbase", 1, 0}, {17, "epcmbase", 0, 0}, {21, "kusbbase", 0, 0},
    {24, "kbase", 1, 0},  {26, "kpnpbase", 0, 0}, {27, "kpcibase", 0, 0}, {25, "kpcmbase", 0, 0},
    {32, "r3cbase", 1, 0}, {36, "r3cbase", 0, 0}, {35, "r3cbase", 0, 0}, {38, "r3usb", 0, 0},
    {90, "ndlgsm", 1, 0},
};

// Driver base names of the Windows 95 variant.
struct Driver95 {
    int type;
    const char* baseName;
};
const Driver95 k95Drivers[kTypeCount] = {
    {16, "e5base"}, {18, "e5pbase"}, {17, "epcmbase"}, {21, "kusbbase"}, {24, "kbase"},
    {26, "kpnpbase"}, {27, "kpcibase"}, {25, "kpcmbase"}, {32, "r3cbase"}, {36, "r3cbase"},
    {35, "r3cbase"}, {38, "r3usb"}, {90, "ndlgsm"},
};

// Enumerator names of the bus classes (Windows 95).
const char* const kEnumerators[] = {"", "root\\zevisdn", "isapnp", "pci", "pcmcia", "usb", "root\\zevisdn"};

// The index is the protocol number, 0 to 15, so the order must follow ProtocolNumber. ProtoNone,
// 16, lies just past the end and has no name here.
const char* const kProtocolNames[] = {
    "DSS1", "CT1", "VN3", "NI1", "AUSTEL", "5ESS", "1TR6", "GSM", "P2M", "P2P",
    "LEASEDLINE", "DIG64S", "DIG64S2", "DoubleDIG64S", "DIGS01/TS01", "DIGS02/TS02",
};
const char kUnknownProtocol[] = "unbekannt";

const size_t kText = 256;

}  // namespace

// The table counts as invalid until the check has passed. If it fails, the object still exists,
// but Row gives -1 for every type and all lookups fall back to their neutral answers.
CCtrlTypeTable::CCtrlTypeTable() : m_Invalid(1)
{
    if (!IsTableConsistent())
        ShowSystemMessageBox(nullptr, "IsTableConsistent()==FALSE", "...", kMbIconError | kMbOk);
}

// Compares the type ids position by position with those of kTexts. One mismatch invalidates the
// whole table, since a row number would then mix the data of two models.
bool CCtrlTypeTable::IsTableConsistent()
{
    for (int i = 0; i < kTypeCount; ++i) {
        int type = kTexts[i].type;
        if (kProperties[i].type != type || kNtDrivers[i].type != type || k95Drivers[i].type != type) {
            m_Invalid = 1;
            return false;
        }
    }
    m_Invalid = 0;
    return true;
}

// The failure value is -1 because 0 is a real row, that of type 16.
int CCtrlTypeTable::Row(int type) const
{
    if (m_Invalid) return -1;
    for (int i = 0; i < kTypeCount; ++i)
        if (kTexts[i].type == type) return i;
    return -1;
}

// The range test on property comes before the array access, so a number outside 0 to 6 answers
// false instead of reading past the flags.
bool CCtrlTypeTable::HasProperty(int type, int property) const
{
    int row = Row(type);
    return row >= 0 && property >= 0 && property < 7 && kProperties[row].flags[property] != 0;
}

const char* CCtrlTypeTable::GetInfFile(int type) const
{
    int row = Row(type);
    return row >= 0 ? kTexts[row].infFile : "";
}

const char* CCtrlTypeTable::GetKeyName(int type) const
{
    int row = Row(type);
    return row >= 0 ? kTexts[row].keyName : "";
}

const char* CCtrlTypeTable::GetDisplayName(int type) const
{
    int row = Row(type);
    return row >= 0 ? kTexts[row].displayName : "";
}

// Two lookups in a row: 36 gives base 32, which gives "R3". An unknown type gives base 0, which no
// row has, and so ends as "".
const char* CCtrlTypeTable::GetBaseDisplayName(int type) const { return GetDisplayName(GetBaseTypeId(type)); }

const char* CCtrlTypeTable::GetTestProgram(int type) const
{
    int row = Row(type);
    return row >= 0 ? kTexts[row].testProgram : "";
}

// The result 0 can mean "not found" because no row uses 0 as its type id. CIniInfo::GetInformation
// relies on this to reject an unknown CardType.
int CCtrlTypeTable::FindTypeByKeyName(const char* keyName) const
{
    if (m_Invalid || !keyName) return 0;
    for (const TypeTexts& row : kTexts)
        if (CompareNoCase(row.keyName, keyName) == 0) return row.type;
    return 0;
}

int CCtrlTypeTable::GetBaseTypeId(int type) const
{
    int row = Row(type);
    return row >= 0 ? kTexts[row].baseType : 0;
}

// The 0 for an unknown type is the same number as BusNone.
int CCtrlTypeTable::GetBusClass(int type) const
{
    int row = Row(type);
    return row >= 0 ? kTexts[row].busClass : 0;
}

// Counts the matching rows first to size the array, then fills it in a second pass; both passes
// must use the same condition. Any nonzero wanted means "has the property". For PropActive with
// wanted 0 the count is 9, the 13 types less 32, 36, 35 and 38. Null also comes back for an
// invalid table or a property out of range.
CTypeList* CCtrlTypeTable::GetTypesWithFlag(int property, int wanted) const
{
    if (m_Invalid || property < 0 || property >= 7) return nullptr;
    int count = 0;
    for (const TypeProperties& row : kProperties)
        if ((row.flags[property] != 0) == (wanted != 0)) ++count;
    if (count == 0) return nullptr;
    CTypeList* list = new CTypeList;
    list->count = count;
    list->types = new int[count];
    int n = 0;
    for (const TypeProperties& row : kProperties)
        if ((row.flags[property] != 0) == (wanted != 0)) list->types[n++] = row.type;
    return list;
}

// Counterpart of GetTypesWithFlag: the array goes first, as its pointer is held in the list. Null
// is accepted, so the result of an empty search can be passed on unchecked.
void DeleteTypeList(CTypeList* list)
{
    if (!list) return;
    delete[] list->types;
    delete list;
}

const char* CCtrlTypeTableNT::GetBaseName(int type) const
{
    int row = Row(type);
    return row >= 0 ? kNtDrivers[row].baseName : "";
}

bool CCtrlTypeTableNT::GetNtParamFlag(int type) const
{
    int row = Row(type);
    return row >= 0 && kNtDrivers[row].paramFlag != 0;
}

// The flag is 0 in each row of kNtDrivers, so the answer is false for all types listed now.
bool CCtrlTypeTableNT::HasNtCardId(int type) const
{
    int row = Row(type);
    return row >= 0 && kNtDrivers[row].cardIdFlag != 0;
}

const char* CCtrlTypeTableNT::GetHardwareRoot(int type) const
{
    (void)type;
    return GetStringByID(2000);
}

const char* CCtrlTypeTable95::GetBaseName(int type) const
{
    int row = Row(type);
    return row >= 0 ? k95Drivers[row].baseName : "";
}

// The bus class indexes kEnumerators: type 27 is BusPci, 3, and gives "pci". An unknown type has
// class 0, whose entry is the empty text. The upper limit must move along when a bus class is
// added.
const char* CCtrlTypeTable95::GetHardwareRoot(int type) const
{
    int busClass = GetBusClass(type);
    return busClass >= 0 && busClass <= BusSerial ? kEnumerators[busClass] : "";
}

CCtrlTypeTable* GetTypeTable() { return g_ControllerList ? g_ControllerList->m_pTypeTable : nullptr; }

bool IsActiveType(int type)
{
    CCtrlTypeTable* table = GetTypeTable();
    return table && table->IsActive(type);
}

// The plain opposite of IsActiveType, so an unknown type, or any type while there is no table,
// counts as passive. Callers that skip work for passive controllers skip it in those cases too.
bool IsPassiveType(int type) { return !IsActiveType(type); }

int GetTypeBusClass(int type)
{
    CCtrlTypeTable* table = GetTypeTable();
    return table ? table->GetBusClass(type) : 0;
}

const char* GetTypeBaseName(int type)
{
    CCtrlTypeTable* table = GetTypeTable();
    return table ? table->GetBaseName(type) : "";
}

const char* GetTypeKeyName(int type)
{
    CCtrlTypeTable* table = GetTypeTable();
    return table ? table->GetKeyName(type) : "";
}

const char* GetProtocolName(int protocol)
{
    // ProtoNone itself is excluded, because it equals the number of names in the array.
    if (protocol >= ProtoDSS1 && protocol < ProtoNone) return kProtocolNames[protocol];
    return kUnknownProtocol;
}

const char* GetProtocolDisplayName(int protocol)
{
    static char text[kText];
    // The digital line protocols have their texts in the message table. The default branch names
    // only 0 to 7, so P2M, P2P and LEASEDLINE come out as "unbekannt" here, though GetProtocolName
    // knows them.
    switch (protocol) {
    case ProtoDIG64S:       CopyText(text, sizeof text, GetStringByID(71)); break;
    case ProtoDIG64S2:      CopyText(text, sizeof text, GetStringByID(72)); break;
    case ProtoDoubleDIG64S: CopyText(text, sizeof text, GetStringByID(73)); break;
    case ProtoDIGS01:       CopyText(text, sizeof text, GetStringByID(70)); break;
    case ProtoDIGS02:       CopyText(text, sizeof text, GetStringByID(69)); break;
    default:
        CopyText(text, sizeof text, protocol >= ProtoDSS1 && protocol <= ProtoGSM ? kProtocolNames[protocol]
                                                                                 : kUnknownProtocol);
    }
    return text;
}

// Works as a range test only while the numbers 10 to 15 stay contiguous and belong to leased
// lines.
bool IsLeasedLineProtocol(int protocol) { return protocol >= ProtoLeasedLine && protocol <= ProtoDIGS02; }

const char* GetProtocolPairName(int protocol, int serverProtocol)
{
    static char text[kText];
    // A leased line is described by the server protocol alone. Otherwise both names are joined:
    // protocol 0 with server protocol 8 gives "DSS1 P2M", which ParseProtocolName turns back into
    // 8 and not into the pair.
    if (IsLeasedLineProtocol(serverProtocol)) {
        CopyText(text, sizeof text, GetProtocolName(serverProtocol));
    } else {
        CopyText(text, sizeof text, GetProtocolName(protocol));
        AppendText(text, sizeof text, " ");
        AppendText(text, sizeof text, GetProtocolName(serverProtocol));
    }
    return text;
}

int ParseProtocolName(const char* text)
{
    // Combined names first so that "DSS1 P2M" gives the server protocol, and the longer
    // digital line names before their prefixes.
    static const struct { const char* name; int protocol; } kSearch[] = {
        {"DSS1 P2P", ProtoP2P}, {"1TR6 P2P", ProtoP2P}, {"P2P", ProtoP2P},
        {"DSS1 P2M", ProtoP2M}, {"1TR6 P2M", ProtoP2M}, {"P2M", ProtoP2M},
        {"LEASEDLINE", ProtoLeasedLine}, {"DoubleDIG64S", ProtoDoubleDIG64S}, {"DIG64S2", ProtoDIG64S2},
        {"DIG64S", ProtoDIG64S}, {"DIGS01/TS01", ProtoDIGS01}, {"DIGS02/TS02", ProtoDIGS02},
        {"DSS1", ProtoDSS1}, {"CT1", ProtoCT1}, {"VN3", ProtoVN3}, {"NI1", ProtoNI1},
        {"AUSTEL", ProtoAUSTEL}, {"5ESS", Proto5ESS}, {"1TR6", Proto1TR6}, {"GSM", ProtoGSM},
    };
    if (!text) return ProtoNone;
    // Takes the first entry contained anywhere in the text, with case significant. "DSS1 P2M"
    // passes the three P2P entries and stops at the fourth with ProtoP2M; were the plain "DSS1"
    // entry earlier, it would win instead.
    for (const auto& entry : kSearch)
        if (strstr(text, entry.name)) return entry.protocol;
    return ProtoNone;
}

const char* GetLineTypeText(int serverProtocol)
{
    static char text[kText];
    // Every server protocol other than P2M and P2P gets message 56.
    unsigned id = serverProtocol == ProtoP2M ? 55 : serverProtocol == ProtoP2P ? 54 : 56;
    CopyText(text, sizeof text, GetStringByID(id));
    return text;
}

const char* GetChannelText(int serverProtocol)
{
    static char text[kText];
    // ID 0 stands for "no text": protocols without a case below give an empty string, and the copy
    // still clears what the previous call left in the buffer.
    unsigned id = 0;
    switch (serverProtocol) {
    case ProtoDSS1: case Proto1TR6: case ProtoP2M: case ProtoP2P: case ProtoDIGS02: case ProtoNone:
        id = 61; break;
    case ProtoDIG64S:       id = 63; break;
    case ProtoDIG64S2:      id = 64; break;
    case ProtoDoubleDIG64S: id = 65; break;
    case ProtoDIGS01:       id = 62; break;
    default:                id = 0;
    }
    CopyText(text, sizeof text, id ? GetStringByID(id) : "");
    return text;
}

const char* GetFirmwareFileName(int type, int protocol)
{
    static char text[kText];
    // Active types share a fixed set of .t4 files chosen by protocol, whatever the model. For
    // passive types the file is named after the driver: type 24 with 1TR6 gives "kbase.tr6".
    if (!IsPassiveType(type)) {
        CopyText(text, sizeof text,
                 protocol == ProtoNI1 || protocol == Proto5ESS ? "r3usa.t4"
                 : protocol == Proto1TR6                      ? "r3tr6.t4"
                                                              : "r3.t4");
        return text;
    }
    CopyText(text, sizeof text, GetTypeBaseName(type));
    if (protocol == ProtoNI1 || protocol == Proto5ESS) {
        AppendText(text, sizeof text, ".usa");
    } else if (protocol == Proto1TR6) {
        AppendText(text, sizeof text, ".tr6");
    } else if (g_ControllerList) {
        // For the other protocols the extension follows the driver kind of setup.ini. If none is
        // known, the name stays without an extension.
        char extension[16];
        if (g_ControllerList->GetDriverExtension(extension, sizeof extension))
            AppendText(text, sizeof text, extension);
    }
    return text;
}

const char* GetDriverFileName(int type, int driverKind)
{
    static char text[kText];
    // Kind 0 asks for the kind read from setup.ini. The kind matters only on the Windows 95
    // family; on NT the extension is ".sys" regardless, so type 32 gives "r3cbase.sys".
    if (driverKind == 0 && g_ControllerList) driverKind = g_ControllerList->GetDriverKind();
    CopyText(text, sizeof text, GetTypeBaseName(type));
    if (IsWinNT()) {
        AppendText(text, sizeof text, ".sys");
    } else if (IsWin9x()) {
        if (driverKind == 1) AppendText(text, sizeof text, ".vxd");
        if (driverKind == 3) AppendText(text, sizeof text, ".sys");
    }
    return text;
}

const char* GetCtrlDisplayName(int type)
{
    static char text[kText];
    // MainText from setup.ini replaces the composed name for every type.
    if (g_ControllerList && !IsBlank(g_ControllerList->GetMainText())) {
        CopyText(text, sizeof text, g_ControllerList->GetMainText());
        return text;
    }
    text[0] = '\0';
    CCtrlTypeTable* table = GetTypeTable();
    // A serial link is shown by its display name alone, so type 90 gives "Nordel DataLink". Other
    // types get message 2020, " ISDN-Controller " and then the name. Without a table the same
    // prefix is written and the name stays empty.
    if (!(table && table->IsSerialLink(type))) {
        CopyText(text, sizeof text, GetStringByID(2020));
        if (table && table->IsMobile(type)) AppendText(text, sizeof text, " Mobile");
        AppendText(text, sizeof text, " ISDN-Controller ");
    }
    AppendText(text, sizeof text, table ? table->GetDisplayName(type) : "");
    return text;
}

const char* MakeCtrlName(int type, int index)
{
    (void)type;
    static char text[16];
    // NT counts from one without padding, the other systems from zero with four digits: index 2
    // gives "3" or "0002". The results serve as registry key names, so the format must not change.
    if (IsWinNT())
        FormatText(text, sizeof text, "%d", index + 1);
    else
        FormatText(text, sizeof text, "%04u", static_cast<unsigned>(index));
    return text;
}

const char* GetMessageText(int id)
{
    static char text[kText];
    // IDs 5005 and 5006 are worked out here, the first from the current controller's type and the
    // second from the system; other IDs go straight to the message table.
    if (id == 5005) {
        CCtrlTypeTable* table = GetTypeTable();
        CopyText(text, sizeof text, table && g_ControllerList ? table->GetTestProgram(g_ControllerList->CardType) : "");
    } else if (id == 5006) {
        CopyText(text, sizeof text, IsWinNT() ? "readme.wri" : "readme.doc");
    } else {
        CopyText(text, sizeof text, GetStringByID(static_cast<unsigned>(id)));
    }
    return text;
}
