/*
 * Stores an OSC message as an address string and a vector of tagged arguments, which ofxOscSender
 * reads back by index when it encodes the packet.
 */
#include "ofxOscMessage.h"

// The vector keeps its capacity, so a message refilled to the same length allocates nothing for
// it.
void ofxOscMessage::clear() {
    address_.clear();
    args_.clear();
}

void ofxOscMessage::setAddress(const std::string& address) { address_ = address; }

const std::string& ofxOscMessage::getAddress() const { return address_; }

void ofxOscMessage::addIntArg(std::int32_t value) { args_.push_back({OFXOSC_TYPE_INT32, value}); }

void ofxOscMessage::addInt32Arg(std::int32_t value) { addIntArg(value); }

std::size_t ofxOscMessage::getNumArgs() const { return args_.size(); }

ofxOscArgType ofxOscMessage::getArgType(std::size_t index) const { return args_.at(index).type; }

std::int32_t ofxOscMessage::getArgAsInt32(std::size_t index) const { return args_.at(index).int32_value; }
