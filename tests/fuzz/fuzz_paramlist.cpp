// The parameter list that the configuration library hands over with a configured controller.
// The list's own form ends it (an empty name); the input gets the three zeros that end a list
// in whatever state it stopped, and the reader must not go beyond them.

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <memory>

#include "model/ctrltypes.h"
#include "model/paramlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<char[]> list(new char[size + 3]);
    if (size) memcpy(list.get(), data, size);
    memset(list.get() + size, 0, 3);
    ControllerParameters parameters;
    ReadParameterList(list.get(), &parameters);
    if (parameters.hasProtocol && (parameters.protocol < 0 || (parameters.protocol > 7 && parameters.protocol != ProtoNone)))
        abort();
    for (const char* text : {parameters.SPID, parameters.SPID2, parameters.DN, parameters.DN2})
        if (strlen(text) >= ControllerParameters::kTextSize) abort();
    return 0;
}
