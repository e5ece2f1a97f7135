#include "infra/systemerror.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

char* SystemErrorText(unsigned long code, char* text, size_t size)
{
    if (!text || size == 0) return text;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             static_cast<DWORD>(size), nullptr);
    text[n < size ? n : size - 1] = '\0';
    return text;
}

char* SystemErrorLine(unsigned long code, char* text, size_t size)
{
    if (!text || size == 0) return text;
    SystemErrorText(code, text, size);
    size_t length = strlen(text);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
        text[--length] = '\0';
    if (length == 0) snprintf(text, size, "%lu", code);
    return text;
}
