// Rendering of one tick: each active channel is set up from its registers,
// stepped through its sample data, decoded, weighted and added into the
// chip's two output buffers, then saved for the next tick.
//
// Reads outside the sample image. Positions move without a mask during a
// call, and the 3 MB images leave masked addresses 0x300000-0x3fffff past
// their end, so a channel can reach bytes that the image does not hold (an
// unterminated sample, reverse play past address 0, the high byte of a 16-bit
// unit at the last byte, a start or loop address past the end). Every such
// byte reads as 0: PCM plays silence there, DPCM holds its level (nibble 0
// adds 0), and neither can meet an end marker in it, so the stepping, the
// marker logic and the write-back go on exactly as they do inside the image.
// The window's reads of a ROM bank follow the same rule.
//
// Each channel chooses per call between a fast path without bounds checks,
// taken when every byte the call can possibly reach lies inside the image,
// and a checked path for the rest.
#include <cstdio>
#include <cstring>

#include "k054539/k054539.h"
#include "romset/romset.h"

using namespace k054539_regs;

namespace {

// A PCM unit of this value (8-bit 0x80, 16-bit 0x8000) ends the sample; so
// does a DPCM byte of two nibbles 8.
constexpr int32_t pcm_end_marker = -32768;
constexpr uint8_t dpcm_end_marker = 0x88;

// The channel's registers as one call uses them; fixed for the call.
struct channel_setup {
    int64_t start;  // start address AND the mask
    int64_t loop;   // loop address AND the mask
    bool loop_on;
    bool reverse;
    uint32_t pitch;  // 24 bits
    uint8_t format;
    double left_gain;
    double right_gain;
};

// The playback record while a call runs: pos is wide so that it cannot
// overflow however far a channel runs; the record keeps its low 32 bits.
struct play_state {
    int64_t pos;
    uint32_t frac;
    int32_t sample;
    int32_t prev_sample;
    bool ended;
};

// The sample image as seen by one call.
struct image {
    const uint8_t* data;
    uint64_t size;
};

uint32_t reg24(const uint8_t* regs, int reg)
{
    return uint32_t{regs[reg]} | uint32_t{regs[reg + 1]} << 8 | uint32_t{regs[reg + 2]} << 16;
}

int pan_index(uint8_t value)
{
    return value >= 0x11 && value <= 0x1f ? value - 0x11 : 7;
}

// Set-up: addresses, pitch, direction, format and the two gains, fixed for
// the call; volume and pan are looked up once here, never per sample.
channel_setup read_setup(const k054539_chip* chip, int ch)
{
    const uint8_t* regs = chip->regs;
    int base = ch * channel_stride;
    channel_setup s;
    s.start = reg24(regs, base + start_addr) & k054539_rom_mask;
    s.loop = reg24(regs, base + loop_addr) & k054539_rom_mask;
    s.loop_on = regs[channel_loop + 2 * ch] & loop_on;
    s.reverse = regs[channel_mode + 2 * ch] & mode_reverse;
    s.pitch = reg24(regs, base + pitch);
    s.format = regs[channel_mode + 2 * ch] & mode_format;
    double v = k054539_volume_table[regs[base + volume] & 0x7f];
    int p = pan_index(regs[base + pan]);
    s.left_gain = v * k054539_pan_table[p];
    s.right_gain = v * k054539_pan_table[14 - p];
    return s;
}

// Resume or restart: the channel resumes only while its masked start address still
// equals the position it was saved at; otherwise it starts afresh there.
play_state resume_or_restart(k054539_channel* rec, int64_t start)
{
    if (start == rec->pos)
        return {start, rec->frac, rec->sample, rec->prev_sample, false};
    rec->pos = static_cast<int32_t>(start);
    return {start, 0, 0, 0, false};
}

// The number of steps that count output samples take from fraction frac at
// this pitch, in either direction, if no end marker stops them. The first
// output sample may take up to 0xffff steps when frac was left outside 0 to
// 0xffff by a marker; the others take at most 256 each.
uint64_t steps_in_call(uint32_t frac, uint32_t pitch_value, bool reverse, int count)
{
    if (count <= 0)
        return 0;
    uint64_t rest = uint64_t{static_cast<uint32_t>(count - 1)} * pitch_value;
    if (!reverse) {
        uint32_t f = frac + pitch_value;
        return (f >> 16) + (((f & 0xffffu) + rest) >> 16);
    }
    uint32_t f = frac - pitch_value;
    uint64_t steps = (f >> 16) != 0 ? 0x10000u - (f >> 16) : 0;
    f &= 0xffffu;
    if (rest > f)
        steps += (rest - f + 0xffffu) >> 16;
    return steps;
}

bool inside(const image& rom, int64_t lo, int64_t hi)
{
    return lo >= 0 && static_cast<uint64_t>(hi) < rom.size;
}

// Whether every byte that `steps` steps of PCM units can reach, from the
// start and (when looping) again from the loop address, lies in the image.
bool pcm_span_inside(const image& rom, const channel_setup& s, uint64_t steps, int unit)
{
    int64_t reach = static_cast<int64_t>(steps) * unit;
    int64_t back = s.reverse ? reach : 0;
    int64_t ahead = (s.reverse ? 0 : reach) + unit - 1;
    if (!inside(rom, s.start - back, s.start + ahead))
        return false;
    return !s.loop_on || inside(rom, s.loop - back, s.loop + ahead);
}

// The same for DPCM, whose steps are nibbles, two to a byte.
bool dpcm_span_inside(const image& rom, const channel_setup& s, uint64_t steps)
{
    int64_t reach = static_cast<int64_t>(steps / 2) + 1;
    if (!inside(rom, s.start - reach, s.start + reach))
        return false;
    return !s.loop_on || inside(rom, s.loop - reach, s.loop + reach);
}

template <bool checked>
uint8_t image_byte(const image& rom, int64_t addr)
{
    if constexpr (checked) {
        if (static_cast<uint64_t>(addr) >= rom.size)
            return 0;
    }
    return rom.data[addr];
}

// The value of one PCM unit: 8-bit data is scaled to 16 bits; 16-bit data is
// little-endian and needs no alignment. The two bytes are read one by one:
// a single 16-bit load is fewer instructions but slower on units at odd
// addresses, which samples may use.
template <bool pcm16, bool checked>
int32_t decode_unit(const image& rom, int64_t addr)
{
    if constexpr (pcm16) {
        uint32_t lo = image_byte<checked>(rom, addr);
        uint32_t hi = image_byte<checked>(rom, addr + 1);
        return static_cast<int16_t>(static_cast<uint16_t>(lo | hi << 8));
    } else {
        return static_cast<int8_t>(image_byte<checked>(rom, addr)) * 256;
    }
}

// Output: a value's contribution to one side is value × gain truncated
// toward zero; |value| <= 32768 and gain <= 0.25 keep it within 16 bits.
uint16_t weigh(int32_t sample, double gain)
{
    return static_cast<uint16_t>(static_cast<int32_t>(sample * gain));
}

// Contributions add with 16-bit wrap-around; the chip does not saturate.
void output(int16_t* buffer, int k, uint16_t contribution)
{
    buffer[k] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(buffer[k]) + contribution));
}

