# Installs the build into PREFIX and checks that the tool and its manual page
# arrive under the default directories, and that the installed tool runs
# (through LAUNCHER, an emulator, when it is not built for this machine).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
if(NOT EXISTS "${PREFIX}/share/man/man1/age_report.1")
  message(FATAL_ERROR "the manual page is missing after install")
endif()
separate_arguments(launcher UNIX_COMMAND "${LAUNCHER}")
execute_process(COMMAND ${launcher} "${PREFIX}/bin/${TOOL_NAME}" WORKING_DIRECTORY "${EXAMPLES_DIR}"
  RESULT_VARIABLE result OUTPUT_VARIABLE report)
if(NOT result EQUAL 0 OR NOT report MATCHES "^The file contained [0-9]+ ages\\. ")
  message(FATAL_ERROR "the installed age_report did not report on the example: ${result} ${report}")
endif()
