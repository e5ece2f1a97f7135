#pragma once
// Resource IDs of setup.exe, grouped by their owner.

// Icons
#define IDI_SETUP 300       // the program's icon, also the class icon of the pages
#define IDI_PAGE 302        // the page icon drawn into control 1011
