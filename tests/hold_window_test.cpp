// When a run holds its window for Enter: only with a console of its own and
// every standard stream on it, never otherwise; and the wait's end, at Enter
// or at the end of the console's input.
#include "hold_window.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>

#if defined(_WIN32)
#include "platform/console_windows.h"

#include <string>
#include <vector>
#endif

namespace {

struct console_case {
    const char* name;
    console_facts console;
    bool holds;
};

void PrintTo(const console_case& c, std::ostream* out) { *out << c.name; }

class HoldWindow : public testing::TestWithParam<console_case> {};

TEST_P(HoldWindow, OnlyAConsoleOfItsOwnWithEveryStreamOnItIsHeld)
{
    EXPECT_EQ(window_closes_with_run(GetParam().console), GetParam().holds);
}

// console_facts{processes, input, output, error}: a file and a pipe are both
// not the console.
INSTANTIATE_TEST_SUITE_P(
    Cases, HoldWindow,
    testing::Values(console_case{"double_click", {1, true, true, true}, true},
                    console_case{"own_console_output_redirected", {1, true, false, true}, false},
                    console_case{"own_console_error_redirected", {1, true, true, false}, false},
                    console_case{"own_console_input_redirected", {1, false, true, true}, false},
                    console_case{"own_console_nothing_on_it", {1, false, false, false}, false},
                    console_case{"from_a_shell", {2, true, true, true}, false},
                    console_case{"from_a_shell_in_a_pipeline", {3, true, true, true}, false},
                    console_case{"from_a_shell_output_redirected", {2, true, false, true}, false},
                    console_case{"no_console", {0, false, false, false}, false},
                    console_case{"no_console_yet_console_handles", {0, true, true, true}, false}),
    [](const testing::TestParamInfo<console_case>& instance) { return instance.param.name; });

#if defined(_WIN32)
// What Windows tells of this run's console, with each stream put on a pipe or
// a file, and with no console at all.
class WindowsConsole : public testing::Test {
protected:
    void SetUp() override
    {
        for (std::size_t i = 0; i < 3; ++i)
            saved[i] = GetStdHandle(streams[i]);
    }
    void TearDown() override
    {
        for (std::size_t i = 0; i < 3; ++i)
            SetStdHandle(streams[i], saved[i]);
        for (HANDLE handle : opened) {
            if (handle != INVALID_HANDLE_VALUE)
                CloseHandle(handle);
        }
    }
    // A console of this process alone, as Explorer makes one, with every
    // stream on it; false where the console made answers no GetConsoleMode,
    // as Wine's does without a display.
    bool own_console()
    {
        FreeConsole();
        if (AllocConsole() == 0)
            return false;
        const wchar_t* names[3] = {L"CONIN$", L"CONOUT$", L"CONOUT$"};
        for (std::size_t i = 0; i < 3; ++i) {
            opened[i] =
                CreateFileW(names[i], GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            DWORD mode = 0;
            if (opened[i] == INVALID_HANDLE_VALUE || GetConsoleMode(opened[i], &mode) == 0)
                return false;
            SetStdHandle(streams[i], opened[i]);
        }
        return true;
    }
    DWORD streams[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE saved[3] = {};
    HANDLE opened[3] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
};

TEST_F(WindowsConsole, APipeOrAFileIsNotTheConsoleAndNoConsoleIsNoneToHold)
{
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_NE(CreatePipe(&read_end, &write_end, nullptr, 0), 0);
    opened[0] = read_end;
    opened[1] = write_end;
    opened[2] = CreateFileW(L"hold_window_test.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(opened[2], INVALID_HANDLE_VALUE);
    SetStdHandle(STD_INPUT_HANDLE, read_end);
    SetStdHandle(STD_OUTPUT_HANDLE, write_end);
    SetStdHandle(STD_ERROR_HANDLE, opened[2]);
    console_facts console = this_console();
    EXPECT_FALSE(console.input_is_console) << "a pipe";
    EXPECT_FALSE(console.output_is_console) << "a pipe";
    EXPECT_FALSE(console.error_is_console) << "a file";

    FreeConsole();
    console = this_console();
    EXPECT_EQ(console.processes, 0u);
    EXPECT_FALSE(window_closes_with_run(console));
}

TEST_F(WindowsConsole, TheNullDeviceIsADeviceButNotTheConsole)
{
    opened[0] = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(opened[0], INVALID_HANDLE_VALUE);
    ASSERT_EQ(GetFileType(opened[0]), static_cast<DWORD>(FILE_TYPE_CHAR)) << "a character device";
    for (DWORD stream : streams)
        SetStdHandle(stream, opened[0]);
    const console_facts console = this_console();
    EXPECT_FALSE(console.input_is_console);
    EXPECT_FALSE(console.output_is_console);
    EXPECT_FALSE(console.error_is_console);
}

TEST_F(WindowsConsole, ItsOwnConsoleIsHeldUnlessAStreamIsPutElsewhere)
{
    if (!own_console())
        GTEST_SKIP() << "the console made for this process answers no GetConsoleMode";
    console_facts console = this_console();
    EXPECT_EQ(console.processes, 1u);
    EXPECT_TRUE(window_closes_with_run(console));

    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_NE(CreatePipe(&read_end, &write_end, nullptr, 0), 0);
    SetStdHandle(STD_OUTPUT_HANDLE, write_end);
    console = this_console();
    EXPECT_FALSE(console.output_is_console);
    EXPECT_FALSE(window_closes_with_run(console));
    CloseHandle(read_end);
    CloseHandle(write_end);
    FreeConsole();
}

// The wait, driven through a pipe in message mode: each message is one read,
// as each line typed is one read of the console in line input. The writing
// end is closed once the messages are in, so that a wait that misses its end
// still stops, at the pipe's end, and the test sees which messages it took.
struct typed_case {
    const char* name;
    std::vector<std::string> typed;
    // The messages the wait must leave unread.
    std::vector<std::string> left;
};

void PrintTo(const typed_case& c, std::ostream* out) { *out << c.name; }

class WaitForEnter : public testing::TestWithParam<typed_case> {};

TEST_P(WaitForEnter, EndsAtALineEndOrWhenTheInputEnds)
{
    const std::wstring name =
        L"\\\\.\\pipe\\age_report_wait_" + std::to_wstring(GetCurrentProcessId());
    HANDLE input = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND,
                                    PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096,
                                    4096, 0, nullptr);
    ASSERT_NE(input, INVALID_HANDLE_VALUE);
    HANDLE typing = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(typing, INVALID_HANDLE_VALUE);
    for (const std::string& message : GetParam().typed) {
        DWORD written = 0;
        ASSERT_NE(WriteFile(typing, message.data(), static_cast<DWORD>(message.size()), &written,
                            nullptr),
                  0);
    }
    CloseHandle(typing);

    wait_for_enter(input);

    std::vector<std::string> left;
    char message[64];
    DWORD read = 0;
    while (ReadFile(input, message, sizeof message, &read, nullptr) != 0)
        left.emplace_back(message, read);
    CloseHandle(input);
    EXPECT_EQ(left, GetParam().left);
}

// A read holds at most 64 characters: a longer line comes in several.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaitForEnter,
    testing::Values(
        typed_case{"enter", {"\r\n", "after"}, {"after"}},
        typed_case{"a_line_then_enter", {"typed\r\n", "after"}, {"after"}},
        typed_case{"a_carriage_return_alone", {"typed\r", "after"}, {"after"}},
        typed_case{"a_line_feed_alone", {"typed\n", "after"}, {"after"}},
        typed_case{
            "more_typed_after_enter_in_the_same_read", {"typed\r\nmore", "after"}, {"after"}},
        typed_case{"enter_on_the_second_read_of_a_long_line",
                   {std::string(64, 'x'), "x\r\n", "after"},
                   {"after"}},
        typed_case{"an_empty_read_the_input_at_its_end", {"typed", "", "after"}, {"after"}},
        typed_case{"the_input_closed", {"typed"}, {}}),
    [](const testing::TestParamInfo<typed_case>& instance) { return instance.param.name; });
#endif

}  // namespace
