# Installs the build into PREFIX and checks that every file in EXPECTED (paths
# under PREFIX) arrives, and that the installed TOOL runs on the example file
# (through LAUNCHER, an emulator, when it is not built for this machine).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file IN LISTS EXPECTED)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "${file} is missing after install")
  endif()
endforeach()
separate_arguments(launcher UNIX_COMMAND "${LAUNCHER}")
execute_process(COMMAND ${launcher} "${PREFIX}/${TOOL}" WORKING_DIRECTORY "${EXAMPLES_DIR}"
  RESULT_VARIABLE result OUTPUT_VARIABLE report)
if(NOT result EQUAL 0 OR NOT report MATCHES "^The file contained [0-9]+ ages\\. ")
  message(FATAL_ERROR "the installed age_report did not report on the example: ${result} ${report}")
endif()
