/*
 * Reads the leading number with std::from_chars, which reports a failure or an overflow through an
 * error code, not an exception.
 */
#include "port_text.h"

#include <cctype>
#include <charconv>
#include <system_error>

std::optional<int> read_port_number(const std::string& text) {
    const char* first = text.data();
    const char* const last = text.data() + text.size();
    while (first != last && std::isspace(static_cast<unsigned char>(*first))) ++first;
    // from_chars takes a minus but not a plus.
    if (first != last && *first == '+') {
        ++first;
        // Otherwise "+-5" would pass as -5, since from_chars accepts the minus.
        if (first != last && *first == '-') return std::nullopt;
    }
    int number = 0;
    const auto [end, error] = std::from_chars(first, last, number, 10);
    if (error != std::errc{} || end == first) return std::nullopt;
    return number;
}
