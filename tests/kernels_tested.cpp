// Writes to the file it is given, one per line, the kernels of this build whose
// tests run on this processor: those that the kernel tests and the reader's
// tests do not skip, as they run each kernel where runs_here says it runs. CI
// gathers the files of every row to show on which rows each kernel was tested
// (.ci/kernel-rows).
#include "kernels/kernels.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>
#include <type_traits>

namespace {

// The name the file gives a kernel: with "(emulated)" where the build has the
// AVX-512 kernel over the tests' portable intrinsics.
template <class Kernel>
std::string tested_name()
{
#if defined(AGE_REPORT_AVX512_EMULATION)
    if constexpr (std::is_same_v<Kernel, avx512_kernel>)
        return std::string(Kernel::name) + " (emulated)";
#endif
    return Kernel::name;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return EXIT_FAILURE;
    // Binary, so that a Windows build writes line feeds as every other does:
    // in text mode it would end each name with a carriage return, and CI
    // would take the name for another kernel's.
    std::ofstream out(argv[1], std::ios::binary);
    std::apply(
        [&](auto... kernels) {
            ((runs_here<decltype(kernels)>() ? void(out << tested_name<decltype(kernels)>() << '\n')
                                             : void()),
             ...);
        },
        available_kernels{});
    out.flush();
    return out ? EXIT_SUCCESS : EXIT_FAILURE;
}
