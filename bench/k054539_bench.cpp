// Rendering speed: ticks of 98 samples with all eight channels of both chips
// active on looping samples, reported as channel-samples per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "k054539/k054539.h"
#include "romset/romset.h"

using namespace k054539_regs;

namespace {

// Each benchmark fills the image with sixteen looping samples, programs both chips to play them
// and times rendering one tick on chip 0 and then chip 1. The voices run on from one iteration to
// the next, so set_up is called once, outside the timed loop. Afterwards the active masks are
// checked, because a voice that ended would leave less work to measure.
constexpr int tick_frames = 98;
constexpr uint32_t image_size = 0x400000;
constexpr uint32_t sample_span = 0x8000;  // bytes per looping sample

std::vector<uint8_t> image(image_size);

// One looping sample per format and channel: noise-like data, no marker but
// the one at its end, looping back to its start.
void build_sample(uint32_t start, uint8_t format)
{
    // Seeding from the start address gives the same data on every run but a different sequence for
    // each voice. The unsigned arithmetic wraps by design.
    uint32_t seed = start * 2654435761u + 1;
    for (uint32_t i = 0; i < sample_span; i++) {
        seed = seed * 1103515245u + 12345u;
        uint8_t b = static_cast<uint8_t>(seed >> 16);
        // Replacing both marker bytes keeps a sample from ending early. It also covers
        // format_pcm16, whose marker 00 80 needs a byte of 0x80.
        if (b == 0x80 || b == 0x88)
            b = 0x7f;
        image[start + i] = b;
    }
    if (format == format_pcm16) {
        image[start + sample_span - 2] = 0x00;
        image[start + sample_span - 1] = 0x80;
    } else if (format == format_dpcm) {
        image[start + sample_span - 1] = 0x88;
    } else {
        image[start + sample_span - 1] = 0x80;
    }
}

// Stores a 24-bit value low byte first: 0x019f00 is written as 00, 9f, 01 to three successive
// registers.
void write24(int chip, int reg, uint32_t value)
{
    k054539_write(chip, reg, static_cast<uint8_t>(value));
    k054539_write(chip, reg + 1, static_cast<uint8_t>(value >> 8));
    k054539_write(chip, reg + 2, static_cast<uint8_t>(value >> 16));
}

// format < 0: channels cycle through the three formats.
void set_up(int format)
{
    const uint8_t formats[3] = {format_pcm8, format_pcm16, format_dpcm};
    sample_rom = image.data();
    sample_rom_size = static_cast<int32_t>(image_size);
    k054539_init();
    for (int chip = 0; chip < 2; chip++) {
        for (int ch = 0; ch < 8; ch++) {
            int voice = chip * 8 + ch;
            // The cycle runs on across the chips, so chip 1 begins with voice 8, which gets
            // format_dpcm (8 % 3 = 2).
            uint8_t f = format < 0 ? formats[voice % 3] : static_cast<uint8_t>(format);
            // Samples lie end to end without overlap: voice 15 starts at 0x88000 and ends just
            // before 0x90000.
            uint32_t start = 0x10000 + static_cast<uint32_t>(voice) * sample_span;
            build_sample(start, f);
            int base = ch * channel_stride;
            // Pitches around one unit per sample, as played music uses them.
            write24(chip, base + pitch, 0xa000 + static_cast<uint32_t>(voice) * 0x1100);
            k054539_write(chip, base + volume, static_cast<uint8_t>(voice * 3));
            // Pan values run from 0x11 to 0x1f; voice 15 wraps round to 0x11.
            k054539_write(chip, base + pan, static_cast<uint8_t>(0x11 + voice % 15));
            write24(chip, base + loop_addr, start + 1);
            write24(chip, base + start_addr, start);
            k054539_write(chip, channel_mode + 2 * ch, f);
            k054539_write(chip, channel_loop + 2 * ch, loop_on);
        }
        k054539_write(chip, control, control_on);
        // One bit per channel starts all eight, after their registers and sample data are in
        // place.
        k054539_write(chip, key_on, 0xff);
    }
}

void render_ticks(benchmark::State& state, int format)
{
    set_up(format);
    int16_t buffers[4][tick_frames];
    chip_output_pair pairs[2] = {{buffers[0], buffers[1]}, {buffers[2], buffers[3]}};
    for (auto _ : state) {
        k054539_render(0, &pairs[0], tick_frames);
        k054539_render(1, &pairs[1], tick_frames);
        // Together these two calls keep the compiler from dropping renders whose output nobody
        // reads.
        benchmark::DoNotOptimize(buffers);
        benchmark::ClobberMemory();
    }
    if (k054539_read(0, active_mask) != 0xff || k054539_read(1, active_mask) != 0xff)
        state.SkipWithError("a channel stopped");
    // One iteration renders 2 * 8 * 98 = 1568 channel-samples.
    state.counters["channel_samples"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 2 * 8 * tick_frames, benchmark::Counter::kIsRate);
}

void BM_render_pcm8(benchmark::State& state) { render_ticks(state, format_pcm8); }
void BM_render_pcm16(benchmark::State& state) { render_ticks(state, format_pcm16); }
void BM_render_dpcm(benchmark::State& state) { render_ticks(state, format_dpcm); }
void BM_render_mixed(benchmark::State& state) { render_ticks(state, -1); }

BENCHMARK(BM_render_pcm8);
BENCHMARK(BM_render_pcm16);
BENCHMARK(BM_render_dpcm);
BENCHMARK(BM_render_mixed);

}  // namespace

BENCHMARK_MAIN();
