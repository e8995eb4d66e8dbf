#!/usr/bin/env bash
# Builds and runs every test twice: with g++ (and the end-to-end table again
# under valgrind's memcheck), then with clang++ under AddressSanitizer and
# UndefinedBehaviorSanitizer, which also runs the reader under libFuzzer on
# 200,000 inputs; then holds the tool's speed to its instruction and
# page-fault budgets (bench/instruction_budgets.sh), so that a change that
# passes here has passed every check of its code but the other platforms.
# Installs with apt-get first what the builds need and the machine lacks.
# Each build and each test run takes every processor (AGE_REPORT_JOBS sets
# how many jobs instead).
#
#   bash scripts/test.sh
#   bash scripts/test.sh --print-packages   what it would install, and nothing else
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
source scripts/jobs.sh

need_packages "${build_packages[@]}" libgtest-dev valgrind clang libclang-rt-dev "${budget_packages[@]}"
installs_done
cmake --workflow --preset test
cmake --workflow --preset test-sanitize
echo "=== The instruction and page-fault budgets (bash bench/instruction_budgets.sh)"
bash bench/instruction_budgets.sh