// Play of 8-bit and 16-bit PCM. A step moves first and reads second, so
// the unit at the start address itself is never played. A loop jump replaces
// the step that met the marker and costs no time. The value is weighed again
// only when a step has changed it. With one_step (see at_most_one_step) the
// loop over the steps of an output sample is known to run once.
template <bool pcm16, bool checked, bool one_step>
void play_pcm(const channel_setup& s, play_state* st, const chip_output_pair* pair, int count, const image rom)
{
    const int64_t move = (pcm16 ? 2 : 1) * (s.reverse ? -1 : 1);
    const uint32_t step = s.reverse ? 0u - s.pitch : s.pitch;
    const uint32_t carry = s.reverse ? 0x10000u : 0u - 0x10000u;
    const double left_gain = s.left_gain;
    const double right_gain = s.right_gain;
    const bool loop_on_marker = s.loop_on;
    const int64_t loop = s.loop;
    int16_t* const left = pair->left;
    int16_t* const right = pair->right;
    int64_t pos = st->pos;
    uint32_t frac = st->frac;
    int32_t sample = st->sample;
    int32_t prev_sample = st->prev_sample;
    uint16_t left_part = weigh(sample, left_gain);
    uint16_t right_part = weigh(sample, right_gain);
    for (int k = 0; k < count; k++) {
        frac += step;
        if (frac & 0xffff0000u) {
            do {
                pos += move;
                frac += carry;
                prev_sample = sample;
                sample = decode_unit<pcm16, checked>(rom, pos);
                if (sample == pcm_end_marker) [[unlikely]] {
                    if (loop_on_marker) {
                        pos = loop;
                        sample = decode_unit<pcm16, checked>(rom, pos);
                    }
                    if (!loop_on_marker || sample == pcm_end_marker) {
                        st->ended = true;
                        goto done;
                    }
                }
            } while (!one_step && (frac & 0xffff0000u));
            left_part = weigh(sample, left_gain);
            right_part = weigh(sample, right_gain);
        }
        output(left, k, left_part);
        output(right, k, right_part);
    }
done:
    st->pos = pos;
    st->frac = frac;
    st->sample = sample;
    st->prev_sample = prev_sample;
}

