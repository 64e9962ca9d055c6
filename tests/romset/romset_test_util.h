// Shared pieces of the ROM-set tests: recognisable images, full catalogue sets
// written once per test process, and single ROM files with the catalogue CRC.
#pragma once
#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>

#include "romset/romset.h"
#include "tests/fixtures/fixture_kit.h"

namespace romset_test {

using fixture::bytes;

// A program image in which every 68000 address holds a value that depends on
// the whole address, so a byte from the wrong file or offset shows; the last
// 8 bytes, which the pair's forged CRCs take, stay zero.
inline bytes pattern_program(const game_def& game) {
    bytes image(static_cast<size_t>(rom_list_size(game.program_roms)));
    for (size_t a = 0; a + 8 < image.size(); ++a)
        image[a] = static_cast<uint8_t>(a * 7 + (a >> 8) * 13 + (a >> 16) * 101 + 1);
    return image;
}

// A sample image built the same way; the last 4 bytes of each sample file stay zero.
inline bytes pattern_samples(const game_def& game) {
    bytes image(static_cast<size_t>(rom_list_size(game.sample_roms)));
    for (size_t n = 0; n < image.size(); ++n)
        image[n] = static_cast<uint8_t>(n * 5 + (n >> 9) * 3 + (n >> 20) * 77 + 2);
    size_t end = 0;
    for (const rom_def* rom = game.sample_roms; rom->file != nullptr; ++rom) {
        end += static_cast<size_t>(rom->size);
        for (size_t i = end - 4; i < end; ++i) image[i] = 0;
    }
    return image;
}

// The contents of one ROM file: `rom->size` bytes that depend on `seed`,
// with the catalogue CRC-32 unless `crc` is given.
inline bytes rom_contents(const rom_def& rom, unsigned seed, uint32_t crc) {
    bytes data(static_cast<size_t>(rom.size));
    for (size_t i = 0; i + 4 < data.size(); ++i) data[i] = static_cast<uint8_t>(i * seed + (i >> 8) + seed);
    fixture::forge_crc32(data, data.size() - 4, crc);
    return data;
}
inline bytes rom_contents(const rom_def& rom, unsigned seed) { return rom_contents(rom, seed, rom.crc); }

// A scratch directory with an empty roms/ folder.
struct scratch {
    fixture::temp_dir dir;
    scratch() { mkdir((dir / "roms").c_str(), 0755); }
    std::string zip(const std::string& game) const { return dir / ("roms/" + game + ".zip"); }
    const std::string& path() const { return dir.path(); }
};

// One directory per test process holding roms/NAME.zip for every game asked
// for, each set built from pattern_program and pattern_samples (stored
// entries: these sets are megabytes and are read far more often than written).
inline const std::string& catalogue_sets(const game_def& game) {
    static scratch sets;
    static std::map<std::string, bool> written;
    if (!written[game.name]) {
        fixture::write_romset(sets.zip(game.name), game, pattern_program(game), pattern_samples(game),
                              fixture::method_stored);
        written[game.name] = true;
    }
    return sets.path();
}

// The "Loading %s...\n" lines of a list.
inline std::string loading_lines(const rom_def* list) {
    std::string text;
    for (; list->file != nullptr; ++list) text += std::string("Loading ") + list->file + "...\n";
    return text;
}

}  // namespace romset_test
