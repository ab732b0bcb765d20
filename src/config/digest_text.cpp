/*
 * Turns a 64-bit digest into text of 16 lowercase hexadecimal digits and back; reading also takes
 * capitals.
 */
#include "config/digest_text.h"

std::string digest_text(uint64_t digest)
{
    static const char DIGITS[] = "0123456789abcdef";
    std::string text(16, '0');
    // Filled from the right, lowest four bits first, so small values keep their leading zeros:
    // 0x2f gives fourteen zeros, then "2f".
    for (int i = 15; i >= 0; i--, digest >>= 4)
        text[i] = DIGITS[digest & 0xf];
    return text;
}

bool parse_digest(const std::string &text, uint64_t &digest)
{
    if (text.size() != 16)
        return false;
    digest = 0;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            return false;
        digest = digest << 4 | static_cast<uint64_t>(v);
    }
    return true;
}
