// The runner's lifecycle seen from outside: how a run ends, what the application is told,
// the window's title and the input it receives.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>

#include "window_harness.h"

namespace {

using namespace window_harness;

// Runs the probe as a child process on an X server belonging to the test, acts on its window or
// sends it signals, and judges the runner by the lines the probe prints. The fixture starts the
// probe and finds its window by process id and title, and expect_orderly_end checks how a run
// finished. The parameterized test puts each way of ending through the same sequence, while the
// plain tests cover a signal during setup, the title, keys and the pointer. Tests that need a
// window first wait for "running", so that the loop is already turning when input arrives.
class WindowRun : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no probe is launched without a
    // working server.
    void SetUp() override { ASSERT_TRUE(x_server_.problem().empty()) << x_server_.problem(); }

    // Starts the probe with its own title (and the moment it raises a signal itself, if any).
    std::unique_ptr<ChildProcess> launch_probe(const std::string& title, const char* signal_moment = nullptr) {
        // The moment is appended only when given: the probe rejects an unknown third argument, an
        // empty one included, with its usage text and status 2.
        std::vector<std::string> argv{KZ_WINDOW_PROBE, "run", title};
        if (signal_moment != nullptr) argv.emplace_back(signal_moment);
        auto probe = std::make_unique<ChildProcess>(argv, folder_.path(), x_server_.display());
        EXPECT_TRUE(probe->started());
        return probe;
    }

    // Starts the probe and waits until its loop has shown three frames.
    std::unique_ptr<ChildProcess> start_probe(const std::string& title, const char* signal_moment = nullptr) {
        auto probe = launch_probe(title, signal_moment);
        // The probe prints "running" in the update where ofGetFrameNum() is 3, after frames 0, 1
        // and 2 were drawn. This is an EXPECT because GoogleTest's ASSERT macros need a function
        // returning void, so a test continues even when the line never came.
        EXPECT_TRUE(probe->wait_for_line("running")) << probe->standard_output() << probe->standard_error();
        return probe;
    }

    // The probe's window, on this test's own server.
    std::optional<XWindow> find_probe_window(const ChildProcess& probe, const std::string& title) const {
        return find_window(x_server_.display(), probe.pid(), title);
    }

    // Both members outlive the probe, which each test holds in a local variable that is destroyed
    // before the fixture.
    PrivateXServer x_server_;
    TempFolder folder_;
};

// The run ended: exit ran once, after setup, no frame followed it, the application was
// destroyed before ofRunApp returned runner_status, and the process still ended with 0.
void expect_orderly_end(ChildProcess& probe, int runner_status) {
    // Waiting comes first, so that the lines are read after the process has ended; the ASSERT
    // guards the dereference below.
    const auto status = probe.wait_for_exit();
    ASSERT_TRUE(status) << "the run did not end:\n" << probe.standard_output();
    EXPECT_TRUE(status->exited && status->code == 0) << describe(*status);
    const auto lines = probe.output_lines();
    EXPECT_EQ(count_of(lines, "exit"), 1u) << probe.standard_output();
    EXPECT_EQ(count_of(lines, "destroyed"), 1u);
    EXPECT_EQ(count_of(lines, "update after exit"), 0u);
    EXPECT_EQ(count_of(lines, "draw after exit"), 0u);
    // Matched by prefix because the line carries numbers, as in "frame count 5 in draw of frame
    // 4"; the probe prints it only on a mismatch.
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("frame count"); }))
        << "ofGetFrameNum() must be the number of frames completed before the current one:\n" << probe.standard_output();
    const std::string returned = "ofRunApp returned " + std::to_string(runner_status);
    EXPECT_LT(index_of(lines, "setup"), index_of(lines, "exit"));
    EXPECT_LT(index_of(lines, "exit"), index_of(lines, "destroyed"));
    EXPECT_LT(index_of(lines, "destroyed"), index_of(lines, returned)) << probe.standard_output();
    ASSERT_FALSE(lines.empty());
    // Also catches a missing return line, which the index comparison above could let through if
    // absence is reported as an index past the end.
    EXPECT_EQ(lines.back(), returned);
}

