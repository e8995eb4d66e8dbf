# Sourced by the scripts that build or test: how many jobs each build, test run
# and analysis takes at once. Every processor of the machine, unless
# AGE_REPORT_JOBS says otherwise (CI sets it for the steps it runs side by
# side, .ci/steps.sh). CMake's builds and CTest's runs read the two variables
# exported here; the scripts use $jobs for their own parallel work.
jobs=${AGE_REPORT_JOBS:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs
