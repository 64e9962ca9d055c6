// Instruction fetch at the end of a program image allocated at its exact
// size, so that a read past its last byte is an overrun the sanitizer sees.
// Straight-line NOPs lead up to the end, so the instruction under test is
// reached the way code reaches it: from the fast fetch path, not after a jump.
#include <memory>

#include "harness.h"

namespace contract {
namespace {

constexpr uint32_t image_bytes = 0x40;

// A fetch map over an image of image_bytes that holds NOPs, with `bytes`
// (68000 byte order) copied to `at`; bytes that would fall past the end are
// left out.
class ExactImage : public Core {
  protected:
    void build(uint32_t at, const std::vector<uint8_t>& bytes) {
        image = std::make_unique<uint8_t[]>(image_bytes);
        for (uint32_t a = 0; a < image_bytes; a += 2) {
            image[a ^ 1] = 0x4e;  // NOP
            image[a] = 0x71;
        }
        for (uint32_t i = 0; i < bytes.size() && at + i < image_bytes; ++i)
            image[(at + i) ^ 1] = bytes[i];
        fetch_map[0] = {0, image_bytes - 1, reinterpret_cast<intptr_t>(image.get())};
        fetch_map[1] = {0xffffffff, 0xffffffff, 0};
        m68k_set_fetch(fetch_map);
    }
    // The assembled bytes from entry `from` up to entry `to`.
    std::vector<uint8_t> code(entry from, entry to) const {
        std::vector<uint8_t> out;
        for (uint32_t a = at(from); a < at(to); ++a) out.push_back(byte_at(a));
        return out;
    }

    std::unique_ptr<uint8_t[]> image;
};

struct length_case {
    const char* name;
    entry from, to;
    int32_t cycles;
    int reg;           // the data register it loads, or 0: it stores to `address`
    uint32_t address;  // a word (four words) or a long (five words)
    uint32_t value;    // what it leaves there; 0 before it runs
};
void PrintTo(const length_case& c, std::ostream* out) { *out << c.name; }

const length_case lengths[] = {
    {"one_word", entry::len1, entry::len2, 4, 1, 0, 0x11},
    {"two_words", entry::len2, entry::len3, 8, 2, 0, 0x2222},
    {"three_words", entry::len3, entry::len4, 12, 3, 0, 0x33333333},
    {"four_words", entry::len4, entry::len5, 20, 0, ram_base, 0x4444},
    {"five_words", entry::len5, entry::len_end, 28, 0, ram_base + 4, 0x55555555},
};

class AtTheEnd : public ExactImage, public ::testing::WithParamInterface<length_case> {
  protected:
    uint32_t mark(const length_case& c) const {
        if (c.reg) return registers().d[c.reg];
        return c.value > 0xffff ? long_at(c.address) : long_at(c.address) >> 16;
    }
};

// The instruction's last word is the image's last word: it runs whole, and
// the PC then runs off the end.
TEST_P(AtTheEnd, InstructionEndingOnTheLastWordRuns) {
    const length_case& c = GetParam();
    const std::vector<uint8_t> bytes = code(c.from, c.to);
    const uint32_t start = image_bytes - static_cast<uint32_t>(bytes.size());
    build(start, bytes);
    enter_at(0, 0x2700);
    EXPECT_EQ(m68k_execute(100000), 1);
    EXPECT_EQ(registers().pc, image_bytes);
    EXPECT_EQ(m68k_elapsed_cycles(), static_cast<int32_t>(start / 2 * 4) + c.cycles);
    EXPECT_EQ(mark(c), c.value) << "the instruction did not run";
}

// One word later its last word lies past the image: the CPU halts at the
// instruction's own address with nothing of it carried out.
TEST_P(AtTheEnd, InstructionOneWordPastTheEndHaltsAtItsAddress) {
    const length_case& c = GetParam();
    const std::vector<uint8_t> bytes = code(c.from, c.to);
    const uint32_t start = image_bytes - static_cast<uint32_t>(bytes.size()) + 2;
    build(start, bytes);
    enter_at(0, 0x2700);
    EXPECT_EQ(m68k_execute(100000), 1);
    EXPECT_EQ(registers().pc, start);
    EXPECT_EQ(m68k_elapsed_cycles(), static_cast<int32_t>(start / 2 * 4));
    EXPECT_EQ(mark(c), 0u) << "the instruction ran";
    EXPECT_TRUE(accesses.empty());
}

INSTANTIATE_TEST_SUITE_P(Lengths, AtTheEnd, ::testing::ValuesIn(lengths),
                         [](const auto& info) { return std::string(info.param.name); });

// A jump to the image's odd last byte: the word there would take its second
// byte from past the image, so the CPU halts at that address.
TEST_F(ExactImage, JumpToTheOddLastByteHalts) {
    build(0, code(entry::jmp_a0, entry::nops));
    enter_at(0, 0x2700);
    m68k_registers r = registers();
    r.a[0] = image_bytes - 1;
    m68k_set_registers(&r);
    EXPECT_EQ(m68k_execute(100000), 1);
    EXPECT_EQ(m68k_elapsed_cycles(), 8);
    EXPECT_EQ(registers().pc, image_bytes - 1);
    EXPECT_TRUE(accesses.empty());
}

}  // namespace
}  // namespace contract
