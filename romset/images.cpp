#include "romset/romset.h"

uint8_t* program_rom = nullptr;
int32_t program_rom_size = 0;
uint8_t* sample_rom = nullptr;
int32_t sample_rom_size = 0;
uint8_t* work_ram = nullptr;
uint8_t* sound_latch = nullptr;
