/*
 * Runs real shell commands and names of missing programs to pin down the status codes and the
 * collected output. Callers must be able to tell a program's own exit code from a failure to start
 * it and from an empty argument vector.
 */
#include "platform/processes.h"

#include <errno.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using orv::platform::runProgram;
using orv::platform::runProgramReadingOutput;

TEST(ProcessesTest, ReportsHowTheProgramEnded)
{
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        int status;
    };
    // A result taken from the raw wait status (256 × code) or a start failure mistaken for
    // success would both pass unnoticed by callers that only log the status.
    const Case cases[] = {
        {"success", {"true"}, 0},
        {"exit code", {"/bin/sh", "-c", "exit 42"}, 42},
        {"killed by a signal", {"/bin/sh", "-c", "kill -9 $$"}, 128 + 9},
        {"missing program", {"nimbrel-no-such-program"}, orv::platform::kCannotStart},
        {"missing path", {"/nonexistent/tool"}, orv::platform::kCannotStart},
        {"empty argument vector", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the signal case $$ is the shell's own process id, so the shell kills itself and the
        // expected status is 128 + 9 = 137.
        EXPECT_EQ(runProgram(c.argv), c.status);
    }
}

TEST(ProcessesTest, OutputArrivesWhateverTheChunkSize)
{
    // 1000 bytes through chunks of 1, 255 and 4096 bytes, NUL bytes included.
    const std::vector<std::string> argv{"/bin/sh", "-c",
                                        "head -c 1000 /dev/zero | tr '\\0' x; printf 'a\\0b'"};
    // The explicit length 3 keeps the NUL and the b after it. The total of 1003 bytes is no
    // multiple of 255, so that chunk size ends on a partial chunk.
    const std::string expected = std::string(1000, 'x') + std::string("a\0b", 3);
    for (const std::size_t chunk : {1u, 255u, 4096u}) {
        SCOPED_TRACE(chunk);
        // The initial text shows that output is appended to the string and does not replace it.
        std::string output = ">";
        EXPECT_EQ(runProgramReadingOutput(argv, output, chunk), 0);
        EXPECT_EQ(output, ">" + expected);
    }
    std::string output;
    EXPECT_EQ(runProgramReadingOutput(argv, output, 0), -1);
    EXPECT_EQ(runProgramReadingOutput({"nimbrel-no-such-program"}, output, 255), orv::platform::kCannotStart);
    EXPECT_EQ(output, "");
}

TEST(ProcessesTest, StartProgramReportsWhetherItStarted)
{
    EXPECT_EQ(orv::platform::startProgram({"true"}), 0);
    // Here a failed start gives the errno value itself, not kCannotStart.
    EXPECT_EQ(orv::platform::startProgram({"nimbrel-no-such-program"}), ENOENT);
    EXPECT_EQ(orv::platform::startProgram({}), -1);
}

} // namespace
