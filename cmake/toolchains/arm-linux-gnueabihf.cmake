# Linux on 32-bit Arm with hardware floating point (Debian's armhf: ARMv7, no
# NEON promised), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(age_report_triple arm-linux-gnueabihf)
set(age_report_qemu qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
