// The trace's writer thread: every line in order, none lost when the queue is full, each one
// reaching the file without waiting for the exit, and a failure told once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/TraceWriter.h"
#include "tests/support/TempDir.h"

namespace trq::platform {
namespace {

using namespace std::chrono_literals;

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TraceWriterTest, WritesEveryLineInOrderThroughASmallQueue) {
    test::TempDir dir;
    const std::filesystem::path path = dir / "trace.txt";
    std::string expected;
    {
        TraceWriter writer(std::fopen(path.c_str(), "we"), path, {}, 4);
        for (int i = 0; i < 5000; ++i) {
            std::string line = "line " + std::to_string(i) + '\n';
            expected += line;
            writer.Add(std::move(line));
        }
    }
    EXPECT_EQ(Contents(path), expected);
}

// A reader of the file sees a line while the program still runs.
TEST(TraceWriterTest, FlushesOnceNothingMoreWaits) {
    test::TempDir dir;
    const std::filesystem::path path = dir / "trace.txt";
    TraceWriter writer(std::fopen(path.c_str(), "we"), path, {});
    writer.Add("first\n");
    writer.Add("second\n");
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (Contents(path) != "first\nsecond\n" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(Contents(path), "first\nsecond\n");
}

// A process that ends through exit() never destroys the writer: Drain is what puts the last
// lines (the keys released, the close command) into the file.
TEST(TraceWriterTest, DrainReturnsWithEveryLineInTheFile) {
    test::TempDir dir;
    const std::filesystem::path path = dir / "trace.txt";
    TraceWriter writer(std::fopen(path.c_str(), "we"), path, {}, 8);
    std::string expected;
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 20; ++i) {
            std::string line = std::to_string(round) + ' ' + std::to_string(i) + '\n';
            expected += line;
            writer.Add(std::move(line));
        }
        writer.Drain();
        ASSERT_EQ(Contents(path), expected) << "round " << round;
    }
}

TEST(TraceWriterTest, AFailedWriteIsToldOnceAndLaterLinesDoNotWait) {
    const std::filesystem::path path = "/dev/full";
    std::FILE* file = std::fopen(path.c_str(), "we");
    if (file == nullptr) GTEST_SKIP() << "no /dev/full";
    std::atomic<int> told{0};
    std::string problem;
    {
        TraceWriter writer(
            file, path,
            [&](const std::string& why) {
                problem = why;
                ++told;
            },
            2);
        for (int i = 0; i < 1000; ++i)
            writer.Add("line\n");
    }
    EXPECT_EQ(told.load(), 1);
    EXPECT_EQ(problem, "cannot write the trace file /dev/full: No space left on device");
}

}  // namespace
}  // namespace trq::platform
