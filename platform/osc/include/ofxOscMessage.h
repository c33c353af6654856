#pragma once
// An OSC message: an address and its arguments, in the order they were added.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ofxOscArg.h"

class ofxOscMessage {
public:
    // Empties the address and deletes every argument.
    void clear();

    void setAddress(const std::string& address);
    const std::string& getAddress() const;

    // Both append one 32-bit integer argument (type tag "i").
    void addIntArg(std::int32_t value);
    void addInt32Arg(std::int32_t value);

    std::size_t getNumArgs() const;

    // The index must name an existing argument; std::out_of_range otherwise.
    ofxOscArgType getArgType(std::size_t index) const;
    std::int32_t getArgAsInt32(std::size_t index) const;

private:
    std::string address_;
    std::vector<ofxOscArg> args_;
};
