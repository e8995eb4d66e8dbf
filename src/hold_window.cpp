/*
 * Keeps the decision a pure function of the console's facts, apart from the step that queries and
 * waits.
 */
#include "hold_window.h"

bool window_closes_with_run(const console_facts& console) noexcept
{
    return console.processes == 1 && console.input_is_console && console.output_is_console &&
           console.error_is_console;
}

void hold_window_until_read() noexcept
{
    if (window_closes_with_run(this_console()))
        wait_for_enter_on_console(press_enter_line);
}
