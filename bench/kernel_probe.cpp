// Each kernel's functions on their own, run once on a typical chunk (ages
// one per line), for counting the instructions they execute
// (bench/kernel_instructions.sh). KERNEL names the kernel. Exits with 0 when
// the chunk took the path of chunks of only digits and whitespace.
#include "age_report.h"
#include "kernels/kernels.h"

#include <cstdint>

extern "C" {

[[gnu::noipa]] void probe_classify(const char* chunk, chunk_masks* masks)
{
    *masks = KERNEL::classify(chunk);
}

[[gnu::noipa]] void probe_short_values(const char* chunk, short_integer_values* values)
{
    KERNEL::short_values(chunk, *values);
}

// A kernel whose values the scanner looks up has none.
[[gnu::noipa]] std::uint64_t probe_values_at_most(const short_integer_values* values)
{
    if constexpr (KERNEL::looks_values_up)
        return values != nullptr;
    else
        return KERNEL::values_at_most<oldest_age>(*values);
}

}

int main()
{
    // Three bytes before the chunk, as the reader always has them, then 64
    // bytes of ages from 0 to 100 one per line, as in the benchmark's files.
    static const char text[] = "\n\n\n54\n7\n100\n23\n8\n61\n99\n12\n45\n3\n77\n28\n90\n16\n5\n33"
                               "\n64\n81\n19\n42\n7\n86\n2\n57\n13\n68\n";
    static_assert(sizeof text - 1 >= 3 + chunk_size);
    chunk_masks masks;
    short_integer_values values;
    probe_classify(text + 3, &masks);
    probe_short_values(text + 3, &values);
    const std::uint64_t ages = probe_values_at_most(&values);
    return masks.only_digits_and_spaces && ages != 0 ? 0 : 1;
}
