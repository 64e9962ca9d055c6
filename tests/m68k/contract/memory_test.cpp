// How the core uses the handlers and the fetch map, and the reset.
#include "harness.h"

namespace contract {
namespace {

// Only data accesses reach the handlers, one call per access, with the address
// masked to 24 bits and odd addresses passed on as they are.
TEST_F(Core, HandlersSeeEveryDataAccessAndNothingElse) {
    enter(entry::data_entry, 0x2700);
    ASSERT_EQ(m68k_execute(1000), 0);
    std::vector<access> expected = {
        write(4, ram_base, 0xcafebabe),
        read(4, ram_base, 0xcafebabe),
        read(2, ram_base + 2, 0xbabe),
        read(1, ram_base + 3, 0xbe),
        read(2, at(entry::pc_word), 0x1357),  // PC-relative operands are data
        write(4, stack_top - 4, at(entry::data_return)),
        read(4, stack_top - 4, at(entry::data_return)),
        read(2, ram_base + 1, 0xfeba),
        write(4, ram_base + 3, 0xcafebabe),
        write(1, 0x010200, 0xbe),
        read(2, 0x010200, 0xbe00),
        read(4, 0x010204, 0),
    };
    EXPECT_EQ(accesses, expected);
    m68k_registers r = registers();
    EXPECT_EQ(r.d[0], 0xcafebabeu);
    EXPECT_EQ(r.d[1], 0xbabeu);
    EXPECT_EQ(r.d[2], 0xbeu);
    EXPECT_EQ(r.d[3], 0x1357u);
    EXPECT_EQ(r.d[4], 0xfebau);
    EXPECT_EQ(r.d[5], 0xbe00u);
    EXPECT_EQ(r.pc, at(entry::data_return) + 30) << "not stopped after the STOP";
    EXPECT_EQ(byte_at(ram_base + 3), 0xca);
    EXPECT_EQ(byte_at(ram_base + 6), 0xbe);
}

// Two host buffers that both claim 0x9000-0x900f (beyond the image), each
// with two MOVEQs.
constexpr uint32_t overlay = 0x9000;
uint8_t code_a[16] = {0x01, 0x70, 0x02, 0x70};  // moveq #1,d0 ; moveq #2,d0
uint8_t code_b[16] = {0x11, 0x70, 0x12, 0x70};  // moveq #0x11,d0 ; moveq #0x12,d0

m68k_fetch_region overlay_record(const uint8_t* code) {
    return {overlay, overlay + 15, reinterpret_cast<intptr_t>(code) - static_cast<intptr_t>(overlay)};
}

TEST_F(Core, FirstMatchingRecordWins) {
    const m68k_fetch_region image = fetch_map[0];
    for (bool a_first : {true, false}) {
        fetch_map[0] = overlay_record(a_first ? code_a : code_b);
        fetch_map[1] = overlay_record(a_first ? code_b : code_a);
        fetch_map[2] = image;
        fetch_map[3] = {0xffffffff, 0xffffffff, 0};
        m68k_set_fetch(fetch_map);
        enter_at(overlay, 0x2700);
        ASSERT_EQ(m68k_execute(0), 0);
        EXPECT_EQ(registers().d[0], a_first ? 0x01u : 0x11u);
    }
}

// The core keeps the pointer: a record changed between two runs is used for
// the lookup at the start of the second.
TEST_F(Core, ChangesToTheMapAreSeenAtTheNextLookup) {
    const m68k_fetch_region image = fetch_map[0];
    fetch_map[0] = overlay_record(code_a);
    fetch_map[1] = image;
    fetch_map[2] = {0xffffffff, 0xffffffff, 0};
    enter_at(overlay, 0x2700);
    ASSERT_EQ(m68k_execute(0), 0);
    EXPECT_EQ(registers().d[0], 0x01u);
    fetch_map[0] = overlay_record(code_b);
    ASSERT_EQ(m68k_execute(0), 0);
    EXPECT_EQ(registers().d[0], 0x12u);

    fetch_map[0].last = overlay + 3;  // the PC, overlay + 4, is now in no record
    EXPECT_EQ(m68k_execute(1000), 1);
    EXPECT_EQ(m68k_elapsed_cycles(), 0);
}

// Fetch addresses lose bits 24-31 like data addresses: at the start of a run
// and after a jump.
TEST_F(Core, FetchAddressesAreMaskedTo24Bits) {
    enter_at(0x5a000000 | at(entry::mark), 0x2700);
    EXPECT_EQ(m68k_execute(1000), 0);
    EXPECT_EQ(registers().d[0], 0x77u);
    enter(entry::jump_high, 0x2700);
    EXPECT_EQ(m68k_execute(1000), 0);
    EXPECT_EQ(registers().d[0], 0x77u);
}

// Reset sets the documented state from the vectors, drops the waiting
// requests, ends the stopped state, takes no cycles and calls no handler.
TEST_F(Core, ResetState) {
    enter(entry::stop_entry, 0x2700);
    ASSERT_EQ(m68k_execute(100), 0);  // stopped
    for (int level = 1; level <= 7; ++level) ASSERT_EQ(m68k_interrupt(level, 256), 0);
    m68k_registers junk{};
    for (int i = 0; i < 8; ++i) junk.d[i] = 0x11111111u * static_cast<uint32_t>(i + 1);
    for (int i = 0; i < 7; ++i) junk.a[i] = 0x01010101u * static_cast<uint32_t>(i + 1);
    junk.usp = 0x1234;
    junk.ssp = 0x5678;
    junk.sr = 0x2015;
    junk.pc = at(entry::after_stop);
    m68k_set_registers(&junk);
    accesses.clear();

    ASSERT_EQ(m68k_reset(), 0);
    EXPECT_TRUE(accesses.empty());
    EXPECT_EQ(m68k_elapsed_cycles(), 0);
    m68k_registers r = registers();
    EXPECT_EQ(r.sr, 0x2700);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.d[i], 0u) << "D" << i;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(r.a[i], 0u) << "A" << i;
    EXPECT_EQ(r.usp, stack_top);
    EXPECT_EQ(r.ssp, stack_top);
    EXPECT_EQ(r.pc, at(entry::start));

