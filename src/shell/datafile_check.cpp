#include "shell/datafile_check.h"

#include "shell/asset_check.h"
#include "shell/assets.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Names and origins are a few dozen bytes; anything near this is damage.
constexpr long MAX_PROPERTY_SIZE = 65536;

// A datafile object's or property's four-letter type, as a printable string.
struct type_name {
    explicit type_name(long id)
    {
        for (int i = 0; i < 4; i++) {
            int c = static_cast<int>((id >> (24 - 8 * i)) & 0xff);
            text[i] = c >= 32 && c < 127 ? static_cast<char>(c) : '?';
        }
    }
    char text[5] = {};
};

// Reads big-endian fields from one packfile or chunk. Every read says whether
// the bytes were there: a short count means the file ends too early.
class reader {
public:
    explicit reader(PACKFILE *file) : f(file) {}

    bool bytes(void *into, long n) { return n >= 0 && pack_fread(into, n, f) == n; }

    bool skip(long n)
    {
        static unsigned char scratch[4096];
        while (n > 0) {
            long part = n < static_cast<long>(sizeof scratch) ? n : static_cast<long>(sizeof scratch);
            if (!bytes(scratch, part))
                return false;
            n -= part;
        }
        return n == 0;
    }

    bool u8(long &value)
    {
        unsigned char b[1];
        if (!bytes(b, 1))
            return false;
        value = b[0];
        return true;
    }

    bool i16(long &value)
    {
        unsigned char b[2];
        if (!bytes(b, 2))
            return false;
        value = static_cast<short>((b[0] << 8) | b[1]);
        return true;
    }

    bool i32(long &value)
    {
        unsigned char b[4];
        if (!bytes(b, 4))
            return false;
        unsigned long u = (static_cast<unsigned long>(b[0]) << 24) | (static_cast<unsigned long>(b[1]) << 16) |
                          (static_cast<unsigned long>(b[2]) << 8) | b[3];
        value = static_cast<long>(static_cast<int>(static_cast<unsigned int>(u)));
        return true;
    }

    PACKFILE *f;
};

const char *const CUT_SHORT = "is cut short";

// Each reads one object's contents from its chunk, as the library's loader
// for that type will; null when every announced byte is there and makes sense.

const char *check_bitmap(reader &in)
{
    long bits, w, h;
    if (!in.i16(bits) || !in.i16(w) || !in.i16(h))
        return CUT_SHORT;
    if (bits != 8)
        return "is not an 8-bit bitmap";
    if (w <= 0 || h <= 0)
        return "is a bitmap of impossible size";
    return in.skip(w * h) ? nullptr : CUT_SHORT;
}

const char *check_sample(reader &in)
{
    long bits, frequency, length;
    if (!in.i16(bits) || !in.i16(frequency) || !in.i32(length))
        return CUT_SHORT;
    long channels = bits < 0 ? 2 : 1;
    long depth = bits < 0 ? -bits : bits;
    if ((depth != 8 && depth != 16) || length < 0)
        return "is a sample of an unknown format";
    return in.skip(length * channels * (depth / 8)) ? nullptr : CUT_SHORT;
}

const char *check_midi(reader &in)
{
    long divisions;
    if (!in.i16(divisions))
        return CUT_SHORT;
    for (int track = 0; track < 32; track++) {
        long length;
        if (!in.i32(length))
            return CUT_SHORT;
        if (length < 0)
            return "is a tune with a track of impossible length";
        if (!in.skip(length))
            return CUT_SHORT;
    }
    return nullptr;
}

// Only the font layout the dat tool writes (a list of character ranges).
const char *check_font(reader &in)
{
    long layout, ranges;
    if (!in.i16(layout))
        return CUT_SHORT;
    if (layout != 0)
        return "is a font of an unknown layout";
    if (!in.i16(ranges))
        return CUT_SHORT;
    if (ranges <= 0)
        return "is a font without characters";
    for (long r = 0; r < ranges; r++) {
        long mono, first, last;
        if (!in.u8(mono) || !in.i32(first) || !in.i32(last))
            return CUT_SHORT;
        if (mono > 1 || first < 0 || last < first)
            return "is a font with an impossible character range";
        for (long c = first; c <= last; c++) {
            long w, h;
            if (!in.i16(w) || !in.i16(h))
                return CUT_SHORT;
            if (w < 0 || h < 0)
                return "is a font with a character of impossible size";
            if (!in.skip(mono ? (w + 7) / 8 * h : w * h))
                return CUT_SHORT;
        }
    }
    return nullptr;
}

