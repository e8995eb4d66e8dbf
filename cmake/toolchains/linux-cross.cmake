# Shared part of the Linux cross builds: Debian's cross g++ for TRIPLE, its
# libraries under /usr/TRIPLE, and qemu-user to run what it builds, where it is
# installed: the tests need it (tests/CMakeLists.txt), a release build does not.
# Set age_report_triple and age_report_qemu before including this file.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${age_report_triple}-gcc)
set(CMAKE_CXX_COMPILER ${age_report_triple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${age_report_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(age_report_qemu_path ${age_report_qemu} NO_CMAKE_FIND_ROOT_PATH)
# The loader and the libraries both from the cross compiler's copies: with
# only -L, the loader would read this machine's /etc/ld.so.cache, which lists
# the libraries of that machine that dpkg installs (for the release's packages)
# in another version, and a loader of one version with a C library of another
# breaks the stack protector's canary.
if(age_report_qemu_path)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${age_report_qemu_path} -L /usr/${age_report_triple}
    -E LD_LIBRARY_PATH=/usr/${age_report_triple}/lib)
endif()
