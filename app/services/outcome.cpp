#include "app/services/outcome.h"

#include "infra/debugfile.h"

namespace {

bool g_Refused;
bool g_FailedStep;

}  // namespace

void NoteRefusal()
{
    DebugLog().PrintLine("Ablauf: abgelehnt");
    g_Refused = true;
}

void NoteFailedStep()
{
    DebugLog().PrintLine("Ablauf: ein Schritt ist fehlgeschlagen");
    g_FailedStep = true;
}

bool WasRefused() { return g_Refused; }
bool HadFailedStep() { return g_FailedStep; }

void ForgetOutcome()
{
    g_Refused = false;
    g_FailedStep = false;
}
