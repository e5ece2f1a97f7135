// The answer file of an unattended run, and the command-line switch that names it. A file that
// is read is written again and read back: the second reading must succeed and give the same
// text, so that a recorded walk always replays.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/unattended/answerfile.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly the input's bytes, without a terminating zero: the reader is given the length.
    fuzz::ExactBuffer bytes(size);
    if (size) memcpy(bytes.Get(), data, size);
    AnswerFile file;
    AnswerFileError error;
    if (ReadAnswerFile(bytes.Get(), size, &file, &error)) {
        std::string written = WriteAnswerFile(file);
        AnswerFile again;
        AnswerFileError againError;
        if (!ReadAnswerFile(written.data(), written.size(), &again, &againError)) abort();
        if (WriteAnswerFile(again) != written) abort();
    } else if (error.reason.empty() || error.line < 0 || error.column < 0) {
        abort();
    }

    // The same bytes as a command line, up to their first zero.
    FuzzedDataProvider input(data, size);
    size_t room = input.ConsumeIntegralInRange<size_t>(1, 300);
    std::string commandLine = fuzz::Text(input, 1100);
    fuzz::ExactBuffer text(commandLine.size() + 1, commandLine);
    fuzz::ExactBuffer name(room);
    TakeFileSwitch(text.Get(), "-Answer", name.Get(), name.Size());
    TakeFileSwitch(text.Get(), "-Record", name.Get(), name.Size());
    return 0;
}
