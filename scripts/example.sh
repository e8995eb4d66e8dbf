#!/usr/bin/env bash
# Builds the tool (build/release/age_report) and runs it on examples/ages.dat,
# after installing with apt-get what the build needs and the machine lacks.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
source scripts/jobs.sh

need_packages "${build_packages[@]}"
cmake --workflow --preset release
cd examples
../build/release/age_report
