// Processors whose kernels all run on every processor of their kind: nothing
// to ask.
#include "processor_features.h"

const processor_features& this_processor() noexcept
{
    static const processor_features none;
    return none;
}
