#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "romset/romset.h"
#include "romset_test_util.h"

namespace {

using fixture::bytes;
using romset_test::scratch;

const game_def& dragoonj = *fixture::catalogue_game("dragoonj");

// A whole dragoonj set, deflated (zero padding compresses to almost nothing).
const bytes& good_archive() {
    static const bytes archive = [] {
        scratch dir;
        fixture::write_romset(dir.zip("dragoonj"), dragoonj, romset_test::pattern_program(dragoonj), {});
        return fixture::read_file(dir.zip("dragoonj"));
    }();
    return archive;
}

fixture::child_result load_dragoonj(const bytes& archive) {
    scratch dir;
    fixture::write_file(dir.zip("dragoonj"), archive);
    return fixture::run_in_child(
        [] {
            find_game("dragoonj");
            load_game_roms();
        },
        dir.path());
}

const std::string cannot_open = "Couldn't open rom zip file roms/dragoonj.zip\n";
const std::string loading_first = "Loading 417a06.9c...\n";

bytes cut(size_t keep) { return bytes(good_archive().begin(), good_archive().begin() + static_cast<long>(keep)); }

TEST(BadArchive, EachGivesOneMessageAndStatus1) {
    ASSERT_EQ(load_dragoonj(good_archive()).exit_status, 0);
    const size_t size = good_archive().size();
    const fixture::zip_layout layout = fixture::layout_of(good_archive());
    struct {
        const char* what;
        bytes archive;
        std::string err;
    } cases[] = {
        {"an empty file", {}, cannot_open},
        {"text, no zip", bytes{'n', 'o', ' ', 'z', 'i', 'p', '\n'}, cannot_open},
        {"the end record cut", cut(layout.end_record), cannot_open},
        {"cut in the central directory", cut(layout.central_directory + 10), cannot_open},
        {"cut in half", cut(size / 2), cannot_open},
        {"only a local header signature", cut(4), cannot_open},
    };
    for (const auto& c : cases) {
        fixture::child_result r = load_dragoonj(c.archive);
        EXPECT_EQ(r.signal, 0) << c.what;
        EXPECT_EQ(r.exit_status, 1) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
    // Cuts inside the end record's fields: minizip reads a short read at the
    // end of the file as success (keeping the last byte it got), so some of
    // these archives still load, every file passing its size and CRC-32
    // tests; the others must fail with one message.
    const std::string all_loaded =
        romset_test::loading_lines(dragoonj.program_roms) + romset_test::loading_lines(dragoonj.sample_roms);
    for (size_t k = 1; k < 22; ++k) {
        fixture::child_result r = load_dragoonj(cut(size - k));
        EXPECT_EQ(r.signal, 0) << k;
        if (r.exit_status == 0) {
            EXPECT_EQ(r.err, all_loaded) << k;
            continue;
        }
        EXPECT_EQ(r.exit_status, 1) << k;
        std::string message = r.err;
        if (message.rfind(loading_first, 0) == 0) message.erase(0, loading_first.size());
        EXPECT_EQ(message.find('\n'), message.size() - 1) << k << ": " << r.err;
        EXPECT_NE(message.find("roms/dragoonj.zip"), std::string::npos) << k << ": " << r.err;
    }
}

TEST(BadArchive, EmptyArchive) {
    scratch dir;
    fixture::write_zip(dir.zip("dragoonj"), {});
    const bytes empty = fixture::read_file(dir.zip("dragoonj"));
    ASSERT_EQ(empty.size(), 22u);  // the end record alone
    // minizip takes an end record at offset 0 for none found.
    fixture::child_result r = load_dragoonj(empty);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, cannot_open);
    // Behind other bytes it opens, and there is no first entry to go to.
    bytes prefixed = empty;
    prefixed.insert(prefixed.begin(), 4, 'j');
    r = load_dragoonj(prefixed);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, loading_first + "unzGoToFirstFile failed with error code -103, corrupt zip file (roms/dragoonj.zip) ?\n");
}

TEST(BadArchive, DirectoryPointingOutsideTheFile) {
    bytes archive = good_archive();
    const fixture::zip_layout layout = fixture::layout_of(archive);
    archive[layout.end_record + 19] = 0x7f;  // central directory offset far beyond the end
    fixture::child_result r = load_dragoonj(archive);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, cannot_open);
}

TEST(BadArchive, HugeDeclaredSizeIsRefusedBeforeAnyRead) {
    const rom_def& rom = dragoonj.program_roms[0];
    for (const char* name : {"417a06.9c", "elsewhere"}) {
        fixture::zip_entry e = fixture::deflated_entry(name, romset_test::rom_contents(rom, 3));
        e.recorded_size = 0xfffffff0u;
        scratch dir;
        fixture::write_zip(dir.zip("dragoonj"), {e});
        fixture::child_result r = load_dragoonj(fixture::read_file(dir.zip("dragoonj")));
        EXPECT_EQ(r.exit_status, 1) << name;
        EXPECT_EQ(r.err, loading_first +
                             "Wrong size for file 417a06.9c of roms/dragoonj.zip, expected 131072 and got 4294967280\n")
            << name;
    }
}

}  // namespace
