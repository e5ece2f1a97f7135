#pragma once
// Where the program's libraries are looked for when they are loaded by name (the maker's two
// among them).

// Takes the current directory out of the library search and keeps the rest of the system's
// order: the program's directory, the system directory, the 16-bit system directory, the
// Windows directory and the PATH. False when the system knows no way to do so (systems before
// Windows XP SP1, whose search stays as it is: the maker's libraries are loaded by their full
// path for that reason, infra/librarysearch.h).
bool TakeCurrentDirectoryOutOfLibrarySearch();
