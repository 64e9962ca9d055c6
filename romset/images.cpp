#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "romset/internal.h"
#include "romset/romset.h"

uint8_t* program_rom = nullptr;
int32_t program_rom_size = 0;
uint8_t* sample_rom = nullptr;
int32_t sample_rom_size = 0;
uint8_t* work_ram = nullptr;
uint8_t* sound_latch = nullptr;

namespace {


void* system_alloc(size_t bytes) { return std::malloc(bytes); }

uint8_t* alloc_memory(size_t bytes) {
    void* memory = romset_alloc_hook(bytes);
    if (memory == nullptr) {
        std::fprintf(stderr, "Not enough memory to load the roms, get yourself a real computer\n");
        romset_exit(1);
    }
    return static_cast<uint8_t*>(memory);
}

}  // namespace

void* (*romset_alloc_hook)(size_t bytes) = system_alloc;

int32_t rom_list_size(const rom_def* list) {
    int32_t total = 0;
    for (; list->file != nullptr; ++list) total += list->size;
    return total;
}

void load_rom_list(const rom_def* list, uint8_t* dest) {
    for (; list->file != nullptr; ++list) {
        load_rom_file(list, dest);
        dest += list->size;
    }
}

void load_game_roms() {
    program_rom_size = rom_list_size(current_game->program_roms);
    sample_rom_size = rom_list_size(current_game->sample_roms);

    // Everything is allocated before the first file is read, so a shortage of
    // memory shows before the archive is touched.
    program_rom = alloc_memory(static_cast<size_t>(program_rom_size));
    sample_rom = alloc_memory(static_cast<size_t>(sample_rom_size));
    work_ram = alloc_memory(work_ram_size);
    std::memset(work_ram, 0, work_ram_size);
    sound_latch = alloc_memory(sound_latch_size);
    std::memset(sound_latch, 0, sound_latch_size);

    // Each file of a pair carries one byte lane of the 68000's 16-bit bus:
    // the first the high bytes (even 68000 addresses), the second the low
    // bytes. The image keeps the words in host order, so 68000 address a is
    // at offset a ^ 1: the first file fills the odd offsets of the pair from
    // p = B + 1, the second the even ones from p = B, and the next pair
    // starts at the odd offset after it. The start of the sample image,
    // still empty, holds each file on its way.
    int32_t p = 1;
    for (const rom_def* rom = current_game->program_roms; rom->file != nullptr; ++rom) {
        load_rom_file(rom, sample_rom);
        for (int32_t i = 0; i < rom->size; ++i) program_rom[p + 2 * i] = sample_rom[i];
        p = (p & 1) ? p - 1 : p + 2 * rom->size + 1;
    }

    load_rom_list(current_game->sample_roms, sample_rom);
}

void romset_reset() {
    romset_close_archive();
    std::free(program_rom);
    std::free(sample_rom);
    std::free(work_ram);
    std::free(sound_latch);
    program_rom = sample_rom = work_ram = sound_latch = nullptr;
    program_rom_size = sample_rom_size = 0;
    current_game = nullptr;
}
