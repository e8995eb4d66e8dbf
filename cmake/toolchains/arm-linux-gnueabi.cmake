# Linux on 32-bit Arm with soft floating point (Debian's armel: ARMv5TE and
# later, which the Raspberry Pi Zero and 1 and their ARMv6 are), run under
# qemu-user.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(age_report_triple arm-linux-gnueabi)
set(age_report_qemu qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