int32_t clamp16(int32_t value)
{
    return value < -32768 ? -32768 : value > 32767 ? 32767 : value;
}

// The record holds a DPCM position as a byte address with half the nibble
// fraction; bit 15 of frac marks the high nibble. Stepping runs on nibbles.
struct nibble_position {
    int64_t n;
    uint32_t f;
};

nibble_position nibbles_from_record(int64_t pos, uint32_t frac)
{
    nibble_position p{2 * pos, frac << 1};
    if (p.f & 0x10000u) {
        p.f &= 0xffffu;
        p.n |= 1;
    }
    return p;
}

// Both shifts are arithmetic: a position below address 0 rounds toward minus
// infinity. Bit 0 of the nibble fraction is lost here.
void nibbles_to_record(nibble_position p, play_state* st)
{
    uint32_t frac = static_cast<uint32_t>(static_cast<int32_t>(p.f) >> 1);
    if (p.n & 1)
        frac |= 0x8000u;
    st->frac = frac;
    st->pos = p.n >> 1;
}

// Forward play takes the low nibble of a byte before its high nibble. Each
// delta is added to the value before it, limited to 16 bits. The nibble is
// chosen by a shift of 0 or 4, not a branch: which half comes next depends
// on pitch and loop jumps, so a branch on it predicts poorly.
int32_t decode_nibble(int64_t n, uint8_t byte, int32_t prev_sample)
{
    int nibble = (byte >> ((n & 1) * 4)) & 0x0f;
    return clamp16(prev_sample + k054539_dpcm_table[nibble]);
}

// Play of 4-bit DPCM, as play_pcm on nibbles. A loop jump lands on the
// low nibble of the byte at the loop address in either direction; the
// running value carries on.
template <bool checked, bool one_step>
void play_dpcm(const channel_setup& s, play_state* st, const chip_output_pair* pair, int count, const image rom)
{
    const int64_t move = s.reverse ? -1 : 1;
    const uint32_t step = s.reverse ? 0u - s.pitch : s.pitch;
    const uint32_t carry = s.reverse ? 0x10000u : 0u - 0x10000u;
    const double left_gain = s.left_gain;
    const double right_gain = s.right_gain;
    const bool loop_on_marker = s.loop_on;
    const int64_t loop = s.loop;
    int16_t* const left = pair->left;
    int16_t* const right = pair->right;
    nibble_position p = nibbles_from_record(st->pos, st->frac);
    int64_t n = p.n;
    uint32_t f = p.f;
    int32_t sample = st->sample;
    int32_t prev_sample = st->prev_sample;
    uint16_t left_part = weigh(sample, left_gain);
    uint16_t right_part = weigh(sample, right_gain);
    for (int k = 0; k < count; k++) {
        f += step;
        if (f & 0xffff0000u) {
            do {
                f += carry;
                n += move;
                prev_sample = sample;
                uint8_t byte = image_byte<checked>(rom, n >> 1);
                if (byte == dpcm_end_marker) [[unlikely]] {
                    if (loop_on_marker) {
                        n = 2 * loop;
                        byte = image_byte<checked>(rom, loop);
                    }
                    if (!loop_on_marker || byte == dpcm_end_marker) {
                        sample = byte;
                        st->ended = true;
                        goto done;
                    }
                }
                sample = decode_nibble(n, byte, prev_sample);
            } while (!one_step && (f & 0xffff0000u));
            left_part = weigh(sample, left_gain);
            right_part = weigh(sample, right_gain);
        }
        output(left, k, left_part);
        output(right, k, right_part);
    }
done:
    nibbles_to_record({n, f}, st);
    st->sample = sample;
    st->prev_sample = prev_sample;
}

