// The directory chooser. Not built yet: it logs so and answers as if the user had cancelled, so
// that the path field keeps what the user typed.
#include "app/chooser.h"

#include "infra/notbuilt.h"

int ChooseDirectory(HWND)
{
    LogNotBuilt("ChooseDirectory");
    return 2;
}
