// The console a run writes to, where the system may make one for a program
// alone: Windows, when a console program is started from Explorer, gives it a
// console window of its own, which closes the moment it exits.
#pragma once

// What the console of this run is, as Windows tells it.
struct console_facts {
    // The processes attached to the console, this one included: 1 when the
    // console was made for this run alone, more when it is a shell's, 0
    // without a console.
    unsigned processes = 0;
    // Whether each standard stream is the console itself, not a file, a pipe
    // or another device.
    bool input_is_console = false;
    bool output_is_console = false;
    bool error_is_console = false;
};

// The facts of this run's console; on a system that never makes a console for
// a program alone, the facts of no console.
console_facts this_console() noexcept;

// Writes `line` to the console itself, past any redirection of the standard
// streams, and waits until Enter is pressed there or the console's input
// ends. Does nothing where there is no console to open.
void wait_for_enter_on_console(const char* line) noexcept;
