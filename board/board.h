// The sound board: memory map, 68000 control, host port, tick scheduler and mixer.
//
// All state is module-level and lives for the whole process. The board works on
// the images and memories of romset/romset.h (program_rom of an even
// program_rom_size, work_ram of 0x4000 bytes, the 16-byte sound_latch), which
// load_game_roms sets before board_cpu_setup.
#pragma once
#include <cstdint>
#include "k054539/k054539.h"
#include "m68k/m68k.h"

constexpr int tick_frames = 98;          // stereo frames per tick, samples per chip render
constexpr int buffer_ticks = 20;         // ticks per audio buffer
constexpr int audio_buffer_frames = buffer_ticks * tick_frames;  // 1960
constexpr int32_t tick_cycles = 25000;   // 68000 cycles per tick
constexpr int32_t command_post_tick = 35;
constexpr int32_t command_lead_cycles = 2000;
constexpr int32_t command_tail_cycles = 23000;

// Entry points (board/entry.cpp, the only part that uses the audio output).
void board_load_game(const char* name);                 // find_game, load_game_roms, audio buffer
[[noreturn]] void board_play(int32_t command);          // plays `command` for ever
void board_fill_audio(int ignored, int16_t* out);       // 20 ticks into audio_buffer_frames frames

// Scheduler and mixer state.
extern int32_t pending_command;  // the command still to be posted; 0 once posted
extern int32_t command_tick;     // 0 before play, 1..35 while the command waits, then -1
extern int16_t chip_out_buffers[4][tick_frames];  // chip 0 left, right; chip 1 left, right
extern chip_output_pair chip_outputs[2];          // chip c renders into buffers 2c, 2c + 1
// What board_play does before its first buffer: points chip_outputs at
// chip_out_buffers, makes `command` the pending command and the tick count 0.
void board_start_play(int32_t command);
// Mixes the chip_out_buffers of one tick into tick_frames stereo frames at `out`
// (left then right): (chip 0 + chip 1) × 2 per side, wrapped to 16 bits.
void board_mix_tick(int16_t* out);

// 68000 control.
extern int32_t cycle_balance;  // cycles carried into the next run: minus the last overshoot
extern m68k_fetch_region fetch_map[2];  // the program image, then the end record
// Initialises the core, maps program_rom for fetching, installs the six handlers
// and resets; a failed reset prints "Turbo68KReset failed, duh ?\n" and exits 1.
void board_cpu_setup();
// Runs the 68000 for n cycles plus cycle_balance, carrying the overshoot.
void board_run_cycles(int32_t n);
void board_irq_tick();     // requests level 2 (autovector 26); lost if one already waits
void board_irq_command();  // requests level 1 (autovector 25); lost if one already waits

// Memory map (the six handlers given to the core). Addresses are the core's
// 24-bit addresses; a long is two word accesses, at a and at a + 2 unreduced.
// Unmapped reads give all ones, unmapped writes and writes to the program image
// do nothing. A word at the odd last address of the image or the work RAM
// (program_rom_size - 1, 0x103fff) uses its one byte inside the buffer; its
// other byte belongs to the unmapped address after it and reads as 0xff.
uint32_t board_read_byte(uint32_t address);   // 0x00-0xff
uint32_t board_read_word(uint32_t address);   // 0x0000-0xffff
uint32_t board_read_long(uint32_t address);   // word at a in bits 16-31, at a + 2 in 0-15
void board_write_byte(uint32_t address, uint32_t value);   // bits 0-7 of value
void board_write_word(uint32_t address, uint32_t value);   // bits 0-15 of value
void board_write_long(uint32_t address, uint32_t value);   // bits 16-31 to a, 0-15 to a + 2
// Called by each byte read of 0x400011 (latch register 8) before the read. Does
// nothing; the definition is weak, so a test may replace it to count the calls.
void board_hook_latch_read();

// Host-port device at 0x300001 (data) and 0x500001 (command/status), byte
// accesses only. Uploads are kept but never read back by anything.
void host_port_write_command(uint8_t value);  // selects mode `value` (0xF0 words, 0xF4
                                              // indexed words, 0xF8 bytes, 0xFC read-back)
void host_port_write_data(uint8_t value);     // one byte of an upload, or counted
uint8_t host_port_read_status();              // always 1
uint8_t host_port_read_data();                // 0 in every state that can arise
// Called for command 0xFE. Does nothing; weak like board_hook_latch_read.
void board_hook_host_fe();
void host_port_clear_mode();                  // mode 0; nothing else changes

// Host-port state. An upload that runs past the end of its area drops its
// bytes (0xF8) or completed words (0xF0) and leaves host_index at the end
// (1024, 256), so the area's neighbours never change.
constexpr int host_bytes_size = 1024;
constexpr int host_words_size = 256;
extern uint8_t host_mode;
extern uint8_t host_bytes[host_bytes_size];
extern uint32_t host_words[host_words_size];
extern int32_t host_index;
extern int32_t host_shift;  // byte of host_acc that the next data byte fills, 3 = bits 24-31
extern uint32_t host_acc;
extern int32_t host_access_count;  // data writes counted since the last command or read; wraps
