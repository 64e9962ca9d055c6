// The renderer's unchecked path at the edges of the sample image. A call
// takes it only when every byte it can reach lies in the image, so a bound
// that is one byte too generous reads past the image exactly when a sample
// reaches one byte beyond it. Each case plays a sample whose reach ends at
// the image's last byte (in reverse: begins at byte 0), then the same sample
// one byte further out, and compares the output with that of the same bytes
// placed well inside a larger image, where the byte beyond the edge is 0 as
// every byte outside the image reads.
//
// The small image has its exact size, so the sanitizer build sees a read
// past it. The same image is played once more between guard bytes of 0xff,
// so that the plain build sees such a read too: 0xff is no end marker in any
// format and, unlike 0, changes the value played.
#include <gtest/gtest.h>

#include <algorithm>

#include "chip_fixture.h"

using namespace k054539_regs;

namespace {

// Offsets count from the sample's first byte. Every byte that is not an end
// marker holds data; `end` is the channel's position after the calls, worked
// out by hand, and its unit is the farthest that the calls reach. "Looping
// out to the edge": a marker near the start jumps to a loop address from
// which the call runs on past every byte that its start span covers. "Loop
// set, start span at the edge": the loop address lies inside and is never
// taken.
struct edge_case {
    const char* name;
    uint8_t mode;
    bool loop;
    uint32_t pitch;
    std::vector<int> counts;  // one render call each
    int start;
    int loop_addr;
    std::vector<int> markers;
    int end;
};

const edge_case edge_cases[] = {
    {"8-bit forward", pcm8, false, 0x10000, {5}, 0, 0, {}, 5},
    {"8-bit forward, half a unit per sample", pcm8, false, 0x8000, {5}, 0, 0, {}, 2},
    {"8-bit forward, 1.5 units per sample", pcm8, false, 0x18000, {3}, 0, 0, {}, 4},
    {"8-bit forward, looping out to the edge", pcm8, true, 0x10000, {5}, 0, 3, {2}, 6},
    {"8-bit forward, loop set, start span at the edge", pcm8, true, 0x10000, {5}, 1, 0, {}, 6},
    {"8-bit reverse", pcm8 | reverse, false, 0x10000, {5}, 5, 0, {}, 0},
    {"8-bit reverse, half a unit per sample", pcm8 | reverse, false, 0x8000, {5}, 3, 0, {}, 0},
    {"8-bit reverse, 1.5 units per sample", pcm8 | reverse, false, 0x18000, {3}, 5, 0, {}, 0},
    // The last step by the smallest margin: the fraction ends at 0xffff.
    {"8-bit reverse, last step by a hair", pcm8 | reverse, false, 0xaaab, {1, 2}, 3, 0, {}, 0},
    {"8-bit reverse, looping out to the edge", pcm8 | reverse, true, 0x10000, {5}, 6, 4, {5}, 0},
    {"8-bit reverse, loop set, start span at the edge", pcm8 | reverse, true, 0x10000, {5}, 5, 6, {}, 0},
    {"16-bit forward", pcm16, false, 0x10000, {4}, 0, 0, {}, 8},
    {"16-bit forward, half a unit per sample", pcm16, false, 0x8000, {5}, 0, 0, {}, 4},
    {"16-bit forward, looping out to the edge", pcm16, true, 0x10000, {4}, 0, 6, {4}, 10},
    {"16-bit forward, loop set, start span at the edge", pcm16, true, 0x10000, {4}, 2, 0, {}, 10},
    {"16-bit reverse", pcm16 | reverse, false, 0x10000, {4}, 8, 0, {}, 0},
    {"16-bit reverse, half a unit per sample", pcm16 | reverse, false, 0x8000, {5}, 6, 0, {}, 0},
    {"16-bit reverse, last step by a hair", pcm16 | reverse, false, 0xaaab, {1, 2}, 6, 0, {}, 0},
    {"16-bit reverse, looping out to the edge", pcm16 | reverse, true, 0x10000, {4}, 10, 6, {8}, 0},
    {"16-bit reverse, loop set, start span at the edge", pcm16 | reverse, true, 0x10000, {4}, 8, 10, {}, 0},
    // From a fresh start forward DPCM stops a byte short of its bound; the
    // bound is tight for a call that begins on a high nibble and takes an
    // odd number of steps, hence a first call of one step.
    {"DPCM forward", dpcm, false, 0x10000, {1, 5}, 0, 0, {}, 3},
    {"DPCM forward, 1.5 nibbles per sample", dpcm, false, 0x18000, {1, 3}, 0, 0, {}, 3},
    // The first step meets the marker at the start byte's high nibble.
    {"DPCM forward, looping out to the edge", dpcm, true, 0x10000, {5}, 0, 2, {0}, 4},
    {"DPCM forward, loop set, start span at the edge", dpcm, true, 0x10000, {1, 5}, 1, 0, {}, 4},
    {"DPCM reverse", dpcm | reverse, false, 0x10000, {5}, 3, 0, {}, 0},
    {"DPCM reverse, half a nibble per sample", dpcm | reverse, false, 0x8000, {5}, 2, 0, {}, 0},
    {"DPCM reverse, looping out to the edge", dpcm | reverse, true, 0x10000, {5}, 4, 2, {3}, 0},
    {"DPCM reverse, loop set, start span at the edge", dpcm | reverse, true, 0x10000, {5}, 3, 4, {}, 0},
};

constexpr int64_t edge_image_size = 0x40;
constexpr size_t reference_image_size = 0x400;
constexpr int64_t reference_shift = 0x100;
constexpr size_t guard_size = 0x40;

bool is_reverse(const edge_case& c)
{
    return c.mode & reverse;
}

int unit_size(const edge_case& c)
{
    return (c.mode & mode_format) == pcm16 ? 2 : 1;
}

// Data bytes from 0x10 to 0x6f: no end marker in any format, at any offset.
std::vector<uint8_t> sample_bytes(const edge_case& c)
{
    int last = std::max({c.start, c.loop_addr, c.end}) + 1;
    std::vector<uint8_t> bytes;
    for (int i = 0; i <= last; i++)
        bytes.push_back(static_cast<uint8_t>(0x10 + (i * 0x17) % 0x60));
    for (int m : c.markers) {
        if ((c.mode & mode_format) == pcm16) {
            bytes.at(m) = 0x00;
            bytes.at(m + 1) = 0x80;
        } else {
            bytes.at(m) = (c.mode & mode_format) == dpcm ? 0x88 : 0x80;
        }
    }
    return bytes;
}

struct edge_run {
    std::vector<int16_t> left;
    std::vector<int16_t> right;
    k054539_channel record;  // pos counted from the sample's first byte
    uint8_t active;
};

class EdgeTest : public ChipTest {
protected:
    // Plays the sample with its first byte at `base` of the small image, or
    // at base + reference_shift of the reference image. Only the bytes that
    // fall inside the small image are placed, in both.
    edge_run play(const edge_case& c, int64_t base, bool reference, bool guarded)
    {
        int64_t shift = reference ? reference_shift : 0;
        use_image(reference ? reference_image_size : static_cast<size_t>(edge_image_size));
        std::vector<uint8_t> bytes = sample_bytes(c);
        for (size_t i = 0; i < bytes.size(); i++) {
            int64_t addr = base + static_cast<int64_t>(i);
            if (addr >= 0 && addr < edge_image_size)
                rom.at(static_cast<size_t>(addr + shift)) = bytes[i];
        }
        std::vector<uint8_t> guarded_image;
        if (guarded) {
            guarded_image.assign(rom.size() + 2 * guard_size, 0xff);
            std::copy(rom.begin(), rom.end(), guarded_image.begin() + guard_size);
            sample_rom = guarded_image.data() + guard_size;
        }
        int64_t origin = base + shift;
        program(0, 0,
                {.mode = c.mode,
                 .loop = c.loop,
                 .pitch = c.pitch,
                 .start = static_cast<uint32_t>(origin + c.start),
                 .loop_addr = c.loop ? static_cast<uint32_t>(origin + c.loop_addr) : 0,
                 .pan = 0x11});
        edge_run run;
        for (int count : c.counts) {
            render(0, count);
            run.left.insert(run.left.end(), left.begin(), left.end());
            run.right.insert(run.right.end(), right.begin(), right.end());
        }
        run.record = k054539_chips[0].channels[0];
        run.record.pos = static_cast<int32_t>(run.record.pos - origin);
        run.active = k054539_read(0, active_mask);
        sample_rom = rom.data();
        return run;
    }
};

TEST_F(EdgeTest, SampleReachingTheImageEdgePlaysAsInsideALargerImage)
{
    for (const edge_case& c : edge_cases) {
        // The farthest byte read: forward the last byte of the last unit,
        // in reverse its first byte.
        int64_t far = is_reverse(c) ? c.end : c.end + unit_size(c) - 1;
        for (int64_t beyond = 0; beyond <= 1; beyond++) {
            SCOPED_TRACE(testing::Message() << c.name
                                            << (beyond ? ", one byte beyond the edge" : ", to the edge"));
            int64_t base = is_reverse(c) ? -far - beyond : edge_image_size - 1 - far + beyond;
            edge_run expected = play(c, base, true, false);
            EXPECT_EQ(expected.record.pos, c.end);
            for (bool guarded : {false, true}) {
                SCOPED_TRACE(guarded ? "between guard bytes" : "at its exact size");
                edge_run run = play(c, base, false, guarded);
                EXPECT_EQ(run.left, expected.left);
                EXPECT_EQ(run.right, expected.right);
                EXPECT_EQ(run.record.pos, expected.record.pos);
                EXPECT_EQ(run.record.frac, expected.record.frac);
                EXPECT_EQ(run.record.sample, expected.record.sample);
                EXPECT_EQ(run.record.prev_sample, expected.record.prev_sample);
                EXPECT_EQ(run.active, expected.active);
            }
        }
    }
}

}  // namespace
