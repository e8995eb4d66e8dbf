// age_report: reads the ages in ./ages.dat and reports how many there are and
// which one occurs most often.
#include "age_report.h"
#include "integer_tokens.h"

#include <fstream>
#include <iostream>
#include <new>
#include <string>

namespace {

constexpr const char* data_file_name = "ages.dat";

int fail(const std::string& message)
{
    std::cerr << message << std::endl;
    return -1;
}

std::string read_failure(const std::string& reason)
{
    return std::string("Failed to read ") + data_file_name + ": " + reason;
}

bool write_report(std::ostream& out, std::int32_t count, std::optional<std::int32_t> age)
{
    out << "The file contained " << count << " ages. ";
    out << "The most frequently occurring age is "
        << (age ? std::to_string(*age) : std::string("none")) << "." << std::endl;
    return static_cast<bool>(out);
}

// Everything after the buffer exists; the buffer itself stays the caller's to
// release, whichever array the growth left in `ages`.
int report_ages(std::int32_t*& ages, std::int32_t& capacity, std::int32_t& count)
{
    std::ifstream file(data_file_name);
    if (!file)
        return fail(std::string("Failed to open ") + data_file_name);

    store_outcome failed_store = store_outcome::stored;
    token_scanner scanner;
    const read_status status = read_integers(file, scanner, [&](std::int64_t value) {
        const store_outcome outcome = store_if_age(ages, capacity, count, value);
        if (outcome == store_outcome::buffer_at_limit || outcome == store_outcome::out_of_memory) {
            failed_store = outcome;
            return false;
        }
        return true;
    });
    file.close();

    switch (status) {
    case read_status::complete: break;
    case read_status::unreadable: return fail(std::string("Failed to open ") + data_file_name);
    case read_status::read_error: return fail(std::string("Failed to read ") + data_file_name);
    case read_status::not_an_integer:
        return fail(read_failure(quote_token(scanner) + " on line " +
                                 std::to_string(scanner.token_line) + " is not an integer"));
    case read_status::stopped:
        return fail(read_failure(failed_store == store_outcome::out_of_memory
                                     ? "not enough memory"
                                     : "it holds more than " + std::to_string(max_age_capacity) +
                                           " ages"));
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
    std::int32_t* ages = new (std::nothrow) std::int32_t[initial_age_capacity];
    const int status = ages != nullptr ? report_ages(ages, capacity, count)
                                       : fail(read_failure("not enough memory"));
    delete[] ages;
    return status;
}
