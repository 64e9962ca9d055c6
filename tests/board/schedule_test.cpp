// The tick schedule with small 68000 programs (tests/board/programs), run on
// the real core and chips: cycle carry, STOP, the two interrupt levels, the
// posting of the command on tick 35, a halted CPU, and the buffer layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "board/board.h"
#include "k054539/k054539.h"
#include "m68k/m68k.h"
#include "romset/romset.h"
#include "support.h"

namespace {

// Work RAM records of tests/board/programs/board.inc.
constexpr uint32_t rec_ticks = 0x100000;
constexpr uint32_t rec_commands = 0x100002;
constexpr uint32_t rec_wakeups = 0x100004;
constexpr uint32_t rec_go = 0x100006;
constexpr uint32_t rec_seen = 0x100008;
constexpr uint32_t rec_ticks_at_command = 0x10000c;
constexpr uint32_t rec_log = 0x100020;
constexpr uint32_t stack_top = 0x104000;

constexpr uint8_t ev_tick = 2, ev_command = 1, ev_wakeup = 3;

constexpr int buffer_samples = 2 * audio_buffer_frames;

class schedule : public ::testing::Test {
protected:
    board_memories mem{0x20000, 0x20000};
    std::vector<int16_t> out = std::vector<int16_t>(buffer_samples);
    uint32_t entry = 0;

    void start(const std::string& program, int32_t command = 0)
    {
        std::vector<uint8_t> binary = program_binary(program);
        load_program(mem.program, binary);
        entry = static_cast<uint32_t>(binary.at(4) << 24 | binary.at(5) << 16 | binary.at(6) << 8 | binary.at(7));
        reset_chips();
        reset_hook_counts();
        board_cpu_setup();
        board_start_play(command);
    }

    m68k_registers registers()
    {
        m68k_registers r;
        m68k_get_registers(&r);
        return r;
    }

    std::vector<uint8_t> event_log()
    {
        std::vector<uint8_t> events;
        for (uint32_t a = rec_log; mem.ram_byte(a) != 0; a++)
            events.push_back(mem.ram_byte(a));
        return events;
    }

