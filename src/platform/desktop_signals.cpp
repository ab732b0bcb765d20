#include "platform/desktop_signals.h"

#include <allegro.h>

#include <csignal>

namespace {

const int LEAVE_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

// Set by the handler to the first signal that came, read by the game's
// thread; nothing else happens in the handler.
volatile std::sig_atomic_t signal_noted = 0;

extern "C" void note_signal(int sig)
{
    if (!signal_noted)
        signal_noted = sig;
}

bool ignored(int sig)
{
    struct sigaction current = {};
    return sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void put_noting_handlers(const bool was_ignored[3])
{
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    // Reads and waits in the library's threads carry on; the game's own rest
    // returns at its time and then sees the note.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; i++) {
        action.sa_handler = was_ignored[i] ? SIG_IGN : note_signal;
        sigaction(LEAVE_SIGNALS[i], &action, nullptr);
    }
}

} // namespace

bool start_allegro_noting_leave_signals()
{
    bool was_ignored[3];
    for (int i = 0; i < 3; i++)
        was_ignored[i] = ignored(LEAVE_SIGNALS[i]);
    if (allegro_init() != 0)
        return false;
    put_noting_handlers(was_ignored);
    return true;
}

void note_leave_signals()
{
    bool was_ignored[3];
    for (int i = 0; i < 3; i++)
        was_ignored[i] = ignored(LEAVE_SIGNALS[i]);
    put_noting_handlers(was_ignored);
}

bool leave_signal_received()
{
    return signal_noted != 0;
}

int leave_signal_number()
{
    return signal_noted;
}
