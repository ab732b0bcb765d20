// Fuzz target: any bytes at all as a recording. The reader either says what
// is wrong in a few words or gives a recording that is whole: its lists in
// order, its seconds no longer than a second, its end after its last poll,
// and written out and read again it is the same recording.

#include "replay/replay_file.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Aborts instead of returning an error, because the fuzzer takes a crash as a finding and keeps
// the input that caused it. The message goes to stderr first so that the failed rule can be told
// from the log.
void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "replay reader fault: %s\n", what);
        std::abort();
    }
}

bool same(const replay_record &a, const replay_record &b)
{
    // The sizes of ticks, inputs and seconds are compared here, before the loops below index both
    // records with the length taken from a.
    if (a.game_version != b.game_version || a.datafile_digest != b.datafile_digest ||
        a.calls_layout != b.calls_layout || a.start_seed != b.start_seed || a.seeds != b.seeds ||
        a.ticks.size() != b.ticks.size() || a.inputs.size() != b.inputs.size() ||
        a.seconds.size() != b.seconds.size() || a.ending != b.ending || !(a.end == b.end) || a.frames != b.frames ||
        a.played != b.played || a.result != b.result || a.digest != b.digest)
        return false;
    for (size_t i = 0; i < a.seconds.size(); i++)
        if (!(a.seconds[i].at == b.seconds[i].at) || a.seconds[i].digest != b.seconds[i].digest)
            return false;
    for (int s = 0; s < REPLAY_SLOTS; s++)
        if (a.slot_present[s] != b.slot_present[s] || a.slot_bytes[s] != b.slot_bytes[s])
            return false;
    for (size_t i = 0; i < a.ticks.size(); i++)
        if (!(a.ticks[i] == b.ticks[i]))
            return false;
    for (size_t i = 0; i < a.inputs.size(); i++)
        if (a.inputs[i].input != b.inputs[i].input || a.inputs[i].polls != b.inputs[i].polls)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built from pointer and length, so zero bytes inside the input are kept and do not end the
    // string early.
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    replay_record record;
    std::string fault;
    if (!decode_replay(bytes, record, fault)) {
        check(!fault.empty() && fault.size() < 100, "a refusal without a short reason");
        return 0;
    }
    check(fault.empty(), "a reason given for a recording taken");
    check(record.game_version.size() <= REPLAY_VERSION_MAX, "game version length");
    // A slot marked absent must carry no bytes, while a present slot may still be empty.
    for (int s = 0; s < REPLAY_SLOTS; s++)
        check(record.slot_bytes[s].size() <= REPLAY_SLOT_BYTES && (record.slot_present[s] || record.slot_bytes[s].empty()),
              "slot bytes");
    // The shift leaves only the bits at REPLAY_INPUT_BITS and above, so an input with any such bit
    // set fails. A run must also last at least one poll.
    for (const replay_input_run &run : record.inputs)
        check(run.polls > 0 && (run.input >> REPLAY_INPUT_BITS) == 0, "input run");
    // Starting at 1 lets lists of no or one entry pass. Two equal ticks are allowed here, whereas
    // the seconds below must strictly rise.
    for (size_t i = 1; i < record.ticks.size(); i++)
        check(!(record.ticks[i] < record.ticks[i - 1]), "ticks in order");
    for (size_t i = 1; i < record.seconds.size(); i++)
        check(record.seconds[i - 1].at < record.seconds[i].at, "seconds in order");
    check(record.seconds.size() <= REPLAY_MAX_SECONDS, "no more than a day of play");
    // One is added for the stretch after the last second mark. With 3 marks there are 4 stretches,
    // so the polls may reach 4 times REPLAY_SECOND_POLLS; with no marks the limit is that of a
    // single stretch.
    check(record.total_polls() <= (record.seconds.size() + 1) * REPLAY_SECOND_POLLS, "polls a second");
    check(record.frames <= (record.seconds.size() + 1) * REPLAY_SECOND_FRAMES, "frames a second");
    check(polls_before(record.end) == record.total_polls(), "end after the last poll");
    // The empty test must come first, since back() may not be called on an empty list. The end may
    // fall exactly on the last second, but not before it.
    check(record.seconds.empty() || !(record.end < record.seconds.back().at), "no second after the end");
    check(record.ticks.empty() || !(record.end < record.ticks.back()), "no tick after the end");
    check(record.ending != replay_ending::CUT || (!record.seconds.empty() && record.end == record.seconds.back().at),
          "a cut recording ends at its last second");

    replay_record again;
    // The second argument is a new record, so nothing left from the first reading can hide a field
    // that was not written out.
    check(decode_replay(encode_replay(record), again, fault), "written out, it is not read back");
    // Compares the two records and not their bytes, so an input may be laid out differently from
    // what encode_replay writes.
    check(same(record, again), "written out and read back, it is another recording");
    return 0;
}
