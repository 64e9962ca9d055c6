// Control of the sound CPU: set-up, cycle-budgeted runs that carry each run's
// overshoot into the next, and the two autovectored interrupt requests.
#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "romset/romset.h"

namespace {

constexpr int autovector = 256;      // the level's autovector, 24 + level
constexpr int tick_level = 2;        // vector 26, handler address at 0x000068
constexpr int command_level = 1;     // vector 25, handler address at 0x000064
constexpr uint32_t end_of_map = 0xFFFFFFFF;

}  // namespace

int32_t cycle_balance = 0;

// Code runs only from the program image. The core keeps a pointer to this
// array, so it stays where it is for the whole process.
m68k_fetch_region fetch_map[2] = {
    {0, 0, 0},
    {end_of_map, end_of_map, 0},
};

void board_cpu_setup()
{
    cycle_balance = 0;
    m68k_init();
    fetch_map[0].last = static_cast<uint32_t>(program_rom_size) - 1;
    fetch_map[0].offset = reinterpret_cast<intptr_t>(program_rom);
    m68k_set_fetch(fetch_map);
    m68k_set_read_byte(board_read_byte);
    m68k_set_read_word(board_read_word);
    m68k_set_read_long(board_read_long);
    m68k_set_write_byte(board_write_byte);
    m68k_set_write_word(board_write_word);
    m68k_set_write_long(board_write_long);
    if (m68k_reset() != 0) {
        std::fprintf(stderr, "Turbo68KReset failed, duh ?\n");
        std::exit(1);
    }
}

void board_run_cycles(int32_t n)
{
    // A halted CPU counts nothing as run, so the balance then grows by n on
    // every call; the sums wrap at 32 bits instead of overflowing.
    cycle_balance = static_cast<int32_t>(static_cast<uint32_t>(cycle_balance) + static_cast<uint32_t>(n));
    m68k_execute(cycle_balance);
    cycle_balance = static_cast<int32_t>(static_cast<uint32_t>(cycle_balance) -
                                         static_cast<uint32_t>(m68k_elapsed_cycles()));
}

// A request for a level that still waits is refused by the core and lost:
// ticks that the program has not taken yet are not made up later.
void board_irq_tick()
{
    m68k_interrupt(tick_level, autovector);
}

void board_irq_command()
{
    m68k_interrupt(command_level, autovector);
}
