// Rendering: the three formats in both directions, pitch, markers and loops,
// resume and restart, hold, write-back, output arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "chip_fixture.h"

using namespace k054539_regs;

namespace {

struct block {
    uint32_t addr;
    std::vector<uint8_t> bytes;
};

// Indexes rom without a check, unlike put(), so every block has to lie inside the image that the
// caller has just set up.
void put_blocks(std::vector<uint8_t>& rom, const std::vector<block>& data)
{
    for (const block& b : data)
        for (size_t i = 0; i < b.bytes.size(); i++)
            rom[b.addr + i] = b.bytes[i];
}

// One call on channel 0 of chip 0 after a fresh start. `values` are the
// channel's values for the output samples it contributes to; when it has
// fewer than `count`, the channel met its end there and adds nothing after.
struct render_case {
    const char* name;
    voice v;
    std::vector<block> data;
    int count;
    std::vector<int32_t> values;
    bool ends;
    // The record after the call. After a marker, sample holds the marker's value, -32768 in PCM
    // and 136 (the byte 0x88) in DPCM, and prev_sample the last value before it.
    k054539_channel record;
};

// Bytes shared by several cases: the unit at 0x100 is never played forward.
const block bytes8{0x100, {0x55, 0x01, 0x02, 0x7f, 0x81, 0xff, 0x40}};
// Little-endian units at odd addresses: 0x203 holds 0x34, 0x12, which is 0x1234 = 4660. The unit
// 0x8001 is one above the 16-bit marker 0x8000 and has to play as -32767.
const block bytes16{0x201, {0xaa, 0xbb, 0x34, 0x12, 0xff, 0x7f, 0x01, 0x80, 0x00, 0x01}};

// Each output sample first applies the pitch to the fraction and takes the steps due, then uses
// the value reached, so a PCM channel starting afresh does not play the unit at its start address
// first. In DPCM the record's frac holds half the nibble fraction, plus 0x8000 on a high nibble.
// In the first DPCM case, bytes 0x21 and 0x0f, nibble 2 adds 4 × 256 = 1024, nibble 0xf takes 256
// off, giving 768, and nibble 0 keeps it, ending on the high nibble of 0x301: frac 0x8000.
const render_case render_cases[] = {
    {"8-bit forward", {.mode = pcm8, .start = 0x100}, {bytes8}, 6,
     {256, 512, 32512, -32512, -256, 16384}, false, {0x106, 0, 16384, -256}},
    {"8-bit reverse", {.mode = pcm8 | reverse, .start = 0x106}, {bytes8}, 6,
     {-256, -32512, 32512, 512, 256, 21760}, false, {0x100, 0, 21760, 256}},
    {"16-bit forward from an odd address", {.mode = pcm16, .start = 0x201}, {bytes16}, 4,
     {4660, 32767, -32767, 256}, false, {0x209, 0, 256, -32767}},
    {"16-bit reverse", {.mode = pcm16 | reverse, .start = 0x209}, {bytes16}, 4,
     {-32767, 32767, 4660, -17494}, false, {0x201, 0, -17494, 4660}},
    {"DPCM forward skips the low nibble at the start", {.mode = dpcm, .start = 0x300},
     {{0x300, {0x21, 0x0f}}}, 3, {1024, 768, 768}, false, {0x301, 0x8000, 768, 768}},
    {"DPCM reverse takes the high nibble first", {.mode = dpcm | reverse, .start = 0x302},
     {{0x300, {0x21, 0x3f}}}, 4, {2304, 2048, 3072, 3328}, false, {0x300, 0, 3328, 3072}},
    {"DPCM climbs to 32767 and stays", {.mode = dpcm, .start = 0x300},
     {{0x300, {0x77, 0x77, 0x77, 0x77}}}, 5, {12544, 25088, 32767, 32767, 32767}, false,
     {0x302, 0x8000, 32767, 32767}},
    {"DPCM falls to -32768 and stays", {.mode = dpcm, .start = 0x300},
     {{0x300, {0x80, 0x98, 0x98}}}, 4, {-16384, -32768, -32768, -32768}, false,
     {0x302, 0, -32768, -32768}},
    {"pitch 0x8000 plays every unit twice", {.mode = pcm8, .pitch = 0x8000, .start = 0x100}, {bytes8}, 6,
     {0, 256, 256, 512, 512, 32512}, false, {0x103, 0, 32512, 512}},
    {"pitch 0 never steps", {.mode = pcm8, .pitch = 0, .start = 0x100}, {bytes8}, 4,
     {0, 0, 0, 0}, false, {0x100, 0, 0, 0}},
    {"pitch 0x18000 outputs the last unit reached", {.mode = pcm8, .pitch = 0x18000, .start = 0x100},
     {bytes8}, 4, {256, 32512, -32512, 16384}, false, {0x106, 0, 16384, -256}},
    {"8-bit end marker without loop", {.mode = pcm8, .start = 0x100},
     {{0x100, {0x00, 0x10, 0x20, 0x80, 0x30}}}, 5, {4096, 8192}, true, {0x103, 0, -32768, 8192}},
    {"8-bit loop", {.mode = pcm8, .loop = true, .start = 0x100, .loop_addr = 0x101},
     {{0x100, {0x00, 0x10, 0x20, 0x80}}}, 6, {4096, 8192, 4096, 8192, 4096, 8192}, false,
     {0x102, 0, 8192, 4096}},
    {"8-bit marker at the loop address", {.mode = pcm8, .loop = true, .start = 0x100, .loop_addr = 0x102},
     {{0x100, {0x00, 0x10, 0x80}}}, 4, {4096}, true, {0x102, 0, -32768, 4096}},
    {"8-bit reverse loop goes on in reverse", {.mode = pcm8 | reverse, .loop = true, .start = 0x103, .loop_addr = 0x102},
     {{0x100, {0x80, 0x10, 0x20, 0x30}}}, 4, {8192, 4096, 8192, 4096}, false, {0x101, 0, 4096, 8192}},
    {"16-bit end marker", {.mode = pcm16, .start = 0x200},
     {{0x200, {0x11, 0x11, 0x00, 0x10, 0x00, 0x80}}}, 3, {4096}, true, {0x204, 0, -32768, 4096}},
    {"DPCM loop lands on the low nibble", {.mode = dpcm, .loop = true, .start = 0x300, .loop_addr = 0x310},
     {{0x300, {0x00, 0x88}}, {0x310, {0x21, 0x88}}}, 4, {0, 256, 1280, 1536}, false,
     {0x310, 0, 1536, 1280}},
    {"DPCM reverse loop lands on the low nibble", {.mode = dpcm | reverse, .loop = true, .start = 0x302, .loop_addr = 0x310},
     {{0x30f, {0x50}}, {0x301, {0x88}}, {0x310, {0x21}}}, 2, {256, 6656}, false,
     {0x30f, 0x8000, 6656, 256}},
    {"DPCM end marker on a low nibble", {.mode = dpcm, .start = 0x300},
     {{0x300, {0x70, 0x88}}}, 3, {12544}, true, {0x301, 0, 136, 12544}},
    {"DPCM end marker on a high nibble", {.mode = dpcm, .start = 0x300},
     {{0x300, {0x88}}}, 3, {}, true, {0x300, 0x8000, 136, 0}},
    {"an end marker leaves due steps in frac", {.mode = pcm8, .pitch = 0x30000, .start = 0x100},
     {{0x100, {0x00, 0x10, 0x80}}}, 2, {}, true, {0x102, 0x10000, -32768, 4096}},
    // Loop addresses are masked as start addresses are: bits above the mask
    // (0xfff for this image) do not count, and the loop lands in the sample.
    {"8-bit loop address above the mask", {.mode = pcm8, .loop = true, .start = 0x100, .loop_addr = 0x7f101},
     {{0x100, {0x00, 0x10, 0x20, 0x80}}}, 6, {4096, 8192, 4096, 8192, 4096, 8192}, false,
     {0x102, 0, 8192, 4096}},
    {"8-bit reverse loop address above the mask",
     {.mode = pcm8 | reverse, .loop = true, .start = 0x103, .loop_addr = 0xfff102},
     {{0x100, {0x80, 0x10, 0x20, 0x30}}}, 5, {8192, 4096, 8192, 4096, 8192}, false, {0x102, 0, 8192, 4096}},
    {"16-bit loop address above the mask", {.mode = pcm16, .loop = true, .start = 0x200, .loop_addr = 0x1202},
     {{0x200, {0x11, 0x11, 0x00, 0x10, 0x00, 0x20, 0x00, 0x80}}}, 5, {4096, 8192, 4096, 8192, 4096}, false,
     {0x202, 0, 4096, 8192}},
    {"16-bit reverse loop address above the mask",
     {.mode = pcm16 | reverse, .loop = true, .start = 0x206, .loop_addr = 0x804204},
     {{0x200, {0x00, 0x80, 0x00, 0x10, 0x00, 0x20}}}, 5, {8192, 4096, 8192, 4096, 8192}, false,
     {0x204, 0, 8192, 4096}},
    {"DPCM loop address above the mask", {.mode = dpcm, .loop = true, .start = 0x300, .loop_addr = 0x5f310},
     {{0x300, {0x00, 0x88}}, {0x310, {0x21, 0x88}}}, 6, {0, 256, 1280, 1536, 2560, 2816}, false,
     {0x310, 0, 2816, 2560}},
    {"DPCM reverse loop address above the mask",
     {.mode = dpcm | reverse, .loop = true, .start = 0x302, .loop_addr = 0xabc310},
     {{0x30f, {0x50}}, {0x301, {0x88}}, {0x310, {0x21}}}, 3, {256, 6656, 6656}, false, {0x30f, 0, 6656, 6656}},
};

TEST_F(ChipTest, RenderCases)
{
    for (const render_case& c : render_cases) {
        SCOPED_TRACE(c.name);
        // A fresh image and fresh chips for each case, so that no record of an earlier one can be
        // resumed; 0x1000 bytes give the mask 0xfff.
        use_image(0x1000);
        put_blocks(rom, c.data);
        program(0, 0, c.v);
        render(0, c.count);
        for (int k = 0; k < c.count; k++) {
            int32_t value = k < static_cast<int>(c.values.size()) ? c.values[k] : 0;
            EXPECT_EQ(left[k], contribution(value, c.v.volume, c.v.pan, true)) << k;
            EXPECT_EQ(right[k], contribution(value, c.v.volume, c.v.pan, false)) << k;
        }
        const k054539_channel& rec = k054539_chips[0].channels[0];
        EXPECT_EQ(rec.pos, c.record.pos);
        EXPECT_EQ(rec.frac, c.record.frac);
        EXPECT_EQ(rec.sample, c.record.sample);
        EXPECT_EQ(rec.prev_sample, c.record.prev_sample);
        // The call writes the position back to the start register. The table's positions all lie
        // between 0 and 0xffffff, so the 24 bits compare without masking.
        EXPECT_EQ(read24(0, start_addr), static_cast<uint32_t>(c.record.pos));
        EXPECT_EQ(k054539_read(0, active_mask), c.ends ? 0 : 1);
    }
}

// The values a centred channel at volume 0 adds for `values`.
std::vector<int16_t> centred(const std::vector<int32_t>& values)
{
    std::vector<int16_t> out;
    for (int32_t v : values)
        out.push_back(contribution(v, 0, 0x18, true));
    return out;
}

TEST_F(ChipTest, ResumeCarriesFractionAndValue)
{
    put(0x100, {0x55, 0x01, 0x02, 0x7f});
    program(0, 0, {.pitch = 0x8000, .start = 0x100});
    render(0, 3);
    EXPECT_EQ(left, centred({0, 256, 256}));
    EXPECT_EQ(k054539_chips[0].channels[0].frac, 0x8000u);
    // Position 0x101 and half a unit are carried over, so 0x8000 + 0x8000 steps at once to 0x102.
    // A fresh start would output 0 first.
    render(0, 3);
    EXPECT_EQ(left, centred({512, 512, 32512}));
}

TEST_F(ChipTest, NewStartAddressRestarts)
{
    put(0x100, {0x55, 0x01, 0x02, 0x7f, 0x81, 0xff, 0x40});
    program(0, 0, {.pitch = 0x8000, .start = 0x100});
    render(0, 3);
    // Writing the position it already holds changes nothing.
    write24(0, start_addr, 0x101);
    render(0, 1);
    EXPECT_EQ(left, centred({512}));
    // Another address starts afresh: value 0 until the first step.
    write24(0, start_addr, 0x104);
    render(0, 3);
    EXPECT_EQ(left, centred({0, -256, -256}));
    // Address bits above the mask (0xfff here) do not count.
    write24(0, start_addr, 0x7f105);
    // 0x7f105 & 0xfff is 0x105, where the channel already stands with half a unit, so it resumes
    // and steps to 0x106 at once; a fresh start would give 0 first.
    render(0, 2);
    EXPECT_EQ(left, centred({16384, 16384}));
}

TEST_F(ChipTest, KeyOnAloneResumes)
{
    put(0x100, {0x55, 0x01, 0x02, 0x7f});
    program(0, 0, {.pitch = 0x8000, .start = 0x100});
    render(0, 2);
    k054539_write(0, key_off, 0x01);
    render(0, 2);
    EXPECT_EQ(left, centred({0, 0}));
    EXPECT_EQ(k054539_chips[0].channels[0].pos, 0x101);
    k054539_write(0, key_on, 0x01);
    // The first sample adds half a unit and repeats the saved 256, the second steps to 0x102. The
    // pause neither loses nor repeats a step.
    render(0, 2);
    EXPECT_EQ(left, centred({256, 512}));
}

TEST_F(ChipTest, KeyOnAfterTheMarkerGoesOnFromTheMarkerValue)
{
    put(0x100, {0x00, 0x10, 0x80, 0x30, 0x80});
    program(0, 0, {.pitch = 0x8000, .start = 0x100});
    // The fourth sample steps onto the marker at 0x102 and ends the channel there, with frac 0 and
    // -32768 as its value.
    render(0, 4);
    EXPECT_EQ(left, centred({0, 4096, 4096, 0}));
    EXPECT_EQ(k054539_read(0, active_mask), 0);
    k054539_write(0, key_on, 0x01);
    // Units are examined when a step reaches them, so the marker under the position does not end
    // the channel again: half a unit plays its -32768 once, then the step to 0x103 gives 0x30 ×
    // 256 = 12288.
    render(0, 3);
    EXPECT_EQ(left, centred({-32768, 12288, 12288}));
}

// A marker met while steps were still due leaves frac outside 0 to 0xffff.
// Keyed on again at a pitch of at most one unit, the channel first takes
// every step still due, then goes on one unit per output sample. In DPCM
// the record's nibble conversion or the marker byte's other nibble ends
// each such case at once, except after a reverse loop jump onto a marker.
struct leftover_case {
    const char* name;
    voice v;  // one output sample at this pitch meets the marker
    std::vector<block> data;
    uint32_t frac_left;  // the record's, for DPCM half the nibble fraction
    uint32_t resume_pitch;
    std::vector<int32_t> values;  // after the key on
};

// In the first case the pitch makes three steps due; the second meets the marker at 0x102 and
// leaves 0x10000. The resume pitch adds one more, so two steps lead to 0x104, where 0x30 × 256 =
// 12288. In reverse the pitch is subtracted and each step adds 0x10000 back: -0x30000 + 0x20000 =
// -0x10000, held unsigned as 0xffff0000.
const leftover_case leftover_cases[] = {
    {"8-bit forward", {.mode = pcm8, .pitch = 0x30000, .start = 0x100},
     {{0x100, {0x00, 0x10, 0x80, 0x20, 0x30, 0x40, 0x50}}}, 0x10000, 0x10000, {12288, 16384, 20480}},
    {"8-bit forward, then pitch 0", {.mode = pcm8, .pitch = 0x40000, .start = 0x100},
     {{0x100, {0x00, 0x10, 0x80, 0x20, 0x30, 0x40, 0x50}}}, 0x20000, 0, {12288, 12288, 12288}},
    {"8-bit reverse", {.mode = pcm8 | reverse, .pitch = 0x30000, .start = 0x106},
     {{0x100, {0x50, 0x40, 0x30, 0x20, 0x80, 0x10, 0x00}}}, 0xffff0000, 0x10000, {12288, 16384, 20480}},
    {"16-bit forward", {.mode = pcm16, .pitch = 0x30000, .start = 0x200},
     {{0x200, {0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40, 0x00, 0x50}}}, 0x10000,
     0x10000, {12288, 16384, 20480}},
    {"16-bit reverse", {.mode = pcm16 | reverse, .pitch = 0x30000, .start = 0x20c},
     {{0x200, {0x00, 0x50, 0x00, 0x40, 0x00, 0x30, 0x00, 0x20, 0x00, 0x80, 0x00, 0x10, 0x00, 0x00}}}, 0xffff0000,
     0x10000, {12288, 16384, 20480}},
    // The marker at 0x320 jumps to the marker at 0x310: the low nibble,
    // with four steps due. Then from the marker value 136: nibbles 1, 2, 3,
    // 4 and 2 in the first output sample, 1 and 1 in the next two.
    {"DPCM reverse, ended at the loop address",
     {.mode = dpcm | reverse, .loop = true, .pitch = 0x50000, .start = 0x321, .loop_addr = 0x310},
     {{0x30c, {0x10, 0x21, 0x34, 0x12, 0x88}}, {0x320, {0x88}}}, 0xfffe0000, 0x10000, {8840, 9096, 9352}},
};

TEST_F(ChipTest, KeyOnAfterTheMarkerTakesTheStepsStillDue)
{
    for (const leftover_case& c : leftover_cases) {
        SCOPED_TRACE(c.name);
        use_image(0x1000);
        put_blocks(rom, c.data);
        program(0, 0, c.v);
        render(0, 1);
        EXPECT_EQ(k054539_read(0, active_mask), 0);
        EXPECT_EQ(k054539_chips[0].channels[0].frac, c.frac_left);
        // Only the pitch changes here. The start address register still matches the record, so the
        // key on resumes with the leftover steps; writing another address would discard them.
        write24(0, pitch, c.resume_pitch);
        k054539_write(0, key_on, 0x01);
        render(0, static_cast<int>(c.values.size()));
        EXPECT_EQ(left, centred(c.values));
    }
}

TEST_F(ChipTest, HoldReplaysFromTheStartAddress)
{
    put(0x100, {0x00, 0x10, 0x20, 0x80});
    // program() adds control_on to the control byte it reads, so the hold bit set here stays on.
    k054539_write(0, control, control_on | control_hold);
    program(0, 0, {.start = 0x100});
    k054539_write(0, active_mask, 0x01);  // key on does nothing while hold is on
    for (int call = 0; call < 3; call++) {
        SCOPED_TRACE(call);
        // With hold on, the call writes back neither the position nor the active bit. The start
        // register stays 0x100 while the record ends at 0x103, and since the two differ every call
        // begins afresh, even after the marker.
        render(0, 4);
        EXPECT_EQ(left, centred({4096, 8192, 0, 0}));
        EXPECT_EQ(k054539_read(0, active_mask), 0x01);
        EXPECT_EQ(read24(0, start_addr), 0x100u);
        EXPECT_EQ(k054539_chips[0].channels[0].pos, 0x103);
    }
}

TEST_F(ChipTest, HoldResumesOnlyAfterACallWithoutSteps)
{
    put(0x100, {0x00, 0x10, 0x20, 0x30});
    k054539_write(0, control, control_on | control_hold);
    program(0, 0, {.pitch = 0x4000, .start = 0x100});
    k054539_write(0, active_mask, 0x01);
    render(0, 3);  // no step: frac 0xc000, position 0x100
    EXPECT_EQ(left, centred({0, 0, 0}));
    // Hold leaves the start register at 0x100, which here still equals the record's position, so
    // the call resumes: 0xc000 + 0x4000 makes the first whole unit.
    render(0, 2);  // resumed: one step after the first sample
    EXPECT_EQ(left, centred({4096, 4096}));
    render(0, 1);  // moved on, so afresh from 0x100
    EXPECT_EQ(left, centred({0}));
}

TEST_F(ChipTest, WriteBackOfEveryActiveChannel)
{
    for (int ch = 0; ch < 8; ch++)
        program(0, ch, {.pitch = static_cast<uint32_t>(0x10000 * (ch + 1)), .start = 0x100u * ch});
    // Channel 5 is keyed off before its first call, so its register keeps 0x500 and its record the
    // zero from use_image().
    k054539_write(0, key_off, 0x20);
    render(0, 10);
    for (int ch = 0; ch < 8; ch++) {
        // Channel ch moves ch + 1 bytes per sample over a zero image with no marker: channel 7
        // goes from 0x700 by 80 to 0x750.
        uint32_t expected = ch == 5 ? 0x500 : 0x100u * ch + 10u * (ch + 1);
        EXPECT_EQ(read24(0, ch * channel_stride + start_addr), expected) << ch;
    }
    EXPECT_EQ(k054539_chips[0].channels[5].pos, 0);
}

TEST_F(ChipTest, FormatNoneReportsAtEveryCall)
{
    program(0, 3, {.mode = format_none, .start = 0x12345});
    // 0x12345 masked with 0xfff is 0x345, the position put into the record, so the channel resumes
    // and the other fields have to survive. The register receives the masked position.
    k054539_chips[0].channels[3] = {0x345, 0x1234, 99, 98};
    for (int call = 0; call < 2; call++) {
        testing::internal::CaptureStderr();
        render(0, 5);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown sample type c for channel 3\n");
        EXPECT_EQ(left, std::vector<int16_t>(5, 0));
        EXPECT_EQ(right, std::vector<int16_t>(5, 0));
        EXPECT_EQ(read24(0, 3 * channel_stride + start_addr), 0x345u);
        EXPECT_EQ(k054539_read(0, active_mask), 0x08);
        EXPECT_EQ(k054539_chips[0].channels[3].frac, 0x1234u);
        EXPECT_EQ(k054539_chips[0].channels[3].sample, 99);
    }
}

TEST_F(ChipTest, FormatNoneStartsAfresh)
{
    program(0, 1, {.mode = format_none, .start = 0x20});
    // Position 0x21 differs from the start address 0x20, so this is a fresh start: the record is
    // reset even though the format plays nothing.
    k054539_chips[0].channels[1] = {0x21, 0x1234, 99, 98};
    testing::internal::CaptureStderr();
    render(0, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown sample type c for channel 1\n");
    const k054539_channel& rec = k054539_chips[0].channels[1];
    EXPECT_EQ(rec.pos, 0x20);
    EXPECT_EQ(rec.frac, 0u);
    EXPECT_EQ(rec.sample, 0);
    EXPECT_EQ(rec.prev_sample, 0);
}

TEST_F(ChipTest, ChipOffOutputsZerosAndTouchesNothing)
{
    put(0x100, {0x00, 0x10, 0x80});
    program(0, 0, {.start = 0x100});
    program(0, 3, {.mode = format_none, .start = 0x300});
    // program() turns the chip on, so the switch-off has to come after it. Both active bits stay,
    // 0x01 | 0x08 = 0x09, and channel 3 is not even reported.
    k054539_write(0, control, 0);
    testing::internal::CaptureStderr();
    render(0, 8);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(left, std::vector<int16_t>(8, 0));
    EXPECT_EQ(right, std::vector<int16_t>(8, 0));
    EXPECT_EQ(k054539_read(0, active_mask), 0x09);
    EXPECT_EQ(read24(0, start_addr), 0x100u);
    EXPECT_EQ(k054539_chips[0].channels[0].pos, 0);
}

TEST_F(ChipTest, CountZeroSetsUpAndSavesOnly)
{
    program(0, 0, {.start = 0x7f123});
    program(0, 3, {.mode = format_none, .start = 0x300});
    int16_t l = 0x1111, r = 0x2222;
    chip_output_pair pair{&l, &r};
    testing::internal::CaptureStderr();
    // Called directly instead of through render(), whose buffers would be empty here: l and r show
    // whether a sample is written despite the count.
    k054539_render(0, &pair, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown sample type c for channel 3\n");
    EXPECT_EQ(l, 0x1111);
    EXPECT_EQ(r, 0x2222);
    EXPECT_EQ(read24(0, start_addr), 0x123u);
    EXPECT_EQ(k054539_chips[0].channels[0].pos, 0x123);
}

struct output_case {
    const char* name;
    int32_t value;  // 16-bit unit played
    uint8_t volume;
    uint8_t pan;
    int16_t left;
    int16_t right;
};

TEST_F(ChipTest, VolumePanAndTruncation)
{
    // Hand-made rows: 32767 × 0.25 = 8191.75 and -8191.75 truncate toward zero.
    const output_case exact[] = {
        {"hard left", 32767, 0, 0x11, 8191, 0},
        {"hard left, negative", -32767, 0, 0x11, -8191, 0},
        {"hard right", 32767, 0, 0x1f, 0, 8191},
        {"volume bit 7 is ignored", -32767, 0x80, 0x11, -8191, 0},
        {"attenuated 36 dB", 32767, 64, 0x11, 129, 0},  // 129.83
        {"attenuated 36 dB, negative", -32767, 64, 0x11, -129, 0},
    };
    for (const output_case& c : exact) {
        SCOPED_TRACE(c.name);
        use_image(0x1000);
        // Low byte first, at 0x102: from a fresh start at 0x100 the first sample plays the next
        // unit.
        put(0x102, {static_cast<uint8_t>(c.value), static_cast<uint8_t>(c.value >> 8)});
        program(0, 0, {.mode = pcm16, .start = 0x100, .volume = c.volume, .pan = c.pan});
        render(0, 1);
        EXPECT_EQ(left[0], c.left);
        EXPECT_EQ(right[0], c.right);
    }
    // Pan registers outside 0x11-0x1f are the centre.
    const uint8_t centre_pans[] = {0x18, 0x10, 0x20, 0x00, 0xff};
    // Written out by hand, not through gain(), so that the table's centre entry is tested as well:
    // 32767 × 0.17678 is about 5792.4, truncated to 5792.
    int16_t centre = static_cast<int16_t>(std::trunc(32767 * (0.25 * 0.7071067811865476)));
    for (uint8_t p : centre_pans) {
        SCOPED_TRACE(p);
        use_image(0x1000);
        put(0x102, {0xff, 0x7f});
        program(0, 0, {.mode = pcm16, .start = 0x100, .pan = p});
        render(0, 1);
        EXPECT_EQ(left[0], centre);
        EXPECT_EQ(right[0], centre);
    }
    // Every volume and pan against the gains formed from the tables.
    put(0x102, {0x35, 0x9c});  // -25547
    // Volumes run from 0 to 125 in steps of five, each with the fifteen pans. The image stays from
    // the last centre pass, and the asserts stop at the first mismatch.
    for (int vol = 0; vol < 0x80; vol += 5) {
        for (int p = 0x11; p <= 0x1f; p++) {
            program(0, 0, {.mode = pcm16, .start = 0x100, .volume = static_cast<uint8_t>(vol),
                           .pan = static_cast<uint8_t>(p)});
            write24(0, start_addr, 0x100);
            // A masked address is never negative, so -1 cannot match the start register: each pass
            // starts afresh at 0x100 and plays the unit at 0x102.
            k054539_chips[0].channels[0].pos = -1;
            render(0, 1);
            ASSERT_EQ(left[0], contribution(-25547, static_cast<uint8_t>(vol), static_cast<uint8_t>(p), true));
            ASSERT_EQ(right[0], contribution(-25547, static_cast<uint8_t>(vol), static_cast<uint8_t>(p), false));
        }
    }
}

TEST_F(ChipTest, SumsWrapAtSixteenBits)
{
    put(0x102, {0xff, 0x7f});
    for (int ch = 0; ch < 5; ch++)
        program(0, ch, {.mode = pcm16, .start = 0x100, .pan = 0x11});
    render(0, 1);
    // Each channel is truncated before it is added: 5 × 8191 = 40955, and less 65536 that is
    // -24581. Truncating the sum instead would give -24578, and a clamp 32767.
    EXPECT_EQ(left[0], -24581);
    EXPECT_EQ(right[0], 0);
}

TEST_F(ChipTest, DpcmEvenCountsLoseNoFraction)
{
    // The remainder is at most 0x86, so no byte is the DPCM marker 0x88 and both chips play
    // through all 196 samples.
    for (uint32_t i = 0; i < 0x200; i++)
        rom[0x100 + i] = static_cast<uint8_t>(i * 37 % 0x87);
    program(0, 0, {.mode = dpcm, .pitch = 0x8001, .start = 0x100});
    program(1, 0, {.mode = dpcm, .pitch = 0x8001, .start = 0x100});
    render(0, 196);
    std::vector<int16_t> once = left;
    std::vector<int16_t> twice;
    // 98 × 0x8001 leaves a nibble fraction of 98. The record stores half of it, which is exact for
    // an even number, so the break between calls costs nothing; an odd one would lose bit 0.
    for (int call = 0; call < 2; call++) {
        render(1, 98);
        twice.insert(twice.end(), left.begin(), left.end());
    }
    EXPECT_EQ(twice, once);
    EXPECT_EQ(k054539_chips[1].channels[0].frac, k054539_chips[0].channels[0].frac);
}

TEST_F(ChipTest, DpcmOddCountAndOddPitchDropBitZero)
{
    program(0, 0, {.mode = dpcm, .pitch = 0x8001, .start = 0x100});
    render(0, 3);  // nibble fraction 0x8003 on the high nibble
    // One step is taken, to the high nibble. Half of 0x8003 is 0x4001 with bit 0 dropped, and the
    // high nibble adds 0x8000: 0xc001.
    EXPECT_EQ(k054539_chips[0].channels[0].frac, 0xc001u);
    render(0, 3);  // resumed at 0x8002, ends at 5
    // 0x8002 + 0x18003 = 0x20005: two steps reach the high nibble of 0x101, and 5 halves to 2.
    EXPECT_EQ(k054539_chips[0].channels[0].frac, 0x8002u);
    EXPECT_EQ(k054539_chips[0].channels[0].pos, 0x101);
}

TEST_F(ChipTest, ChipsRenderIndependently)
{
    put(0x100, {0x00, 0x10, 0x20});
    program(1, 2, {.start = 0x100});
    // Only chip 1 is programmed and turned on; rendering chip 0 first must leave chip 1's channel
    // where it was.
    render(0, 2);
    EXPECT_EQ(left, std::vector<int16_t>(2, 0));
    render(1, 2);
    EXPECT_EQ(left, centred({4096, 8192}));
    EXPECT_EQ(k054539_chips[0].channels[2].pos, 0);
}

}  // namespace
