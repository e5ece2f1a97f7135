/*
 * Sends a message box request to the installed responder, or to MessageBoxA while none is set; the
 * responder is a single pointer shared by the whole program.
 */
#include "infra/msgboxseam.h"

#include <windows.h>

namespace {
MessageBoxResponder g_Responder;
}

int ShowSystemMessageBox(void* owner, const char* text, const char* caption, unsigned style)
{
    // A responder receives null texts unchanged; only the real box gets "" instead.
    if (g_Responder) return g_Responder(owner, text, caption, style);
    return MessageBoxA(static_cast<HWND>(owner), text ? text : "", caption ? caption : "", style);
}

MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder)
{
    MessageBoxResponder previous = g_Responder;
    g_Responder = responder;
    return previous;
}
