#include "app/services/firstpage.h"

namespace {

bool g_FirstPageShown;

}  // namespace

PageOrder TakeFirstPageMarker()
{
    if (g_FirstPageShown) return LaterPage;
    g_FirstPageShown = true;
    return FirstPage;
}

void ClearFirstPageMarker() { g_FirstPageShown = false; }
