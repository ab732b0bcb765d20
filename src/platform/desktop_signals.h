#pragma once
// Ending the game from outside: SIGTERM (a shutdown, kill), SIGINT (Ctrl+C in
// the terminal it was started from) and SIGHUP (that terminal closed) are taken
// like the window's close button. The handler only notes the signal; the
// desktop back end sees the note at its next rest, poll or frame and leaves
// the game as "Ende" does.

// Starts Allegro (allegro_init; false when it cannot start) and then puts the
// noting handler on the three signals. Allegro puts its own on some of them
// (it shuts the library down from inside the handler, which aborts while
// music plays), so ours must come after it. A signal the game was started
// ignoring (nohup ignores SIGHUP) stays ignored.
bool start_allegro_noting_leave_signals();

// Puts the noting handler on the three signals without starting Allegro (a
// headless replay); a signal the game was started ignoring stays ignored.
void note_leave_signals();

// True once one of the three signals has come.
bool leave_signal_received();
// The first of them that came (SIGTERM, SIGINT, SIGHUP), 0 while none did.
int leave_signal_number();
