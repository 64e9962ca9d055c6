// Writes the sample image of the player's test fixture: 2 MB (the size of the
// one sample ROM of "dragoonj"), zero but for the samples that driver.s plays.
//   make_samples OUT.bin
//
// Layout (sample addresses):
//   0x001000         8-bit PCM: one unplayed byte, 240 units of a triangle
//                    wave, end marker 0x80
//   0x002000         16-bit PCM: end marker, 100 units, end marker; played
//                    backwards from the upper marker and forwards from the lower
//   0x003000         4-bit DPCM: 64 bytes of nibbles, end marker 0x88
//   0x010000 + 4v    the command level v (0-255): the 16-bit value (v + 1) x 64
//                    and an end marker, looped on itself
// The last 4 bytes of the image are left for the CRC-32 forging.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr size_t image_size = 0x200000;

void put16(std::vector<uint8_t>& image, size_t address, int value)
{
    auto bits = static_cast<uint16_t>(value);
    image[address] = static_cast<uint8_t>(bits & 0xff);
    image[address + 1] = static_cast<uint8_t>(bits >> 8);
}

void pcm8(std::vector<uint8_t>& image)
{
    // A triangle of period 42 between -126 and 126; 0x80 would end it early.
    size_t at = 0x001001;
    for (int i = 0; i < 240; ++i) {
        int phase = i % 42;
        int value = phase < 21 ? -126 + phase * 12 : 126 - (phase - 21) * 12;
        image[at++] = static_cast<uint8_t>(value);
    }
    image[at] = 0x80;
}

void pcm16(std::vector<uint8_t>& image)
{
    // Near full scale, jumping about, so that truncation and wrap-around show.
    put16(image, 0x002000, -32768);
    for (int i = 0; i < 100; ++i)
        put16(image, 0x002002 + 2 * i, (i * 7919) % 64001 - 32000);
    put16(image, 0x0020ca, -32768);
}

void dpcm(std::vector<uint8_t>& image)
{
    // Nibbles play low first. The first byte's low nibble is never played
    // (play starts on its high one); 0x77 climbs into the upper limit, 0x99
    // falls into the lower one; no byte may be 0x88, the end marker.
    static const uint8_t head[] = {0x70, 0x77, 0x07, 0x00, 0x21, 0x0f, 0x99, 0x99,
                                   0x99, 0x9b, 0x87, 0x12, 0x34, 0x56, 0xfe, 0xdc};
    size_t at = 0x003000;
    for (uint8_t b : head)
        image[at++] = b;
    for (int i = 0; i < 48; ++i) {
        auto b = static_cast<uint8_t>((i * 0x35 + 0x1c) & 0xff);
        image[at++] = b == 0x88 ? 0x89 : b;
    }
    image[at] = 0x88;
}

void levels(std::vector<uint8_t>& image)
{
    for (int v = 0; v < 256; ++v) {
        put16(image, 0x010000 + 4 * v, (v + 1) * 64);
        put16(image, 0x010002 + 4 * v, -32768);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.bin\n", argv[0]);
        return 1;
    }
    std::vector<uint8_t> image(image_size, 0);
    pcm8(image);
    pcm16(image);
    dpcm(image);
    levels(image);
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr || std::fwrite(image.data(), 1, image.size(), out) != image.size() ||
        std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
