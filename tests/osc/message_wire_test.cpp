// The bytes of the presence message as a receiver sees them in one UDP datagram.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "loopback_receiver.h"
#include "ofxOsc.h"
#include "support/log_capture.h"

namespace {

using test_support::LogCapture;

// Two hex digits per byte; blanks between bytes are only for reading.
std::vector<std::uint8_t> bytes_from_hex(const std::string& hex) {
    // The blanks go first, so the digit pairs line up however the text is spaced or joined.
    std::string digits;
    for (const char c : hex)
        if (c != ' ') digits += c;
    std::vector<std::uint8_t> bytes;
    // Takes two digits at a time: "2c 69" gives 0x2c and 0x69. An odd last digit is dropped, and
    // an empty text gives no bytes.
    for (std::size_t at = 0; at + 1 < digits.size(); at += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(at, 2), nullptr, 16)));
    return bytes;
}

// Fifteen characters and the NUL make 16 bytes, already a multiple of four as OSC strings need, so
// no padding follows and the type tag starts at offset 16.
const std::string presence_address_field = "2f 7a 6f 6e 65 73 2f 70 72 65 73 65 6e 63 65 00";  // "/zones/presence" NUL

struct WireCase {
    const char* name;
    std::vector<std::int32_t> blob_counts;
    // The address field's 16 bytes, the comma, tags and closing NUL padded to a multiple of four,
    // and 4 bytes per count. For three zones that is 16 + 8 + 12 = 36.
    std::size_t datagram_size;
    std::string type_tag_and_arguments;  // hex, from offset 16
};

// GoogleTest picks this overload up and names a failing case by it instead of dumping the struct's
// bytes.
void PrintTo(const WireCase& wire, std::ostream* out) { *out << wire.name; }

// 258 and -2 pin down byte order and sign: 00 00 01 02 and ff ff ff fe. With three tags the comma
// and tags fill four bytes exactly, so the closing NUL brings four more.
const WireCase wire_cases[] = {
    {"no_zones", {}, 20,
     "2c 00 00 00"},
    {"one_zone", {20}, 24,
     "2c 69 00 00"
     "00 00 00 14"},
    {"three_zones", {0, 258, -2}, 36,
     "2c 69 69 69 00 00 00 00"
     "00 00 00 00  00 00 01 02  ff ff ff fe"},
    {"sixteen_zones", {2, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20}, 100,
     "2c 69 69 69 69 69 69 69 69 69 69 69 69 69 69 69 69 00 00 00"
     "00 00 00 02  00 00 00 00  00 00 00 05  00 00 00 00"    // offsets 36..51: zones 1..4
     "00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"    // zones 5..8
     "00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"    // zones 9..12
     "00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 14"},  // zones 13..16, offsets 96..99
};

// Starts from a cleared message, so one object can be filled again and again with different
// counts.
void fill_presence(ofxOscMessage& message, const std::vector<std::int32_t>& blob_counts) {
    message.clear();
    for (const std::int32_t count : blob_counts) message.addIntArg(count);
    message.setAddress("/zones/presence");
}

class PresenceWire : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sender.setup("127.0.0.1", receiver.port())); }

    // The one datagram a send produced; a second one within a short wait is a fault.
    std::vector<std::uint8_t> the_only_datagram() {
        auto datagram = receiver.receive();
        EXPECT_TRUE(datagram.has_value()) << "no datagram arrived";
        EXPECT_FALSE(receiver.receive(std::chrono::milliseconds(100)).has_value()) << "more than one datagram";
        // An empty vector stands in for a missing datagram, so the caller's comparison fails and
        // nothing throws.
        return datagram.value_or(std::vector<std::uint8_t>{});
    }

    // Declared before the sender, so it is built first and destroyed after it.
    LogCapture log;
    LoopbackReceiver receiver;
    ofxOscSender sender;
};

class PresenceWireTable : public PresenceWire, public ::testing::WithParamInterface<WireCase> {};

TEST_P(PresenceWireTable, OnePlainMessagePerSend) {
    const WireCase& wire = GetParam();
    ofxOscMessage message;
    fill_presence(message, wire.blob_counts);

    sender.sendMessage(message, false);

    const auto datagram = the_only_datagram();
    EXPECT_EQ(datagram.size(), wire.datagram_size);
    // Size and bytes come from separate columns of the table, so a row that contradicts itself
    // fails too.
    EXPECT_EQ(datagram, bytes_from_hex(presence_address_field + wire.type_tag_and_arguments));
    EXPECT_TRUE(log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(ZoneCounts, PresenceWireTable, ::testing::ValuesIn(wire_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresenceWire, ClearedMessageCarriesOnlyWhatIsAddedAfterwards) {
    ofxOscMessage message;
    // Row 3 is the sixteen-zone case, the longest, so leftover arguments would show. Reordering
    // the table changes what this test sends.
    fill_presence(message, wire_cases[3].blob_counts);
    sender.sendMessage(message, false);
    // Takes the first datagram off the socket; left there, it would be the one compared below.
    the_only_datagram();

    fill_presence(message, {});
    sender.sendMessage(message, false);

    EXPECT_EQ(the_only_datagram(), bytes_from_hex(presence_address_field + "2c 00 00 00"));
}

TEST_F(PresenceWire, Int32ArgumentIsTheSameIntegerType) {
    ofxOscMessage message;
    message.setAddress("/zones/presence");
    message.addInt32Arg(20);

    sender.sendMessage(message, false);

    EXPECT_EQ(message.getArgType(0), OFXOSC_TYPE_INT32);
    EXPECT_EQ(the_only_datagram(), bytes_from_hex(presence_address_field + "2c 69 00 00  00 00 00 14"));
}

TEST_F(PresenceWire, BundleWrapsTheMessageWithAnImmediateTimeTag) {
    ofxOscMessage message;
    fill_presence(message, {20});

    sender.sendMessage(message);

    // The element size counts the message alone: 16 + 4 + 4 = 24, or 0x18. With the 20 bytes
    // before it the datagram is 44 bytes long.
    EXPECT_EQ(the_only_datagram(), bytes_from_hex("23 62 75 6e 64 6c 65 00"   // "#bundle" NUL
                                                  "00 00 00 00 00 00 00 01"   // time tag: immediately
                                                  "00 00 00 18 " +            // element size 24
                                                  presence_address_field + "2c 69 00 00  00 00 00 14"));
}

}  // namespace