    // Not stopped: the first instruction (a 6-byte LEA) runs. Level 7 would
    // be taken under mask 7 if its request had survived the reset.
    ASSERT_EQ(m68k_execute(0), 0);
    EXPECT_EQ(registers().pc, at(entry::start) + 6);
    EXPECT_TRUE(accesses.empty());
    for (int level = 1; level <= 7; ++level) EXPECT_EQ(m68k_interrupt(level, 256), 0) << level;
}

constexpr uint32_t image_end = 0xfffffffe;  // stands for the image's last address
constexpr uint32_t high_start = 0xfffffffd;  // the reset entry with bits 24-31 set
constexpr uint32_t none = 0xffffffff;
constexpr uint32_t odd_last = 0xfffffffc;    // stands for the image's odd last address

struct reset_case {
    const char* name;
    uint32_t first0, last0;
    uint32_t first1, last1;  // a second record, or none
    uint32_t initial_pc;     // patched into the long at 4, or none
    int result;
};
void PrintTo(const reset_case& c, std::ostream* out) { *out << c.name; }

class Reset : public Core, public ::testing::WithParamInterface<reset_case> {};

TEST_P(Reset, ResultFromTheFetchMap) {
    const reset_case& c = GetParam();
    auto resolve = [this](uint32_t a) { return a == image_end ? image_size() - 1 : a; };
    if (c.initial_pc == image_end)
        set_long(4, image_size());
    else if (c.initial_pc == odd_last)
        set_long(4, image_size() - 1);
    else if (c.initial_pc == high_start)
        set_long(4, 0x5a000000 | at(entry::start));
    else if (c.initial_pc != none)
        set_long(4, c.initial_pc);
    int n = 0;
    if (c.first0 != none) {
        map_image(c.first0, resolve(c.last0));
        ++n;
    }
    if (c.first1 != none) {
        fetch_map[n] = fetch_map[0];
        fetch_map[n].first = c.first1;
        fetch_map[n].last = resolve(c.last1);
        ++n;
    }
    fetch_map[n] = {0xffffffff, 0xffffffff, 0};
    m68k_set_fetch(fetch_map);
    EXPECT_EQ(m68k_reset(), c.result);
    EXPECT_TRUE(accesses.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Maps, Reset,
    ::testing::Values(
        reset_case{"whole_image", 0, image_end, none, none, none, 0},
        reset_case{"initial_pc_high_bits_ignored", 0, image_end, none, none, high_start, 0},
        reset_case{"empty_map", none, none, none, none, none, 1},
        reset_case{"vectors_outside", 8, image_end, none, none, none, 1},
        reset_case{"initial_pc_vector_cut", 0, 5, 0x400, image_end, none, 1},
        reset_case{"stack_vector_outside", 4, image_end, none, none, none, 1},
        reset_case{"initial_pc_outside", 0, image_end, none, none, 0x100000, 1},
        reset_case{"initial_pc_past_the_end", 0, image_end, none, none, image_end, 1},
        // The map holds the address; a reset reads nothing there.
        reset_case{"initial_pc_at_the_odd_last_byte", 0, image_end, none, none, odd_last, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// An initial PC at the image's odd last byte passes the reset. Its word
// cannot be fetched whole, so the first run halts there with nothing carried
// out, as a jump to that address does.
TEST_F(Core, ResetToTheOddLastByteHaltsOnTheFirstRun) {
    const uint32_t pc = image_size() - 1;
    set_long(4, pc);
    ASSERT_EQ(m68k_reset(), 0);
    EXPECT_EQ(registers().pc, pc);
    EXPECT_EQ(m68k_execute(1000), 1);
    EXPECT_EQ(m68k_elapsed_cycles(), 0);
    EXPECT_TRUE(accesses.empty());
    EXPECT_EQ(registers().pc, pc);
    EXPECT_EQ(m68k_halted(), 1);
}

}  // namespace
}  // namespace contract
