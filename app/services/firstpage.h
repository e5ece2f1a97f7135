#pragma once
// The first-page marker: the first page of the run is not forced to the foreground (the user has
// just started the program), every later one is. One of the services that the lower rooms may
// call (app/services/): after they have started another program in front, they clear it.

enum PageOrder { FirstPage, LaterPage };

// Which page is being opened now; the marker then stands at the later pages.
PageOrder TakeFirstPageMarker();
// Makes the next page the first again (after another program was started in front).
void ClearFirstPageMarker();
