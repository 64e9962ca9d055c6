// Runs: the cycle budget and its overshoot, STOP, and the halted state.
#include <climits>
#include <tuple>

#include "harness.h"

namespace contract {
namespace {

struct budget_case {
    const char* name;
    int32_t budget;
    uint32_t instructions;
    int32_t elapsed;
};
void PrintTo(const budget_case& c, std::ostream* out) { *out << c.name; }

class Budget : public Core, public ::testing::WithParamInterface<budget_case> {};

// Whole 4-cycle instructions run until the count left is below zero; a count
// of exactly zero goes on, and the first instruction always runs.
TEST_P(Budget, RunsWholeInstructionsUntilTheCountIsBelowZero) {
    const budget_case& c = GetParam();
    enter(entry::nops, 0x2700);
    ASSERT_EQ(m68k_execute(c.budget), 0);
    EXPECT_EQ(m68k_elapsed_cycles(), c.elapsed);
    EXPECT_EQ((registers().pc - at(entry::nops)) / 2, c.instructions);
    EXPECT_TRUE(accesses.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Nops, Budget,
    ::testing::Values(budget_case{"tick", 25000, 6251, 25004},
                      budget_case{"tick_after_overshoot", 24996, 6250, 25000},
                      budget_case{"exact_multiple", 8, 3, 12},
                      budget_case{"one_short_of_a_multiple", 7, 2, 8},
                      budget_case{"one", 1, 1, 4}, budget_case{"zero", 0, 1, 4},
                      budget_case{"minus_one", -1, 1, 4},
                      budget_case{"large_negative", -100000, 1, 4},
                      budget_case{"most_negative", INT32_MIN, 1, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The board carries each run's overshoot into the next budget.
TEST_F(Core, OvershootIsCarriedLikeTheBoardDoes) {
    enter(entry::nops, 0x2700);
    int32_t balance = 0;
    uint32_t pc = at(entry::nops);
    for (uint32_t expected : {6251u, 6250u}) {
        balance += 25000;
        ASSERT_EQ(m68k_execute(balance), 0);
        balance -= m68k_elapsed_cycles();
        EXPECT_EQ(balance, -4);
        EXPECT_EQ((registers().pc - pc) / 2, expected);
        pc = registers().pc;
    }
}

struct stop_case {
    const char* name;
    int32_t budget;
    int32_t elapsed;
};
void PrintTo(const stop_case& c, std::ostream* out) { *out << c.name; }

class Stop : public Core, public ::testing::WithParamInterface<stop_case> {};

// STOP ends the run; a count left of 0 or more becomes 0, so the rest of the
// budget counts as run, while STOP's own overshoot is kept.
TEST_P(Stop, EndsTheRunAndCountsTheRestOfTheBudget) {
    const stop_case& c = GetParam();
    enter(entry::stop_entry, 0x2700);
    ASSERT_EQ(m68k_execute(c.budget), 0);
    EXPECT_EQ(m68k_elapsed_cycles(), c.elapsed);
    m68k_registers r = registers();
    EXPECT_EQ(r.pc, at(entry::after_stop));
    EXPECT_EQ(r.sr, 0x2000);
    EXPECT_EQ(r.d[6], 0u) << "ran past the STOP";
}

INSTANTIATE_TEST_SUITE_P(Budgets, Stop,
                         ::testing::Values(stop_case{"rest_counted", 1000, 1000},
                                           stop_case{"exactly_used", 4, 4},
                                           stop_case{"overshoot_kept", 3, 4},
                                           stop_case{"zero", 0, 4},
                                           stop_case{"negative", -10, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

class Stopped : public Core, public ::testing::WithParamInterface<stop_case> {};

// A stopped CPU with nothing to accept runs nothing and counts the whole
// budget, whatever its sign.
TEST_P(Stopped, RunsNothingAndCountsTheWholeBudget) {
    const stop_case& c = GetParam();
    enter(entry::stop_entry, 0x2700);
    ASSERT_EQ(m68k_execute(100), 0);
    m68k_registers before = registers();
    ASSERT_EQ(m68k_execute(c.budget), 0);
    EXPECT_EQ(m68k_elapsed_cycles(), c.elapsed);
    m68k_registers after = registers();
    EXPECT_EQ(after.pc, before.pc);
    EXPECT_EQ(after.sr, before.sr);
    EXPECT_EQ(after.d[6], 0u);
    EXPECT_TRUE(accesses.empty());
}

INSTANTIATE_TEST_SUITE_P(Budgets, Stopped,
                         ::testing::Values(stop_case{"tick", 25000, 25000},
                                           stop_case{"odd", 777, 777},
                                           stop_case{"zero", 0, 0},
                                           stop_case{"negative", -5, -5}),
                         [](const auto& info) { return std::string(info.param.name); });

// The request is taken at the start of the next run; the handler's RTE
// resumes the program after the STOP.
TEST_F(Core, StoppedCpuTakesAWaitingRequestAndResumesAfterTheStop) {
    enter(entry::stop_entry, 0x2700);
    ASSERT_EQ(m68k_execute(1000), 0);
    ASSERT_EQ(m68k_interrupt(2, 256), 0);
    ASSERT_EQ(m68k_execute(1000), 0);
    EXPECT_EQ(m68k_elapsed_cycles(), 1000);
    ASSERT_EQ(accesses.size(), 6u);
    EXPECT_EQ(accesses[0], write(4, stack_top - 4, at(entry::after_stop)));
    EXPECT_EQ(accesses[1], write(2, stack_top - 6, 0x2000));
    EXPECT_EQ(accesses[2], read(4, 0x68, at(entry::irq2)));
    EXPECT_EQ(accesses[3], write(1, log_base, 2));
    EXPECT_EQ(order_log(), std::vector<uint8_t>{2});
    m68k_registers r = registers();
    EXPECT_EQ(r.d[6], 0x55u);
    EXPECT_EQ(r.pc, at(entry::after_stop2));
    EXPECT_EQ(r.sr, 0x2700);
    EXPECT_EQ(r.ssp, stack_top);
}

// Acceptance costs 44 cycles, then the handler's first instruction runs.
TEST_F(Core, AcceptanceOutOfStopCosts44Cycles) {
    enter(entry::stop_entry, 0x2700);
    ASSERT_EQ(m68k_execute(1000), 0);
    ASSERT_EQ(m68k_interrupt(2, 256), 0);
    ASSERT_EQ(m68k_execute(0), 0);
    EXPECT_EQ(m68k_elapsed_cycles(), 44 + 4);
    EXPECT_EQ(registers().pc, at(entry::irq2) + 2);
    EXPECT_EQ(registers().sr, 0x2200);
}

TEST_F(Core, StoppedCpuWithAMaskedRequestRunsNothing) {
    enter(entry::after_stop, 0x2700);
    ASSERT_EQ(m68k_execute(100), 0);  // stops with mask 7
    ASSERT_EQ(m68k_interrupt(2, 256), 0);
    accesses.clear();
    ASSERT_EQ(m68k_execute(3000), 0);
    EXPECT_EQ(m68k_elapsed_cycles(), 3000);
    EXPECT_TRUE(accesses.empty());
    EXPECT_EQ(registers().pc, at(entry::after_stop2));
    EXPECT_EQ(registers().d[6], 0x55u);
    EXPECT_EQ(m68k_interrupt(2, 256), 5) << "the masked request must still wait";

    // Level 7 is taken even under mask 7, and wakes the CPU.
    ASSERT_EQ(m68k_interrupt(7, 256), 0);
    ASSERT_EQ(m68k_execute(1000), 0);
    ASSERT_GE(accesses.size(), 3u);
    EXPECT_EQ(accesses[0], write(4, stack_top - 4, at(entry::after_stop2)));
    EXPECT_EQ(accesses[1], write(2, stack_top - 6, 0x2700));
    EXPECT_EQ(accesses[2], read(4, 0x7c, at(entry::irq7)));
    EXPECT_EQ(order_log(), std::vector<uint8_t>{7});
    EXPECT_EQ(registers().d[6], 0x66u);
    EXPECT_EQ(m68k_interrupt(2, 256), 5);
}

// Once halted, every run ends at once with result 1, counts nothing and
// accepts nothing, even a level-7 request.
void expect_halted_for_good(uint32_t pc) {
    EXPECT_EQ(m68k_interrupt(7, 256), 0);
    accesses.clear();
    for (int32_t budget : {1000, 0, -5}) {
        EXPECT_EQ(m68k_execute(budget), 1);
        EXPECT_EQ(m68k_elapsed_cycles(), 0);
    }
    EXPECT_TRUE(accesses.empty());
    m68k_registers r;
    m68k_get_registers(&r);
    EXPECT_EQ(r.pc, pc);
    EXPECT_EQ(m68k_interrupt(7, 256), 5);
}

struct halt_case {
    const char* name;
    entry from;
    bool to_image_end;  // else the PC is left at the unfetchable target
};
void PrintTo(const halt_case& c, std::ostream* out) { *out << c.name; }

class Halt : public Core, public ::testing::WithParamInterface<halt_case> {};

TEST_P(Halt, UnfetchablePcEndsTheRunAndHaltsForGood) {
    const halt_case& c = GetParam();
    enter(c.from, 0x2700);
    uint32_t pc = c.to_image_end ? image_size() : far_address;
    ASSERT_EQ(m68k_execute(100000), 1);
    EXPECT_EQ(registers().pc, pc);
    expect_halted_for_good(pc);
}

INSTANTIATE_TEST_SUITE_P(Ways, Halt,
                         ::testing::Values(halt_case{"jump", entry::halt_jmp, false},
                                           halt_case{"call", entry::halt_jsr, false},
                                           halt_case{"return", entry::halt_rts, false},
                                           halt_case{"return_from_exception", entry::halt_rte, false},
                                           halt_case{"exception_vector", entry::halt_trap, false},
                                           halt_case{"past_the_region_end", entry::nops, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Under trace, an instruction that leaves the PC unfetchable ends the run at
// once: its trace exception is not taken, whatever the budget, so no trace
// frame is pushed, the trace handler never runs and the PC stays at the
// unfetchable address.
struct traced_route {
    const char* name;
    entry from;          // the instruction, entered with T set
    bool to_image_end;   // it is the NOP just before `from`; else it leads to far_address
    int frame_bytes;     // the return frame the test puts on the stack first
    int32_t cycles;      // the instruction's own clock periods
    uint32_t pushed;     // bytes below stack_top that SSP ends at
};
struct traced_budget {
    const char* name;
    int32_t past_the_instruction;  // budget = cycles + this
};
void PrintTo(const traced_route& c, std::ostream* out) { *out << c.name; }
void PrintTo(const traced_budget& b, std::ostream* out) { *out << b.name; }

class TracedHalt : public Core,
                   public ::testing::WithParamInterface<std::tuple<traced_route, traced_budget>> {};

TEST_P(TracedHalt, EndsTheRunBeforeTheTraceException) {
    const auto& [c, budget] = GetParam();
    const uint32_t pc = c.to_image_end ? at(c.from) - 2 : at(c.from);
    enter_at(pc, 0xa700);
    m68k_registers r = registers();
    r.ssp = stack_top - c.frame_bytes;
    m68k_set_registers(&r);
    if (c.frame_bytes == 6) set_long(stack_top - 8, 0x2700);  // the frame's SR word at stack_top - 6
    if (c.frame_bytes != 0) set_long(stack_top - 4, far_address);

    ASSERT_EQ(m68k_execute(c.cycles + budget.past_the_instruction), 1);
    EXPECT_EQ(m68k_elapsed_cycles(), c.cycles) << "more than the instruction was charged";
    EXPECT_TRUE(order_log().empty()) << "the trace handler ran";
    const uint32_t target = c.to_image_end ? image_size() : far_address;
    r = registers();
    EXPECT_EQ(r.pc, target);
    EXPECT_EQ(r.ssp, stack_top - c.pushed) << "a trace frame was pushed";
    EXPECT_EQ(m68k_halted(), 1);
    expect_halted_for_good(target);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, TracedHalt,
    ::testing::Combine(
        ::testing::Values(traced_route{"jump", entry::halt_jmp, false, 0, 12, 0},
                          traced_route{"call", entry::halt_jsr, false, 0, 20, 4},
                          traced_route{"return", entry::far_rts, false, 4, 16, 0},
                          traced_route{"return_from_exception", entry::far_rte, false, 6, 20, 0},
                          traced_route{"exception_vector", entry::halt_trap, false, 0, 34, 6},
                          traced_route{"past_the_region_end", entry::nops_end, true, 0, 4, 0}),
        ::testing::Values(traced_budget{"ends_on_it", -1}, traced_budget{"count_left_zero", 0},
                          traced_budget{"room_for_the_trace", 34},
                          traced_budget{"far_past", 100000})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// The fixture's trace handler does run after an instruction that stays on
// fetchable code: NOP (4), the trace exception (34), the handler's first
// instruction.
TEST_F(Core, TraceOnFetchableCodeRunsTheHandler) {
    enter(entry::nops, 0xa700);
    ASSERT_EQ(m68k_execute(4 + 34), 0);
    EXPECT_EQ(order_log(), std::vector<uint8_t>{0x09});
    EXPECT_EQ(registers().pc, at(entry::trace) + 4);
}

TEST_F(Core, UnfetchableInterruptVectorHalts) {
    enter(entry::spin, 0x2000);
    ASSERT_EQ(m68k_interrupt(6, 70), 0);
    EXPECT_EQ(m68k_execute(1000), 1);
    EXPECT_EQ(registers().pc, far_address);
    expect_halted_for_good(far_address);
}

// The run ends as soon as a vector makes the PC unfetchable: the level above,
// which would be taken next, is not taken, and its handler never runs.
TEST_F(Core, UnfetchableInterruptVectorEndsTheAcceptance) {
    enter(entry::spin, 0x2000);
    ASSERT_EQ(m68k_interrupt(1, 70), 0);
    ASSERT_EQ(m68k_interrupt(2, 256), 0);
    EXPECT_EQ(m68k_execute(1000), 1);
    EXPECT_EQ(registers().pc, far_address);
    EXPECT_TRUE(order_log().empty()) << "the level-2 handler ran";
    EXPECT_EQ(m68k_interrupt(2, 256), 5) << "level 2 should still wait";
}

// An unfetchable PC at the start: nothing runs and the waiting request stays.
TEST_F(Core, UnfetchablePcAtTheStartRunsNothing) {
    enter_at(far_address, 0x2000);
    ASSERT_EQ(m68k_interrupt(1, 256), 0);
    EXPECT_EQ(m68k_execute(1000), 1);
    EXPECT_EQ(m68k_elapsed_cycles(), 0);
    EXPECT_TRUE(accesses.empty());
    EXPECT_EQ(m68k_interrupt(1, 256), 5);
    expect_halted_for_good(far_address);
}

}  // namespace
}  // namespace contract
