// The packer of the build and the program's reader together: whatever 7-bit text is packed,
// the reader gives back exactly that text, and never stops early on a packed image.

#include <cstdint>
#include <string>

#include "fuzzsupport.h"
#include "infra/strtable.h"
#include "zevpack/bytepair.h"

// The packer counts every pair of symbols for each of its codes, which takes about a second for
// a few KB under the sanitizers: short texts keep the fuzzer fast and exercise the same rules.
const size_t kLongestText = 512;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzz::ScratchFile file("bytepair");
    if (size > kLongestText) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text) c &= 0x7f;
    std::string packed, error;
    if (!zevpack::Pack(text, &packed, &error)) abort();  // every 7-bit text can be packed
    if (!file.Write(packed.data(), packed.size())) return 0;

    CPackedFile reader;
    if (!reader.Open(file.Path())) return 0;
    std::string read;
    for (int c; (c = reader.ReadByte()) >= 0;) read += static_cast<char>(c);
    if (reader.Stopped() || read != text) abort();
    return 0;
}
