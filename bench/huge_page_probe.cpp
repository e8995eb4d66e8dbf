// Whether the machine gives a program the transparent huge pages it asks for,
// at this moment: the control of the page-fault budget
// (bench/instruction_budgets.sh). It asks as the tool asks, by madvise on a
// range aligned to a huge page, but with code of its own, so that a tool that
// stopped asking still finds the machine able to give. Touches 64 MiB a page
// at a time and prints the minor page faults that took: about 32 where huge
// pages came, 16,384 where none did.
#include <sys/mman.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstdlib>
#include <iostream>

int main()
{
    constexpr std::size_t huge_page = std::size_t{1} << 21;
    constexpr std::size_t bytes = std::size_t{64} << 20;
    constexpr std::size_t small_page = 4096;
    void* const memory = std::aligned_alloc(huge_page, bytes);
    if (memory == nullptr || madvise(memory, bytes, MADV_HUGEPAGE) != 0) {
        std::free(memory);
        std::cerr << "huge_page_probe: could not ask for huge pages\n";
        return 1;
    }
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    auto* const bytes_of = static_cast<volatile char*>(memory);
    for (std::size_t offset = 0; offset < bytes; offset += small_page)
        bytes_of[offset] = 1;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    std::free(memory);
    std::cout << after.ru_minflt - before.ru_minflt << '\n';
    return std::cout ? 0 : 1;
}
