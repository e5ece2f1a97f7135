// A message's text is a format from the message table: the program's own formatter, the
// placeholder replacement of the insert codes, the check of the numbered-message format and
// the character escapes, each with any text and into a buffer of any size.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "infra/msgbuild.h"
#include "infra/safeformat.h"
#include "infra/strtable.h"

namespace {

const char* Insert(int code) { return code == 1 ? "ZEV ISDN-Controller %s %d" : code == 2 ? "" : nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    size_t outSize = input.ConsumeIntegralInRange<size_t>(0, kMessageTextMax + 2);
    std::string argument = fuzz::Text(input, 300);
    int number = input.ConsumeIntegral<int>();
    std::vector<int32_t> codes;
    for (int n = input.ConsumeIntegralInRange(0, 4); n > 0; --n) codes.push_back(input.ConsumeIntegralInRange(-1, 4));
    std::string format = fuzz::Text(input, 2 * kMessageTextMax);

    fuzz::ExactBuffer out(outSize);
    FormatMessageArgs(out.Get(), out.Size(), format.c_str(), {argument.c_str(), number, static_cast<unsigned>(number), argument.c_str()});

    fuzz::ExactBuffer text(kMessageTextMax + 1, format);
    bool cut = false;
    ReplaceFirstPlaceholder(text.Get(), argument.c_str(), &cut);

    CStringEntry entry{1000, format, codes};
    fuzz::ExactBuffer message(outSize);
    BuildMessage(entry, Insert, message.Get(), message.Size());

    IsSafeIdFormat(format.c_str());
    std::string escaped = format;
    UnescapeText(&escaped);
    return 0;
}