    void fill() { board_fill_audio(0, out.data()); }
};

std::vector<uint8_t> repeat(std::vector<uint8_t> pattern, int times)
{
    std::vector<uint8_t> all;
    for (int i = 0; i < times; i++)
        all.insert(all.end(), pattern.begin(), pattern.end());
    return all;
}

TEST_F(schedule, overshoot_is_carried_into_the_next_run)
{
    start("nops");
    EXPECT_EQ(cycle_balance, 0);
    board_run_cycles(25000);  // 6251 NOPs: 25004 cycles
    EXPECT_EQ(cycle_balance, -4);
    EXPECT_EQ(registers().pc, entry + 2 * 6251);
    board_run_cycles(25000);  // a budget of 24996: 6250 NOPs
    EXPECT_EQ(cycle_balance, -4);
    EXPECT_EQ(registers().pc, entry + 2 * (6251 + 6250));
    board_run_cycles(0);  // a budget below 0 still runs one instruction
    EXPECT_EQ(cycle_balance, -8);
    EXPECT_EQ(registers().pc, entry + 2 * (6251 + 6250 + 1));
}

TEST_F(schedule, stop_gives_up_the_rest_of_the_run_and_an_interrupt_resumes_it)
{
    start("idle");
    board_run_cycles(25000);
    EXPECT_EQ(cycle_balance, 0);
    EXPECT_EQ(mem.ram_word(rec_wakeups), 0);
    board_run_cycles(25000);  // stopped, nothing waiting: nothing runs
    EXPECT_EQ(cycle_balance, 0);
    EXPECT_EQ(mem.ram_word(rec_wakeups), 0);
    board_irq_tick();
    board_run_cycles(25000);
    EXPECT_EQ(cycle_balance, 0);
    EXPECT_EQ(mem.ram_word(rec_ticks), 1);
    EXPECT_EQ(mem.ram_word(rec_wakeups), 1);
    EXPECT_EQ(event_log(), (std::vector<uint8_t>{ev_tick, ev_wakeup}));
    m68k_registers r = registers();
    EXPECT_EQ(r.sr, 0x2000);
    EXPECT_EQ(r.ssp, stack_top);
}

TEST_F(schedule, every_tick_requests_level_2_and_the_first_buffer_posts_nothing)
{
    start("idle", 0x102);
    fill();
    // Ticks 2 to 20 take the requests of ticks 1 to 19; tick 20's still waits.
    EXPECT_EQ(mem.ram_word(rec_ticks), 19);
    EXPECT_EQ(mem.ram_word(rec_wakeups), 19);
    EXPECT_EQ(mem.ram_word(rec_commands), 0);
    EXPECT_EQ(cycle_balance, 0);
    EXPECT_EQ(command_tick, 20);
    EXPECT_EQ(pending_command, 0x102);
    EXPECT_EQ(m68k_interrupt(2, 256), 5) << "tick 20's request should still wait";
}

TEST_F(schedule, level_2_requests_are_refused_while_one_waits)
{
    start("masked");
    for (int tick = 0; tick < 5; tick++) {
        board_run_cycles(25000);
        board_irq_tick();
    }
    EXPECT_EQ(mem.ram_word(rec_ticks), 0) << "mask 7 after the reset";
    mem.set_ram_word(rec_go, 1);
    board_run_cycles(25000);  // lowers the mask, then STOP; nothing is taken mid-run
    EXPECT_EQ(mem.ram_word(rec_ticks), 0);
    board_irq_tick();  // refused: the first request still waits
    board_run_cycles(25000);
    EXPECT_EQ(mem.ram_word(rec_ticks), 1);
    board_run_cycles(25000);
    EXPECT_EQ(mem.ram_word(rec_ticks), 1) << "the refused requests were lost";
    board_irq_tick();
    board_run_cycles(25000);
    EXPECT_EQ(mem.ram_word(rec_ticks), 2);
    EXPECT_EQ(event_log(), (std::vector<uint8_t>{ev_tick, ev_wakeup, ev_tick, ev_wakeup}));
}

TEST_F(schedule, both_levels_waiting_with_mask_0_run_level_2_first)
{
    start("masked");
    board_run_cycles(25000);
    board_irq_command();
    board_irq_tick();
    mem.set_ram_word(rec_go, 1);
    board_run_cycles(25000);  // mask 0, then STOP
    EXPECT_TRUE(event_log().empty());
    board_run_cycles(25000);
    // Level 1 is taken first and level 2 on top of it, so level 2's handler
    // runs first and its RTE enters level 1's; that RTE returns after the STOP.
    EXPECT_EQ(event_log(), (std::vector<uint8_t>{ev_tick, ev_command, ev_wakeup}));
    m68k_registers r = registers();
    EXPECT_EQ(r.ssp, stack_top);
    EXPECT_EQ(r.sr, 0x2000);
}

struct posting {
    int32_t command;
    uint8_t bytes[4];  // latch registers 8 to 11
};

void PrintTo(const posting& p, std::ostream* os) { *os << "command " << p.command; }

class command_posting : public schedule, public ::testing::WithParamInterface<posting> {};

TEST_P(command_posting, bytes_are_in_the_latch_when_level_1_is_taken_on_tick_35)
{
    const posting& p = GetParam();
    start("idle", p.command);
    for (int n = 0; n < 16; n++)
        mem.latch[n] = static_cast<uint8_t>(0xa0 + n);  // stale values show what is written
    std::vector<uint8_t> untouched = mem.latch;

    fill();  // ticks 1-20
    EXPECT_EQ(mem.ram_word(rec_commands), 0);
    EXPECT_EQ(mem.latch, untouched);
    EXPECT_EQ(latch_hook_calls, 0);

    fill();  // ticks 21-40: the command goes out in tick 35
    EXPECT_EQ(mem.ram_word(rec_commands), 1);
    for (int n = 0; n < 4; n++) {
        EXPECT_EQ(mem.ram_byte(rec_seen + n), p.bytes[n]) << "register " << 8 + n << " as level 1 saw it";
        EXPECT_EQ(mem.latch[8 + n], p.bytes[n]) << "register " << 8 + n;
    }
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15})
        EXPECT_EQ(mem.latch[n], untouched[n]) << "register " << n;
    EXPECT_EQ(mem.ram_word(rec_ticks_at_command), 34);
    EXPECT_EQ(mem.ram_word(rec_ticks), 39);
    EXPECT_EQ(latch_hook_calls, 1);
    EXPECT_EQ(pending_command, 0);
    EXPECT_EQ(command_tick, -1);
    // Ticks 2-35 take the level-2 requests of ticks 1-34; level 1 comes in
    // the second run of tick 35; ticks 36-40 take those of ticks 35-39.
    std::vector<uint8_t> expected = repeat({ev_tick, ev_wakeup}, 34);
    expected.push_back(ev_command);
    expected.push_back(ev_wakeup);
    std::vector<uint8_t> tail = repeat({ev_tick, ev_wakeup}, 5);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(event_log(), expected);

    fill();  // ticks 41-60 post nothing
    EXPECT_EQ(mem.ram_word(rec_commands), 1);
    EXPECT_EQ(mem.ram_word(rec_ticks), 59);
    EXPECT_EQ(latch_hook_calls, 1);
}

