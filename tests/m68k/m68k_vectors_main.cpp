// m68k_vectors DIR: runs every vector file of DIR through the core and prints
// the failed cases per file, then "N passed, N failed".
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "vectors.h"

// Sorts the .bin names so that the output order does not depend on the directory listing, then
// passes each file to run_file and adds up its counts. The exit status is 2 for a wrong argument
// count or an unreadable directory, 1 if anything failed, and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s DIR\n", argv[0]);
        return 2;
    }
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], ec))
        if (entry.is_regular_file() && entry.path().extension() == ".bin")
            names.push_back(entry.path().filename().string());
    if (ec) {
        std::fprintf(stderr, "%s: cannot read the directory\n", argv[1]);
        return 2;
    }
    std::sort(names.begin(), names.end());
    long passed = 0, failed = 0;
    for (const std::string& name : names) {
        const vectors::FileResult r = vectors::run_file(std::string(argv[1]) + "/" + name);
        if (!r.loaded) {
            std::printf("%s: not a readable vector file\n", name.c_str());
            // An unreadable file counts as one failure, so it alone makes the exit status 1;
            // counts from cases that ran before parsing stopped are not added.
            ++failed;
            continue;
        }
        passed += r.passed;
        failed += r.failed;
        for (const std::string& f : r.failures)
            std::printf("%s: %s\n", name.c_str(), f.c_str());
        if (r.failed)
            std::printf("%s: %d failed, %d passed\n", name.c_str(), r.failed, r.passed);
    }
    std::printf("%ld passed, %ld failed\n", passed, failed);
    return failed ? 1 : 0;
}
