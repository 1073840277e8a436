// Files a fuzz target writes its input to, and the way a target reports a finding.
#ifndef KORVEL_FUZZ_SUPPORT_FUZZ_FILES_H
#define KORVEL_FUZZ_SUPPORT_FUZZ_FILES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KorvelFuzz {

void WriteFile(const std::string& path, const void* data, size_t size);
void WriteFile(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadFile(const std::string& path);
void RemoveFile(const std::string& path);

// A path of this process's own in the build's scratch folder, so that targets and their
// parallel jobs never share a file.
std::string ScratchPath(const std::string& name);

// Stops the run with a message: the fuzzer records the input as a finding.
[[noreturn]] void Finding(const char* what);

}  // namespace KorvelFuzz

#endif