INSTANTIATE_TEST_SUITE_P(commands, command_posting,
                         ::testing::Values(posting{0, {0, 0, 0, 0}}, posting{0x102, {0x02, 0x01, 0, 0}},
                                           posting{-1, {0xff, 0xff, 0xff, 0xff}}),
                         [](const ::testing::TestParamInfo<posting>& info) {
                             return info.param.command == 0 ? std::string("zero")
                                    : info.param.command < 0 ? std::string("minus_one")
                                                             : std::string("bank_1_sound_2");
                         });

TEST_F(schedule, a_jump_into_work_ram_halts_the_cpu_and_the_chips_play_on)
{
    mem.samples[0x100] = 0x10;  // never played: a step moves before it reads
    mem.samples[0x101] = 0x40;  // 16384 × 0.25 = 4096 per chip
    mem.samples[0x102] = 0x40;
    mem.samples[0x103] = 0x80;  // end marker: loop to 0x101
    start("halt");
    for (int buffer = 0; buffer < 2; buffer++) {
        int32_t balance = cycle_balance;
        fill();
        if (buffer == 1) {
            EXPECT_EQ(static_cast<uint32_t>(cycle_balance) - static_cast<uint32_t>(balance), 20u * 25000)
                << "a halted CPU counts no cycles as run";
        }
        for (int f = 0; f < audio_buffer_frames; f++) {
            ASSERT_EQ(out[2 * f], 8192) << "buffer " << buffer << ", frame " << f << " left";
            ASSERT_EQ(out[2 * f + 1], 8192) << "buffer " << buffer << ", frame " << f << " right";
        }
        EXPECT_EQ(registers().pc, 0x100000u);
    }
}

// Tick i of a call fills frames 98i to 98i + 97, each left then right: chip 0
// plays a rising ramp on the left only, chip 1 a falling one on the right.
TEST_F(schedule, a_buffer_holds_twenty_ticks_in_order_left_then_right)
{
    constexpr int frames = 2 * audio_buffer_frames;
    for (int k = 0; k < frames; k++) {
        uint16_t up = static_cast<uint16_t>(4 * (k + 1));
        uint16_t down = static_cast<uint16_t>(-4 * (k + 1));
        mem.samples[0x1002 + 2 * k] = static_cast<uint8_t>(up);
        mem.samples[0x1003 + 2 * k] = static_cast<uint8_t>(up >> 8);
        mem.samples[0x8002 + 2 * k] = static_cast<uint8_t>(down);
        mem.samples[0x8003 + 2 * k] = static_cast<uint8_t>(down >> 8);
    }
    start("ramp");
    for (int buffer = 0; buffer < 2; buffer++) {
        std::fill(out.begin(), out.end(), int16_t{0x5555});
        fill();
        for (int f = 0; f < audio_buffer_frames; f++) {
            int n = buffer * audio_buffer_frames + f + 1;
            ASSERT_EQ(out[2 * f], 2 * n) << "buffer " << buffer << ", frame " << f << " left";
            ASSERT_EQ(out[2 * f + 1], -2 * n) << "buffer " << buffer << ", frame " << f << " right";
        }
        // STOP with mask 7: the waiting level-2 request is masked, so each
        // run executes nothing and counts its whole budget.
        EXPECT_EQ(cycle_balance, 0);
    }
}

// The reset vectors are read through the fetch map, which covers the program
// image only.
struct bad_image {
    const char* what;
    size_t size;
    uint32_t pc;
};

void PrintTo(const bad_image& b, std::ostream* os) { *os << b.what; }

class reset_failure : public ::testing::TestWithParam<bad_image> {};

TEST_P(reset_failure, prints_the_message_and_exits_1)
{
    const bad_image& b = GetParam();
    board_memories mem(b.size, 0x20000);
    const uint8_t vectors[8] = {0x00, 0x10, 0x40, 0x00, static_cast<uint8_t>(b.pc >> 24),
                                static_cast<uint8_t>(b.pc >> 16), static_cast<uint8_t>(b.pc >> 8),
                                static_cast<uint8_t>(b.pc)};
    for (size_t a = 0; a < 8 && (a ^ 1) < b.size; a++)
        mem.program[a ^ 1] = vectors[a];
    EXPECT_EXIT(board_cpu_setup(), ::testing::ExitedWithCode(1),
                ::testing::Eq(std::string("Turbo68KReset failed, duh ?\n")));
}

INSTANTIATE_TEST_SUITE_P(images, reset_failure,
                         ::testing::Values(bad_image{"pc_at_the_image_size", 0x20000, 0x20000},
                                           bad_image{"pc_beyond_a_large_image", 0x40000, 0x40002},
                                           bad_image{"pc_in_work_ram", 0x20000, 0x100000},
                                           bad_image{"vectors_cut_short", 6, 0x000002}),
                         [](const ::testing::TestParamInfo<bad_image>& info) { return std::string(info.param.what); });

}  // namespace
