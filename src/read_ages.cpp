#include "read_ages.h"

#include <tuple>

namespace {

// read_ages_on the first of Kernel, Rest... that runs here. The list ends at
// the first kernel that runs on every processor: what follows it is never
// picked, so it is not built into the tool.
template <class Kernel, class... Rest>
read_status read_ages_on_first_that_runs(std::tuple<Kernel, Rest...>, std::istream& file,
                                         std::optional<std::uint64_t> size, token_scanner& scanner,
                                         std::int32_t*& ages, std::int32_t& capacity,
                                         std::int32_t& count, store_outcome& failed_store)
{
    if constexpr (!Kernel::on_every_processor) {
        if (!Kernel::runs_here())
            return read_ages_on_first_that_runs(std::tuple<Rest...>{}, file, size, scanner, ages,
                                                capacity, count, failed_store);
    }
    return read_ages_on<Kernel>(file, size, scanner, ages, capacity, count, failed_store);
}

}  // namespace

read_status read_ages(std::istream& file, std::optional<std::uint64_t> size, token_scanner& scanner,
                      std::int32_t*& ages, std::int32_t& capacity, std::int32_t& count,
                      store_outcome& failed_store)
{
    return read_ages_on_first_that_runs(available_kernels{}, file, size, scanner, ages, capacity,
                                        count, failed_store);
}
