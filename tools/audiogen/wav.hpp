// Writing mono PCM WAV files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audiogen {

// Encodes samples in -1..1 as a mono PCM WAV (8-bit unsigned or 16-bit signed).
std::vector<std::uint8_t> encode_wav(const std::vector<double>& samples, int rate, int bits);

// Writes bytes to a file; throws std::runtime_error on failure.
void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace audiogen
