// How the osc_port text becomes the number the sender is set up with, and which texts give none.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "port_text.h"

namespace {

struct PortTextCase {
    const char* text;
    std::optional<int> port;
};

const PortTextCase kPortTexts[] = {
    {"54321", 54321},
    {" 54321", 54321},          // leading white space skipped
    {"\t\n 7000", 7000},
    {"54321abc", 54321},        // reading stops at the first other character
    {"54321 6000", 54321},
    {"12.7", 12},
    {"+5000", 5000},            // one sign
    {"-1", -1},                 // a number, but no port: the sender refuses it
    {"0", 0},
    {"99999", 99999},
    {"2147483647", 2147483647},
    {"-2147483648", -2147483648},
    {"0x1A", 0},
    {"", std::nullopt},         // no number at all
    {"   ", std::nullopt},
    {"abc", std::nullopt},
    {"a54321", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"+-5", std::nullopt},      // a second sign is no digit
    {"--5", std::nullopt},
    {"- 5", std::nullopt},
    {"2147483648", std::nullopt},  // beyond 32 bits
    {"-2147483649", std::nullopt},
    {"99999999999", std::nullopt},
};

TEST(PortText, ReadsTheNumberAtTheStartOfTheText) {
    for (const auto& [text, port] : kPortTexts) EXPECT_EQ(read_port_number(text), port) << '"' << text << '"';
}

}  // namespace
