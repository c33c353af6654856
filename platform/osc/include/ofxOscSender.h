#pragma once
// Sends OSC messages as UDP datagrams to one host and port.

#include <memory>
#include <string>
#include <vector>

#include "ofxOscMessage.h"

class UdpSocket;

struct ofxOscSenderSettings {
    std::string host = "localhost";
    int port = 0;
    bool broadcast = true;
};

class ofxOscSender {
public:
    ofxOscSender();
    ~ofxOscSender();
    ofxOscSender(ofxOscSender&&) noexcept;
    ofxOscSender& operator=(ofxOscSender&&) noexcept;

    // Stores host and port as the settings, then aims a new socket at them. On failure an
    // error line is logged and false returned: an empty host, a host that does not resolve or
    // a port outside 1..65535 keep the earlier socket (messages go on to the earlier
    // destination); a socket that cannot be created or connected leaves the sender without one.
    bool setup(const std::string& host, int port);

    // One datagram per call, holding the message alone or wrapped in a bundle with an
    // immediate time tag. Whether the datagram arrives is not examined. Without a socket an
    // error line is logged and nothing is sent.
    void sendMessage(const ofxOscMessage& message, bool wrapInBundle = true);

    const ofxOscSenderSettings& getSettings() const;

    // Closes the socket; later sends log an error until a set-up succeeds.
    void clear();

private:
    ofxOscSenderSettings settings_;
    std::unique_ptr<UdpSocket> socket_;
    std::vector<char> packet_buffer_;
};
