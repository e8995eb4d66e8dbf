// When a run holds its window for Enter: only with a console of its own and
// every standard stream on it, never otherwise.
#include "hold_window.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>

#if defined(_WIN32)
// Without the rarely used headers, among them the one that names a type
// `byte` for the whole program.
#if !defined(WIN32_LEAN_AND_MEAN)
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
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
#endif

}  // namespace
