// Texts from the medium and the system shown or sent by the program: the word wrapper of the
// page lists, the report's lines, the copy status, the Program Manager's commands built from the
// table's formats and its answer about a group's items (which need not end in a zero).

#include <cstdint>
#include <string>

#include "app/listtext.h"
#include "fuzzsupport.h"
#include "infra/copystatus.h"
#include "infra/safeformat.h"
#include "sysconfig/grouptext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    bool twoByte = input.ConsumeBool();
    int width = input.ConsumeIntegralInRange(-5, 400);
    int charWidth = input.ConsumeIntegralInRange(0, 9);
    size_t outSize = input.ConsumeIntegralInRange<size_t>(0, 300);
    std::string a = fuzz::Text(input, 600);
    std::string b = fuzz::Text(input, 300);
    std::string answer = input.ConsumeRemainingBytesAsString();

    auto measure = [charWidth](const char*, size_t length) { return static_cast<int>(length) * charWidth; };
    WrappedText wrapped = WrapText(a.c_str(), width, measure, twoByte ? fuzz::JapaneseLeadByte : nullptr);
    for (const std::string& line : wrapped.lines) {
        // No line holds a line break, and each fits the width unless it is one whole character
        // (which takes a line of its own however narrow the list). A blank where a line is cut
        // may leave an empty line.
        if (line.find('\n') != std::string::npos) abort();
        bool oneCharacter = line.size() == 1 || (line.size() == 2 && twoByte && fuzz::JapaneseLeadByte(line[0]));
        if (!line.empty() && measure(line.data(), line.size()) > width && !oneCharacter) abort();
    }
    ReportListEntries(a.c_str(), b);

    fuzz::ExactBuffer shortened(outSize);
    ShortenStatusPath(a.c_str(), shortened.Get(), shortened.Size());
    fuzz::ExactBuffer status(outSize);
    BuildCopyStatusText(status.Get(), status.Size(), b.c_str(), a.c_str(), a.c_str(), b.c_str());

    fuzz::ExactBuffer command(kProgmanCommandSize);
    bool built = BuildProgmanCommand(command.Get(), a.c_str(), {b.c_str(), b.c_str(), 3, b.c_str()});
    if (!built && command.Get()[0] != '\0') abort();  // nothing of a command that cannot be sent

    fuzz::ExactBuffer reply(answer.size(), std::string());
    if (!answer.empty()) memcpy(reply.Get(), answer.data(), answer.size());  // no terminating zero
    if (ParseProgmanItemCount(reply.Get(), answer.size()) < -1) abort();
    return 0;
}
