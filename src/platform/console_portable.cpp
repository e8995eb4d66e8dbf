// The console where no system makes one for a program alone: whatever runs
// the program keeps its terminal open after it, so there is never a window
// to hold.
#include "console.h"

console_facts this_console() noexcept { return {}; }

void wait_for_enter_on_console(const char*) noexcept {}
