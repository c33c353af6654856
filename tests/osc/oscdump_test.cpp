// The presence message as decoded by an independent OSC receiver, liblo's oscdump.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "loopback_receiver.h"
#include "ofxOsc.h"
#include "support/log_capture.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the child
// gets this process's environment.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using test_support::LogCapture;
using Clock = std::chrono::steady_clock;

// oscdump listening on a loopback port, its standard output read line by line.
// The child is always stopped and reaped when this object goes.
class OscdumpProcess {
public:
    // If the pipe cannot be made, both members keep their -1 and started() reports false.
    explicit OscdumpProcess(int port) {
        int pipe_ends[2];
        if (::pipe(pipe_ends) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The actions run in the child in this order: the write end must be copied to standard
        // output before the pipe's own descriptors are closed.
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
        posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
        // The argument list points into this string, so it has to live until the spawn has
        // returned.
        const std::string port_text = std::to_string(port);
        // With -L oscdump buffers by line even when writing to a pipe; otherwise short lines could
        // sit in its buffer while next_line times out. The list must end in a null pointer.
        std::vector<char*> arguments{const_cast<char*>("oscdump"), const_cast<char*>("-L"),
                                     const_cast<char*>(port_text.c_str()), nullptr};
        // The call returns an error number and may leave the pid unspecified on failure, so -1 is
        // put back for started() and the destructor to test.
        if (posix_spawnp(&pid_, "oscdump", &actions, nullptr, arguments.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_ends[1]);
        // The parent's copy of the write end is closed by now, so reading reaches the end of the
        // pipe once the child has gone.
        output_ = pipe_ends[0];
    }

    ~OscdumpProcess() {
        // The guard matters: kill with -1 would signal every process this one is allowed to
        // signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            const auto deadline = Clock::now() + 2s;
            // waitpid gives 0 while the child still runs. Its pid (now reaped) or an error ends
            // the loop.
            while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
                if (Clock::now() > deadline) {
                    ::kill(pid_, SIGKILL);
                    ::waitpid(pid_, nullptr, 0);
                    break;
                }
                std::this_thread::sleep_for(10ms);
            }
        }
        if (output_ >= 0) ::close(output_);
    }

    // A copy would stop the same child and close the same descriptor a second time.
    OscdumpProcess(const OscdumpProcess&) = delete;
    OscdumpProcess& operator=(const OscdumpProcess&) = delete;

    // Says that the process was spawned, not that it is listening yet.
    bool started() const { return pid_ > 0 && output_ >= 0; }

    // The next complete line, without its line end, if one comes within the wait.
    std::optional<std::string> next_line(std::chrono::milliseconds wait) {
        // Fixed once, so output arriving in pieces does not lengthen the wait.
        const auto deadline = Clock::now() + wait;
        for (;;) {
            // Lines already buffered are handed out before the clock is looked at, so they come
            // even with no time left.
            if (const auto end = pending_.find('\n'); end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd readable{output_, POLLIN, 0};
            // A negative timeout would make poll wait without end, hence the check before it. A
            // hang-up also counts as readable, and the read below then returns 0.
            if (left <= 0ms || ::poll(&readable, 1, static_cast<int>(left.count())) != 1) return std::nullopt;
            char chunk[512];
            // One read may bring part of a line or several lines; what is left over stays in
            // pending_ for the next call.
            const ssize_t size = ::read(output_, chunk, sizeof chunk);
            if (size <= 0) return std::nullopt;  // the child has gone
            pending_.append(chunk, static_cast<std::size_t>(size));
        }
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string pending_;
};

// oscdump prints its receive time before the message: "xxxxxxxx.xxxxxxxx /path types values".
std::string without_time_stamp(const std::string& line) {
    // The lazy group leaves trailing blanks to the end of the pattern: "0123abcd.89abcdef /probe "
    // becomes "/probe". A line without a stamp is returned unchanged.
    static const std::regex stamped("^[0-9a-f]{8}\\.[0-9a-f]{8} (.*?)\\s*$");
    std::smatch match;
    return std::regex_match(line, match, stamped) ? match[1].str() : line;
}

ofxOscMessage presence(const std::vector<std::int32_t>& blob_counts) {
    ofxOscMessage message;
    for (const std::int32_t count : blob_counts) message.addIntArg(count);
    message.setAddress("/zones/presence");
    return message;
}

struct DecodedCase {
    std::vector<std::int32_t> blob_counts;
    std::string line;
};

const DecodedCase decoded_cases[] = {
    {{}, "/zones/presence"},
    {{2}, "/zones/presence i 2"},
    {{2, 0, 20}, "/zones/presence iii 2 0 20"},
    {{2, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20},
     "/zones/presence iiiiiiiiiiiiiiii 2 0 5 0 0 0 0 0 0 0 0 0 0 0 0 20"},
};

TEST(OscdumpDecoding, PresenceMessagesReadAsPathTypesAndValues) {
    LogCapture log;
    const int port = unused_loopback_port();
    OscdumpProcess oscdump(port);
    ASSERT_TRUE(oscdump.started()) << "oscdump could not be started";
    ofxOscSender sender;
    ASSERT_TRUE(sender.setup("127.0.0.1", port));

    // oscdump listens only some time after it starts: knock until a probe comes through.
    ofxOscMessage probe;
    // An address of its own lets the loop below tell late probes from the presence messages.
    probe.setAddress("/probe");
    bool listening = false;
    // Each round sends one probe and waits up to 100 ms, because a datagram sent before oscdump
    // has bound the port is lost.
    for (const auto deadline = Clock::now() + 10s; !listening && Clock::now() < deadline;) {
        sender.sendMessage(probe, false);
        listening = oscdump.next_line(100ms).has_value();
    }
    ASSERT_TRUE(listening) << "oscdump never received on port " << port;

    for (const DecodedCase& decoded : decoded_cases) {
        SCOPED_TRACE(decoded.line);
        sender.sendMessage(presence(decoded.blob_counts), false);
        std::optional<std::string> line;
        // Ends at the first line that is not a probe, or with an empty result after 2 s without a
        // line.
        do line = oscdump.next_line(2s);  // late answers to the knocking are skipped
        while (line && without_time_stamp(*line) == "/probe");
        ASSERT_TRUE(line.has_value()) << "oscdump printed nothing";
        EXPECT_EQ(without_time_stamp(*line), decoded.line);
    }
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
