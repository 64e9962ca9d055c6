// Real-time factor of the board's tick scheduler: seconds of sound that one
// second of computing fills, for a driver that never idles with all 16 chip
// channels playing (the worst case) and for a driver that sleeps in STOP.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/board.h"
#include "board_alloc_count.h"
#include "k054539/k054539.h"
#include "romset/romset.h"

namespace {

// Each benchmark starts the board afresh from a program file and generated sample data, plays
// three buffers untimed, then times board_fill_audio one buffer at a time. The vectors here own
// the memory that the board reaches through the global pointers set in start_board, so they must
// keep their storage while it plays. After the timed loop, fill_audio reports speed, allocations
// and active channels, and marks the run as failed if it allocated or if a required channel
// stopped.
constexpr int32_t program_size = 0x40000;
constexpr int32_t sample_size = 0x400000;  // 4 MB, as most games have
// One buffer is 1960 frames, so it lasts 1960 / 48000 = about 0.0408 s.
constexpr double buffer_seconds = audio_buffer_frames / 48000.0;

std::vector<uint8_t> program_image, sample_image, ram, latch;

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "bench_board: %s\n", why.c_str());
    std::exit(1);
}

void load_program(const char* name)
{
    std::string path = std::string(BOARD_BENCH_PROGRAM_DIR) + "/" + name + ".bin";
    std::ifstream file(path, std::ios::binary);
    if (!file)
        fail("cannot read " + path);
    std::vector<uint8_t> binary((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    program_image.assign(program_size, 0);
    // The board reads the 68000 byte at address a from offset a ^ 1, so each pair is swapped: file
    // byte 0 goes to offset 1 and byte 1 to offset 0. The rest of the image stays zero.
    for (size_t a = 0; a < binary.size(); a++)
        program_image[a ^ 1] = binary[a];
}

// Sample data in 0x00-0x7f holds no end marker of any format; each channel
// gets 256 KB of it, closed by its marker and looping back to its start.
void build_samples()
{
    sample_image.resize(sample_size);
    for (int32_t i = 0; i < sample_size; i++)
        sample_image[i] = static_cast<uint8_t>((i * 37 + (i >> 7)) & 0x7f);
}

// Must follow build_samples, which would overwrite the end markers written here.
void start_channels()
{
    using namespace k054539_regs;
    for (int chip = 0; chip < 2; chip++) {
        for (int ch = 0; ch < 8; ch++) {
            // Each chip uses its own 2 MB half. The last channel starts at 0x200000 + 7 * 0x40000
            // = 0x3c0000 and has its marker at 0x3ffff0, still inside the image.
            uint32_t start = chip * 0x200000 + ch * 0x40000;
            uint32_t marker = start + 0x3fff0;
            uint8_t format = ch % 3 == 0 ? format_pcm8 : ch % 3 == 1 ? format_pcm16 : format_dpcm;
            if (format == format_pcm8) {
                sample_image[marker] = 0x80;
            } else if (format == format_pcm16) {
                sample_image[marker] = 0x00;
                sample_image[marker + 1] = 0x80;
            } else {
                sample_image[marker] = 0x88;
            }
            uint32_t pitch = 0x8000 + ch * 0x2000;
            uint32_t loop = start + 2;
            int base = ch * channel_stride;
            for (int b = 0; b < 3; b++) {
                // The qualified name is needed because the local pitch hides the register
                // constant. Values go out low byte first; channel 7's pitch of 0x16000 needs the
                // third byte.
                k054539_write(chip, base + k054539_regs::pitch + b, static_cast<uint8_t>(pitch >> (8 * b)));
                k054539_write(chip, base + loop_addr + b, static_cast<uint8_t>(loop >> (8 * b)));
                k054539_write(chip, base + start_addr + b, static_cast<uint8_t>(start >> (8 * b)));
            }
            k054539_write(chip, base + volume, static_cast<uint8_t>(ch));
            k054539_write(chip, base + pan, static_cast<uint8_t>(0x11 + 2 * ch));
            k054539_write(chip, channel_mode + 2 * ch, format);
            k054539_write(chip, channel_loop + 2 * ch, loop_on);
        }
        k054539_write(chip, control, control_on);
        k054539_write(chip, key_on, 0xff);
    }
}

void start_board(const char* program, bool channels)
{
    load_program(program);
    build_samples();
    ram.assign(0x4000, 0);
    latch.assign(16, 0);
    // The pointers are taken after the vectors are filled, since resizing may move their storage.
    // They must be set before board_cpu_setup, which maps the program for fetching and resets the
    // CPU from it.
    program_rom = program_image.data();
    program_rom_size = program_size;
    sample_rom = sample_image.data();
    sample_rom_size = sample_size;
    work_ram = ram.data();
    sound_latch = latch.data();
    board_cpu_setup();
    k054539_init();
    if (channels)
        start_channels();
    board_start_play(0x102);
}

void fill_audio(benchmark::State& state, const char* program, bool channels)
{
    start_board(program, channels);
    std::vector<int16_t> out(2 * audio_buffer_frames);
    // Three buffers are 60 ticks, beyond tick 35 where the command is due.
    for (int i = 0; i < 3; i++)  // past the posting of the command
        board_fill_audio(0, out.data());
    long before = allocation_count();
    for (auto _ : state) {
        board_fill_audio(0, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Read before the counters are filled in, because adding those may itself allocate. An
    // uncounted build keeps -1, which passes the check below.
    long allocated = before < 0 ? -1 : allocation_count() - before;
    int active = 0;
    for (int chip = 0; chip < 2; chip++)
        active += __builtin_popcount(k054539_chips[chip].regs[k054539_regs::active_mask]);
    // The rate divides the seconds of sound by the measured time: 1000 buffers hold 40.8 s, so
    // computing them in 0.5 s gives about 82.
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * buffer_seconds, benchmark::Counter::kIsRate);
    state.counters["allocations"] = static_cast<double>(allocated);
    state.counters["channels"] = active;
    if (allocated > 0)
        state.SkipWithError("allocated while playing");
    // A stopped channel would make the load lighter and the result look too fast.
    if (channels && active != 16)
        state.SkipWithError("not all 16 channels stayed active");
}

}  // namespace

BENCHMARK_CAPTURE(fill_audio, worst_busy_driver_16_channels, "board_busy", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fill_audio, busy_driver_silent, "board_busy", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fill_audio, stop_idling_driver_silent, "board_idle", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fill_audio, stop_idling_driver_16_channels, "board_idle", true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
