// Speed of the 68000 core on a sound-driver-like routine (m68k_driver.s), run
// as the board runs it: slices of 25000 cycles, the overshoot carried over,
// data accesses through handlers that decode addresses like the board.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "m68k/m68k.h"

namespace {

constexpr int32_t slice_cycles = 25000;
constexpr uint32_t work_ram_size = 0x4000;
constexpr uint32_t device_size = 0x400;

// Program image and work RAM hold 68000 words as little-endian host words,
// so the 68000 byte at a lies at host offset a XOR 1.
std::vector<uint8_t> rom;
uint8_t work_ram[work_ram_size];
uint8_t device[device_size];
m68k_fetch_region fetch_map[2];

uint32_t host_word(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void set_host_word(uint8_t* p, uint32_t v) {
    uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
}

uint32_t read_byte(uint32_t a) {
    switch (a >> 20 & 0xf) {
    case 0:
        return a < rom.size() ? rom[a ^ 1] : 0xff;
    case 1:
        return a <= 0x103fff ? work_ram[(a & 0x3fff) ^ 1] : 0xff;
    case 2:
        return a < 0x200000 + device_size ? device[a & (device_size - 1)] : 0xff;
    default:
        return 0xff;
    }
}

uint32_t read_word(uint32_t a) {
    switch (a >> 20 & 0xf) {
    case 0:
        return a + 1 < rom.size() ? host_word(&rom[a]) : 0xffff;
    case 1:
        return a < 0x103fff ? host_word(&work_ram[a & 0x3fff]) : 0xffff;
    default:
        return 0xffff;
    }
}

uint32_t read_long(uint32_t a) { return read_word(a) << 16 | read_word((a + 2) & 0xffffff); }

void write_byte(uint32_t a, uint32_t v) {
    switch (a >> 20 & 0xf) {
    case 1:
        if (a <= 0x103fff) work_ram[(a & 0x3fff) ^ 1] = static_cast<uint8_t>(v);
        break;
    case 2:
        if (a < 0x200000 + device_size) device[a & (device_size - 1)] = static_cast<uint8_t>(v);
        break;
    default:
        break;
    }
}

void write_word(uint32_t a, uint32_t v) {
    if ((a >> 20 & 0xf) == 1 && a < 0x103fff) set_host_word(&work_ram[a & 0x3fff], v);
}

void write_long(uint32_t a, uint32_t v) {
    write_word(a, v >> 16);
    write_word((a + 2) & 0xffffff, v);
}

bool start_driver() {
    if (rom.empty()) {
        std::ifstream in(M68K_DRIVER_PROGRAM, std::ios::binary);
        std::vector<uint8_t> program{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (program.empty()) return false;
        program.resize((program.size() + 1) & ~size_t{1});
        rom.resize(program.size());
        for (size_t a = 0; a < program.size(); ++a) rom[a ^ 1] = program[a];
        m68k_init();
    }
    std::memset(work_ram, 0, sizeof work_ram);
    std::memset(device, 0, sizeof device);
    fetch_map[0] = {0, static_cast<uint32_t>(rom.size() - 1), reinterpret_cast<intptr_t>(rom.data())};
    fetch_map[1] = {0xffffffff, 0xffffffff, 0};
    m68k_set_fetch(fetch_map);
    m68k_set_read_byte(read_byte);
    m68k_set_read_word(read_word);
    m68k_set_read_long(read_long);
    m68k_set_write_byte(write_byte);
    m68k_set_write_word(write_word);
    m68k_set_write_long(write_long);
    return m68k_reset() == 0;
}

// Average cycles per instruction of the routine: a budget of 0 runs exactly
// one instruction, since the routine takes no interrupt and never stops.
double cycles_per_instruction() {
    if (!start_driver()) return 0;
    constexpr int count = 1 << 20;
    int64_t cycles = 0;
    for (int i = 0; i < count; ++i) {
        if (m68k_execute(0) != 0) return 0;
        cycles += m68k_elapsed_cycles();
    }
    return static_cast<double>(cycles) / count;
}

void BM_m68k_sound_driver(benchmark::State& state) {
    const double average = cycles_per_instruction();
    if (average <= 0 || !start_driver()) {
        state.SkipWithError("the driver routine does not run");
        return;
    }
    int32_t balance = 0;
    int64_t cycles = 0;
    for (auto _ : state) {
        balance += slice_cycles;
        if (m68k_execute(balance) != 0) {
            state.SkipWithError("the core halted");
            return;
        }
        int32_t elapsed = m68k_elapsed_cycles();
        balance -= elapsed;
        cycles += elapsed;
    }
    // The routine counts its passes over the channels in the long at 0x100100;
    // the byte at 0x200008 is channel 0's envelope level, never 0.
    uint32_t passes = read_long(0x100100);
    if (passes == 0 || device[8] == 0) {
        state.SkipWithError("the driver routine did not do its work");
        return;
    }
    const double run = static_cast<double>(cycles);
    state.counters["cycles_per_second"] = benchmark::Counter(run, benchmark::Counter::kIsRate);
    state.counters["instructions_per_second"] =
        benchmark::Counter(run / average, benchmark::Counter::kIsRate);
    state.counters["cycles_per_instruction"] = average;
}
BENCHMARK(BM_m68k_sound_driver);

}  // namespace

BENCHMARK_MAIN();
