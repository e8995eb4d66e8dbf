// A report that stays on the screen: when a run has a console window of its
// own, as a double-click in Windows Explorer gives it, the window would close
// with the run, before anyone could read the report or the message. Such a run
// asks for Enter first; every other run ends as it would without this.
#pragma once

#include "platform/console.h"

// What the window says while it waits.
inline constexpr const char* press_enter_line = "Press Enter to close this window.";

// Whether a run with `console` would close its window with the report unread:
// the console is this run's alone and every standard stream is on it. A
// shell's console, any stream redirected or piped, or no console: never.
bool window_closes_with_run(const console_facts& console) noexcept;

// Waits for Enter on the console when window_closes_with_run says so for this
// run's console; otherwise returns at once and writes nothing.
void hold_window_until_read() noexcept;
