// Interrupt requests: recording, refusal, and acceptance at the start of a run.
#include "harness.h"

namespace contract {
namespace {

struct request_case {
    const char* name;
    int level;
    int vector;
    int result;
};
void PrintTo(const request_case& c, std::ostream* out) { *out << c.name; }

class Request : public Core, public ::testing::WithParamInterface<request_case> {};

TEST_P(Request, ResultCode) {
    const request_case& c = GetParam();
    EXPECT_EQ(m68k_interrupt(c.level, c.vector), c.result);
    if (c.result == 0) {
        EXPECT_EQ(m68k_interrupt(c.level, 256), 5) << "one request waits per level";
        EXPECT_EQ(m68k_interrupt(c.level, 64), 5);
    } else if (c.result == 4) {
        EXPECT_EQ(m68k_interrupt(c.level, 256), 0) << "a refused request records nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Request,
    ::testing::Values(request_case{"level_zero", 0, 256, 3}, request_case{"level_eight", 8, 256, 3},
                      request_case{"level_negative", -1, 64, 3},
                      request_case{"level_checked_before_vector", 0, 1, 3},
                      request_case{"both_bad", 8, 300, 3}, request_case{"vector_one", 1, 1, 4},
                      request_case{"vector_zero", 3, 0, 4}, request_case{"vector_negative", 5, -1, 4},
                      request_case{"vector_257", 1, 257, 4}, request_case{"vector_large", 7, 1000, 4},
                      request_case{"vector_two", 1, 2, 0}, request_case{"vector_255", 4, 255, 0},
                      request_case{"autovector_1", 1, 256, 0}, request_case{"autovector_7", 7, 256, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Core, LevelsWaitIndependently) {
    for (int level = 1; level <= 7; ++level) EXPECT_EQ(m68k_interrupt(level, 256), 0) << level;
    for (int level = 1; level <= 7; ++level) EXPECT_EQ(m68k_interrupt(level, 64), 5) << level;
}

// The second request of a level is lost: its vector is never used, and only one
// interrupt is taken.
TEST_F(Core, ARefusedRequestIsLost) {
    enter(entry::spin, 0x2000);
    ASSERT_EQ(m68k_interrupt(2, 64), 0);
    ASSERT_EQ(m68k_interrupt(2, 256), 5);
    ASSERT_EQ(m68k_execute(1000), 0);
    ASSERT_GE(accesses.size(), 3u);
    EXPECT_EQ(accesses[2], read(4, 64 * 4, at(entry::vec64)));
    accesses.clear();
    ASSERT_EQ(m68k_execute(1000), 0);
    EXPECT_TRUE(accesses.empty()) << "a second interrupt was taken";
    EXPECT_EQ(order_log(), std::vector<uint8_t>{0xc0});
}

// Right after the reset the mask is 7. The program lowers it during a run; the
// request waiting since then is taken at the start of the following run, not
// in the middle of the run that lowered the mask.
TEST_F(Core, RequestsAfterResetWaitAndAreTakenOnlyAtTheStartOfARun) {
    ASSERT_EQ(m68k_interrupt(2, 256), 0);
    ASSERT_EQ(m68k_execute(0), 0);  // LEA only
    EXPECT_TRUE(accesses.empty());
    EXPECT_EQ(m68k_interrupt(2, 256), 5);
    ASSERT_EQ(m68k_execute(1000), 0);
    EXPECT_EQ(registers().sr & 0x0700, 0) << "the program should have lowered its mask";
    EXPECT_TRUE(accesses.empty()) << "taken in the middle of a run";
    EXPECT_EQ(m68k_interrupt(2, 256), 5);
    ASSERT_EQ(m68k_execute(1000), 0);
    ASSERT_GE(accesses.size(), 3u);
    EXPECT_EQ(accesses[2], read(4, 0x68, at(entry::irq2)));
    EXPECT_EQ(order_log(), std::vector<uint8_t>{2});
    ASSERT_EQ(m68k_execute(1000), 0);
    EXPECT_EQ(order_log(), std::vector<uint8_t>{2}) << "one request, one interrupt";
}

// The board's case: levels 1 and 2 both wait under mask 0. Level 1 is taken
// first, so level 2's frame lies on top: its handler runs first, its RTE enters
// the level-1 handler, and that one's RTE returns to the interrupted code.
TEST_F(Core, TwoLevelsNest) {
    enter(entry::spin, 0x2004);
    ASSERT_EQ(m68k_interrupt(1, 256), 0);
    ASSERT_EQ(m68k_interrupt(2, 256), 0);
    ASSERT_EQ(m68k_execute(0), 0);
    EXPECT_EQ(m68k_elapsed_cycles(), 2 * 44 + 4);
    std::vector<access> frames = {
        write(4, stack_top - 4, at(entry::spin)),  write(2, stack_top - 6, 0x2004),
        read(4, 0x64, at(entry::irq1)),            write(4, stack_top - 10, at(entry::irq1)),
        write(2, stack_top - 12, 0x2104),          read(4, 0x68, at(entry::irq2)),
    };
    EXPECT_EQ(accesses, frames);
    EXPECT_EQ(registers().pc, at(entry::irq2) + 2);

    ASSERT_EQ(m68k_execute(2000), 0);
    EXPECT_EQ(order_log(), (std::vector<uint8_t>{2, 1}));
    m68k_registers r = registers();
    EXPECT_EQ(r.sr, 0x2000);
    EXPECT_EQ(r.ssp, stack_top);
    EXPECT_GT(r.d[7], 0u) << "never returned to the interrupted code";
    EXPECT_GE(r.pc, at(entry::spin));
    EXPECT_LE(r.pc, at(entry::spin) + 2);
}

class Mask : public Core, public ::testing::WithParamInterface<int> {};

// All seven levels wait. Under mask m the levels m+1 to 7 are taken, level 7
// alone under mask 7, in ascending order, 44 cycles each; the others wait on.
TEST_P(Mask, AcceptsTheUnmaskedLevelsInAscendingOrder) {
    const int mask = GetParam();
    const int lowest = mask < 7 ? mask + 1 : 7;
    const int taken = 8 - lowest;
    const uint16_t sr = static_cast<uint16_t>(0x2000 | mask << 8);
    enter(entry::spin, sr);
    for (int level = 1; level <= 7; ++level) ASSERT_EQ(m68k_interrupt(level, 256), 0);

    ASSERT_EQ(m68k_execute(0), 0);
    EXPECT_EQ(m68k_elapsed_cycles(), 44 * taken + 4);
    std::vector<access> frames;
    uint32_t sp = stack_top, pc = at(entry::spin);
    uint16_t old_sr = sr;
    for (int level = lowest; level <= 7; ++level) {
        uint32_t handler = at(static_cast<entry>(static_cast<int>(entry::irq1) + level - 1));
        frames.push_back(write(4, sp - 4, pc));
        frames.push_back(write(2, sp - 6, old_sr));
        frames.push_back(read(4, static_cast<uint32_t>(24 + level) * 4, handler));
        sp -= 6;
        pc = handler;
        old_sr = static_cast<uint16_t>(0x2000 | level << 8);
    }
    EXPECT_EQ(accesses, frames);
    m68k_registers r = registers();
    EXPECT_EQ(r.pc, at(entry::irq7) + 2);
    EXPECT_EQ(r.sr, 0x2700);
    EXPECT_EQ(r.ssp, stack_top - 6 * taken);

    ASSERT_EQ(m68k_execute(5000), 0);
    std::vector<uint8_t> order;
    for (int level = 7; level >= lowest; --level) order.push_back(static_cast<uint8_t>(level));
    EXPECT_EQ(order_log(), order);
    r = registers();
    EXPECT_EQ(r.sr, sr);
    EXPECT_EQ(r.ssp, stack_top);
    for (int level = 1; level <= 7; ++level)
        EXPECT_EQ(m68k_interrupt(level, 256), level < lowest ? 5 : 0) << "level " << level;
}

INSTANTIATE_TEST_SUITE_P(Levels, Mask, ::testing::Range(0, 8));

struct sr_case {
    const char* name;
    uint16_t old_sr;
    int level;
    int vector;
    uint16_t new_sr;
    uint32_t vector_address;
    entry handler;
};
void PrintTo(const sr_case& c, std::ostream* out) { *out << c.name; }

class Acceptance : public Core, public ::testing::WithParamInterface<sr_case> {};

// SR := 0x2000 | level << 8 | old SR & 0x1f: trace off, supervisor on, the
// condition codes kept. The frame goes on the supervisor stack; the handler
// address comes from the read-long handler at vector * 4.
TEST_P(Acceptance, SetsSrAndPushesTheFrame) {
    const sr_case& c = GetParam();
    enter(entry::spin, c.old_sr);
    ASSERT_EQ(m68k_interrupt(c.level, c.vector), 0);
    ASSERT_EQ(m68k_execute(0), 0);
    EXPECT_EQ(m68k_elapsed_cycles(), 44 + 4);
    std::vector<access> frame = {write(4, stack_top - 4, at(entry::spin)),
                                 write(2, stack_top - 6, c.old_sr),
                                 read(4, c.vector_address, at(c.handler))};
    EXPECT_EQ(accesses, frame);
    m68k_registers r = registers();
    EXPECT_EQ(r.sr, c.new_sr);
    EXPECT_EQ(r.pc, at(c.handler) + 2);
    EXPECT_EQ(r.ssp, stack_top - 6);
    EXPECT_EQ(r.usp, user_stack_top);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Acceptance,
    ::testing::Values(
        sr_case{"user_mode", 0x0000, 1, 256, 0x2100, 0x64, entry::irq1},
        sr_case{"user_mode_all_flags", 0x001f, 3, 256, 0x231f, 0x6c, entry::irq3},
        sr_case{"trace_cleared", 0x8015, 4, 64, 0x2415, 0x100, entry::vec64},
        sr_case{"supervisor_trace_cleared", 0xa21f, 6, 256, 0x261f, 0x78, entry::irq6},
        sr_case{"supervisor", 0x2312, 5, 255, 0x2512, 0x3fc, entry::vec255},
        sr_case{"level_7_under_mask_7", 0x270a, 7, 2, 0x270a, 0x08, entry::vec2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace contract
