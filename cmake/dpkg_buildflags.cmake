# Debian's build flags with every hardening feature on, as Debian builds its own
# packages (debian/rules): -fstack-protector-strong, -D_FORTIFY_SOURCE=2,
# full RELRO with -z now, and the source path mapped out of the binary. Applied
# to every target through age_report_settings, so that the release build is
# hardened like the packages. Debian's compilers build PIE by default.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(FATAL_ERROR "AGE_REPORT_DPKG_BUILDFLAGS needs dpkg-buildflags (Debian's dpkg-dev)")
endif()

# A cross build asks for the flags of the machine it builds for, which Debian
# names by the compiler's GNU triple.
set(host_arch_setting)
if(CMAKE_CROSSCOMPILING)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
    OUTPUT_VARIABLE triple OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND dpkg-architecture -t ${triple} -qDEB_HOST_ARCH
    OUTPUT_VARIABLE host_arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
  # CC too, which dpkg checks against the machine named.
  set(host_arch_setting DEB_HOST_ARCH=${host_arch} CC=${CMAKE_CXX_COMPILER})
endif()

function(age_report_dpkg_flags kind out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${host_arch_setting}
      ${DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # The build type sets the optimisation level, as it does for the packages,
  # where CMake's flags for it follow these.
  list(FILTER flags EXCLUDE REGEX "^-O")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

age_report_dpkg_flags(CPPFLAGS cpp_flags)
age_report_dpkg_flags(CXXFLAGS cxx_flags)
age_report_dpkg_flags(LDFLAGS ld_flags)
target_compile_options(age_report_settings INTERFACE ${cpp_flags} ${cxx_flags})
target_link_options(age_report_settings INTERFACE ${ld_flags})
# Control-flow protection on x86, which Debian 12's dpkg-buildflags does not
# yet give; debian/rules adds it to the packages too.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i[3-6]86)$")
  target_compile_options(age_report_settings INTERFACE -fcf-protection)
endif()
