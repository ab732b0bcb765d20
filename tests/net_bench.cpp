// The online duel's measurements, outside the tests (they take minutes):
//   cmake --build build --target net_bench && build/tests/net_bench [latency|matches|all]
// latency: at 0, 50, 100 and 200 ms round trip, a Techno fight at 60 frames
//   a second on both sides, the host's pilot stopping now and then and
//   pressing a way: the frames and milliseconds from the press to its ship's
//   first move (a local game: 1 frame), the rollbacks a second, the frames
//   re-run a frame, the polls that waited, and the processor time, for input
//   delays 0 and 1.
// matches: 20 Techno matches of two computer pilots through 100 ms +-20 ms
//   with 5 % loss each way, ten pairs at a time: the digests at every fight's
//   end must agree, and no match may end in a desync.

#include "net_peer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace {

double mean(const std::vector<double> &v)
{
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

void latency()
{
    std::printf("round trip  delay  felt latency (frames: mean max; ms: mean)  rollbacks/s  re-run/frame  "
                "waits  CPU s/1000 frames\n");
    for (int delay : {0, 1})
        for (int rtt : {0, 50, 100, 200}) {
            peer_plan plan;
            plan.mode = 3;
            plan.arena = 1;
            plan.seed = static_cast<unsigned>(rtt + 1);
            plan.input_delay = delay;
            plan.realtime = true;
            plan.probe = true;
            plan.leave_after = 1800;   // 30 s of fight
            relay_faults faults;
            faults.delay_ms = rtt / 2;
            faults.seed = static_cast<uint32_t>(rtt + 7);
            const pair_result r = run_peer_pair(plan, faults, 120000);
            const peer_result &h = r.host;
            const double seconds = static_cast<double>(h.fight_frames) / 60.0;
            std::printf("%6d ms  %5d  %6.2f %5.0f  %7.1f ms            %8.2f  %12.2f  %5llu  %8.3f   %s\n", rtt, delay,
                        mean(h.latency_frames),
                        h.latency_frames.empty() ? 0.0 : *std::max_element(h.latency_frames.begin(), h.latency_frames.end()),
                        mean(h.latency_ms), seconds > 0 ? static_cast<double>(h.rollbacks) / seconds : 0.0,
                        h.fight_frames ? static_cast<double>(h.frames_rerun) / static_cast<double>(h.fight_frames) : 0.0,
                        static_cast<unsigned long long>(h.waits),
                        h.frames ? 1000.0 * h.cpu_seconds / static_cast<double>(h.frames + h.frames_rerun) : 0.0,
                        r.in_time ? "" : "(not in time)");
            std::fflush(stdout);
        }
}

// One match in a process of its own; its line in `path`.
void one_match(int index, const std::string &path)
{
    peer_plan plan;
    plan.mode = 3;
    plan.arena = 1 + index % 3;
    plan.seed = static_cast<unsigned>(100 + index);
    plan.input_delay = 1;
    plan.realtime = true;
    relay_faults faults;
    faults.delay_ms = 40;
    faults.jitter_ms = 20;   // 100 ms +-20 round trip
    faults.loss = 0.05;
    faults.seed = static_cast<uint32_t>(1000 + index);
    const pair_result r = run_peer_pair(plan, faults, 900000);
    const bool same = r.host.finished && r.join.finished && !r.host.fight_ends.empty() &&
                      r.host.fight_ends == r.join.fight_ends;
    const bool desync = r.host.line.find("differ") != std::string::npos || r.join.line.find("differ") != std::string::npos;
    std::ofstream out(path);
    out << index << " arena " << plan.arena << ": " << (same ? "same digests" : "DIGESTS DIFFER") << ", "
        << (desync ? "DESYNC" : "no desync") << ", " << r.host.fight_ends.size() << " fights, " << r.host.fight_frames
        << " fight frames, " << r.host.rollbacks << "/" << r.join.rollbacks << " rollbacks, deepest "
        << std::max(r.host.deepest, r.join.deepest) << ", relay lost " << r.relay_lost << " of "
        << r.relay_passed + r.relay_lost << (r.in_time ? "" : ", NOT IN TIME") << "; " << r.host.line << "\n";
}

void matches()
{
    constexpr int MATCHES = 20, AT_ONCE = 10;
    char folder[] = "/tmp/veltrano-net-bench-XXXXXX";
    if (!mkdtemp(folder))
        return;
    int same = 0, desyncs = 0;
    for (int first = 0; first < MATCHES; first += AT_ONCE) {
        std::vector<pid_t> children;
        for (int i = first; i < first + AT_ONCE && i < MATCHES; i++) {
            std::fflush(nullptr);
            const pid_t child = fork();
            if (child == 0) {
                one_match(i, std::string(folder) + "/" + std::to_string(i));
                _exit(0);
            }
            children.push_back(child);
        }
        for (pid_t c : children)
            waitpid(c, nullptr, 0);
        for (int i = first; i < first + AT_ONCE && i < MATCHES; i++) {
            std::ifstream in(std::string(folder) + "/" + std::to_string(i));
            std::string line;
            std::getline(in, line);
            std::printf("%s\n", line.c_str());
            same += line.find("same digests") != std::string::npos;
            desyncs += line.find("DESYNC") != std::string::npos;
        }
        std::fflush(stdout);
    }
    std::printf("%d of %d matches with the same digests on both sides, %d desyncs\n", same, MATCHES, desyncs);
    std::system((std::string("rm -rf ") + folder).c_str());
}

} // namespace

int main(int argc, char **argv)
{
    const std::string what = argc > 1 ? argv[1] : "all";
    if (what == "latency" || what == "all")
        latency();
    if (what == "matches" || what == "all")
        matches();
    return 0;
}
