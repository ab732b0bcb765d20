// midi_instruments: the General MIDI instruments and drum keys that MIDI
// files play, one a line, for packing only those patches.
//
//   midi_instruments <out.txt> <file.mid>...
//
// Writes "program N" (0-based) and "drum K" lines; <out.txt> is rewritten only
// when its text changes, so a tune changed without new instruments packs
// nothing anew.

#include "midi_usage.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <out.txt> <file.mid>...\n", argv[0]);
        return 2;
    }
    midi_usage usage;
    for (int i = 2; i < argc; i++) {
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "midi_instruments: cannot read %s\n", argv[i]);
            return 1;
        }
        std::string fault = scan_midi(bytes, usage);
        if (!fault.empty()) {
            std::fprintf(stderr, "midi_instruments: %s: %s\n", argv[i], fault.c_str());
            return 1;
        }
    }
    std::ostringstream text;
    for (int program : usage.programs)
        text << "program " << program << "\n";
    for (int drum : usage.drums)
        text << "drum " << drum << "\n";
    std::ifstream old(argv[1]);
    std::string before((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (before == text.str())
        return 0;
    std::ofstream out(argv[1], std::ios::trunc);
    out << text.str();
    if (!out.flush()) {
        std::fprintf(stderr, "midi_instruments: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
