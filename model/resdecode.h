#pragma once
// Decoder of the Windows NT resource list (the data of a REG_RESOURCE_LIST registry value) as the
// 32-bit systems store it. Pure byte work: it builds natively and reads nothing beyond the bytes
// it is given, whatever the counts inside claim.
//
// Layout, little-endian:
//   list:             count of full descriptors (32-bit), then the full descriptors
//   full descriptor:  interface type (32), bus number (32), version (16), revision (16),
//                     count of partial descriptors (32), then the partial descriptors
//   partial (16 bytes): type (8), share disposition (8), flags (16), then 12 bytes:
//                     type 1 port:      start (64, the low half is kept), length (32)
//                     type 2 interrupt: level (32), vector (32), affinity (32)
//                     other types are skipped

#include <cstddef>
#include <cstdint>
#include <vector>

enum ResourceDescriptorType : uint8_t {
    ResourceTypePort = 1,
    ResourceTypeInterrupt = 2,
};

// Share disposition of a descriptor that others may share.
const uint8_t kResourceShared = 3;

struct ResPortRange {
    uint8_t shareDisposition;
    uint32_t start;
    uint32_t length;
};

struct ResInterrupt {
    uint8_t shareDisposition;
    uint32_t level;
};

struct DecodedResources {
    std::vector<ResPortRange> ports;
    std::vector<ResInterrupt> interrupts;
};

// Appends the port and interrupt descriptors of the size bytes at data to out, in the order found.
// True when the whole list as its counts describe it lay within the bytes; false when the bytes
// ended early (every partial descriptor that lay wholly within them is still decoded).
bool DecodeResourceList(const unsigned char* data, size_t size, DecodedResources* out);
