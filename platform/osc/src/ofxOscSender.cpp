#include "ofxOscSender.h"

#include <netdb.h>
#include <netinet/in.h>

#include <exception>
#include <memory>
#include <optional>

#include <ip/IpEndpointName.h>
#include <ip/UdpSocket.h>
#include <osc/OscException.h>
#include <osc/OscOutboundPacketStream.h>

#include "ofLog.h"

namespace {

constexpr std::size_t packet_buffer_size = 327680;
constexpr int lowest_port = 1;
constexpr int highest_port = 65535;
const char* const log_module = "ofxOscSender";

// The host's IPv4 address in host byte order, or nothing when it does not resolve.
// Resolved here rather than by IpEndpointName, which reports a failed look-up as 0.0.0.0 and
// so cannot tell it from that address.
std::optional<unsigned long> resolve_ipv4(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, &freeaddrinfo);
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    return ntohl(address->sin_addr.s_addr);
}

// oscpack's socket errors end in a line end; the log line carries the reason alone.
std::string without_final_line_end(std::string reason) {
    if (!reason.empty() && reason.back() == '\n') reason.pop_back();
    return reason;
}

void append_message(osc::OutboundPacketStream& packet, const ofxOscMessage& message) {
    packet << osc::BeginMessage(message.getAddress().c_str());
    for (std::size_t index = 0; index < message.getNumArgs(); ++index) {
        switch (message.getArgType(index)) {
            case OFXOSC_TYPE_INT32: packet << static_cast<osc::int32>(message.getArgAsInt32(index)); break;
        }
    }
    packet << osc::EndMessage;
}

}  // namespace

ofxOscSender::ofxOscSender() : packet_buffer_(packet_buffer_size) {}

ofxOscSender::~ofxOscSender() = default;
ofxOscSender::ofxOscSender(ofxOscSender&&) noexcept = default;
ofxOscSender& ofxOscSender::operator=(ofxOscSender&&) noexcept = default;

bool ofxOscSender::setup(const std::string& host, int port) {
    settings_.host = host;
    settings_.port = port;

    if (host.empty()) {
        ofLogError(log_module) << "couldn't create sender to empty host";
        return false;
    }
    const std::optional<unsigned long> address = resolve_ipv4(host);
    if (!address) {
        ofLogError(log_module) << "bad host? " << host;
        return false;
    }
    // oscpack would keep only the low 16 bits of the port and so send somewhere else than asked.
    if (port < lowest_port || port > highest_port) {
        ofLogError(log_module) << "couldn't create sender to " << host << " on port " << port << ": port out of range";
        return false;
    }

    try {
        auto socket = std::make_unique<UdpSocket>();
        // Before connecting: the kernel refuses to connect to a broadcast address otherwise.
        socket->SetEnableBroadcast(settings_.broadcast);
        socket->Connect(IpEndpointName(*address, port));
        socket_ = std::move(socket);
        return true;
    } catch (const std::exception& error) {
        socket_.reset();
        ofLogError(log_module) << "couldn't create sender to " << host << " on port " << port << ": "
                               << without_final_line_end(error.what());
        return false;
    }
}

void ofxOscSender::sendMessage(const ofxOscMessage& message, bool wrapInBundle) {
    if (!socket_) {
        ofLogError(log_module) << "trying to send with empty socket";
        return;
    }

    osc::OutboundPacketStream packet(packet_buffer_.data(), packet_buffer_.size());
    try {
        if (wrapInBundle) packet << osc::BeginBundleImmediate;
        append_message(packet, message);
        if (wrapInBundle) packet << osc::EndBundle;
    } catch (const osc::Exception& error) {
        ofLogError(log_module) << "couldn't encode message to " << message.getAddress() << ": " << error.what();
        return;
    }

    // A refused or lost datagram is not the sender's concern: the next message simply follows.
    try {
        socket_->Send(packet.Data(), packet.Size());
    } catch (const std::exception&) {
    }
}

const ofxOscSenderSettings& ofxOscSender::getSettings() const { return settings_; }

void ofxOscSender::clear() { socket_.reset(); }
