# The warnings every target is built with, by GCC and Clang alike; the code is
# clean under all of them, and AGE_REPORT_WERROR keeps it so. The end-to-end
# driver's own project (tests/e2e/) takes the same list.
set(age_report_warnings -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
