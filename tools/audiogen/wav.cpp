/*
 * Builds a complete mono WAV image in memory and writes byte buffers to disk. encode_wav lays down
 * a 44-byte header, then the samples, through small helpers that append to one vector, so the
 * order of the calls is the file layout. All sizes are computed from the sample count beforehand,
 * and nothing is patched later.
 */
#include "wav.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace audiogen {

// Low byte first, as RIFF stores its numbers; put_u32 relies on this for both halves.
static void put_u16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

static void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put_u16(out, v & 0xffff);
    put_u16(out, v >> 16);
}

static void put_tag(std::vector<std::uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

std::vector<std::uint8_t> encode_wav(const std::vector<double>& samples, int rate, int bits) {
    const std::uint32_t bytes_per_sample = bits == 8 ? 1 : 2;
    const std::uint32_t data_size = static_cast<std::uint32_t>(samples.size()) * bytes_per_sample;
    std::vector<std::uint8_t> out;
    out.reserve(44 + data_size + 1);
    put_tag(out, "RIFF");
    // Counts all that follows this field, pad byte included, while the data chunk's own size
    // leaves the pad out. Three 8-bit samples give 40 here, 3 there and a file of 48 bytes.
    put_u32(out, 36 + data_size + (data_size & 1));
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, 1);  // mono
    put_u32(out, static_cast<std::uint32_t>(rate));
    put_u32(out, static_cast<std::uint32_t>(rate) * bytes_per_sample);
    put_u16(out, bytes_per_sample);
    put_u16(out, static_cast<std::uint32_t>(bits));
    put_tag(out, "data");
    put_u32(out, data_size);
    for (double s : samples) {
        double c = std::clamp(s, -1.0, 1.0);
        if (bits == 8) {
            // 8-bit samples are unsigned around 128: -1 becomes 1, 0 becomes 128 and 1 becomes
            // 255.
            out.push_back(static_cast<std::uint8_t>(128 + std::lround(c * 127.0)));
        } else {
            long v = std::lround(c * 32767.0);
            // The mask keeps the low 16 bits of the two's complement value, so -32767 is stored as
            // 0x8001.
            put_u16(out, static_cast<std::uint32_t>(v) & 0xffff);
        }
    }
    if (data_size & 1) out.push_back(0);  // chunks are padded to even size
    return out;
}

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(path + ": cannot create the file");
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(path + ": cannot write the file");
}

}  // namespace audiogen
