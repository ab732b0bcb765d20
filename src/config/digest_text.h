#pragma once
// A run's digest as the player reads and types it: 16 hexadecimal digits
// (what --replay-info and a replay's last line show, what --check takes).

#include <cstdint>
#include <string>

// The digest as 16 hexadecimal digits, and back (false when `text` is not that).
std::string digest_text(uint64_t digest);
bool parse_digest(const std::string &text, uint64_t &digest);
