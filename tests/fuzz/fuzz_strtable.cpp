// The message table file: the byte-pair expansion, the line reader, the grammar of the sections
// and entries, the required numbers, and the messages built from what was read (their insert
// codes and their formats).

#include <cstdint>
#include <string>

#include "fuzzsupport.h"
#include "infra/debugfile.h"
#include "infra/msgbuild.h"
#include "infra/safeformat.h"
#include "infra/strtable.h"

namespace {

const char* Insert(int code)
{
    switch (code) {
    case 1: return "ZEV ISDN-Controller";
    case 2: return "ZEV ISDN";
    case 3: return "ZEV";
    default: return nullptr;
    }
}

const char* const kLanguages[] = {"deutsch", "english", "indy", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzz::ScratchFile file("strtable");
    if (size == 0) return 0;
    const char* language = kLanguages[data[0] % 4];
    if (!file.Write(data + 1, size - 1)) return 0;

    CDebugFile log;
    CStringTable table(file.Path(), language, &log);
    for (uint32_t id : {0u, 1000u, 1056u, 5548u, 9998u, 9999u, 0xffffffffu}) table.Find(id);
    for (size_t i = 0; i < table.GetCount(); ++i) {
        const CStringEntry& entry = table.GetEntry(i);
        fuzz::ExactBuffer message(kMessageTextMax + 1);
        BuildMessage(entry, Insert, message.Get(), message.Size());
        fuzz::ExactBuffer formatted(256);
        FormatMessageArgs(formatted.Get(), formatted.Size(), entry.text.c_str(), {"a:\\b", 7, -1, "c"});
    }
    return 0;
}
