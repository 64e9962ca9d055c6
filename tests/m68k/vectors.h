// Runs the single-instruction 68000 conformance vectors against the core.
#pragma once
#include <string>
#include <vector>

namespace vectors {

struct FileResult {
    bool loaded = false;        // the file could be read and parsed
    int passed = 0;
    int failed = 0;
    int skipped = 0;            // cases that exercise address errors
    std::vector<std::string> failures;  // one line per failed case
};

// Runs every case of one vector file (full path) that has no address-error
// bus record and compares registers, memory and cycles.
FileResult run_file(const std::string& path);

}  // namespace vectors
