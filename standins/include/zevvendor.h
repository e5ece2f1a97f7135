#pragma once
// The controller maker's two libraries, ZEVCFG.DLL (configuration) and ZEVHARD.DLL (hardware),
// as the setup sees them: the exported functions found by name, and the objects they return.
// This one header describes them for both sides: the setup's loader code and our stand-ins.
//
// An object begins with a pointer to its table of operations; operation n is the entry at
// position n of that table, called with the object as its first argument. The tables are
// written out as structs of function pointers rather than C++ classes with virtual functions:
// a struct of same-size pointers has its entries at n * pointer size by the C layout rules of
// both mingw targets, which the static_asserts below prove, whereas a vtable's slots depend on
// compiler rules (declaration order, no virtual destructor - two slots in the Itanium ABI -,
// no overloads) that no assertion can check. The objects stay standard-layout, so offsetof
// works on them.
//
// Calling conventions:
// - operations: ZEV_OPCALL, the convention of C++ member functions of the Windows compilers:
//   thiscall on 32-bit x86 (object in ECX, callee pops the rest), the one x64 convention on
//   64-bit. So the table matches an object made by any Windows C++ compiler.
// - exports: __stdcall (WINAPI), under undecorated names ("GetIsdnCfg", not "_GetIsdnCfg@0").
//
// Numbers are 32-bit signed, texts single-byte and NUL-terminated. The 32-bit build matches
// the documented byte offsets exactly (asserted below); the 64-bit build keeps the same fields
// in the same order with 8-byte pointers.

#include <cstddef>
#include <cstdint>

#if defined(__i386__) || defined(_M_IX86)
#define ZEV_OPCALL __thiscall
#else
#define ZEV_OPCALL
#endif
#define ZEV_EXPORTCALL __stdcall

// File names of the libraries, as loaded through the system's library search.
#define ZEV_CFG_DLL_NAME  "ZEVCFG.DLL"
#define ZEV_HARD_DLL_NAME "ZEVHARD.DLL"

// Sizes of the output buffers the operations fill.
const int kZevTextSize = 128;      // texts of hardware operation 8 and CAPI operation 25
const int kZevProfileSize = 64;    // CAPI 2.0 profile of CAPI operation 31
const int32_t kZevCapiNotInstalled = 0x1109;   // result of CAPI operation 31: no CAPI at all
const int kZevNumEntries = 4;      // controller entries of the configuration object

// A position of a table that the setup never calls. The stand-ins fill it with an operation
// that does nothing and returns -1.
typedef int32_t (ZEV_OPCALL* ZevUnusedOp)(void* self);

// ---------------------------------------------------------------- ZEVCFG.DLL

struct ZevConfig;

struct ZevConfigOps {
    ZevUnusedOp op0;
    // Operation 1: state of the configuration. 0 and -30 success; -1, -19, -20, -27 and any
    // other code are failures the setup tells apart.
    int32_t (ZEV_OPCALL* GetStatus)(ZevConfig* self);
    ZevUnusedOp op2;
    // Operation 3: the two error texts of the last failure; either may be left null. The texts
    // belong to the object.
    void (ZEV_OPCALL* GetErrorTexts)(ZevConfig* self, const char** text1, const char** text2);
};

// Parameter block of a controller entry: a list of texts, alternating name and value, each
// ending in a NUL; an empty name ends the list.
struct ZevParamBlock {
    int32_t unread0;
    const char* list;
};

struct ZevCtrlEntry {
    int32_t present;          // non-zero when a controller is configured in this slot
    int32_t type;             // controller type id
    int32_t unread8[2];
    int32_t ioBase;
    int32_t irq;
    ZevParamBlock* params;    // or null
    int32_t disabled;         // non-zero when the controller is switched off
};

struct ZevConfig {
    const ZevConfigOps* ops;
    int32_t unread4[3];
    ZevCtrlEntry entries[kZevNumEntries];   // controller indexes 0 to 3
};

// ---------------------------------------------------------------- ZEVHARD.DLL

struct ZevHardware;

struct ZevHardwareOps {
    ZevUnusedOp op0;
    // Operation 1: readiness. The card may be queried when state is 2 or flag is 0.
    int32_t (ZEV_OPCALL* GetReadiness)(ZevHardware* self, int32_t* state, int32_t* flag);
    ZevUnusedOp op2, op3, op4, op5, op6, op7;
    // Operation 8: reads the serial number of the card at ioBase into serial (kZevTextSize
    // bytes). 0 success; 3, 4, 6 and others failures; 5: ask the CAPI object instead.
    int32_t (ZEV_OPCALL* ReadSerialNumber)(ZevHardware* self, int32_t ioBase, char* serial);
};

struct ZevHardware {
    const ZevHardwareOps* ops;
};

struct ZevCapi;

struct ZevCapiOps {
    ZevUnusedOp op0, op1, op2, op3, op4, op5;
    // Operation 6: non-zero when the CAPI cannot answer.
    int32_t (ZEV_OPCALL* IsUnavailable)(ZevCapi* self);
    ZevUnusedOp op7, op8, op9, op10, op11, op12, op13, op14, op15, op16, op17, op18, op19,
        op20, op21, op22, op23, op24;
    // Operation 25: I/O base, IRQ and six texts (kZevTextSize bytes each) of controller index
    // 0..3; the second text is the revision, the fourth the serial number. Result not used.
    int32_t (ZEV_OPCALL* GetCtrlInfo)(ZevCapi* self, int32_t index, int32_t* ioBase, int32_t* irq,
                                      char* text1, char* revision, char* text3, char* serial,
                                      char* text5, char* text6);
    ZevUnusedOp op26, op27, op28, op29, op30;
    // Operation 31: CAPI 2.0 profile (kZevProfileSize bytes) of controller number 1..4.
    // kZevCapiNotInstalled means no CAPI; otherwise the 16-bit number at bytes 2 to 3 of the
    // profile is the controller's count of B channels (0: not loaded).
    int32_t (ZEV_OPCALL* GetProfile)(ZevCapi* self, int32_t ctrlNumber, unsigned char* profile);
};

