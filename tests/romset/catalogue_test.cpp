/*
 * Checks game_table against a separately written list of names, file names and image sizes, then
 * drives find_game with the same names. Accepted names are looked up in this process and observed
 * through current_game, with romset_reset run before each lookup and after the last. Rejected
 * names run in a child process, because an unknown name ends the process with status 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "romset/romset.h"
#include "romset_test_util.h"

namespace {

struct catalogue_row {
    const char* name;
    std::vector<const char*> program_files;  // slot order
    std::vector<const char*> sample_files;
    // Sum over the program files. The two files of a game are equal in size, so 0x40000 stands for
    // two files of 0x20000 bytes.
    int32_t program_bytes;
    // Sum over the sample files, which may differ in size: the 0x300000 of salmndr2 is 0x200000
    // plus 0x100000.
    int32_t sample_bytes;
};

// Slot order is not name order (rng2, soccerss), names keep their exact form,
// and dragoonj has a single sample file.
const catalogue_row catalogue_rows[] = {
    {"sexyparo", {"533a08.9c", "533a09.7c"}, {"533a22.9g", "533a23.7g"}, 0x40000, 0x400000},
    {"salmndr2", {"521-a04.9c", "521-a05.7c"}, {"521-a12.9g", "521-a13.7g"}, 0x20000, 0x300000},
    {"rng2", {"505A06", "505A07"}, {"505A23", "505A22"}, 0x40000, 0x400000},
    {"soccerss", {"427A07.6M", "427A06.9M"}, {"427A16.9R", "427A15.11R"}, 0x40000, 0x300000},
    {"tbyahhoo", {"424a06.9c", "424a07.7c"}, {"424a17.9g", "424a18.7g"}, 0x40000, 0x400000},
    {"dragoonj", {"417a06.9c", "417a07.7c"}, {"417a17.9g"}, 0x40000, 0x200000},
    {"gokuparo", {"321_B06.9C", "321_B07.7C"}, {"321B17.9G", "321B18.7G"}, 0x40000, 0x400000},
    {"tkmmpzdm", {"515a04.9c", "515a05.7c"}, {"515a13.9g", "515a14.7g"}, 0x40000, 0x400000},
    {"puzldama", {"315a06.9c", "315a07.7c"}, {"315a17.9g", "315a18.7g"}, 0x40000, 0x400000},
};

// Compares the used slots by text, then requires the remaining slots up to `capacity` to be blank.
// Code that walks a list stops at the first null file, so a stray entry there would lengthen the
// list. For dragoonj, one sample file out of three slots leaves slots 1 and 2 to be blank. `list`
// must have at least `capacity` entries.
void expect_list(const rom_def* list, size_t capacity, const std::vector<const char*>& files) {
    for (size_t i = 0; i < files.size(); ++i) EXPECT_STREQ(list[i].file, files[i]);
    for (size_t i = files.size(); i < capacity; ++i) {
        EXPECT_EQ(list[i].file, nullptr);
        EXPECT_EQ(list[i].size, 0);
        EXPECT_EQ(list[i].crc, 0u);
    }
}

TEST(Catalogue, HoldsTheNineGamesInOrderWithTheirFilesAndImageSizes) {
    for (size_t g = 0; g < 9; ++g) {
        const catalogue_row& row = catalogue_rows[g];
        const game_def& game = game_table[g];
        // expect_list reports the same source lines for each game, so the trace is what tells
        // which game failed.
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(game.name, row.name);
        expect_list(game.program_roms, 9, row.program_files);
        expect_list(game.sample_roms, 3, row.sample_files);
        EXPECT_EQ(rom_list_size(game.program_roms), row.program_bytes);
        EXPECT_EQ(rom_list_size(game.sample_roms), row.sample_bytes);
        // The pair is interleaved byte by byte, which needs two files of the same length.
        EXPECT_EQ(game.program_roms[0].size, game.program_roms[1].size);
    }
    // The tenth entry ends the table: loops over the games stop at a null name, and its lists must
    // be empty too.
    EXPECT_EQ(game_table[9].name, nullptr);
    expect_list(game_table[9].program_roms, 9, {});
    expect_list(game_table[9].sample_roms, 3, {});
    EXPECT_EQ(rom_list_size(game_table[9].program_roms), 0);
    EXPECT_EQ(game_table[0].program_roms[0].crc, 0x06d14cffu);
}

TEST(FindGame, SelectsTheEntryOfEachExactName) {
    for (size_t g = 0; g < 9; ++g) {
        romset_reset();
        find_game(catalogue_rows[g].name);
        // Compares addresses, so current_game has to point into game_table itself and not at an
        // equal copy.
        EXPECT_EQ(current_game, &game_table[g]) << catalogue_rows[g].name;
    }
    romset_reset();
}

TEST(FindGame, RejectsEveryOtherFormWithTheNameAsTyped) {
    // Near misses of real names: other letter case, one character short or too many, blanks at
    // either end, a trailing tab and an added extension.
    const char* rejected[] = {"SEXYPARO", "Sexyparo", "sexypar", "sexyparo1", "sexyparo ",
                              " sexyparo", "", "rng", "puzldama\t", "dragoonj.zip"};
    romset_test::scratch dir;
    // An archive that would open if lookup fell through to loading.
    fixture::write_zip(dir.zip("sexyparo"), {});
    for (const char* name : rejected) {
        fixture::child_result r = fixture::run_in_child(
            [name] {
                find_game(name);
                load_game_roms();
            },
            dir.path());
        EXPECT_EQ(r.exit_status, 1) << '"' << name << '"';
        // Compares the whole of stderr, so a "Loading" line or an archive error after the message
        // would fail the test.
        EXPECT_EQ(r.err, std::string("Game ") + name + " unknown\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST(FindGame, EmptyNameMessageHasTwoBlanks) {
    fixture::child_result r = fixture::run_in_child([] { find_game(""); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "Game  unknown\n");
}

}  // namespace