// Whether every output sample takes at most one step: a fraction within 0
// to 0xffff moved by a pitch of at most one unit crosses at most one unit
// boundary and lands within 0 to 0xffff again, in either direction, and a
// loop jump leaves the fraction alone. A fraction left outside that range by
// an end marker needs the general loop.
bool at_most_one_step(uint32_t frac, uint32_t pitch_value)
{
    return pitch_value <= 0x10000u && frac <= 0xffffu;
}

template <bool pcm16, bool checked>
void play_pcm_at(const channel_setup& s, play_state* st, const chip_output_pair* pair, int count, const image rom)
{
    if (at_most_one_step(st->frac, s.pitch))
        play_pcm<pcm16, checked, true>(s, st, pair, count, rom);
    else
        play_pcm<pcm16, checked, false>(s, st, pair, count, rom);
}

template <bool checked>
void play_dpcm_at(const channel_setup& s, play_state* st, const chip_output_pair* pair, int count, const image rom)
{
    if (at_most_one_step(nibbles_from_record(st->pos, st->frac).f, s.pitch))
        play_dpcm<checked, true>(s, st, pair, count, rom);
    else
        play_dpcm<checked, false>(s, st, pair, count, rom);
}

void play_channel(const channel_setup& s, play_state* st, const chip_output_pair* pair, int count)
{
    image rom{sample_rom, sample_rom_size > 0 ? static_cast<uint64_t>(sample_rom_size) : 0};
    if (s.format == format_dpcm) {
        nibble_position p = nibbles_from_record(st->pos, st->frac);
        if (dpcm_span_inside(rom, s, steps_in_call(p.f, s.pitch, s.reverse, count)))
            play_dpcm_at<false>(s, st, pair, count, rom);
        else
            play_dpcm_at<true>(s, st, pair, count, rom);
        return;
    }
    bool pcm16 = s.format == format_pcm16;
    uint64_t steps = steps_in_call(st->frac, s.pitch, s.reverse, count);
    bool fast = pcm_span_inside(rom, s, steps, pcm16 ? 2 : 1);
    if (pcm16) {
        if (fast)
            play_pcm_at<true, false>(s, st, pair, count, rom);
        else
            play_pcm_at<true, true>(s, st, pair, count, rom);
    } else {
        if (fast)
            play_pcm_at<false, false>(s, st, pair, count, rom);
        else
            play_pcm_at<false, true>(s, st, pair, count, rom);
    }
}

// End of a sample: the channel keys itself off unless hold is on.
void end_sample(k054539_chip* chip, int ch)
{
    if (!(chip->regs[control] & control_hold))
        chip->regs[active_mask] &= static_cast<uint8_t>(~(1u << ch));
}

// Save: the record keeps the low 32 bits of the position, and the
// start-address registers show its low 24 bits to the sound program.
void save_channel(k054539_chip* chip, int ch, const play_state& st)
{
    k054539_channel* rec = &chip->channels[ch];
    uint32_t pos = static_cast<uint32_t>(st.pos);
    rec->pos = static_cast<int32_t>(pos);
    rec->frac = st.frac;
    rec->sample = st.sample;
    rec->prev_sample = st.prev_sample;
    if (chip->regs[control] & control_hold)
        return;
    int reg = ch * channel_stride + start_addr;
    chip->regs[reg] = static_cast<uint8_t>(pos);
    chip->regs[reg + 1] = static_cast<uint8_t>(pos >> 8);
    chip->regs[reg + 2] = static_cast<uint8_t>(pos >> 16);
}

}  // namespace

void k054539_render(int chip_index, const chip_output_pair* pair, int count)
{
    if (count > 0) {
        memset(pair->left, 0, sizeof(int16_t) * static_cast<size_t>(count));
        memset(pair->right, 0, sizeof(int16_t) * static_cast<size_t>(count));
    }
    k054539_chip* chip = &k054539_chips[chip_index];
    if (!(chip->regs[control] & control_on))
        return;
    for (int ch = 0; ch < 8; ch++) {
        if (!(chip->regs[active_mask] & (1u << ch)))
            continue;
        channel_setup s = read_setup(chip, ch);
        play_state st = resume_or_restart(&chip->channels[ch], s.start);
        if (s.format == format_none)
            fprintf(stderr, "Unknown sample type %x for channel %d\n", s.format, ch);
        else
            play_channel(s, &st, pair, count);
        if (st.ended)
            end_sample(chip, ch);
        save_channel(chip, ch, st);
    }
}