struct ZevCapi {
    const ZevCapiOps* ops;
};

// ---------------------------------------------------------------- exports

#define ZEV_EXPORT_GET_CFG          "GetIsdnCfg"
#define ZEV_EXPORT_RELEASE_CFG      "ReleaseIsdnCfg"
#define ZEV_EXPORT_GET_HARDWARE     "GetIsdnHardware"
#define ZEV_EXPORT_RELEASE_HARDWARE "ReleaseIsdnHardware"
#define ZEV_EXPORT_GET_CAPI         "GetZEV_Capi"
#define ZEV_EXPORT_RELEASE_CAPI     "ReleaseZEV_Capi"

typedef ZevConfig*   (ZEV_EXPORTCALL* GetIsdnCfgFn)(void);              // or null
typedef void         (ZEV_EXPORTCALL* ReleaseIsdnCfgFn)(ZevConfig* cfg);
typedef ZevHardware* (ZEV_EXPORTCALL* GetIsdnHardwareFn)(int32_t type);   // or null
typedef void         (ZEV_EXPORTCALL* ReleaseIsdnHardwareFn)(ZevHardware* hardware);
typedef ZevCapi*     (ZEV_EXPORTCALL* GetZEV_CapiFn)(void);             // or null
typedef void         (ZEV_EXPORTCALL* ReleaseZEV_CapiFn)(ZevCapi* capi);

// Reads the 16-bit B-channel count of a CAPI 2.0 profile (little-endian, bytes 2 to 3).
inline int ZevProfileBChannels(const unsigned char* profile)
{
    return profile[2] | (profile[3] << 8);
}

// ---------------------------------------------------------------- layout checks

// Operation n sits at n pointers from the start of its table, on both targets.
#define ZEV_ASSERT_OP(table, field, n) \
    static_assert(offsetof(table, field) == (n) * sizeof(void*), #table "::" #field " is not operation " #n)
ZEV_ASSERT_OP(ZevConfigOps, GetStatus, 1);
ZEV_ASSERT_OP(ZevConfigOps, GetErrorTexts, 3);
ZEV_ASSERT_OP(ZevHardwareOps, GetReadiness, 1);
ZEV_ASSERT_OP(ZevHardwareOps, ReadSerialNumber, 8);
ZEV_ASSERT_OP(ZevCapiOps, IsUnavailable, 6);
ZEV_ASSERT_OP(ZevCapiOps, GetCtrlInfo, 25);
ZEV_ASSERT_OP(ZevCapiOps, GetProfile, 31);
#undef ZEV_ASSERT_OP

static_assert(offsetof(ZevConfig, ops) == 0 && offsetof(ZevHardware, ops) == 0 &&
              offsetof(ZevCapi, ops) == 0, "objects begin with their table");
static_assert(sizeof(int32_t) == 4, "numbers are 32 bits");

#if defined(__i386__) || defined(_M_IX86)
// The documented 32-bit layout, byte for byte.
static_assert(sizeof(void*) == 4, "32-bit pointers");
static_assert(offsetof(ZevConfig, unread4) == 4, "bytes 4 to 15 not read");
static_assert(offsetof(ZevConfig, entries) == 16, "entries begin at byte 16");
static_assert(sizeof(ZevConfig) == 144, "configuration object ends at byte 143");
static_assert(sizeof(ZevCtrlEntry) == 32, "controller entry of 32 bytes");
static_assert(offsetof(ZevCtrlEntry, present) == 0, "present at bytes 0 to 3");
static_assert(offsetof(ZevCtrlEntry, type) == 4, "type id at bytes 4 to 7");
static_assert(offsetof(ZevCtrlEntry, unread8) == 8, "bytes 8 to 15 not read");
static_assert(offsetof(ZevCtrlEntry, ioBase) == 16, "I/O base at bytes 16 to 19");
static_assert(offsetof(ZevCtrlEntry, irq) == 20, "IRQ at bytes 20 to 23");
static_assert(offsetof(ZevCtrlEntry, params) == 24, "parameter block at bytes 24 to 27");
static_assert(offsetof(ZevCtrlEntry, disabled) == 28, "disabled at bytes 28 to 31");
static_assert(offsetof(ZevParamBlock, list) == 4, "text list at bytes 4 to 7");
#else
// 64-bit: the same fields in the same order, pointers of 8 bytes aligned to 8.
static_assert(sizeof(void*) == 8, "64-bit pointers");
static_assert(offsetof(ZevConfig, unread4) == 8 && offsetof(ZevConfig, entries) == 24,
              "table, three unread numbers, entries");
static_assert(offsetof(ZevCtrlEntry, type) == 4 && offsetof(ZevCtrlEntry, ioBase) == 16 &&
              offsetof(ZevCtrlEntry, irq) == 20 && offsetof(ZevCtrlEntry, params) == 24 &&
              offsetof(ZevCtrlEntry, disabled) == 32 && sizeof(ZevCtrlEntry) == 40,
              "controller entry fields in order");
static_assert(offsetof(ZevParamBlock, list) == 8, "text list behind the first number");
#endif