struct EndingCase {
    // Serves as the test name suffix and as part of the window title, so it must be unique and
    // made only of letters, digits or underscores.
    const char* name;
    // An ASSERT that fails in here leaves only this function; the test still goes on to
    // expect_orderly_end.
    std::function<void(ChildProcess&, const XWindow& window)> end_run;
    int runner_status;                      // what ofRunApp returns; the process itself always ends with 0
    const char* signal_moment = nullptr;    // the probe also raises a signal of its own then
};

// Named in test output by its case, not by its bytes.
void PrintTo(const EndingCase& ending, std::ostream* out) { *out << ending.name; }

class WindowRunEnding : public WindowRun, public ::testing::WithParamInterface<EndingCase> {};

// Each case has its own title, such as "window probe Escape", by which its window is found. The
// window must be found before end_run, since some cases act on it and it goes away with the run.
TEST_P(WindowRunEnding, RunsExitOnceThenDestroysTheAppBeforeTheRunnerReturns) {
    const EndingCase& ending = GetParam();
    const std::string title = std::string("window probe ") + ending.name;
    auto probe = start_probe(title, ending.signal_moment);
    const auto window = find_probe_window(*probe, title);
    ASSERT_TRUE(window) << "no window titled \"" << title << "\"";

    ending.end_run(*probe, *window);

    expect_orderly_end(*probe, ending.runner_status);
}

