# Linux on 64-bit RISC-V (RV64GC), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(age_report_triple riscv64-linux-gnu)
set(age_report_qemu qemu-riscv64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
