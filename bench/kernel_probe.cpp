// Each kernel's two functions on their own, for counting their instructions in
// the compiled code (bench/kernel_instructions.sh). KERNEL names the kernel.
#include "kernels/kernels.h"

extern "C" {

void probe_classify(const char* chunk, chunk_masks* masks)
{
    *masks = KERNEL::classify(chunk);
}

void probe_short_values(const char* chunk, short_integer_values* values)
{
    KERNEL::short_values(chunk, *values);
}

}
