#pragma once
// Builds resource lists in the byte layout of a REG_RESOURCE_LIST registry value, for tests.
// Free of Win32, like the decoder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zevtest {

// Builds a resource list byte by byte (little-endian, 16-byte descriptors).
class ResourceListBuilder {
public:
    ResourceListBuilder& Count(uint32_t fullDescriptors) { return U32(fullDescriptors); }
    // The header of a full descriptor announcing partialCount partial descriptors.
    ResourceListBuilder& Full(uint32_t partialCount, uint32_t interfaceType = 1, uint32_t bus = 0)
    {
        U32(interfaceType).U32(bus).U16(1).U16(1);
        return U32(partialCount);
    }
    ResourceListBuilder& Port(uint8_t share, uint64_t start, uint32_t length)
    {
        Head(1, share).U32(static_cast<uint32_t>(start)).U32(static_cast<uint32_t>(start >> 32));
        return U32(length);
    }
    ResourceListBuilder& Interrupt(uint8_t share, uint32_t level, uint32_t vector = 0x30, uint32_t affinity = 1)
    {
        return Head(2, share).U32(level).U32(vector).U32(affinity);
    }
    ResourceListBuilder& Memory(uint8_t share, uint32_t start, uint32_t length)
    {
        return Head(3, share).U32(start).U32(0).U32(length);
    }
    const std::vector<unsigned char>& Bytes() const { return m_Bytes; }
    std::vector<unsigned char> Cut(size_t size) const
    {
        return std::vector<unsigned char>(m_Bytes.begin(), m_Bytes.begin() + (size < m_Bytes.size() ? size : m_Bytes.size()));
    }

private:
    ResourceListBuilder& Head(uint8_t type, uint8_t share)
    {
        m_Bytes.push_back(type);
        m_Bytes.push_back(share);
        return U16(0);
    }
    ResourceListBuilder& U16(uint16_t v)
    {
        for (int i = 0; i < 2; ++i) m_Bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    ResourceListBuilder& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) m_Bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    std::vector<unsigned char> m_Bytes;
};

}  // namespace zevtest
