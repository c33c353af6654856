// Where the sender's datagrams go after each kind of set-up, and what it logs.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <string>
#include <utility>

#include "loopback_receiver.h"
#include "ofxOsc.h"
#include "support/log_capture.h"

namespace {

using std::chrono::milliseconds;
using test_support::LogCapture;
using test_support::LogLine;

// Each check for silence takes this long in full when it passes, so it is kept short.
const milliseconds silence_wait(200);

// What the sender logs when it refuses a set-up or a send.
LogLine sender_error(std::string message) { return test_support::error_line("ofxOscSender", std::move(message)); }

ofxOscMessage presence_without_zones() {
    ofxOscMessage message;
    message.setAddress("/zones/presence");
    return message;
}

// Two receivers let a test show both where a datagram went and where it did not.
class SenderSetup : public ::testing::Test {
protected:
    // The return value says nothing about delivery here; tests look at the receivers and the log.
    void send() { sender.sendMessage(presence_without_zones(), false); }

    LogCapture log;
    LoopbackReceiver first;
    LoopbackReceiver second;
    ofxOscSender sender;
};

TEST_F(SenderSetup, NewSenderAimsAtTheLocalMachineWithoutASocket) {
    EXPECT_EQ(sender.getSettings().host, "localhost");
    EXPECT_EQ(sender.getSettings().port, 0);
    EXPECT_TRUE(sender.getSettings().broadcast);

    // Two sends, because the error is expected once for each send and not just for the first.
    send();
    send();

    EXPECT_EQ(log.lines(), (std::vector{sender_error("trying to send with empty socket"),
                                        sender_error("trying to send with empty socket")}));
}

TEST_F(SenderSetup, HostNameOrAddressOfTheLocalMachine) {
    // Both names aim at the same receiver. Each round takes its own datagram, so none is left to
    // satisfy the next round.
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        EXPECT_TRUE(sender.setup(host, first.port()));
        send();
        EXPECT_TRUE(first.receive().has_value());
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SenderSetup, SecondPortTakesTheDatagrams) {
    ASSERT_TRUE(sender.setup("127.0.0.1", first.port()));
    ASSERT_TRUE(sender.setup("127.0.0.1", second.port()));

    send();

    // The arrival is checked first, so the silence that follows is that of a datagram known to
    // have gone elsewhere.
    EXPECT_TRUE(second.receive().has_value());
    EXPECT_FALSE(first.receive(silence_wait).has_value());
}

struct RefusedSetup {
    const char* name;
    std::string host;
    // An offset and not a port, since the receiver's port is known only when the test runs.
    int port_beyond_second;  // added to the second receiver's port
    std::string error;       // "{port}" stands for the port handed over
};

void PrintTo(const RefusedSetup& refused, std::ostream* out) { *out << refused.name; }

// Names the local resolver rejects without asking a name server: an empty label, and a
// label longer than 63 characters.
const std::string overlong_label = std::string(64, 'a') + ".example";

// Built from overlong_label, which therefore has to be defined above: globals in one file are
// initialised in order of definition.
const RefusedSetup refused_setups[] = {
    {"empty_host", "", 0, "couldn't create sender to empty host"},
    {"empty_label", "a..b", 0, "bad host? a..b"},
    {"overlong_label", overlong_label, 0, "bad host? " + overlong_label},
    // Handed on, 65536 more than a port would land on that very port.
    {"port_above_range", "127.0.0.1", 65536, "couldn't create sender to 127.0.0.1 on port {port}: port out of range"},
};

class RefusedSenderSetup : public SenderSetup, public ::testing::WithParamInterface<RefusedSetup> {};

TEST_P(RefusedSenderSetup, KeepsTheEarlierDestination) {
    const RefusedSetup& refused = GetParam();
    // With the second receiver on 40000, the offset 65536 gives 105536, whose low 16 bits are
    // 40000 again. A port cut to 16 bits would thus reach the second receiver, which must stay
    // silent.
    const int port = second.port() + refused.port_beyond_second;
    std::string error = refused.error;
    // 6 is the length of "{port}". Errors without the placeholder are compared as they stand.
    if (const auto at = error.find("{port}"); at != std::string::npos) error.replace(at, 6, std::to_string(port));
    // A working destination must exist before the refusal, or there would be nothing to keep.
    ASSERT_TRUE(sender.setup("127.0.0.1", first.port()));

    EXPECT_FALSE(sender.setup(refused.host, port));
    send();

    // One line exactly: the refused set-up logs its error, and the send after it logs none because
    // the earlier socket is still there.
    EXPECT_EQ(log.lines(), std::vector{sender_error(error)});
    // The settings take the refused host and port although datagrams still go to the first
    // receiver, so getSettings() does not tell where they go.
    EXPECT_EQ(sender.getSettings().host, refused.host);
    EXPECT_EQ(sender.getSettings().port, port);
    EXPECT_TRUE(first.receive().has_value());
    EXPECT_FALSE(second.receive(silence_wait).has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedSenderSetup, ::testing::ValuesIn(refused_setups),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SenderSetup, PortRangeIsOneToHighestUdpPort) {
    struct PortCase {
        int port;
        bool accepted;
    };
    // Both ends of the range and their neighbours, then the largest 32-bit int. Nothing is sent,
    // so no one need listen on the accepted ports.
    for (const PortCase port_case : {PortCase{1, true}, PortCase{65535, true}, PortCase{0, false},
                                     PortCase{-1, false}, PortCase{65536, false}, PortCase{2147483647, false}}) {
        SCOPED_TRACE(port_case.port);
        // Without this, an error logged for an earlier port would count against the next case.
        log.forget();
        EXPECT_EQ(sender.setup("127.0.0.1", port_case.port), port_case.accepted);
        if (port_case.accepted) {
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_EQ(log.lines(), std::vector{sender_error("couldn't create sender to 127.0.0.1 on port " +
                                                            std::to_string(port_case.port) + ": port out of range")});
        }
    }
}

// Lowers the process's open-file limit to nothing, so no socket can be created, until destroyed.
class NoFreeFileDescriptors {
public:
    NoFreeFileDescriptors() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit none = saved_;
        // Only the soft limit is lowered. An unprivileged process may raise it again up to the
        // hard limit, but could not raise a lowered hard limit.
        none.rlim_cur = 0;
        setrlimit(RLIMIT_NOFILE, &none);
    }
    ~NoFreeFileDescriptors() { setrlimit(RLIMIT_NOFILE, &saved_); }
    NoFreeFileDescriptors(const NoFreeFileDescriptors&) = delete;
    NoFreeFileDescriptors& operator=(const NoFreeFileDescriptors&) = delete;

private:
    rlimit saved_{};
};

TEST_F(SenderSetup, SocketThatCannotBeCreatedLeavesNoneUntilALaterSuccess) {
    ASSERT_TRUE(sender.setup("127.0.0.1", first.port()));
    // Kept outside the block and checked after it, so that set-up alone runs under the lowered
    // limit.
    bool created = true;
    {
        // The limit stops new descriptors; the receivers' sockets are already open and stay
        // usable.
        NoFreeFileDescriptors no_descriptors;
        created = sender.setup("127.0.0.1", second.port());
    }
    // Unlike a refused host or port, a failed socket costs the sender its earlier one: this send
    // logs the empty-socket error and neither receiver gets anything.
    send();

    EXPECT_FALSE(created);
    EXPECT_EQ(log.lines(),
              (std::vector{sender_error("couldn't create sender to 127.0.0.1 on port " + std::to_string(second.port()) +
                                        ": unable to create udp socket"),
                           sender_error("trying to send with empty socket")}));
    EXPECT_FALSE(first.receive(silence_wait).has_value());
    EXPECT_FALSE(second.receive(silence_wait).has_value());

    // The limit is back by now, and the same sender object must recover without being rebuilt.
    ASSERT_TRUE(sender.setup("127.0.0.1", second.port()));
    send();
    EXPECT_TRUE(second.receive().has_value());
}

TEST_F(SenderSetup, NothingListeningIsNeitherLoggedNorThrown) {
    ASSERT_TRUE(sender.setup("127.0.0.1", unused_loopback_port()));

    // From the second datagram on the kernel reports the refusal of an earlier one.
    for (int attempt = 0; attempt < 3; ++attempt) EXPECT_NO_THROW(send());

    // The kernel's refusals must stay out of the log as well as not being thrown.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SenderSetup, ClearClosesTheSocket) {
    ASSERT_TRUE(sender.setup("127.0.0.1", first.port()));

    // After this the sender answers a send as a newly made one does, with the empty-socket error.
    sender.clear();
    send();

    EXPECT_EQ(log.lines(), std::vector{sender_error("trying to send with empty socket")});
    EXPECT_FALSE(first.receive(silence_wait).has_value());
}

}  // namespace
