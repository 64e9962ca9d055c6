/*
 * Exercises load_rom_file one ROM at a time against small archives made for each case. The cases
 * cover the search by name and then by CRC-32, the checks of size and CRC-32, errors while
 * opening, reading and closing an entry, and how long the opened archive stays in use. Each test
 * builds a scratch directory, runs the loader in a child process there, and compares the exit
 * status and the exact stderr text. Status 1 comes from the loader itself; 3, 4 and 5 come from
 * checks made inside the child.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "romset/romset.h"
#include "romset_test_util.h"

namespace {

using fixture::bytes;
using fixture::zip_entry;
using romset_test::rom_contents;
using romset_test::scratch;

// Must stay above first_rom and second_rom, which are bound through it during start-up.
const game_def& rng2 = *fixture::catalogue_game("rng2");
const rom_def& first_rom = rng2.program_roms[0];   // "505A06", 0x20000 bytes, 0x920013f1
const rom_def& second_rom = rng2.program_roms[1];  // "505A07"

// In a child working in `dir`: selects rng2 and loads `rom` into a buffer of
// exactly its size; a successful load whose data differs from `expected`
// ends the child with status 3.
fixture::child_result load_rng2_file(const std::string& dir, const rom_def& rom, const bytes& expected) {
    return fixture::run_in_child(
        [&] {
            // Selecting the game comes first, since the archive path roms/rng2.zip follows from
            // it.
            find_game("rng2");
            bytes dest(static_cast<size_t>(rom.size));
            // A status of its own keeps an unexpected return value apart from the loader's exit
            // with 1 and from the data mismatch below. Falling off the end of the lambda gives
            // status 0.
            if (load_rom_file(&rom, dest.data()) != 0) _exit(4);
            if (dest != expected) {
                std::fprintf(stderr, "data differs\n");
                _exit(3);
            }
        },
        dir);
}

// Expected text for errors met after the entry was located, which name both the ROM and the
// archive. Errors in walking the central directory have no "for the rom" part, so the test of
// damaged directories spells its messages out.
std::string failure_text(const std::string& what, const rom_def& rom = first_rom) {
    return what + " for the rom " + rom.file + ", corrupt zip file (roms/rng2.zip) ?\n";
}

// Fills in the recorded CRC-32 with the true value for the data. The entry therefore stays correct
// and must load, although it takes the route of entries whose header fields are set by hand.
zip_entry raw_copy(zip_entry e) {
    e.recorded_crc = fixture::crc32_of(e.data);
    return e;
}

struct found_case {
    const char* what;
    // Receives the good contents of 505A06 and returns the entries in the order they are to stand
    // in the archive; that order matters when the search falls back to the CRC-32.
    std::function<std::vector<zip_entry>(const bytes& good)> entries;
};

// Entries that hold the right data and must load: by name, or else the first
// entry in central-directory order with the catalogue CRC-32.
const found_case found_cases[] = {
    {"stored under its name", [](const bytes& good) { return std::vector{fixture::stored_entry("505A06", good)}; }},
    {"deflated under its name", [](const bytes& good) { return std::vector{fixture::deflated_entry("505A06", good)}; }},
    {"deflated and written raw",
     [](const bytes& good) { return std::vector{raw_copy(fixture::deflated_entry("505A06", good))}; }},
    {"after other entries",
     [](const bytes& good) {
         // The wanted entry comes last, so the search has to pass two others. The data for 505A07
         // is forged to that file's own CRC-32 and cannot be mistaken for 505A06.
         return std::vector{fixture::stored_entry("505A07", rom_contents(second_rom, 9)),
                            fixture::deflated_entry("readme.txt", {'h', 'i'}), fixture::deflated_entry("505A06", good)};
     }},
    {"in lower case, by CRC-32", [](const bytes& good) { return std::vector{fixture::deflated_entry("505a06", good)}; }},
    {"inside a folder, by CRC-32",
     [](const bytes& good) {
         // The folder is part of the entry name, so "rng2/505A06" does not equal "505A06" and only
         // the CRC-32 can find it.
         return std::vector{fixture::deflated_entry("rng2/505A07", rom_contents(second_rom, 9)),
                            fixture::deflated_entry("rng2/505A06", good)};
     }},
    {"under another name, by CRC-32",
     [](const bytes& good) { return std::vector{fixture::stored_entry("sound-program-high.bin", good)}; }},
    {"first of two entries with the CRC-32",
     [](const bytes& good) {
         // Both entries have the CRC-32 920013f1 but different bytes, since "a" is made with seed
         // 3 and "b" with seed 5. Picking "b" would pass the loader's CRC check and then end the
         // child with status 3.
         return std::vector{fixture::stored_entry("a", good), fixture::stored_entry("b", rom_contents(first_rom, 5))};
     }},
};

TEST(LoadRomFile, FindsTheFileByNameOrElseByCrc32) {
    // Seed 3 sets the bytes, and the last four are forged so that the CRC-32 is the catalogue's
    // 920013f1.
    const bytes good = rom_contents(first_rom, 3);
    for (const found_case& c : found_cases) {
        scratch dir;
        fixture::write_zip(dir.zip("rng2"), c.entries(good));
        fixture::child_result r = load_rng2_file(dir.path(), first_rom, good);
        EXPECT_EQ(r.exit_status, 0) << c.what;
        // Success prints the announcement and nothing else, even when the entry was found under
        // another name.
        EXPECT_EQ(r.err, "Loading 505A06...\n") << c.what;
        EXPECT_EQ(r.out, "") << c.what;
    }
}

// An archive that must be refused, paired with the message that has to follow the announcement. As
// in found_case, the entries are made from the good contents, so a case can spoil a single
// property and leave the rest right.
struct failure_case {
    const char* what;
    std::function<std::vector<zip_entry>(const bytes& good)> entries;
    std::string message;  // after the "Loading 505A06...\n" line
};

// Takes the entry by value, changes that copy and returns it, so a spoiled entry can be written as
// one expression inside the table.
zip_entry with(zip_entry e, const std::function<void(zip_entry&)>& change) {
    change(e);
    return e;
}

// Has the right size for 505A06 but the CRC-32 12345678, so size checks pass and only the CRC-32
// gives it away. It is built from first_rom during start-up and must stay below that definition.
const bytes other_contents = rom_contents(first_rom, 11, 0x12345678);

const std::vector<failure_case>& failure_cases() {
    static const std::vector<failure_case> cases = {
        {"no entry with the name or the CRC-32",
         [](const bytes&) {
             // Neither entry qualifies: 505A07 has its own CRC-32, and "505a06" differs in letter
             // case and holds contents with another CRC-32.
             return std::vector{fixture::stored_entry("505A07", rom_contents(second_rom, 9)),
                                fixture::stored_entry("505a06", other_contents)};
         },
         "Rom file 505A06 (crc32 920013f1) not found in roms/rng2.zip\n"},
        {"the name with other contents, even with the right ones under another name",
         [](const bytes& good) {
             // A match by name is final. The search by CRC-32 would find "copy", but it serves
             // only when the name is absent.
             return std::vector{fixture::stored_entry("505A06", other_contents), fixture::stored_entry("copy", good)};
         },
         "Wrong crc32 for file 505A06 of roms/rng2.zip, expected 920013f1 and got 12345678\n"},
        {"the name with another size",
         [](const bytes& good) {
             // One byte short of 0x20000 gives the 131071 in the message. The CRC-32 of the
             // shortened data is not mentioned, because the size is checked first.
             bytes shorter(good.begin(), good.end() - 1);
             return std::vector{fixture::stored_entry("505A06", shorter), fixture::stored_entry("copy", good)};
         },
         "Wrong size for file 505A06 of roms/rng2.zip, expected 131072 and got 131071\n"},
        {"the name with another size and the right recorded CRC-32: size comes first",
         [](const bytes& good) {
             // The data is intact and only the recorded size is changed, to 0x40000 or 262144,
             // which shows that the check reads the directory's figure before any data is
             // unpacked.
             return std::vector{with(fixture::stored_entry("505A06", good), [](zip_entry& e) { e.recorded_size = 0x40000; })};
         },
         "Wrong size for file 505A06 of roms/rng2.zip, expected 131072 and got 262144\n"},
        {"found by CRC-32 with another recorded size",
         [](const bytes& good) {
             // The name "x" forces the search by CRC-32, and an entry found that way goes through
             // the same size check: 0x1ffff is 131071.
             return std::vector{with(fixture::deflated_entry("x", good), [](zip_entry& e) { e.recorded_size = 0x1ffff; })};
         },
         "Wrong size for file 505A06 of roms/rng2.zip, expected 131072 and got 131071\n"},
        {"stored data damaged: the CRC-32 test on closing",
         [](const bytes& good) {
             return std::vector{with(fixture::stored_entry("505A06", good), [](zip_entry& e) {
                 // The payload replaces the bytes written to the archive, while the recorded
                 // CRC-32 still belongs to the undamaged data. With one bit flipped, all bytes can
                 // still be read, so the error appears when the entry is closed.
                 e.payload = e.data;
                 (*e.payload)[0x1234] ^= 0x01;
             })};
         },
         failure_text("unzCloseCurrentFile failed with error code -105")},
        {"deflated data that cannot be inflated",
         [](const bytes& good) {
             return std::vector{with(fixture::deflated_entry("505A06", good), [](zip_entry& e) {
                 // The data is compressed here so that its first byte can be overwritten.
                 // Inflating fails at the first block header, and the read returns zlib's data
                 // error, -3.
                 e.payload = fixture::deflate_raw(e.data);
                 (*e.payload)[0] = 0xff;  // a final block of the reserved type 3
             })};
         },
         failure_text("unzReadCurrentFile failed with return -3")},
        {"stored data cut short",
         [](const bytes& good) {
             return std::vector{with(fixture::stored_entry("505A06", good), [](zip_entry& e) {
                 // Half of the 131072 bytes are present, so the read returns 65536. That is a
                 // positive count, so the loader has to compare it with the full size and not just
                 // look for negative results.
                 e.payload = bytes(e.data.begin(), e.data.begin() + 0x10000);
             })};
         },
         failure_text("unzReadCurrentFile failed with return 65536")},
        {"a method minizip does not read (14, LZMA)",
         [](const bytes& good) {
             // Only the method number is changed; the error comes on opening the entry, before any
             // data is read.
             return std::vector{with(fixture::stored_entry("505A06", good), [](zip_entry& e) { e.recorded_method = 14; })};
         },
         failure_text("unzOpenCurrentFile failed with error code -103")},
        {"method 12 (bzip2), which this minizip would hand over undecoded",
         [](const bytes& good) {
             // The bytes behind the method number are the good ones, so passing them on undecoded
             // would give matching data and status 0. The entry has to be refused because of its
             // method, with the same message as for method 14.
             return std::vector{with(fixture::stored_entry("505A06", good), [](zip_entry& e) { e.recorded_method = 12; })};
         },
         failure_text("unzOpenCurrentFile failed with error code -103")},
    };
    return cases;
}

TEST(LoadRomFile, EachFailurePrintsItsMessageAndExitsWithStatus1) {
    const bytes good = rom_contents(first_rom, 3);
    for (const failure_case& c : failure_cases()) {
        scratch dir;
        fixture::write_zip(dir.zip("rng2"), c.entries(good));
        fixture::child_result r = load_rng2_file(dir.path(), first_rom, good);
        EXPECT_EQ(r.exit_status, 1) << c.what;
        // The announcement is printed before the search, so it precedes the message in each of
        // these failures, even when no entry is found.
        EXPECT_EQ(r.err, "Loading 505A06...\n" + c.message) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
    }
}

// Damages the central-directory record of entry `index` of the archive.
void break_central_record(const std::string& zip, size_t index) {
    bytes data = fixture::read_file(zip);
    // Inverting the first signature byte turns 0x50 into 0xaf, so the record is no longer
    // recognised, while the entry's data and the other records stay as they were. An index past
    // the last record throws from at().
    data[fixture::layout_of(data).central_records.at(index)] ^= 0xff;  // its signature
    fixture::write_file(zip, data);
}

TEST(LoadRomFile, ReportsADamagedCentralDirectoryByTheWalkThatMeetsIt) {
    const bytes good = rom_contents(first_rom, 3);
    struct {
        // Index of the spoiled record: 0 is met on going to the first file, 1 on stepping from "a"
        // to the next entry.
        size_t broken;
        std::string message;
    } cases[] = {
        // minizip reads the first record on opening, and a bad one leaves no
        // current entry, so the search by name ends at once and the search by
        // CRC-32 meets the damage.
        {0, "unzGoToFirstFile failed with error code -103, corrupt zip file (roms/rng2.zip) ?\n"},
        {1, "unzLocateFile failed with error code -103, corrupt zip file (roms/rng2.zip) ?\n"},
    };
    for (const auto& c : cases) {
        scratch dir;
        // The wanted file stands second, so the search by name has to step over "a" and reads
        // record 1 on the way.
        fixture::write_zip(dir.zip("rng2"), {fixture::stored_entry("a", other_contents), fixture::stored_entry("505A06", good)});
        break_central_record(dir.zip("rng2"), c.broken);
        fixture::child_result r = load_rng2_file(dir.path(), first_rom, good);
        EXPECT_EQ(r.exit_status, 1) << c.broken;
        EXPECT_EQ(r.err, "Loading 505A06...\n" + c.message) << c.broken;
    }
}

TEST(LoadRomFile, MissingArchiveIsReportedBeforeAnyLoadingLine) {
    scratch dir;
    // The roms/ folder exists but is empty. The expected data can be empty as well, because the
    // child ends before comparing it.
    fixture::child_result r = load_rng2_file(dir.path(), first_rom, {});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "Couldn't open rom zip file roms/rng2.zip\n");
}

TEST(LoadRomFile, FindGameOpensNothing) {
    scratch dir;
    // The same empty folder makes load_rom_file fail, so status 0 and silence here show that the
    // archive is opened by the first load and not by the selection.
    fixture::child_result r = fixture::run_in_child([] { find_game("rng2"); }, dir.path());
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
}

TEST(LoadRomFile, OpensTheArchiveOnceForAllFiles) {
    scratch dir;
    const bytes high = rom_contents(first_rom, 3), low = rom_contents(second_rom, 4);
    // The entries stand in the opposite order to the first two loads, so after 505A06 the search
    // has to go back to reach 505A07.
    fixture::write_zip(dir.zip("rng2"), {fixture::deflated_entry("505A07", low), fixture::deflated_entry("505A06", high)});
    fixture::child_result r = fixture::run_in_child(
        [&] {
            find_game("rng2");
            bytes a(high.size()), b(low.size());
            load_rom_file(&first_rom, a.data());
            // The open handle keeps reading the archive after its name is gone.
            if (unlink("roms/rng2.zip") != 0) _exit(5);
            load_rom_file(&second_rom, b.data());
            load_rom_file(&first_rom, a.data());  // each call searches from the start
            // By now `a` has been filled twice, so this checks the repeated load made after the
            // archive was unlinked.
            if (a != high || b != low) _exit(3);
        },
        dir.path());
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "Loading 505A06...\nLoading 505A07...\nLoading 505A06...\n");
}

TEST(LoadRomFile, LaterFilesKeepTheArchiveAndPathOfTheFirst) {
    scratch dir;
    const game_def& sexyparo = *fixture::catalogue_game("sexyparo");
    const rom_def& sexy_rom = sexyparo.program_roms[0];
    fixture::write_zip(dir.zip("rng2"), {fixture::stored_entry("505A06", rom_contents(first_rom, 3))});
    // The sexyparo archive exists and holds the right file, so the failure below can only mean
    // that it was not consulted.
    fixture::write_zip(dir.zip("sexyparo"), {fixture::stored_entry("533a08.9c", rom_contents(sexy_rom, 3))});
    fixture::child_result r = fixture::run_in_child(
        [&] {
            find_game("rng2");
            bytes a(static_cast<size_t>(first_rom.size));
            load_rom_file(&first_rom, a.data());
            // Another entry without find_game: neither the path nor the
            // handle is rebuilt.
            current_game = &sexyparo;
            // Reusing the buffer works because both files are 0x20000 bytes long.
            load_rom_file(&sexy_rom, a.data());
        },
        dir.path());
    EXPECT_EQ(r.exit_status, 1);
    // The file name and CRC-32 come from the ROM passed in, but the archive named is still that of
    // rng2, the game selected by find_game.
    EXPECT_EQ(r.err,
              "Loading 505A06...\nLoading 533a08.9c...\n"
              "Rom file 533a08.9c (crc32 06d14cff) not found in roms/rng2.zip\n");
}

// The counterpart of the test above: with the same two archives, going through find_game instead
// of assigning current_game is what makes the next load build a new path and open a new archive.
TEST(LoadRomFile, FindGameMakesTheNextLoadOpenTheNewGamesArchive) {
    scratch dir;
    const game_def& sexyparo = *fixture::catalogue_game("sexyparo");
    const rom_def& sexy_rom = sexyparo.program_roms[0];
    const bytes sexy_data = rom_contents(sexy_rom, 7);
    fixture::write_zip(dir.zip("rng2"), {fixture::stored_entry("505A06", rom_contents(first_rom, 3))});
    fixture::write_zip(dir.zip("sexyparo"), {fixture::stored_entry("533a08.9c", sexy_data)});
    fixture::child_result r = fixture::run_in_child(
        [&] {
            find_game("rng2");
            bytes a(static_cast<size_t>(first_rom.size));
            load_rom_file(&first_rom, a.data());
            find_game("sexyparo");  // the rng2 handle is dropped, not closed
            load_rom_file(&sexy_rom, a.data());
            // The buffer held rng2 data before, so a match shows that the second load replaced all
            // of it with bytes from the sexyparo archive.
            if (a != sexy_data) _exit(3);
        },
        dir.path());
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "Loading 505A06...\nLoading 533a08.9c...\n");
}

}  // namespace
