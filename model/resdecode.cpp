#include "model/resdecode.h"

#include <new>

namespace {

const size_t kFullHeaderSize = 16;  // interface type, bus number, version, revision, partial count
const size_t kPartialSize = 16;

// Reads little-endian numbers byte by byte (the registry data need not be aligned) and never
// past the end: a read that does not fit fails and leaves the reader where it was.
class ByteReader {
public:
    ByteReader(const unsigned char* data, size_t size) : m_Data(data), m_Size(data ? size : 0), m_Pos(0) {}
    size_t Remaining() const { return m_Size - m_Pos; }
    bool Has(size_t n) const { return n <= Remaining(); }
    bool ReadU32(uint32_t* value)
    {
        if (!Has(4)) return false;
        *value = U32At(m_Pos);
        m_Pos += 4;
        return true;
    }
    // Takes n bytes as a block; the block's first byte.
    const unsigned char* Take(size_t n)
    {
        if (!Has(n)) return nullptr;
        const unsigned char* block = m_Data + m_Pos;
        m_Pos += n;
        return block;
    }
    static uint32_t U32(const unsigned char* p)
    {
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
    }
private:
    uint32_t U32At(size_t pos) const { return U32(m_Data + pos); }
    const unsigned char* m_Data;
    size_t m_Size;
    size_t m_Pos;
};

// Appends the descriptor at p when it is a port or an interrupt. An entry that finds no memory
// is dropped.
void DecodePartial(const unsigned char* p, DecodedResources* out)
{
    uint8_t type = p[0];
    uint8_t share = p[1];
    try {
        if (type == ResourceTypePort) {
            // The start is 64-bit (bytes 4 to 11); the ports of a PC lie in its low half.
            out->ports.push_back({share, ByteReader::U32(p + 4), ByteReader::U32(p + 12)});
        } else if (type == ResourceTypeInterrupt) {
            out->interrupts.push_back({share, ByteReader::U32(p + 4)});  // level; vector and affinity unused
        }
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

bool DecodeResourceList(const unsigned char* data, size_t size, DecodedResources* out)
{
    if (!out) return false;
    ByteReader reader(data, size);
    uint32_t fullCount = 0;
    if (!reader.ReadU32(&fullCount)) return false;
    // The counts come from the registry and may lie: each loop ends at the end of the bytes.
    for (uint32_t full = 0; full < fullCount; ++full) {
        const unsigned char* header = reader.Take(kFullHeaderSize);
        if (!header) return false;
        uint32_t partialCount = ByteReader::U32(header + 12);
        for (uint32_t partial = 0; partial < partialCount; ++partial) {
            const unsigned char* descriptor = reader.Take(kPartialSize);
            if (!descriptor) return false;
            DecodePartial(descriptor, out);
        }
    }
    return true;
}