const char *check_palette(reader &in)
{
    return in.skip(PAL_SIZE * 4) ? nullptr : CUT_SHORT;
}

// The type was checked against the game's list before: DAT_PALETTE is the only other.
const char *check_contents(long type, reader &in)
{
    switch (type) {
    case DAT_BITMAP:
        return check_bitmap(in);
    case DAT_SAMPLE:
        return check_sample(in);
    case DAT_MIDI:
        return check_midi(in);
    case DAT_FONT:
        return check_font(in);
    default:
        return check_palette(in);
    }
}

// One object at the file's current position: its properties, its type (the
// one expected at `index`) and its chunk, left at the first byte after it.
const char *check_object(PACKFILE *&f, int index)
{
    static char fault[80];
    reader in(f);
    long type;
    if (!in.i32(type))
        return CUT_SHORT;
    while (type == DAT_PROPERTY) {
        long property, size;
        if (!in.i32(property) || !in.i32(size))
            return CUT_SHORT;
        if (size < 0 || size > MAX_PROPERTY_SIZE)
            return "has a property of impossible size";
        if (!in.skip(size) || !in.i32(type))
            return CUT_SHORT;
    }
    if (type != expected_asset_type(index)) {
        std::snprintf(fault, sizeof fault, "is of type \"%s\", the game needs \"%s\"", type_name(type).text,
                      type_name(expected_asset_type(index)).text);
        return fault;
    }
    // The chunk's two sizes, then its contents, unpacked when they are packed.
    PACKFILE *chunk = pack_fopen_chunk(f, FALSE);
    if (!chunk)
        return CUT_SHORT;
    reader contents(chunk);
    const char *why = check_contents(type, contents);
    f = pack_fclose_chunk(chunk);
    if (!why && !f)
        why = CUT_SHORT;
    return why;
}

const char *check_open_file(PACKFILE *&f, const char *path)
{
    static char fault[160];
    reader in(f);
    long magic, count;
    if (!in.i32(magic) || !in.i32(count)) {
        std::snprintf(fault, sizeof fault, "%s is damaged: its header is cut short", path);
        return fault;
    }
    if (magic != DAT_MAGIC) {
        std::snprintf(fault, sizeof fault, "%s is not a datafile of the game", path);
        return fault;
    }
    if (count != ASSET_COUNT) {
        std::snprintf(fault, sizeof fault, "%s holds %ld objects, the game needs %d", path, count, ASSET_COUNT);
        return fault;
    }
    for (int i = 0; i < ASSET_COUNT; i++) {
        if (const char *why = check_object(f, i)) {
            std::snprintf(fault, sizeof fault, "%s is damaged: object %d %s", path, i, why);
            return fault;
        }
    }
    return nullptr;
}

const char *missing_message(const char *path)
{
    static char message[160];
    std::snprintf(message, sizeof message, "cannot load %s (missing or unreadable)", path);
    return message;
}

} // namespace

const char *datafile_fault(const char *path)
{
    std::FILE *plain = std::fopen(path, "rb");
    if (!plain)
        return missing_message(path);
    std::fclose(plain);
    // Packed or not, as the loader opens it.
    PACKFILE *f = pack_fopen(path, F_READ_PACKED);
    if (!f) {
        static char fault[160];
        std::snprintf(fault, sizeof fault, "%s is not a datafile of the game", path);
        return fault;
    }
    const char *fault = check_open_file(f, path);
    if (f)
        pack_fclose(f);
    return fault;
}

DATAFILE *load_game_data(const char *path, const char **fault)
{
    *fault = datafile_fault(path);
    if (*fault)
        return nullptr;
    DATAFILE *data = load_datafile(path);
    if (!data) {
        *fault = missing_message(path);
        return nullptr;
    }
    *fault = game_data_fault(data);
    if (*fault) {
        unload_datafile(data);
        return nullptr;
    }
    return data;
}
