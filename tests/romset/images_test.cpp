/*
 * Loads complete games and checks the memory they end up in, the lines printed and the reaction to
 * failed allocations. The expected bytes come from pattern images that make_rom_files divides into
 * ROM files, and the archives from catalogue_sets are built from the same patterns. The two
 * program files are interleaved byte by byte, while sample files are laid end to end. Tests that
 * inspect memory load in this process and call romset_reset afterwards; tests of messages and exit
 * statuses use a child process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "romset/romset.h"
#include "romset_test_util.h"

namespace {

using fixture::bytes;
using romset_test::catalogue_sets;

// Loads `game` from its full pattern set in this process; romset_reset undoes it.
void load_in_process(const game_def& game) {
    // The order matters: old state goes first, then the working directory is set, because the
    // archive is opened by the relative path roms/NAME.zip, and find_game has to select the game
    // before load_game_roms can load it.
    romset_reset();
    fixture::working_dir cwd(catalogue_sets(game));
    find_game(game.name);
    load_game_roms();
}

TEST(LoadGameRoms, BuildsBothImagesOfEveryCatalogueGame) {
    for (const game_def* game = game_table; game->name != nullptr; ++game) {
        SCOPED_TRACE(game->name);
        load_in_process(*game);
        const bytes program = romset_test::pattern_program(*game);
        const bytes samples = romset_test::pattern_samples(*game);
        // These are assertions that stop the test, because the loops below index both images by
        // the expected sizes and would run past the end of a shorter one.
        ASSERT_EQ(program_rom_size, rom_list_size(game->program_roms));
        ASSERT_EQ(sample_rom_size, rom_list_size(game->sample_roms));
        // The byte of 68000 address a lies at offset a ^ 1; the forged CRC
        // bytes at the end of each file come from the files themselves.
        std::vector<fixture::rom_file> files = fixture::make_rom_files(*game, program, samples);
        // Entries 0 and 1 are the program files; the sample files follow from entry 2, where the
        // loop further down starts.
        const bytes& high = files[0].data;
        const bytes& low = files[1].data;
        for (size_t i = 0; i < high.size(); ++i) {
            // The first file fills the odd offsets and the second the even ones: byte 0 of each
            // goes to offsets 1 and 0, byte 1 to offsets 3 and 2.
            ASSERT_EQ(program_rom[2 * i + 1], high[i]) << "first file, byte " << i;
            ASSERT_EQ(program_rom[2 * i], low[i]) << "second file, byte " << i;
        }
        // Stops 8 bytes early because pattern_program leaves those bytes zero while the files
        // carry forged CRC bytes there. Address 0 is read at offset 1 and address 1 at offset 0.
        for (size_t a = 0; a + 8 < program.size(); ++a) ASSERT_EQ(program_rom[a ^ 1], program[a]) << a;
        size_t offset = 0;
        for (size_t f = 2; f < files.size(); ++f) {
            ASSERT_EQ(0, std::memcmp(sample_rom + offset, files[f].data.data(), files[f].data.size()))
                << files[f].rom->file;
            offset += files[f].data.size();
        }
        // The files must add up to the whole image, so no part of it is left uncompared.
        ASSERT_EQ(offset, static_cast<size_t>(sample_rom_size));
        // Work RAM and the sound latch are allocated along with the images and must read as zero
        // after a load.
        for (size_t n = 0; n < 0x4000; ++n) ASSERT_EQ(work_ram[n], 0) << n;
        for (size_t n = 0; n < 16; ++n) ASSERT_EQ(sound_latch[n], 0) << n;
    }
    romset_reset();
}

TEST(LoadGameRoms, SexyparoWordsAndLongsComeFromBothLanes) {
    const game_def& game = *fixture::catalogue_game("sexyparo");
    load_in_process(game);
    std::vector<fixture::rom_file> files =
        fixture::make_rom_files(game, romset_test::pattern_program(game), romset_test::pattern_samples(game));
    const bytes& a08 = files[0].data;  // "533a08.9c"
    const bytes& a09 = files[1].data;  // "533a09.7c"
    EXPECT_EQ(program_rom_size, 0x40000);
    EXPECT_EQ(sample_rom_size, 0x400000);
    EXPECT_EQ(program_rom[0], a09[0]);
    EXPECT_EQ(program_rom[1], a08[0]);
    // Little-endian words at even offsets are the 68000's words.
    uint16_t word0 = static_cast<uint16_t>(program_rom[0] | (program_rom[1] << 8));
    // The first file supplies the high byte. The pattern gives 1 for address 0 and 8 for address
    // 1, so program_rom starts 0x08, 0x01 and word0 is 0x0108.
    EXPECT_EQ(word0, (a08[0] << 8) | a09[0]);
    // A long is two words with the more significant one first, hence the offsets 1, 0, 3, 2; the
    // pattern gives 0x01080f16. The cast keeps a top byte of 0x80 or more from being shifted into
    // the sign bit of an int.
    uint32_t long0 = (static_cast<uint32_t>(program_rom[1]) << 24) | (program_rom[0] << 16) |
                     (program_rom[3] << 8) | program_rom[2];
    EXPECT_EQ(long0, (static_cast<uint32_t>(a08[0]) << 24) | (a09[0] << 16) | (a08[1] << 8) | a09[1]);
    // The last byte of each 0x20000-byte file lands at 2 * 0x1ffff plus 1 or plus 0.
    EXPECT_EQ(program_rom[0x3ffff], a08.back());
    EXPECT_EQ(program_rom[0x3fffe], a09.back());
    romset_reset();
}

// The "Loading" lines of a whole set: program files, then sample files, in
// slot order (not name order).
TEST(LoadGameRoms, AnnouncesEveryFileInListOrder) {
    for (const char* name : {"soccerss", "rng2", "dragoonj", "salmndr2"}) {
        const game_def& game = *fixture::catalogue_game(name);
        fixture::child_result r = fixture::run_in_child(
            [&] {
                find_game(name);
                load_game_roms();
            },
            catalogue_sets(game));
        EXPECT_EQ(r.exit_status, 0) << name;
        EXPECT_EQ(r.err, romset_test::loading_lines(game.program_roms) +
                             romset_test::loading_lines(game.sample_roms))
            << name;
        EXPECT_EQ(r.out, "");
    }
    // The comparisons above take their expected text from loading_lines, so a literal copy for one
    // game guards against an error in that helper.
    EXPECT_EQ(romset_test::loading_lines(fixture::catalogue_game("soccerss")->program_roms) +
                  romset_test::loading_lines(fixture::catalogue_game("soccerss")->sample_roms),
              "Loading 427A07.6M...\nLoading 427A06.9M...\nLoading 427A16.9R...\nLoading 427A15.11R...\n");
}

// Number of allocations that still succeed before the one that fails. With 2, the first two calls
// return memory and the third returns null; the count then goes negative, so later calls succeed
// again.
int allocations_left;
void* failing_alloc(size_t bytes) {
    if (allocations_left-- == 0) return nullptr;
    return std::malloc(bytes);
}

TEST(LoadGameRoms, AnyFailedAllocationStopsBeforeTheArchiveIsTouched) {
    const game_def& game = *fixture::catalogue_game("salmndr2");
    for (int fail_at = 0; fail_at < 4; ++fail_at) {  // program, sample, work RAM, latch
        fixture::child_result r = fixture::run_in_child(
            [&] {
                // Both globals are set inside the child, so the failing allocator does not reach
                // the tests that follow in this process.
                allocations_left = fail_at;
                romset_alloc_hook = failing_alloc;
                find_game(game.name);
                load_game_roms();
            },
            catalogue_sets(game));
        EXPECT_EQ(r.exit_status, 1) << fail_at;
        // The archive does exist here, and stderr must hold this message alone, so all four
        // allocations have to come before the first "Loading" line.
        EXPECT_EQ(r.err, "Not enough memory to load the roms, get yourself a real computer\n") << fail_at;
    }
}

TEST(LoadGameRoms, SampleFilesLieBackToBackInSlotOrder) {
    // rng2 lists "505A23" before "505A22"; salmndr2's second file starts at 0x200000.
    struct {
        const char* game;
        const char* file;
        // Sum of the sizes of the sample files in earlier slots.
        size_t offset;
    } rows[] = {{"rng2", "505A23", 0},
                {"rng2", "505A22", 0x200000},
                {"salmndr2", "521-a12.9g", 0},
                {"salmndr2", "521-a13.7g", 0x200000},
                {"dragoonj", "417a17.9g", 0}};
    for (const auto& row : rows) {
        const game_def& game = *fixture::catalogue_game(row.game);
        load_in_process(game);
        for (const fixture::rom_file& f :
             fixture::make_rom_files(game, romset_test::pattern_program(game), romset_test::pattern_samples(game))) {
            // Skips the program files, which make_rom_files returns as well, and the other sample
            // file. Converting to std::string makes this a comparison of text and not of pointers.
            if (std::string(f.rom->file) != row.file) continue;
            EXPECT_EQ(0, std::memcmp(sample_rom + row.offset, f.data.data(), f.data.size())) << row.file;
        }
    }
    romset_reset();
}

}  // namespace
