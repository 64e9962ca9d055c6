#include <cstdio>
#include <cstring>

#include "romset/internal.h"
#include "romset/romset.h"

// Program files are interleave pairs (one per byte lane of the 68000's 16-bit
// bus); sample files follow each other in the chips' address space.
constexpr game_def game_table[10] = {
    {"sexyparo",
     {{"533a08.9c", 0x20000, 0x06d14cff}, {"533a09.7c", 0x20000, 0xa93c6f0b}},
     {{"533a22.9g", 0x200000, 0x97233814}, {"533a23.7g", 0x200000, 0x1bb7552b}}},
    {"salmndr2",
     {{"521-a04.9c", 0x10000, 0xefddca7a}, {"521-a05.7c", 0x10000, 0x51a3af2c}},
     {{"521-a12.9g", 0x200000, 0x66614d3b}, {"521-a13.7g", 0x100000, 0xc3322475}}},
    {"rng2",
     {{"505A06", 0x20000, 0x920013f1}, {"505A07", 0x20000, 0x5641c603}},
     {{"505A23", 0x200000, 0x67f03445}, {"505A22", 0x200000, 0xc2b67a9d}}},
    {"soccerss",
     {{"427A07.6M", 0x20000, 0x8dbaf4c7}, {"427A06.9M", 0x20000, 0x979df65d}},
     {{"427A16.9R", 0x200000, 0x39547265}, {"427A15.11R", 0x100000, 0x33ce2b8e}}},
    {"tbyahhoo",
     {{"424a06.9c", 0x20000, 0xa4760e14}, {"424a07.7c", 0x20000, 0xfa90d7e2}},
     {{"424a17.9g", 0x200000, 0xe9dd9692}, {"424a18.7g", 0x200000, 0x0f0d9f3a}}},
    {"dragoonj",
     {{"417a06.9c", 0x20000, 0x8addbbee}, {"417a07.7c", 0x20000, 0xc1fd7584}},
     {{"417a17.9g", 0x200000, 0x88d47dfd}}},
    {"gokuparo",
     {{"321_B06.9C", 0x20000, 0xda810554}, {"321_B07.7C", 0x20000, 0xc47634c0}},
     {{"321B17.9G", 0x200000, 0xb3e8d5d8}, {"321B18.7G", 0x200000, 0x2c561ad0}}},
    {"tkmmpzdm",
     {{"515a04.9c", 0x20000, 0xa9b7bb45}, {"515a05.7c", 0x20000, 0xdea4ca2f}},
     {{"515a13.9g", 0x200000, 0x4b066b00}, {"515a14.7g", 0x200000, 0x128cc944}}},
    {"puzldama",
     {{"315a06.9c", 0x20000, 0x06580a9f}, {"315a07.7c", 0x20000, 0x431c58f3}},
     {{"315a17.9g", 0x200000, 0xea763d61}, {"315a18.7g", 0x200000, 0x6e416cee}}},
    {},
};

const game_def* current_game = nullptr;

namespace {

// The image builder takes these rules on trust, so the compiler checks them:
// each list ends before the array's last slot and is zero after its end; the
// program files are pairs of equal size, none larger than the sample image
// through whose start it is loaded; there is at least one sample file.
template <size_t N>
constexpr bool list_well_formed(const rom_def (&list)[N], size_t& count, int32_t& total) {
    count = 0;
    total = 0;
    while (count < N && list[count].file != nullptr) {
        if (list[count].size <= 0) return false;
        total += list[count].size;
        ++count;
    }
    if (count == N) return false;
    for (size_t i = count; i < N; ++i)
        if (list[i].file != nullptr || list[i].size != 0 || list[i].crc != 0) return false;
    return true;
}

constexpr bool catalogue_well_formed() {
    for (size_t g = 0; g < 10; ++g) {
        const game_def& game = game_table[g];
        size_t programs = 0, samples = 0;
        int32_t program_total = 0, sample_total = 0;
        if (!list_well_formed(game.program_roms, programs, program_total)) return false;
        if (!list_well_formed(game.sample_roms, samples, sample_total)) return false;
        if (game.name == nullptr) return g == 9 && programs == 0 && samples == 0;
        if (programs == 0 || programs % 2 != 0 || samples == 0) return false;
        for (size_t i = 0; i < programs; i += 2) {
            if (game.program_roms[i].size != game.program_roms[i + 1].size) return false;
            if (game.program_roms[i].size > sample_total) return false;
        }
    }
    return false;
}
static_assert(catalogue_well_formed(), "catalogue entry breaks the image layout rules");

}  // namespace

void find_game(const char* name) {
    for (const game_def* game = game_table; game->name != nullptr; ++game) {
        if (std::strcmp(name, game->name) == 0) {
            current_game = game;
            // The next load opens this game's archive. A handle opened for an
            // earlier game is not closed: the player selects a game only once.
            rom_zip = nullptr;
            return;
        }
    }
    std::fprintf(stderr, "Game %s unknown\n", name);
    romset_exit(1);
}
