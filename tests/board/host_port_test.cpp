// The host-port device: its command and data sequences, and uploads that run
// past the end of their areas.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <initializer_list>

#include "board/board.h"
#include "support.h"

namespace {

// A copy of the device's globals. The areas are arrays inside the struct, so a snapshot keeps its
// contents when the device later writes to the originals.
struct host_state {
    uint8_t mode;
    uint8_t bytes[host_bytes_size];
    uint32_t words[host_words_size];
    int32_t index, shift;
    uint32_t acc;
    int32_t count;

    static host_state now()
    {
        host_state s;
        s.mode = host_mode;
        std::memcpy(s.bytes, host_bytes, sizeof s.bytes);
        std::memcpy(s.words, host_words, sizeof s.words);
        s.index = host_index;
        s.shift = host_shift;
        s.acc = host_acc;
        s.count = host_access_count;
        return s;
    }
};

// Leaves mode, index, shift, acc and count out, because several tests expect some of those to move
// while the areas stay still; such tests compare the fields themselves.
void expect_same_areas(const host_state& a, const host_state& b)
{
    EXPECT_EQ(std::memcmp(a.bytes, b.bytes, sizeof a.bytes), 0) << "byte area changed";
    EXPECT_EQ(std::memcmp(a.words, b.words, sizeof a.words), 0) << "word area changed";
}

void write_data(std::initializer_list<uint8_t> bytes)
{
    for (uint8_t b : bytes)
        host_port_write_data(b);
}

// Distinct contents in both areas, so that a stray store shows.
void fill_areas()
{
    for (int i = 0; i < host_bytes_size; i++)
        host_bytes[i] = static_cast<uint8_t>(0xa5 ^ i);
    for (int i = 0; i < host_words_size; i++)
        host_words[i] = 0x5a5a0000u + static_cast<uint32_t>(i);
}

// The device state is global and outlives a test. SetUp refills the areas, and command 0 selects
// mode 0 and clears the count, but index, shift and acc keep what the previous test left. A test
// that needs them at known values must send its own upload or read-back command first.
class host_port : public ::testing::Test {
protected:
    void SetUp() override
    {
        fill_areas();
        host_port_write_command(0);
        reset_hook_counts();
    }
};

TEST_F(host_port, mode_zero_counts_data_writes_and_reads_clear_the_count)
{
    host_port_clear_mode();
    // Index, shift and acc have no fixed value here, so they are compared with this snapshot and
    // not with constants.
    host_state before = host_state::now();
    write_data({1, 2, 3});
    EXPECT_EQ(host_access_count, 3);
    expect_same_areas(before, host_state::now());
    EXPECT_EQ(host_port_read_data(), 0);
    EXPECT_EQ(host_access_count, 0);
    // The data read has already cleared the count, so one more write gives the status read
    // something to clear.
    write_data({4});
    EXPECT_EQ(host_port_read_status(), 1);
    EXPECT_EQ(host_access_count, 0);
    host_state after = host_state::now();
    EXPECT_EQ(after.index, before.index);
    EXPECT_EQ(after.shift, before.shift);
    EXPECT_EQ(after.acc, before.acc);
    expect_same_areas(before, after);
}

TEST_F(host_port, sequential_words)
{
    host_port_write_command(0xF0);
    write_data({0x12, 0x34, 0x56});
    // Bytes arrive high first and land at bit 8 * shift: 0x12 at shift 3, 0x34 at 2, 0x56 at 1.
    // That leaves shift 0 for the byte that completes the word.
    EXPECT_EQ(host_acc, 0x12345600u);
    EXPECT_EQ(host_shift, 0);
    write_data({0x78});
    EXPECT_EQ(host_words[0], 0x12345678u);
    EXPECT_EQ(host_index, 1);
    EXPECT_EQ(host_shift, 3);
    EXPECT_EQ(host_acc, 0u);
    write_data({0x9a, 0xbc, 0xde, 0xf0});
    EXPECT_EQ(host_words[1], 0x9abcdef0u);
    EXPECT_EQ(host_words[2], 0x5a5a0002u);
    EXPECT_EQ(host_index, 2);
    EXPECT_EQ(host_access_count, 0);
}

TEST_F(host_port, repeated_word_command_drops_the_partial_word_and_restarts)
{
    host_port_write_command(0xF0);
    // The first four bytes complete word 0 as 0x11223344; the other three wait in acc as
    // 0xaabbcc00. Word 1 keeping its fill value at the end shows that the waiting bytes were never
    // stored.
    write_data({0x11, 0x22, 0x33, 0x44, 0xaa, 0xbb, 0xcc});
    host_port_write_command(0xF0);
    EXPECT_EQ(host_acc, 0u);
    write_data({0x01, 0x02, 0x03, 0x04});
    EXPECT_EQ(host_words[0], 0x01020304u);
    EXPECT_EQ(host_words[1], 0x5a5a0001u);
    EXPECT_EQ(host_index, 1);
}

TEST_F(host_port, indexed_words)
{
    host_port_write_command(0xF4);
    // -1 means that the next data byte is a position and not part of a word. The device returns to
    // it after a completed word.
    EXPECT_EQ(host_index, -1);
    write_data({0x05, 0xaa});
    EXPECT_EQ(host_index, 5);
    EXPECT_EQ(host_acc, 0xaa000000u);
    write_data({0xbb, 0xcc, 0xdd});
    EXPECT_EQ(host_words[5], 0xaabbccddu);
    EXPECT_EQ(host_index, -1);
    EXPECT_EQ(host_shift, 3);
    EXPECT_EQ(host_acc, 0u);
    // The position byte 0xff has to come out as 255 and not be taken for the -1 marker.
    write_data({0xff, 0x01, 0x02, 0x03, 0x04});
    EXPECT_EQ(host_words[255], 0x01020304u);
    EXPECT_EQ(host_words[4], 0x5a5a0004u);
    EXPECT_EQ(host_words[6], 0x5a5a0006u);
    EXPECT_EQ(host_access_count, 0);
}

TEST_F(host_port, sequential_bytes)
{
    host_port_write_command(0xF8);
    write_data({0x10, 0x20, 0x30});
    EXPECT_EQ(host_bytes[0], 0x10);
    EXPECT_EQ(host_bytes[1], 0x20);
    EXPECT_EQ(host_bytes[2], 0x30);
    EXPECT_EQ(host_bytes[3], 0xa5 ^ 3);
    EXPECT_EQ(host_index, 3);
    EXPECT_EQ(host_access_count, 0);
}

TEST_F(host_port, read_back_mode_returns_zero_bytes_from_the_top)
{
    host_port_write_command(0xFC);
    // The command starts shift at 3; a read steps it down by one, and from 0 it goes back to 3.
    for (int expected_shift : {2, 1, 0, 3, 2}) {
        EXPECT_EQ(host_port_read_data(), 0);
        EXPECT_EQ(host_shift, expected_shift);
    }
    host_state before = host_state::now();
    write_data({0x12, 0x34});
    EXPECT_EQ(host_access_count, 2);
    EXPECT_EQ(host_acc, 0u);
    EXPECT_EQ(host_shift, 2);
    expect_same_areas(before, host_state::now());
}

TEST_F(host_port, command_fe_calls_the_hook_and_keeps_the_word_state)
{
    host_port_write_command(0xF4);
    // Position 7 and the top byte of its word, so three bytes are still due. The three sent after
    // 0xFE would complete word 7 if the upload were still running; they are counted instead.
    write_data({0x07, 0xaa});
    host_state before = host_state::now();
    host_port_write_command(0xFE);
    EXPECT_EQ(host_fe_calls, 1);
    EXPECT_EQ(host_mode, 0xFE);
    EXPECT_EQ(host_index, before.index);
    EXPECT_EQ(host_shift, before.shift);
    EXPECT_EQ(host_acc, before.acc);
    write_data({0xbb, 0xcc, 0xdd});
    EXPECT_EQ(host_access_count, 3);
    expect_same_areas(before, host_state::now());
}

TEST_F(host_port, other_commands_set_the_mode_and_clear_the_count_only)
{
    host_port_write_command(0xF4);
    write_data({0x07, 0xaa});
    for (uint8_t command : {0x00, 0x80, 0xF1, 0xFF}) {
        SCOPED_TRACE(command);
        // On the first turn the mode is still 0xF4, so this byte joins the part word and acc
        // becomes 0xaa010000. On the second turn it is counted under mode 0, which gives the next
        // command a count to clear.
        write_data({1});
        host_state before = host_state::now();
        host_port_write_command(command);
        EXPECT_EQ(host_mode, command);
        EXPECT_EQ(host_access_count, 0);
        EXPECT_EQ(host_index, before.index);
        EXPECT_EQ(host_shift, before.shift);
        EXPECT_EQ(host_acc, before.acc);
        expect_same_areas(before, host_state::now());
    }
    EXPECT_EQ(host_fe_calls, 0);
}

TEST_F(host_port, reads_change_nothing_but_the_count_outside_read_back_mode)
{
    for (uint8_t command : {0x00, 0xF0, 0xF4, 0xF8, 0xFE}) {
        SCOPED_TRACE(command);
        host_port_write_command(command);
        write_data({0x03, 0x44});  // a part word, a position, or counted bytes
        // Taken after the writes, so that the comparison measures the reads alone. Under 0xF0 acc
        // is now 0x03440000 with shift 1; under 0xF4 index is 3 and acc 0x44000000.
        host_state before = host_state::now();
        EXPECT_EQ(host_port_read_data(), 0);
        EXPECT_EQ(host_port_read_status(), 1);
        host_state after = host_state::now();
        EXPECT_EQ(after.count, 0);
        EXPECT_EQ(after.mode, before.mode);
        EXPECT_EQ(after.index, before.index);
        EXPECT_EQ(after.shift, before.shift);
        EXPECT_EQ(after.acc, before.acc);
        expect_same_areas(before, after);
    }
    host_port_write_command(0xFC);
    host_port_read_data();
    // The data read moved shift from 3 to 2; the status read must not step it again.
    EXPECT_EQ(host_port_read_status(), 1);
    EXPECT_EQ(host_shift, 2);
}

// Past the end of an area, bytes (0xF8) and completed words (0xF0) are
// dropped and the position stays at the end.
TEST_F(host_port, byte_upload_past_the_end_changes_nothing_outside_the_area)
{
    host_port_write_command(0xF8);
    for (int i = 0; i < host_bytes_size + 10; i++)
        host_port_write_data(static_cast<uint8_t>(i * 3));
    for (int i = 0; i < host_bytes_size; i++)
        ASSERT_EQ(host_bytes[i], static_cast<uint8_t>(i * 3)) << i;
    EXPECT_EQ(host_index, host_bytes_size);
    for (int i = 0; i < host_words_size; i++)
        ASSERT_EQ(host_words[i], 0x5a5a0000u + i) << i;
    EXPECT_EQ(host_mode, 0xF8);
    // Command 0xF8 itself has to restore these start values, since command 0 in SetUp leaves shift
    // and acc as they were.
    EXPECT_EQ(host_shift, 3);
    EXPECT_EQ(host_acc, 0u);
    EXPECT_EQ(host_access_count, 0);
}

TEST_F(host_port, word_upload_past_the_end_changes_nothing_outside_the_area)
{
    host_state before = host_state::now();
    host_port_write_command(0xF0);
    // Two words more than the area holds. The low half carries the index, so word 5 must read
    // 0xc0de0005 and a misplaced word shows.
    for (uint32_t i = 0; i < host_words_size + 2; i++)
        write_data({0xc0, 0xde, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)});
    // A single byte after the end is still assembled: it goes to the top of acc and shift drops
    // from 3 to 2. The end of the area matters when a word is complete.
    write_data({0x77});
    for (uint32_t i = 0; i < host_words_size; i++)
        ASSERT_EQ(host_words[i], 0xc0de0000u + i) << i;
    EXPECT_EQ(host_index, host_words_size);
    EXPECT_EQ(host_shift, 2);
    EXPECT_EQ(host_acc, 0x77000000u);
    EXPECT_EQ(std::memcmp(host_bytes, before.bytes, sizeof host_bytes), 0);
}

TEST_F(host_port, access_count_wraps_instead_of_overflowing)
{
    // Set directly, as counting up to it would take over two thousand million writes. SetUp left
    // mode 0, so the next write is counted; a plain signed increment here would be undefined
    // behaviour.
    host_access_count = INT32_MAX;
    host_port_write_data(0);
    EXPECT_EQ(host_access_count, INT32_MIN);
}

}  // namespace
