#include <cstdio>

#include "romset/internal.h"
#include "romset/romset.h"

unzFile rom_zip = nullptr;

namespace {

// Path of the open archive, printed in every message below. Catalogue names
// are at most 8 characters, so the path never comes near the buffer's size.
char zip_path[512];

// unzLocateFile's case-sensitivity argument: 1 compares case-sensitively on
// every platform (0 would leave it to the platform's default).
constexpr int case_sensitive = 1;

// Makes the current entry of the archive the one that holds `rom`: the entry
// with its exact name, or else the first one in central-directory order that
// records its CRC-32.
void locate_rom(const rom_def* rom) {
    int result = unzLocateFile(rom_zip, rom->file, case_sensitive);
    if (result == UNZ_OK) return;
    if (result != UNZ_END_OF_LIST_OF_FILE) {
        std::fprintf(stderr, "unzLocateFile failed with error code %d, corrupt zip file (%s) ?\n",
                     result, zip_path);
        romset_exit(1);
    }

    result = unzGoToFirstFile(rom_zip);
    if (result != UNZ_OK) {
        std::fprintf(stderr, "unzGoToFirstFile failed with error code %d, corrupt zip file (%s) ?\n",
                     result, zip_path);
        romset_exit(1);
    }
    for (;;) {
        unz_file_info info;
        result = unzGetCurrentFileInfo(rom_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
        if (result != UNZ_OK) {
            std::fprintf(stderr,
                         "unzGetCurrentFileInfo failed with error code %d, corrupt zip file (%s) ?\n",
                         result, zip_path);
            romset_exit(1);
        }
        if (info.crc == rom->crc) return;
        result = unzGoToNextFile(rom_zip);
        if (result == UNZ_END_OF_LIST_OF_FILE) {
            std::fprintf(stderr, "Rom file %s (crc32 %08x) not found in %s\n", rom->file,
                         static_cast<unsigned>(rom->crc), zip_path);
            romset_exit(1);
        }
        if (result != UNZ_OK) {
            std::fprintf(stderr, "unzGoToNextFile failed with error code %d, corrupt zip file (%s) ?\n",
                         result, zip_path);
            romset_exit(1);
        }
    }
}

}  // namespace

int load_rom_file(const rom_def* rom, uint8_t* dest) {
    if (rom_zip == nullptr) {
        std::snprintf(zip_path, sizeof zip_path, "roms/%s.zip", current_game->name);
        rom_zip = unzOpen(zip_path);
        if (rom_zip == nullptr) {
            std::fprintf(stderr, "Couldn't open rom zip file %s\n", zip_path);
            romset_exit(1);
        }
    }

    std::fprintf(stderr, "Loading %s...\n", rom->file);
    locate_rom(rom);

    unz_file_info info;
    int result = unzGetCurrentFileInfo(rom_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (result != UNZ_OK) {
        std::fprintf(stderr,
                     "unzGetCurrentFileInfo failed with error code %d for the rom %s, corrupt zip file (%s) ?\n",
                     result, rom->file, zip_path);
        romset_exit(1);
    }
    // A zip64 entry may record any 64-bit size; it prints as the signed value.
    if (info.uncompressed_size != static_cast<uLong>(rom->size)) {
        std::fprintf(stderr, "Wrong size for file %s of %s, expected %d and got %ld\n", rom->file,
                     zip_path, static_cast<int>(rom->size), static_cast<long>(info.uncompressed_size));
        romset_exit(1);
    }
    if (info.crc != rom->crc) {
        std::fprintf(stderr, "Wrong crc32 for file %s of %s, expected %08x and got %08lx\n",
                     rom->file, zip_path, static_cast<unsigned>(rom->crc),
                     static_cast<unsigned long>(info.crc));
        romset_exit(1);
    }

    // ROM files are stored or deflated. minizip built without bzip2, as
    // Debian's is, still opens a method-12 (bzip2) entry and hands over its
    // compressed bytes undecoded and unchecked, so that method fails here with
    // the result minizip gives every other method it does not read.
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        result = UNZ_BADZIPFILE;
    else
        result = unzOpenCurrentFile(rom_zip);
    if (result != UNZ_OK) {
        std::fprintf(stderr,
                     "unzOpenCurrentFile failed with error code %d for the rom %s, corrupt zip file (%s) ?\n",
                     result, rom->file, zip_path);
        romset_exit(1);
    }
    // One read of exactly `size` bytes: minizip never writes more than it is
    // asked for, and less than `size` is a failure.
    result = unzReadCurrentFile(rom_zip, dest, static_cast<unsigned>(rom->size));
    if (result != rom->size) {
        std::fprintf(stderr,
                     "unzReadCurrentFile failed with return %d for the rom %s, corrupt zip file (%s) ?\n",
                     result, rom->file, zip_path);
        romset_exit(1);
    }
    // Closing after the whole entry has been read is where minizip compares
    // the CRC-32 of the data with the recorded one.
    result = unzCloseCurrentFile(rom_zip);
    if (result != UNZ_OK) {
        std::fprintf(stderr,
                     "unzCloseCurrentFile failed with error code %d for the rom %s, corrupt zip file (%s) ?\n",
                     result, rom->file, zip_path);
        romset_exit(1);
    }
    return 0;
}

void romset_close_archive() {
    if (rom_zip != nullptr) unzClose(rom_zip);
    rom_zip = nullptr;
    zip_path[0] = '\0';
}
