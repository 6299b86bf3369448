/*
 * Checks how the application opens, appends to and closes its log, and how failures are reported.
 * The fixture gives each test a scoped working directory for the log file and restores the log
 * switch, which sits in the shared settings. A log is used in the order OpenLog, Log, CloseLog.
 */
#include "app/application.h"
#include "app/demo_settings.h"
#include "support/message_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using testing_support::MessageCapture;
using testing_support::ShownMessage;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LogFile : public ::testing::Test {
protected:
    void SetWriteLog(bool on) { Settings().writeLog = on; }
    void TearDown() override { Settings().writeLog = m_saved; }

    testing_support::ScopedWorkingDirectory m_directory;
    // Initialised with the fixture, before a test body can change the switch.
    bool m_saved = Settings().writeLog;
};

// One run of the demo as far as the log is concerned: open, write, close.
void RunOnce(const std::string& text) {
    // A new Application for each run, so text kept from the run before must come from the file.
    Application application;
    application.OpenLog();
    EXPECT_TRUE(application.m_log.is_open());
    EXPECT_TRUE(application.Log(text));
    application.CloseLog();
}

TEST_F(LogFile, SwitchOffWritesNothingAndCreatesNoFile) {
    SetWriteLog(false);
    MessageCapture messages;
    Application application;
    application.OpenLog();
    EXPECT_FALSE(application.m_log.is_open());
    // With the switch off, Log reports success although it writes nothing.
    EXPECT_TRUE(application.Log("Scene01\n"));
    application.CloseLog();
    EXPECT_FALSE(std::filesystem::exists(kLogFileName));
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(LogFile, TwoRunsAppendTextUnchanged) {
    SetWriteLog(true);
    RunOnce("first run\n");
    RunOnce("second run, no line end");
    EXPECT_EQ(ReadFile(kLogFileName), "first run\nsecond run, no line end");
}

TEST_F(LogFile, WritingToAClosedLogShowsAMessage) {
    SetWriteLog(true);
    MessageCapture messages;
    Application application; // never opened
    EXPECT_FALSE(application.Log("lost\n"));
    const std::vector<ShownMessage> expected = {{nullptr, "The log file is not open", "Scene"}};
    EXPECT_EQ(messages.Messages(), expected);
    EXPECT_FALSE(std::filesystem::exists(kLogFileName));
}

TEST_F(LogFile, FailedOpenReportsOnceOnStandardErrorThenEveryWriteFails) {
    SetWriteLog(true);
    std::filesystem::create_directory(kLogFileName); // a directory cannot be opened for writing
    MessageCapture messages;
    Application application;
    ::testing::internal::CaptureStderr();
    application.OpenLog();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to open log file!\n");
    // The failed open went to standard error; the two messages counted below come from these two
    // writes.
    EXPECT_FALSE(application.Log("a"));
    EXPECT_FALSE(application.Log("b"));
    EXPECT_EQ(messages.Messages().size(), 2u);
}

} // namespace
