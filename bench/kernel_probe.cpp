// What the reader does for one typical chunk (ages one per line) on its own,
// for counting the instructions executed (bench/kernel_instructions.sh):
// classifying the chunk, as the scanner does in a file of one integer per
// line and as the kernel's classify does for any whitespace, and taking the
// chunk's ages into a buffer, which is the kernel's short_values and
// values_at_most and the scanner's stores, or the scanner's look-ups and
// stores for a kernel whose values it looks up.
// Each probe is flattened, so that every instruction it executes lies within
// it, as the tool's reader is flattened into one loop.
// KERNEL names the kernel (the build's own by default); PROBE_TARGET, when
// defined, is the target attribute of a kernel whose functions inline only
// into code compiled for its instructions, as the tool's reader for that
// kernel is. Exits with 0 when the chunk took the path of chunks of only
// digits and whitespace and every age was stored.
#include "age_report.h"
#include "kernels/kernels.h"
#include "reader/block_reader.h"

#include <cstddef>
#include <cstdint>

// The build's own kernel when none is named, so that the file also compiles on
// its own, as the static analyser compiles it.
#ifndef KERNEL
#define KERNEL build_kernel
#endif

#ifdef PROBE_TARGET
#define PROBE [[gnu::noipa, gnu::flatten, PROBE_TARGET]]
#else
#define PROBE [[gnu::noipa, gnu::flatten]]
#endif

namespace {

// Room for a chunk's ages, as the tool's buffer offers it.
struct probe_sink {
    static constexpr std::int32_t largest_kept = oldest_age;
    std::int32_t slots[chunk_size];
    std::ptrdiff_t count = 0;

    bool operator()(std::int64_t) const { return false; }
    std::int32_t* short_integer_slots(std::ptrdiff_t) { return slots; }
    void short_integers_written(const std::int32_t* end) { count = end - slots; }
};

}  // namespace

extern "C" {

// As the scanner classifies a chunk of a file of one integer per line.
PROBE void probe_classify_lines(const char* chunk, chunk_masks* masks)
{
    bool lines_first = true;
    *masks = reader_detail::classify_chunk<KERNEL>(chunk, lines_first);
}

// As it classifies the same chunk once other whitespace has turned up.
PROBE void probe_classify(const char* chunk, chunk_masks* masks)
{
    *masks = KERNEL::classify(chunk);
}

PROBE void probe_store(const char* chunk, std::uint64_t spaces, probe_sink* sink)
{
    reader_detail::deliver_short_integers<KERNEL>(chunk, spaces, 0, *sink);
}
}

int main()
{
    // Three bytes before the chunk, as the reader always has them, then 64
    // bytes of ages one per line, as in the benchmark's files, with none of
    // three digits, as in four chunks out of five there: 23 of them end in
    // the chunk.
    static const char text[] = "\n\n\n54\n7\n10\n23\n8\n61\n99\n12\n45\n3\n77\n28\n90\n16\n5\n33"
                               "\n64\n81\n19\n42\n7\n86\n2\n57\n13\n68\n";
    static_assert(sizeof text - 1 >= 3 + chunk_size);
    chunk_masks lines;
    chunk_masks masks;
    probe_sink sink;
    probe_classify_lines(text + 3, &lines);
    probe_classify(text + 3, &masks);
    probe_store(text + 3, masks.spaces, &sink);
    const bool same = lines.spaces == masks.spaces && lines.line_feeds == masks.line_feeds;
    return same && masks.only_digits_and_spaces && sink.count == 23 ? 0 : 1;
}
