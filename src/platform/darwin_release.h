// What the version of Darwin, macOS's kernel, says the tool may do: a rule
// of macOS's alone, but a pure function of the version's text, so that every
// build compiles it and its tests hold it at its edges on every platform.
#pragma once

#include <string_view>

// Whether RELEASE, Darwin's version as the sysctl kern.osrelease gives it
// ("21.3.0" and the like), is at least MAJOR.MINOR; false for a text that
// does not start with two numbers and a dot between them.
bool darwin_at_least(std::string_view release, int major, int minor) noexcept;

// Whether Darwin of RELEASE keeps a thread's AVX-512 mask registers whole
// across a signal handler's return: from 21.3 (macOS 12.2) on. Before it,
// the registers may come back corrupted, so there the tool keeps to AVX2
// (doc/design.md).
bool darwin_keeps_avx512_state(std::string_view release) noexcept;
