// Writing Standard MIDI Files.
#pragma once

#include <cstdint>
#include <vector>

#include "sequencer.hpp"

namespace audiogen {

// Encodes a song as a format 1 Standard MIDI File: a conductor track with the
// tempo and time signature, then one track per instrument track, all ending together.
std::vector<std::uint8_t> encode_midi(const Song& song);

}  // namespace audiogen
