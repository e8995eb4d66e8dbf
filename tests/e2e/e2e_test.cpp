// Runs the built age_report as a user would: in a fresh temporary directory
// holding a real ages.dat, with standard output, standard error and the exit
// status checked exactly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ages.dat as a regular file, none, a directory, or a symbolic link to a file
// of the system.
enum class data_file { regular, missing, directory, link };
enum class stdout_target { captured, dev_full, closed };

struct run_result {
    std::string out;
    std::string err;
    int status;
};

// The environment variable's value, or nothing when it is unset or empty.
std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

// The tool under test: AGE_REPORT_TOOL, or the one built beside these tests.
std::string tool_path()
{
#if defined(AGE_REPORT_PATH)
    return environment("AGE_REPORT_TOOL").value_or(AGE_REPORT_PATH);
#else
    const std::optional<std::string> tool = environment("AGE_REPORT_TOOL");
    if (!tool)
        throw std::runtime_error("set AGE_REPORT_TOOL to the tool to test");
    return *tool;
#endif
}

// The command that starts the tool: the tool itself, or the tool behind the
// launcher named in AGE_REPORT_LAUNCHER (a memory checker or an emulator, say).
std::vector<std::string> tool_command()
{
    std::vector<std::string> command;
    if (const std::optional<std::string> launcher = environment("AGE_REPORT_LAUNCHER")) {
        std::istringstream words(*launcher);
        for (std::string word; words >> word;)
            command.push_back(word);
    }
    command.push_back(tool_path());
    return command;
}

