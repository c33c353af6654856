#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "ofUtils.h"

namespace {

struct IntReading {
    const char* text;
    int value;
};

// Read as a formatted stream reads an int: blanks skipped, a sign and digits, then stop.
const IntReading int_readings[] = {
    {"12abc", 12}, {"abc", 0}, {" 7", 7}, {"\t\n7", 7}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    {"99999999999999999999999", INT_MAX}, {"12.7", 12}, {"0x1A", 0}, {"+5", 5}, {"-40", -40}, {"- 4", 0},
};

TEST(TextReading, IntTakesTheNumberAtTheStartOfTheText) {
    for (const IntReading& reading : int_readings)
        EXPECT_EQ(ofFromString<int>(reading.text), reading.value) << '"' << reading.text << '"';
}

struct BoolReading {
    const char* text;
    bool value;
};

// Read as a number: 0 is false, any other number true, no number at all false.
const BoolReading bool_readings[] = {
    {"2", true}, {"true", false}, {"on", false}, {"0", false}, {" 1", true}, {"1", true}, {"-1", true}, {"1x", true},
};

TEST(TextReading, BoolTakesTheNumberAtTheStartOfTheText) {
    for (const BoolReading& reading : bool_readings)
        EXPECT_EQ(ofFromString<bool>(reading.text), reading.value) << '"' << reading.text << '"';
}

TEST(TextReading, TextIsTakenExactly) {
    EXPECT_EQ(ofFromString<std::string>("  change_me 2 "), "  change_me 2 ");
    EXPECT_TRUE(ofIsBlank(" \t\n"));
    EXPECT_TRUE(ofIsBlank(""));
    EXPECT_FALSE(ofIsBlank(" 0 "));
}

TEST(TextWriting, IntsInPlainDecimalAndBoolsAsOneAndZero) {
    EXPECT_EQ(ofToString(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(ofToString(54321), "54321");
    EXPECT_EQ(ofToString(true), "1");
    EXPECT_EQ(ofToString(false), "0");
    EXPECT_EQ(ofToString(std::string("a b")), "a b");
}

}  // namespace
