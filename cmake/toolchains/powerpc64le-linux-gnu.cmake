# Linux on 64-bit POWER, little-endian (Debian's ppc64el: POWER8 and later),
# run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(age_report_triple powerpc64le-linux-gnu)
set(age_report_qemu qemu-ppc64le-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
