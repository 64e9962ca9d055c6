// ROM sets: the built-in game catalogue and the loading of a game's ROM set
// from roms/NAME.zip into the images that the board and the chips read.
#pragma once
#include <cstddef>
#include <cstdint>

struct rom_def {
    const char* file;  // name inside the archive; null ends a list
    int32_t size;      // bytes
    uint32_t crc;      // CRC-32 of the contents, as the zip records it
};

struct game_def {
    const char* name;         // short name typed on the command line; null ends the table
    rom_def program_roms[9];  // 68000 program files, in interleave pairs
    rom_def sample_roms[3];   // K054539 sample files, back to back
};

// The catalogue, ended by an entry with a null name.
extern const game_def game_table[10];
// The entry chosen by find_game; null before.
extern const game_def* current_game;

// Selects the catalogue entry whose name equals `name` exactly and forgets any
// open archive handle; prints "Game %s unknown\n" and exits with status 1 when
// there is none.
void find_game(const char* name);

// Reads `rom` of the current game from its archive into `dest` (at least
// rom->size bytes); every failure prints its message and exits with status 1.
// Opens roms/NAME.zip on the first call after find_game and keeps it open.
int load_rom_file(const rom_def* rom, uint8_t* dest);

// Sum of the sizes of a list, up to its end slot, in bytes.
int32_t rom_list_size(const rom_def* list);
// Loads every file of a list back to back from `dest`.
void load_rom_list(const rom_def* list, uint8_t* dest);
// Allocates the four board memories and loads the current game's images;
// prints "Not enough memory to load the roms, get yourself a real computer\n"
// and exits with status 1 when an allocation fails, before any file is read.
void load_game_roms();

// The images and memories, set once by load_game_roms.
extern uint8_t* program_rom;      // 68000 words in host order: byte of address a at offset a ^ 1
extern int32_t program_rom_size;  // bytes
extern uint8_t* sample_rom;       // sample files back to back
extern int32_t sample_rom_size;   // bytes
extern uint8_t* work_ram;         // work_ram_size bytes, zero-filled, same word order as program_rom
extern uint8_t* sound_latch;      // sound_latch_size byte registers, zero-filled

constexpr uint32_t work_ram_size = 0x4000;  // the board's 16 KB of 68000 work RAM
constexpr uint32_t sound_latch_size = 16;   // command latch registers

// Every failure of this subsystem ends here, after its message: calls
// romset_exit_hook with the exit status (1).
[[noreturn]] void romset_exit(int status);

// --- Test and fuzz harness hooks; the player never touches them. ---

// Called by romset_exit; std::exit by default. A harness may point it at a
// function that throws, so that a failure can be caught; it must not return
// (if it does, romset_exit still ends the process with the status).
extern void (*romset_exit_hook)(int status);
// Allocates `bytes` for one of the four board memories; malloc by default. A
// test may point it at a function that returns null to force the memory
// message; whatever it returns must be memory that free releases.
extern void* (*romset_alloc_hook)(size_t bytes);
// Closes the open archive, frees the four memories and puts every global of
// the subsystem (current_game included) back to its start-up state, so that a
// harness can load again in the same process.
void romset_reset();
