// libFuzzer entry for the message table loader (not built by default; see CMakeLists.txt):
//   fuzz_strtable -max_len=4096 corpus/
// The loader reads from a path, so each input goes through a scratch file.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "infra/debugfile.h"
#include "infra/strtable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/fuzz_strtable_" + std::to_string(getpid()) + ".bin";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    CDebugFile log;
    CStringTable table(path.c_str(), "english", &log);
    if (!table.HasError()) table.Find(1056);
    return 0;
}
