#include "infra/systemerror.h"

#include <windows.h>

char* SystemErrorText(unsigned long code, char* text, size_t size)
{
    if (!text || size == 0) return text;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             static_cast<DWORD>(size), nullptr);
    text[n < size ? n : size - 1] = '\0';
    return text;
}
