#pragma once
// The number of GDI objects that the process holds, for the tests of painting that must not
// leak. Windows counts them for GetGuiResources; Wine answers that call with 0 ("not
// implemented"), so there the count is read from the process's GDI handle table, the table
// that the process environment block points to: every entry with an object type is a live
// object of this process (fonts, brushes, bitmaps, regions, palettes and DCs alike).

namespace zevtest {

// -1 when neither way gives a count.
int GdiObjectCount();

}  // namespace zevtest
