// Random sound programs on the whole board: the input is a program image
// (68000 byte a of it at input offset a) whose reset PC is forced into the
// image. Forty ticks through board_fill_audio, the command posting included.
// Whatever the program does, the board must stay inside its buffers, which
// are allocated with their exact sizes for AddressSanitizer to watch.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "k054539/k054539.h"
#include "romset/romset.h"

namespace {

constexpr size_t max_image = 0x40000;
constexpr int32_t sample_size = 0x20000;

int16_t out[2 * audio_buffer_frames];

// Memories that live as long as the process, as on the board.
void allocate_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    work_ram = static_cast<uint8_t*>(std::malloc(0x4000));
    sound_latch = static_cast<uint8_t*>(std::malloc(16));
    sample_rom = static_cast<uint8_t*>(std::malloc(sample_size));
    sample_rom_size = sample_size;
    // Sample data with a sprinkling of end markers of every format.
    for (int32_t i = 0; i < sample_size; i++)
        sample_rom[i] = static_cast<uint8_t>(i % 61 == 0 ? 0x80 : i % 67 == 0 ? 0x88 : (i * 37) & 0xff);
}

// Every run starts from the power-on state of the board's devices.
void reset_devices()
{
    std::memset(work_ram, 0, 0x4000);
    std::memset(sound_latch, 0, 16);
    host_mode = 0;
    std::memset(host_bytes, 0, sizeof host_bytes);
    std::memset(host_words, 0, sizeof host_words);
    host_index = host_shift = host_access_count = 0;
    host_acc = 0;
    for (k054539_chip& chip : k054539_chips) {
        uint8_t* ram = chip.ram;
        std::memset(&chip, 0, sizeof chip);
        chip.ram = ram;
    }
    k054539_init();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    allocate_once();
    size_t image_size = size > max_image ? max_image : (size + 1) & ~size_t{1};
    uint8_t* image = static_cast<uint8_t*>(std::malloc(image_size));
    for (size_t a = 0; a < image_size; a++)
        image[a ^ 1] = a < size ? data[a] : 0;
    // The reset PC: an even address inside the image, taken from the input.
    uint32_t pc = static_cast<uint32_t>(data[4] << 24 | data[5] << 16 | data[6] << 8 | data[7]);
    pc = static_cast<uint32_t>(pc % image_size) & ~1u;
    for (int b = 0; b < 4; b++)
        image[(4 + b) ^ 1] = static_cast<uint8_t>(pc >> (24 - 8 * b));

    program_rom = image;
    program_rom_size = static_cast<int32_t>(image_size);
    reset_devices();
    board_cpu_setup();
    board_start_play(static_cast<int32_t>(data[0] << 8 | data[1]));
    for (int buffer = 0; buffer < 2; buffer++)
        board_fill_audio(0, out);

    program_rom = nullptr;
    program_rom_size = 0;
    std::free(image);
    return 0;
}
