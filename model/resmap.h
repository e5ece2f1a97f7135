#pragma once
// The I/O ranges and interrupts that Windows NT records as claimed under
// HKEY_LOCAL_MACHINE\HARDWARE\RESOURCEMAP, read once at start-up into two lists that the I/O
// address and interrupt checks answer from. Before QResOpen (and on systems without the tree)
// the lists are empty and everything counts as free.

#include <cstddef>
#include <cstdint>

// One claimed I/O range; owner is the registry path of the key it was found in.
struct QResIoRange {
    QResIoRange* next;
    uint8_t shareDisposition;   // 3 = shared
    uint32_t start;
    uint32_t length;
    char* owner;
};

// One claimed interrupt.
struct QResInterrupt {
    QResInterrupt* next;
    uint8_t shareDisposition;   // 3 = shared
    uint32_t level;
    char* owner;
};

// Room that an owner text needs at most (the key path buffer).
const size_t kQResOwnerSize = 256;

// Empties the lists and reads the whole tree. 0 on success (also when the tree is missing),
// 1 when the key path buffer could not be had (the lists stay empty).
int QResOpen();
// Frees every entry and the key path buffer; the lists are empty afterwards.
void QResClose();

// The lists in the order the entries were found (null when empty); owned by this module.
const QResIoRange* QResFirstIoRange();
const QResInterrupt* QResFirstInterrupt();

// True when no interrupt entry of level irq blocks it; an entry shared by its owner (share
// disposition 3) does not block when allowShared. When blocked, the owner of the blocking entry
// is copied into owner (ownerSize bytes; owner may be null).
bool QResIsInterruptAvail(uint32_t irq, bool allowShared, char* owner, size_t ownerSize);
// True when no I/O range entry shares an address with base .. base + length - 1 (shared entries
// do not block when allowShared). Owner as above.
bool QResIsIoSpaceAvail(uint32_t base, uint32_t length, bool allowShared, char* owner, size_t ownerSize);
// True when all seven ranges of the E5 chip set at base are free, sharing not allowed; stops at
// the first taken range, whose owner goes into owner.
bool QResIsIoSpaceAvailE5(uint32_t base, char* owner, size_t ownerSize);

// Kinds of resource for IsResourceFree.
enum ResourceKind { ResourceInterrupt = 0, ResourceIoBase = 1 };
// Whether an interrupt (kind 0) or I/O base (kind 1) may be given to a controller of type:
// free in the resource map (shared use allowed for the types that can share), and not used by
// any configured controller record, the one being edited included. A value of 0 is never free.
bool IsResourceFree(int kind, int value, int type);
