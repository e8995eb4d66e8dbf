// age_report: reads the ages in ./ages.dat and reports how many there are and
// which one occurs most often.
#include "age_report.h"
#include "integer_tokens.h"
#include "per_processor.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

namespace {

constexpr const char* data_file_name = "ages.dat";
constexpr const char* cannot_open = "Failed to open ages.dat";
constexpr const char* cannot_read = "Failed to read ages.dat";

// Writes the message piece by piece, so that reporting a lack of memory needs none.
template <class... Pieces>
int fail(const Pieces&... pieces)
{
    (std::cerr << ... << pieces) << std::endl;
    return -1;
}

int fail_to_store(store_outcome outcome)
{
    if (outcome == store_outcome::out_of_memory)
        return fail(cannot_read, ": not enough memory");
    return fail(cannot_read, ": it holds more than ", max_age_capacity, " ages");
}

// The size of the data file when it is a regular file; nothing for a pipe or a
// device, whose end is wherever their writer or driver puts it.
std::optional<std::uint64_t> regular_file_size(const std::filesystem::file_status& kind)
{
    if (!std::filesystem::is_regular_file(kind))
        return std::nullopt;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(data_file_name, error);
    if (error)
        return std::nullopt;
    return size;
}

// Takes the reader's integers into the age buffer: one at a time through
// store_if_age, and a chunk's short ones at once when the buffer has room for
// them all. The buffer is the caller's; the sink only refers to it.
class age_sink {
public:
    age_sink(std::int32_t*& ages, std::int32_t& capacity, std::int32_t& count,
             store_outcome& failed_store) noexcept
        : ages_(ages), capacity_(capacity), count_(count), failed_store_(failed_store)
    {
    }

    // False, with the failure kept, when the buffer can take no more.
    bool operator()(std::int64_t value) const noexcept
    {
        const store_outcome outcome = store_if_age(ages_, capacity_, count_, value);
        const bool stored_or_dropped =
            outcome == store_outcome::stored || outcome == store_outcome::dropped;
        if (!stored_or_dropped)
            failed_store_ = outcome;
        return stored_or_dropped;
    }

    std::int32_t* short_integer_slots(std::ptrdiff_t wanted) const noexcept
    {
        return free_age_slots(ages_, capacity_, count_, wanted);
    }

    // What store_if_age keeps of the integers from 0 on.
    static constexpr std::int32_t largest_kept = oldest_age;

