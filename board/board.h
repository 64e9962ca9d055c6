// The sound board: memory map, 68000 control, host port, tick scheduler and mixer.
#pragma once
#include <cstdint>
#include "m68k/m68k.h"

constexpr int tick_frames = 98;          // stereo frames per tick, samples per chip render
constexpr int buffer_ticks = 20;         // ticks per audio buffer
constexpr int audio_buffer_frames = buffer_ticks * tick_frames;  // 1960
constexpr int32_t tick_cycles = 25000;   // 68000 cycles per tick
constexpr int32_t command_post_tick = 35;
constexpr int32_t command_lead_cycles = 2000;
constexpr int32_t command_tail_cycles = 23000;

// Entry points.
void board_load_game(const char* name);                 // find_game, load_game_roms, audio buffer
[[noreturn]] void board_play(int32_t command);          // plays `command` for ever
void board_fill_audio(int ignored, int16_t* out);       // 20 ticks into audio_buffer_frames frames

// 68000 control.
extern int32_t cycle_balance;
extern m68k_fetch_region fetch_map[2];
void board_cpu_setup();
void board_run_cycles(int32_t n);
void board_irq_tick();     // level 2 autovector
void board_irq_command();  // level 1 autovector

// Memory map (the six handlers given to the core).
uint32_t board_read_byte(uint32_t address);
uint32_t board_read_word(uint32_t address);
uint32_t board_read_long(uint32_t address);
void board_write_byte(uint32_t address, uint32_t value);
void board_write_word(uint32_t address, uint32_t value);
void board_write_long(uint32_t address, uint32_t value);
void board_hook_latch_read();

// Host-port device at 0x300001 (data) and 0x500001 (command/status).
void host_port_write_command(uint8_t value);
void host_port_write_data(uint8_t value);
uint8_t host_port_read_status();
uint8_t host_port_read_data();
void board_hook_host_fe();
void host_port_clear_mode();
