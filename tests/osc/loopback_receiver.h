#pragma once
// A plain UDP socket on 127.0.0.1 that stands in for whatever listens for the messages.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

class LoopbackReceiver {
public:
    // Binds a port of the kernel's choosing, so parallel tests never share one.
    LoopbackReceiver();
    ~LoopbackReceiver();
    LoopbackReceiver(const LoopbackReceiver&) = delete;
    LoopbackReceiver& operator=(const LoopbackReceiver&) = delete;

    int port() const { return port_; }

    // The next datagram's bytes, or nothing if none arrives within the wait.
    std::optional<std::vector<std::uint8_t>> receive(std::chrono::milliseconds wait = std::chrono::milliseconds(2000));

private:
    int socket_ = -1;
    int port_ = 0;
};

// A loopback port that nothing listens on (bound once by the kernel's choice, then released).
int unused_loopback_port();
