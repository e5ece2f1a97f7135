// The packed-file reader line by line: every line it delivers stays within its buffer and its
// stated length, whatever the pair table and the escapes of the file hold.

#include <cstdint>
#include <cstring>

#include "fuzzsupport.h"
#include "infra/strtable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzz::ScratchFile file("packedfile");
    if (!file.Write(data, size)) return 0;
    CPackedFile reader;
    if (!reader.Open(file.Path())) return 0;
    CPackedLine line;
    unsigned lastNumber = 0;
    while (reader.ReadLine(&line)) {
        if (line.length > CPackedLine::kMaxLength || line.text[line.length] != '\0') abort();
        if (line.fullLength < line.length || line.number < lastNumber) abort();
        lastNumber = line.number;
    }
    if (reader.Stopped() && !reader.StopReasonText()) abort();
    return 0;
}
