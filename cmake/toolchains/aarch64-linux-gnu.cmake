# Linux on 64-bit Arm, run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(age_report_triple aarch64-linux-gnu)
set(age_report_qemu qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
