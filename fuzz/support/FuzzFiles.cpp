/*
 * Whole-file helpers, per-process scratch paths and the abort behind every finding. The file
 * helpers report no errors: a failed read looks like an empty file.
 */
#include "FuzzFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#ifndef KORVEL_FUZZ_SCRATCH_DIR
#error "KORVEL_FUZZ_SCRATCH_DIR must name a folder for the targets' files"
#endif

namespace KorvelFuzz {

void WriteFile(const std::string& path, const void* data, size_t size) {
    // Truncation matters because a path is reused: a shorter input must not keep the tail of a
    // longer one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteFile(const std::string& path, const std::string& text) {
    WriteFile(path, text.data(), text.size());
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RemoveFile(const std::string& path) { (void)std::remove(path.c_str()); }

std::string ScratchPath(const std::string& name) {
    (void)mkdir(KORVEL_FUZZ_SCRATCH_DIR, 0755);
    // Process 1234 asking for "clip.raw" gets "1234-clip.raw" in the scratch folder.
    return std::string(KORVEL_FUZZ_SCRATCH_DIR "/") + std::to_string(getpid()) + "-" + name;
}

void Finding(const char* what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

}  // namespace KorvelFuzz
