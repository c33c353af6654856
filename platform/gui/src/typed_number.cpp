/*
 * Parses white space, an optional sign and digits in turn, keeping the sign apart from an unsigned
 * magnitude. The two are joined at the end, where values out of range become the nearest limit.
 */
#include "typed_number.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace gui_text {

std::optional<long long> read_typed_integer(const std::string& text) {
    const char* cursor = text.data();
    const char* const end = text.data() + text.size();
    while (cursor != end && std::isspace(static_cast<unsigned char>(*cursor))) ++cursor;
    bool negative = false;
    if (cursor != end && (*cursor == '+' || *cursor == '-')) {
        negative = *cursor == '-';
        ++cursor;
    }
    // The digits are read without their sign so that '+' is accepted and the lowest value fits.
    unsigned long long magnitude = 0;
    const auto [stop, error] = std::from_chars(cursor, end, magnitude);
    // No digits at this point, as in "", "-" or "+-5"; "12abc" passes and gives 12.
    if (stop == cursor) return std::nullopt;
    constexpr auto largest = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    // A negative number may be one larger in magnitude, as the lowest long long is.
    if (error == std::errc::result_out_of_range || magnitude > largest + (negative ? 1 : 0)) {
        return negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    }
    // The lowest value is returned directly, because its magnitude does not fit into long long to
    // be negated.
    if (negative) return magnitude == largest + 1 ? std::numeric_limits<long long>::min()
                                                  : -static_cast<long long>(magnitude);
    return static_cast<long long>(magnitude);
}

}  // namespace gui_text