// Text as the tool writes it: with the line ends of the system it was built
// for, which AGE_REPORT_LINE_END=crlf says are a carriage return and a line feed.
std::string with_line_ends(const std::string& text)
{
    if (environment("AGE_REPORT_LINE_END") != "crlf")
        return text;
    std::string converted;
    for (char c : text) {
        if (c == '\n')
            converted += '\r';
        converted += c;
    }
    return converted;
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class temporary_directory {
public:
    temporary_directory()
    {
        std::string pattern = (fs::temp_directory_path() / "age_report_e2e.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~temporary_directory() { fs::remove_all(path_); }
    temporary_directory(const temporary_directory&) = delete;
    temporary_directory& operator=(const temporary_directory&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct run_options {
    data_file kind = data_file::regular;
    std::string ages_dat;  // the content, or for a link its target
    stdout_target out = stdout_target::captured;
    std::vector<std::string> arguments;
    rlim_t address_space_limit = RLIM_INFINITY;
};

// Opens `path` for writing as descriptor `fd`, in the child about to start the tool.
bool redirect(const char* path, int fd)
{
    const int opened = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (opened < 0 || opened == fd)
        return opened == fd;
    const bool moved = dup2(opened, fd) >= 0;
    close(opened);
    return moved;
}

// Runs ARGV in WORK, its output to OUT_PATH and ERR_PATH as OPTIONS say, and
// collects what it printed and its exit status (128 + the signal when a
// signal ended it).
run_result run_in(const fs::path& work, const std::vector<char*>& argv, const run_options& options,
                  const fs::path& out_path, const fs::path& err_path)
{
    const pid_t child = fork();
    if (child == 0) {
        // A step that fails here ends the child with 127, which no case expects.
        const char* out_target =
            options.out == stdout_target::dev_full ? "/dev/full" : out_path.c_str();
        bool ready = redirect(err_path.c_str(), STDERR_FILENO);
        if (options.out == stdout_target::closed)
            ready = ready && close(STDOUT_FILENO) == 0;
        else
            ready = ready && redirect(out_target, STDOUT_FILENO);
        if (options.address_space_limit != RLIM_INFINITY) {
            const rlimit limit{options.address_space_limit, options.address_space_limit};
            ready = ready && setrlimit(RLIMIT_AS, &limit) == 0;
        }
        if (ready && chdir(work.c_str()) == 0)
            execv(argv[0], argv.data());
        _exit(127);
    }
    if (child < 0)
        throw std::runtime_error("fork failed");
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    const int status =
        WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return {read_file(out_path), read_file(err_path), status};
}

// Whether the tool runs under Wine (AGE_REPORT_LAUNCHER names it).
bool launched_by_wine()
{
    const std::optional<std::string> launcher = environment("AGE_REPORT_LAUNCHER");
    return launcher && launcher->find("wine") != std::string::npos;
}

// Sets up a fresh directory as `options` say, runs the tool in it and collects
// what it printed and its exit status (128 + the signal when a signal ended it).
run_result run_age_report(const run_options& options)
{
    temporary_directory scratch;
    const fs::path work = scratch.path() / "work";
    fs::create_directory(work);
    if (options.kind == data_file::regular)
        std::ofstream(work / "ages.dat", std::ios::binary) << options.ages_dat;
    if (options.kind == data_file::directory)
        fs::create_directory(work / "ages.dat");
    if (options.kind == data_file::link)
        fs::create_symlink(options.ages_dat, work / "ages.dat");
    const fs::path out_path = scratch.path() / "stdout";
    const fs::path err_path = scratch.path() / "stderr";

    std::vector<std::string> command = tool_command();
    command.insert(command.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (auto& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    run_result result = run_in(work, argv, options, out_path, err_path);
    // Exit status 1 with nothing printed is no answer of the tool's: it exits
    // with 0 or -1, and says why on every failure. Under Wine a run gave it
    // once in a dozen runs of CI on a busy machine, a start of the program
    // that failed before the tool ran: such a run is made once more, and the
    // second's answer stands, so a tool that did answer so still fails.
    if (result.status == 1 && result.out.empty() && result.err.empty() && launched_by_wine()) {
        std::cerr << "under Wine, age_report gave exit status 1 and printed nothing, which the "
                     "tool never does: run once more\n";
        result = run_in(work, argv, options, out_path, err_path);
    }
    return result;
}

std::string report(int count, const std::string& age)
{
    return "The file contained " + std::to_string(count) +
           " ages. The most frequently occurring age is " + age + ".\n";
}

std::string thousand_ages()
{
    // 0 to 110 nine times each, and one more 57: the buffer grows to 1024.
    std::string text;
    for (int i = 0; i < 999; ++i)
        text += std::to_string(i % 111) + (i % 10 == 9 ? "\n" : " ");
    return text + "57\n";
}

constexpr int failed = 255;  // -1 as the shell sees it

struct e2e_case {
    const char* name;
    run_options options;
    std::string expected_out;
    std::string expected_err;
    int expected_status;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const e2e_case& c, std::ostream* out) { *out << c.name; }

// Runs the case and checks standard output, standard error and the exit status.
void expect_exactly(const e2e_case& c)
{
    const run_result result = run_age_report(c.options);
    EXPECT_EQ(result.out, with_line_ends(c.expected_out));
    EXPECT_EQ(result.err, with_line_ends(c.expected_err));
    EXPECT_EQ(result.status, c.expected_status);
}

class AgeReport : public testing::TestWithParam<e2e_case> {};

TEST_P(AgeReport, PrintsExactlyWhatIsExpected) { expect_exactly(GetParam()); }

run_options file(std::string content)
{
    run_options options;
    options.ages_dat = std::move(content);
    return options;
}

run_options no_file(data_file kind)
{
    run_options options;
    options.kind = kind;
    return options;
}

run_options with_arguments(run_options options, std::vector<std::string> arguments)
{
    options.arguments = std::move(arguments);
    return options;
}

run_options with_stdout(run_options options, stdout_target target)
{
    options.out = target;
    return options;
}

const std::string forty_a(40, 'a');
const std::string bom = "\xEF\xBB\xBF";  // a UTF-8 byte order mark

// The bytes whose values are `values`.
std::string bytes_of(std::initializer_list<unsigned char> values)
{
    std::string bytes;
    for (const unsigned char value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

// `"20 30 30 40" > ages.dat` in Windows PowerShell 5.1: UTF-16 little-endian
// after its byte order mark, with a carriage return and a line feed.
const std::string powershell_file =
    bytes_of({0xFF, 0xFE, 0x32, 0x00, 0x30, 0x00, 0x20, 0x00, 0x33, 0x00, 0x30, 0x00, 0x20, 0x00,
              0x33, 0x00, 0x30, 0x00, 0x20, 0x00, 0x34, 0x00, 0x30, 0x00, 0x0D, 0x00, 0x0A, 0x00});
// The same text in UTF-16 big-endian.
const std::string powershell_file_big_endian =
    bytes_of({0xFE, 0xFF, 0x00, 0x32, 0x00, 0x30, 0x00, 0x20, 0x00, 0x33, 0x00, 0x30, 0x00, 0x20,
              0x00, 0x33, 0x00, 0x30, 0x00, 0x20, 0x00, 0x34, 0x00, 0x30, 0x00, 0x0D, 0x00, 0x0A});

// The code units `units` in UTF-16 little-endian, after its byte order mark
// unless `with_mark` is false.
std::string utf16le(std::u16string_view units, bool with_mark = true)
{
    std::string bytes = with_mark ? "\xFF\xFE" : "";
    for (const char16_t unit : units) {
        bytes += static_cast<char>(static_cast<unsigned char>(unit & 0xFF));
        bytes += static_cast<char>(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

const std::u16string high_surrogate = u"\xD800";  // half of a surrogate pair

// The code units `units` in UTF-16 big-endian, after its byte order mark
// unless `with_mark` is false.
std::string utf16be(std::u16string_view units, bool with_mark = true)
{
    std::string bytes = with_mark ? "\xFE\xFF" : "";
    for (const char16_t unit : units) {
        bytes += static_cast<char>(static_cast<unsigned char>(unit >> 8));
        bytes += static_cast<char>(static_cast<unsigned char>(unit & 0xFF));
    }
    return bytes;
}

// The characters `text` in UTF-32 after its byte order mark, big-endian or
// little-endian.
std::string utf32(std::u32string_view text, bool big_endian)
{
    std::string bytes;
    for (const char32_t character : std::u32string(U"\uFEFF") + std::u32string(text)) {
        for (int byte = 0; byte < 4; ++byte) {
            const int shift = 8 * (big_endian ? 3 - byte : byte);
            bytes += static_cast<char>(static_cast<unsigned char>(character >> shift));
        }
    }
    return bytes;
}

// The message for the token that the message shows as `quoted`, on line 1,
// and the hint on UTF-16 without a byte order mark that follows it.
std::string utf16_without_a_mark_message(const std::string& quoted)
{
    return "Failed to read ages.dat: \"" + quoted +
           "\" on line 1 is not an integer (the file looks like UTF-16 without a byte order "
           "mark: save it as UTF-8, or as UTF-16 with a byte order mark)\n";
}

const std::string utf32_message = "Failed to read ages.dat: it is UTF-32 text (save it as UTF-8, "
                                  "or as UTF-16 with a byte order mark)\n";

// The tool reads its file in blocks of 64 KiB.
constexpr std::size_t block_size = 65536;

// A UTF-16 file of more than one block, as a spreadsheet saved as "Unicode
// text" is: ages on lines with CR LF up to about the first block's end, then
// the token of "5" and `character`, whose first code unit starts `at` bytes
// into the file, then more ages. The tool must decode the character across
// the block's end and name that token, on its line, as no integer, with the
// UTF-8 bytes `quoted`.
struct utf16_near_block_end {
    bool big_endian;
    std::u16string character;
    std::size_t at;
    std::string quoted;
};

e2e_case near_block_end(const char* name, const utf16_near_block_end& shape)
{
    // After the byte order mark and before the character: blanks, lines of 8
    // bytes, and the digit of the token.
    const std::size_t before = shape.at - 2 - 2;
    std::u16string units(before % 8 / 2, u' ');
    const std::size_t lines = before / 8;
    for (std::size_t i = 0; i < lines; ++i)
        units += i % 3 == 0 ? u"42\r\n" : u"17\r\n";
    units += u"5" + shape.character + u"\r\n";
    for (int i = 0; i < 100; ++i)
        units += u"30\r\n";
    return e2e_case{name, file(shape.big_endian ? utf16be(units) : utf16le(units)), "",
                    "Failed to read ages.dat: \"5" + shape.quoted + "\" on line " +
                        std::to_string(lines + 1) + " is not an integer\n",
                    failed};
}

// U+1F600, beyond the Basic Multilingual Plane: a surrogate pair.
const std::u16string pair = u"\U0001F600";
const std::string pair_quoted = "\\xF0\\x9F\\x98\\x80";
// A high surrogate alone, which the tool reads as U+FFFD.
const std::string replacement_quoted = "\\xEF\\xBF\\xBD";

// A hundred lines of the oldest age: enough for whole 64-byte chunks, whose
// ages are stored in bulk.
std::string hundred_oldest_ages()
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "130\n";
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AgeReport,
    testing::Values(
        // Reports
        e2e_case{"one_line_with_line_end", file("20 30 30 40\n"), report(4, "30"), "", 0},
        e2e_case{"four_lines_without_final_line_end", file("20\n30\n30\n40"), report(4, "30"), "",
                 0},
        e2e_case{"order_does_not_matter", file("40 30\n20\n30\n"), report(4, "30"), "", 0},
        e2e_case{"windows_line_ends", file("20\r\n30\r\n30\r\n40\r\n"), report(4, "30"), "", 0},
        e2e_case{"range_is_0_to_130", file("-1 0 130 131\n"), report(2, "0"), "", 0},
        e2e_case{"tie_names_the_smallest", file("7 5 7 5\n"), report(4, "5"), "", 0},
        e2e_case{"all_distinct_names_the_smallest", file("90 18 45\n"), report(3, "18"), "", 0},
        e2e_case{"single_age", file("42\n"), report(1, "42"), "", 0},
        e2e_case{"two_ages_out_of_order", file("9 3\n"), report(2, "3"), "", 0},
        e2e_case{"hundred_lines_of_the_oldest_age", file(hundred_oldest_ages()), report(100, "130"),
                 "", 0},
        e2e_case{"thousand_ages", file(thousand_ages()), report(1000, "57"), "", 0},
        e2e_case{"signs_and_leading_zeros", file("+5 -0 007 7\n"), report(4, "7"), "", 0},
        e2e_case{"beyond_32_bits_is_dropped",
                 file("99999999999 -5000000000 2147483648 -2147483649 " + std::string(1000, '9') +
                      " 30\n"),
                 report(1, "30"), "", 0},
        e2e_case{"arguments_are_ignored", with_arguments(file("3 3 4"), {"--help", "other.dat"}),
                 report(3, "3"), "", 0},
        // No age kept
        e2e_case{"empty_file", file(""), report(0, "none"), "", 0},
        e2e_case{"whitespace_only", file(" \t\n\v\f\r\n"), report(0, "none"), "", 0},
        e2e_case{"no_integer_is_an_age", file("-5 131 1000\n"), report(0, "none"), "", 0},
        // Cannot open
        e2e_case{"missing_file", no_file(data_file::missing), "", "Failed to open ages.dat\n",
                 failed},
        e2e_case{"directory_named_ages_dat", no_file(data_file::directory), "",
                 "Failed to open ages.dat\n", failed},
        // Not an integer
        e2e_case{"letters_after_digits", file("20 30\n12abc 40\n"), "",
                 "Failed to read ages.dat: \"12abc\" on line 2 is not an integer\n", failed},
        e2e_case{"long_word_is_cut", file("1 2\n" + std::string(100, 'a') + "\n"), "",
                 "Failed to read ages.dat: \"" + forty_a + "...\" on line 2 is not an integer\n",
                 failed},
        e2e_case{"control_codes_are_escaped", file("5\n\x1b[2J\"\\\xff\n"), "",
                 "Failed to read ages.dat: \"\\x1B[2J\\\"\\\\\\xFF\" on line 2 is not an integer\n",
                 failed},
        e2e_case{"lone_sign", file("5 - 6"), "",
                 "Failed to read ages.dat: \"-\" on line 1 is not an integer\n", failed},
        e2e_case{"byte_1a_is_not_an_end_of_file", file(std::string("1 2 2") + '\x1a' + "3 3\n"), "",
                 "Failed to read ages.dat: \"2\\x1A3\" on line 1 is not an integer\n", failed},
        // A UTF-8 byte order mark
        e2e_case{"byte_order_mark_is_skipped", file(bom + "20 30\r\n30 40\r\n"), report(4, "30"),
                 "", 0},
        e2e_case{"byte_order_mark_alone", file(bom), report(0, "none"), "", 0},
        e2e_case{"byte_order_mark_after_a_blank", file(" " + bom + "20\n"), "",
                 "Failed to read ages.dat: \"\\xEF\\xBB\\xBF20\" on line 1 is not an integer\n",
                 failed},
        e2e_case{"part_of_a_byte_order_mark", file(bom.substr(0, 2) + "20\n"), "",
                 "Failed to read ages.dat: \"\\xEF\\xBB20\" on line 1 is not an integer\n", failed},
        // UTF-16 with a byte order mark, as Windows writes text
        e2e_case{"utf16_as_powershell_writes_it", file(powershell_file), report(4, "30"), "", 0},
        e2e_case{"utf16_big_endian", file(powershell_file_big_endian), report(4, "30"), "", 0},
        e2e_case{"utf16_byte_order_mark_alone", file("\xFE\xFF"), report(0, "none"), "", 0},
        e2e_case{"utf16_cut_in_half_a_character", file(powershell_file.substr(0, 27)), "",
                 "Failed to read ages.dat: it ends in the middle of a UTF-16 character\n", failed},
        e2e_case{"utf16_token_quoted_in_utf8", file(utf16le(u"20\r\n30 caf\u00E9\r\n")), "",
                 "Failed to read ages.dat: \"caf\\xC3\\xA9\" on line 2 is not an integer\n",
                 failed},
        e2e_case{"utf16_half_a_surrogate_pair", file(utf16le(u"5 6" + high_surrogate + u"\r\n")),
                 "", "Failed to read ages.dat: \"6\\xEF\\xBF\\xBD\" on line 1 is not an integer\n",
                 failed},
        // UTF-16 without a byte order mark, read as bytes: a hint after the
        // message, when the bytes shown take turns between ASCII and zeros
        e2e_case{"utf16_without_a_byte_order_mark", file(utf16le(u"20 30\r\n", false)), "",
                 utf16_without_a_mark_message("2\\x000\\x00"), failed},
        e2e_case{"utf16_without_a_mark_after_a_blank", file(utf16le(u" 20 30\r\n", false)), "",
                 utf16_without_a_mark_message("\\x002\\x000\\x00"), failed},
        e2e_case{"utf16_big_endian_without_a_mark", file(utf16be(u"17 30\r\n", false)), "",
                 utf16_without_a_mark_message("\\x001\\x007\\x00"), failed},
        e2e_case{"utf16_without_a_mark_long_token",
                 file(utf16le(u"123456789012345678901234567890\r\n", false)), "",
                 utf16_without_a_mark_message(
                     "1\\x002\\x003\\x004\\x005\\x006\\x007\\x008\\x009\\x000\\x00"
                     "1\\x002\\x003\\x004\\x005\\x006\\x007\\x008\\x009\\x000\\x00..."),
                 failed},
        // Big-endian after a blank: the first token is the blank's zero byte
        // alone, which the message shows without a hint, as any lone zero.
        e2e_case{"utf16_big_endian_without_a_mark_after_a_blank",
                 file(utf16be(u" 17 30\r\n", false)), "",
                 "Failed to read ages.dat: \"\\x00\" on line 1 is not an integer\n", failed},
        // Zero bytes that are no UTF-16 text: the message as it was
        e2e_case{"lone_zero_byte", file(std::string("7\n\0\n", 4)), "",
                 "Failed to read ages.dat: \"\\x00\" on line 2 is not an integer\n", failed},
        e2e_case{"control_byte_between_zeros", file(std::string("\0\x01\0 5\n", 6)), "",
                 "Failed to read ages.dat: \"\\x00\\x01\\x00\" on line 1 is not an integer\n",
                 failed},
        // With a mark, a zero byte shown is a U+0000 of the text: as written by
        // a program that read UTF-16 without a mark as single bytes and saved
        // them as UTF-16 with one.
        e2e_case{"utf16_nul_characters_after_a_mark",
                 file(utf16le(std::u16string{u'2', u'\0', u'0', u'\0', u' ', u'5', u'\r', u'\n'})),
                 "", "Failed to read ages.dat: \"2\\x000\\x00\" on line 1 is not an integer\n",
                 failed},
        // UTF-32 after its byte order mark is not read.
        e2e_case{"utf32_little_endian", file(utf32(U"20 30\r\n", false)), "", utf32_message,
                 failed},
        e2e_case{"utf32_big_endian", file(utf32(U"20 30\r\n", true)), "", utf32_message, failed},
        // More than one block of UTF-16: a surrogate pair that the block's end
        // cuts between its halves, that ends the block, that starts the next
        // one; a high surrogate alone at the block's end, ASCII after it
        near_block_end("utf16_pair_cut_by_the_block_end",
                       {false, pair, block_size - 2, pair_quoted}),
        near_block_end("utf16_pair_ends_the_block", {false, pair, block_size - 4, pair_quoted}),
        near_block_end("utf16_pair_starts_a_block", {false, pair, block_size, pair_quoted}),
        near_block_end("utf16_lone_surrogate_ends_the_block",
                       {false, high_surrogate, block_size - 2, replacement_quoted}),
        near_block_end("utf16_big_endian_pair_cut_by_the_block_end",
                       {true, pair, block_size - 2, pair_quoted}),
        near_block_end("utf16_big_endian_pair_ends_the_block",
                       {true, pair, block_size - 4, pair_quoted}),
        near_block_end("utf16_big_endian_pair_starts_a_block",
                       {true, pair, block_size, pair_quoted}),
        near_block_end("utf16_big_endian_lone_surrogate_ends_the_block",
                       {true, high_surrogate, block_size - 2, replacement_quoted}),
        // Cannot write
        e2e_case{"full_device", with_stdout(file("1 2 2"), stdout_target::dev_full), "",
                 "Failed to write the report\n", failed},
        e2e_case{"closed_standard_output", with_stdout(file("1 2 2"), stdout_target::closed), "",
                 "Failed to write the report\n", failed}),
    [](const testing::TestParamInfo<e2e_case>& instance) { return instance.param.name; });

// Files that open but cannot be read as a regular file is, which Linux offers
// without privileges: the first read fails, or the file ends before its size.
class AgeReportReadFailure : public testing::TestWithParam<e2e_case> {};

TEST_P(AgeReportReadFailure, IsReportedAsSuch)
{
    if (environment("AGE_REPORT_LINE_END") == "crlf")
        GTEST_SKIP() << "the tool is built for Windows, and the files that show this are Linux's";
    const e2e_case& c = GetParam();
    if (!fs::exists(c.options.ages_dat))
        GTEST_SKIP() << c.options.ages_dat << " does not exist on this system";
    expect_exactly(c);
}

run_options link_to(std::string target)
{
    run_options options;
    options.kind = data_file::link;
    options.ages_dat = std::move(target);
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    Linux, AgeReportReadFailure,
    testing::Values(
        // Opens, and its first read, at address 0, fails.
        e2e_case{"nothing_can_be_read", link_to("/proc/self/mem"), "", "Failed to open ages.dat\n",
                 failed},
        // A sysfs attribute says it holds 4096 bytes and gives a few.
        e2e_case{"ends_before_its_size", link_to("/sys/devices/system/cpu/online"), "",
                 "Failed to read ages.dat\n", failed}),
    [](const testing::TestParamInfo<e2e_case>& instance) { return instance.param.name; });

// The buffer outgrows a small address space: the tool must say so and fail,
// not abort.
TEST(AgeReportAddressSpace, NotEnoughMemoryIsReported)
{
#if defined(AGE_REPORT_SANITIZED)
    GTEST_SKIP() << "the sanitizers reserve far more address space than the limit";
#endif
    if (const std::optional<std::string> launcher = environment("AGE_REPORT_LAUNCHER")) {
        // The launcher's program alone, without its path and options.
        const std::string program = launcher->substr(0, launcher->find(' '));
        GTEST_SKIP() << "the tool runs under " << program.substr(program.rfind('/') + 1)
                     << ", which needs far more address space than the limit";
    }
    std::string ages;
    for (int i = 0; i < 8'000'000; ++i)
        ages += i % 2 ? "7\n" : "8\n";
    run_options options = file(std::move(ages));
    options.address_space_limit = 48u << 20;
    const run_result result = run_age_report(options);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, with_line_ends("Failed to read ages.dat: not enough memory\n"));
    EXPECT_EQ(result.status, failed);
}

}  // namespace
