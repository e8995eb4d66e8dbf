# Linux on 32-bit x86 (Debian's i386: i686, no SSE2 promised), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(age_report_triple i686-linux-gnu)
set(age_report_qemu qemu-i386-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