    void short_integers_written(const std::int32_t* end) const noexcept
    {
        count_ = static_cast<std::int32_t>(end - ages_);
    }

private:
    std::int32_t*& ages_;
    std::int32_t& capacity_;
    std::int32_t& count_;
    store_outcome& failed_store_;
};

bool write_report(std::ostream& out, std::int32_t count, std::optional<std::int32_t> age)
{
    out << "The file contained " << count << " ages. ";
    out << "The most frequently occurring age is "
        << (age ? std::to_string(*age) : std::string("none")) << "." << std::endl;
    return static_cast<bool>(out);
}

// Reads the file's integers into the buffer on Kernel. The reader stores into
// copies of the buffer's values, which the compiler can keep in registers, and
// they are handed back as soon as it is done.
template <class Kernel>
read_status read_ages(std::istream& file, std::optional<std::uint64_t> size, token_scanner& scanner,
                      std::int32_t*& ages, std::int32_t& capacity, std::int32_t& count,
                      store_outcome& failed_store)
{
    std::int32_t* held_ages = ages;
    std::int32_t held_capacity = capacity;
    std::int32_t held_count = count;
    const read_status status = read_integers<Kernel>(
        file, scanner, age_sink(held_ages, held_capacity, held_count, failed_store), size);
    ages = held_ages;
    capacity = held_capacity;
    count = held_count;
    return status;
}

// read_ages on each kernel the reader may run on, flattened, so that the
// reader and the store it calls for every integer become one loop in which the
// count and the array stay in registers.
AGE_REPORT_FLATTEN AGE_REPORT_PER_PROCESSOR read_status read_ages_on_build_kernel(
    std::istream& file, std::optional<std::uint64_t> size, token_scanner& scanner,
    std::int32_t*& ages, std::int32_t& capacity, std::int32_t& count, store_outcome& failed_store)
{
    return read_ages<build_kernel>(file, size, scanner, ages, capacity, count, failed_store);
}

#if AGE_REPORT_AVX2
AGE_REPORT_FLATTEN [[AGE_REPORT_AVX2_TARGET]] read_status read_ages_on_avx2(
    std::istream& file, std::optional<std::uint64_t> size, token_scanner& scanner,
    std::int32_t*& ages, std::int32_t& capacity, std::int32_t& count, store_outcome& failed_store)
{
    return read_ages<avx2_kernel>(file, size, scanner, ages, capacity, count, failed_store);
}
#endif

#if AGE_REPORT_AVX512
AGE_REPORT_FLATTEN [[AGE_REPORT_AVX512_TARGET]] read_status read_ages_on_avx512(
    std::istream& file, std::optional<std::uint64_t> size, token_scanner& scanner,
    std::int32_t*& ages, std::int32_t& capacity, std::int32_t& count, store_outcome& failed_store)
{
    return read_ages<avx512_kernel>(file, size, scanner, ages, capacity, count, failed_store);
}
#endif

// read_ages on the fastest kernel this processor runs.
read_status read_ages_on_best_kernel(std::istream& file, std::optional<std::uint64_t> size,
                                     token_scanner& scanner, std::int32_t*& ages,
                                     std::int32_t& capacity, std::int32_t& count,
                                     store_outcome& failed_store)
{
#if AGE_REPORT_AVX512
    if (avx512_kernel::runs_here())
        return read_ages_on_avx512(file, size, scanner, ages, capacity, count, failed_store);
#endif
#if AGE_REPORT_AVX2
    if (avx2_kernel::runs_here())
        return read_ages_on_avx2(file, size, scanner, ages, capacity, count, failed_store);
#endif
    return read_ages_on_build_kernel(file, size, scanner, ages, capacity, count, failed_store);
}

// Everything after the buffer exists. The buffer stays the caller's to release,
// whichever array the growth has left in `ages`.
int report_ages(std::int32_t*& ages, std::int32_t& capacity, std::int32_t& count)
{
    // Some standard libraries open a directory as a file and then read it as
    // empty, so a directory is refused here, the same on every one.
    std::error_code error;
    const std::filesystem::file_status kind = std::filesystem::status(data_file_name, error);
    if (std::filesystem::is_directory(kind))
        return fail(cannot_open);
    // Binary, so that every byte reaches the reader as it is on every system: in
    // text mode Windows would end the file at a byte 0x1A.
    std::ifstream file(data_file_name, std::ios::binary);
    if (!file)
        return fail(cannot_open);
    const std::optional<std::uint64_t> size = regular_file_size(kind);

    store_outcome failed_store = store_outcome::stored;
    token_scanner scanner;
    const read_status status =
        read_ages_on_best_kernel(file, size, scanner, ages, capacity, count, failed_store);
    file.close();

    switch (status) {
    case read_status::complete: break;
    case read_status::unreadable: return fail(cannot_open);
    case read_status::read_error: return fail(cannot_read);
    case read_status::not_an_integer:
        return fail(cannot_read, ": ", quote_token(scanner), " on line ", scanner.token_line,
                    " is not an integer");
    case read_status::stopped: return fail_to_store(failed_store);
    }

    sort_ages(ages, count);
    if (!write_report(std::cout, count, most_frequent_age(ages, count)))
        return fail("Failed to write the report");
    return 0;
}

}  // namespace

int main()
{
    std::int32_t capacity = initial_age_capacity;
    std::int32_t count = 0;
    std::int32_t* ages = allocate_age_array(initial_age_capacity);
    const int status = ages != nullptr ? report_ages(ages, capacity, count)
                                       : fail_to_store(store_outcome::out_of_memory);
    release_age_array(ages, capacity);
    return status;
}
