// Cost of one presence message per new Kinect frame: build the 16-zone message and send it.
// The reference encodes and sends the same bytes with oscpack directly, so the difference is
// what the message and sender classes add.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>

#include <ip/IpEndpointName.h>
#include <ip/UdpSocket.h>
#include <osc/OscOutboundPacketStream.h>

#include "ofxOsc.h"

namespace {

constexpr int zone_count = 16;

// A bound loopback socket that is never read: datagrams queue, then the kernel drops them.
class SilentLoopbackReceiver {
public:
    SilentLoopbackReceiver() : socket_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentLoopbackReceiver() { ::close(socket_); }
    SilentLoopbackReceiver(const SilentLoopbackReceiver&) = delete;
    SilentLoopbackReceiver& operator=(const SilentLoopbackReceiver&) = delete;
    int port() const { return port_; }

private:
    int socket_;
    int port_ = 0;
};

void BM_presence_message_build_and_send(benchmark::State& state) {
    SilentLoopbackReceiver receiver;
    ofxOscSender sender;
    if (!sender.setup("127.0.0.1", receiver.port())) {
        state.SkipWithError("sender set-up failed");
        return;
    }
    ofxOscMessage presence_message;
    for (auto _ : state) {
        presence_message.clear();
        for (int zone_number = 1; zone_number <= zone_count; ++zone_number) presence_message.addIntArg(zone_number % 3);
        presence_message.setAddress("/zones/presence");
        sender.sendMessage(presence_message, false);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_presence_message_build_and_send);

void BM_reference_oscpack_encode_and_send(benchmark::State& state) {
    SilentLoopbackReceiver receiver;
    UdpSocket socket;
    socket.SetEnableBroadcast(true);
    socket.Connect(IpEndpointName("127.0.0.1", receiver.port()));
    std::array<char, 1024> buffer{};
    for (auto _ : state) {
        osc::OutboundPacketStream packet(buffer.data(), buffer.size());
        packet << osc::BeginMessage("/zones/presence");
        for (int zone_number = 1; zone_number <= zone_count; ++zone_number)
            packet << static_cast<osc::int32>(zone_number % 3);
        packet << osc::EndMessage;
        socket.Send(packet.Data(), packet.Size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_reference_oscpack_encode_and_send);

}  // namespace
