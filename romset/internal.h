// State shared by the files of the ROM-set subsystem, invisible to the rest of
// the program.
#pragma once
#include <unzip.h>

// The open archive of the current game; null until the first ROM file of the
// game is loaded (find_game sets it back to null).
extern unzFile rom_zip;

// Closes the open archive, if any, and forgets its path (harness reset only).
void romset_close_archive();
