#include "loopback_receiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

int bind_loopback_udp(int& port) {
    const int socket_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (socket_fd < 0) throw std::runtime_error("cannot create UDP socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel to choose; getsockname() then writes the chosen port back into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(socket_fd);
        // The caller never gets the descriptor when this throws, so it is closed first.
        throw std::runtime_error("cannot bind UDP socket on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return socket_fd;
}

}  // namespace

LoopbackReceiver::LoopbackReceiver() { socket_ = bind_loopback_udp(port_); }

LoopbackReceiver::~LoopbackReceiver() { ::close(socket_); }

std::optional<std::vector<std::uint8_t>> LoopbackReceiver::receive(std::chrono::milliseconds wait) {
    pollfd readable{socket_, POLLIN, 0};
    // A timeout (0) and an error (-1) both end as nothing received. A negative wait would block
    // without limit.
    if (::poll(&readable, 1, static_cast<int>(wait.count())) != 1) return std::nullopt;
    // Larger than any UDP payload over IPv4, so no datagram is cut short. An empty datagram yields
    // an empty vector, not nullopt.
    std::vector<std::uint8_t> datagram(65536);
    const ssize_t size = ::recvfrom(socket_, datagram.data(), datagram.size(), 0, nullptr, nullptr);
    if (size < 0) return std::nullopt;
    datagram.resize(static_cast<std::size_t>(size));
    return datagram;
}

int unused_loopback_port() {
    int port = 0;
    ::close(bind_loopback_udp(port));
    return port;
}
