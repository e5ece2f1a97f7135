// The resource lists of the registry: whatever their counts claim, the decoder reads only the
// bytes it is given, and what it decodes lies within them.

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <memory>

#include "model/resdecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so that one byte read past it is seen.
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
    if (size) memcpy(bytes.get(), data, size);
    DecodedResources found;
    bool whole = DecodeResourceList(bytes.get(), size, &found);
    // Each decoded descriptor takes 16 bytes of the list.
    if ((found.ports.size() + found.interrupts.size()) * 16 > size) abort();
    if (whole && size < 4) abort();
    return 0;
}