// Endings through the window expect 0 and endings by signal expect the signal's number. With
// SIGTERM followed by SIGINT during exit, the result must be SIGTERM, 15 on Linux, and not 2.
INSTANTIATE_TEST_SUITE_P(
    EveryWayToEnd, WindowRunEnding,
    ::testing::Values(
        EndingCase{"Escape", [](ChildProcess&, const XWindow& window) { ASSERT_TRUE(send_key_press(window, "Escape")); }, 0},
        EndingCase{"CloseControl", [](ChildProcess&, const XWindow& window) { ASSERT_TRUE(send_close_request(window)); }, 0},
        EndingCase{"SIGTERM", [](ChildProcess& probe, const XWindow&) { probe.send_signal(SIGTERM); }, SIGTERM},
        EndingCase{"SIGINT", [](ChildProcess& probe, const XWindow&) { probe.send_signal(SIGINT); }, SIGINT},
        EndingCase{"SIGQUIT", [](ChildProcess& probe, const XWindow&) { probe.send_signal(SIGQUIT); }, SIGQUIT},
        EndingCase{"SIGHUP", [](ChildProcess& probe, const XWindow&) { probe.send_signal(SIGHUP); }, SIGHUP},
        EndingCase{"SIGABRT", [](ChildProcess& probe, const XWindow&) { probe.send_signal(SIGABRT); }, SIGABRT},
        // A signal that arrives while exit runs changes nothing: the first way to end counts.
        EndingCase{"CloseControlThenSignalDuringExit",
                   [](ChildProcess&, const XWindow& window) { ASSERT_TRUE(send_close_request(window)); }, 0,
                   "signal-in-exit"},
        EndingCase{"EscapeThenSignalDuringExit",
                   [](ChildProcess&, const XWindow& window) { ASSERT_TRUE(send_key_press(window, "Escape")); }, 0,
                   "signal-in-exit"},
        EndingCase{"SIGTERMThenSIGINTDuringExit", [](ChildProcess& probe, const XWindow&) { probe.send_signal(SIGTERM); },
                   SIGTERM, "signal-in-exit"}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// Uses launch_probe, since a run ended during setup need not reach the three frames that "running"
// stands for.
TEST_F(WindowRun, SignalDuringSetupEndsTheRunBeforeAnyFrameAfterExit) {
    auto probe = launch_probe("window probe signal in setup", "signal-in-setup");
    expect_orderly_end(*probe, SIGTERM);
}

TEST_F(WindowRun, WindowBearsTheTitleTheApplicationSets) {
    auto probe = start_probe("kinect zones velmora");
    const auto window = find_probe_window(*probe, "kinect zones velmora");
    ASSERT_TRUE(window);
    EXPECT_EQ(window_title(*window), "kinect zones velmora");
    probe->send_signal(SIGTERM);
    EXPECT_TRUE(probe->wait_for_exit());
}

TEST_F(WindowRun, DeliversKeysAsCharactersAndNamedCodes) {
    const std::string title = "window probe keys";
    auto probe = start_probe(title);
    const auto window = find_probe_window(*probe, title);
    ASSERT_TRUE(window);
    // Tab goes last because its press serves as the end marker: once it is reported, the earlier
    // presses should be in the output too.
    ASSERT_TRUE(send_keys(*window, {"a", "shift+b", "Return", "BackSpace", "Delete", "Left", "Tab"}));
    ASSERT_TRUE(probe->wait_for_line("keyPressed key=9 codepoint=0")) << probe->standard_output();

    const auto lines = probe->output_lines();
    const std::vector<std::string> expected_presses{
        "keyPressed key=97 codepoint=97",  // typed characters carry their codepoint
        "keyPressed key=66 codepoint=66",  // as typed, with Shift
        "keyPressed key=13 codepoint=0",   // OF_KEY_RETURN
        "keyPressed key=8 codepoint=0",    // OF_KEY_BACKSPACE
        "keyPressed key=127 codepoint=0",  // OF_KEY_DEL
        "keyPressed key=356 codepoint=0",  // OF_KEY_LEFT
        "keyPressed key=9 codepoint=0",    // OF_KEY_TAB
    };
    // Positions may only grow from one expected press to the next; other lines may stand between
    // them.
    std::size_t previous = 0;
    for (const auto& press : expected_presses) {
        const std::size_t at = index_of(lines, press);
        ASSERT_LT(at, lines.size()) << "missing \"" << press << "\" in\n" << probe->standard_output();
        EXPECT_GE(at, previous) << press << " out of order";
        EXPECT_EQ(count_of(lines, press), 1u) << press;
        previous = at;
    }
    // Releases carry the key alone. Tab's is not checked, as the output was read on its press and
    // the release may come later.
    EXPECT_EQ(count_of(lines, "keyReleased key=97"), 1u);
    EXPECT_EQ(count_of(lines, "keyReleased key=66"), 1u);
    EXPECT_EQ(count_of(lines, "keyReleased key=13"), 1u);
    probe->send_signal(SIGTERM);
    EXPECT_TRUE(probe->wait_for_exit());
}

// Buttons 1 and 3 on the server side reach the application as 0 and 2. The same kind of motion is
// reported as mouseMoved with no button down and as mouseDragged while button 1 is held, so the
// press must come between the two motions.
TEST_F(WindowRun, DeliversPointerMovesPressesDragsAndReleases) {
    const std::string title = "window probe pointer";
    auto probe = start_probe(title);
    const auto window = find_probe_window(*probe, title);
    ASSERT_TRUE(window);
    ASSERT_TRUE(send_pointer_motion(*window, 30, 40));
    ASSERT_TRUE(send_button(*window, 30, 40, 1, true));
    ASSERT_TRUE(send_pointer_motion(*window, 35, 45));
    ASSERT_TRUE(send_button(*window, 35, 45, 1, false));
    ASSERT_TRUE(send_click(*window, 50, 60, 3));
    // The release of the final click is the end marker, so the output is read only after it.
    ASSERT_TRUE(probe->wait_for_line("mouseReleased 50 60 2")) << probe->standard_output();

    const auto lines = probe->output_lines();
    const std::vector<std::string> expected{
        "mouseMoved 30 40",     "mousePressed 30 40 0",  "mouseDragged 35 45 0", "mouseReleased 35 45 0",
        "mouseMoved 50 60",     "mousePressed 50 60 2",  "mouseReleased 50 60 2",
    };
    // Same ordering check as for keys, without counting how often each line occurs.
    std::size_t previous = 0;
    for (const auto& line : expected) {
        const std::size_t at = index_of(lines, line);
        ASSERT_LT(at, lines.size()) << "missing \"" << line << "\" in\n" << probe->standard_output();
        EXPECT_GE(at, previous) << line << " out of order";
        previous = at;
    }
    probe->send_signal(SIGTERM);
    EXPECT_TRUE(probe->wait_for_exit());
}

}  // namespace
