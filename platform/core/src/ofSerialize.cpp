// A group's parameters into and out of its member of a settings document. Files hold every value
// as a string; hand-edited files may hold other JSON values, which are read where that loses
// nothing and otherwise left alone with a warning, never guessed at.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "ofJson.h"
#include "ofLog.h"

namespace {

// Reading stops where the text stops being a number; a blank text holds no number at all.
template <class T>
std::optional<T> from_text(const std::string& text) {
    if (ofIsBlank(text)) return std::nullopt;
    return ofFromString<T>(text);
}

// Like reading the number's text: the fraction dropped, the nearest limit beyond the range.
int int_from_fraction(double number) {
    if (number >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (number <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(number);
}

std::optional<int> int_from(const ofJson& value) {
    switch (value.type()) {
        case ofJson::value_t::string: return from_text<int>(value.get_ref<const std::string&>());
        // A JSON integer keeps its low 32 bits.
        case ofJson::value_t::number_integer: return static_cast<int>(static_cast<std::uint32_t>(value.get<std::int64_t>()));
        case ofJson::value_t::number_unsigned: return static_cast<int>(static_cast<std::uint32_t>(value.get<std::uint64_t>()));
        case ofJson::value_t::number_float: return int_from_fraction(value.get<double>());
        case ofJson::value_t::boolean: return value.get<bool>() ? 1 : 0;
        default: return std::nullopt;
    }
}

// Any number but 0 is true, as when the number is read from text.
std::optional<bool> bool_from(const ofJson& value) {
    switch (value.type()) {
        case ofJson::value_t::string: return from_text<bool>(value.get_ref<const std::string&>());
        case ofJson::value_t::boolean: return value.get<bool>();
        case ofJson::value_t::number_integer: return value.get<std::int64_t>() != 0;
        case ofJson::value_t::number_unsigned: return value.get<std::uint64_t>() != 0;
        case ofJson::value_t::number_float: return std::trunc(value.get<double>()) != 0.0;
        default: return std::nullopt;
    }
}

// A number or boolean stands for its own JSON text, so "osc_port": 54321 reads as "54321".
std::optional<std::string> text_from(const ofJson& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return std::nullopt;
}

std::string described(const ofJson& value) {
    switch (value.type()) {
        case ofJson::value_t::null: return "null";
        case ofJson::value_t::array: return "an array";
        case ofJson::value_t::object: return "an object";
        case ofJson::value_t::string: return "a blank text";
        default: return std::string("a ") + value.type_name();
    }
}

template <class T>
bool assign_if_readable(ofAbstractParameter& parameter, std::optional<T> value) {
    if (!value) return false;
    parameter.cast<ofParameter<T>>().set(*value);
    return true;
}

// Returns the name of what the parameter expected when the value gave it nothing.
std::optional<std::string> assign(ofAbstractParameter& parameter, const ofJson& value) {
    if (parameter.isOfType<ofParameter<int>>()) {
        if (!assign_if_readable(parameter, int_from(value))) return "an int";
    } else if (parameter.isOfType<ofParameter<bool>>()) {
        if (!assign_if_readable(parameter, bool_from(value))) return "a bool";
    } else if (parameter.isOfType<ofParameter<std::string>>()) {
        if (!assign_if_readable(parameter, text_from(value))) return "a string";
    } else {
        auto text = text_from(value);
        if (!text || ofIsBlank(*text)) return "a value";
        parameter.fromString(*text);
    }
    return std::nullopt;
}

}  // namespace

bool ofSerialize(ofJson& document, const ofParameterGroup& group) {
    const bool empty_document = document.is_null() || document.is_discarded();
    if (!empty_document && !document.is_object()) return false;
    const std::string key = group.getEscapedName();
    ofJson member = ofJson::object();
    if (!empty_document) {
        auto found = document.find(key);
        if (found != document.end() && !found->is_null()) {
            if (!found->is_object()) return false;
            member = *found;
        }
    }
    for (const auto& parameter : group) member[parameter->getEscapedName()] = parameter->toString();
    if (empty_document) document = ofJson::object();
    document[key] = std::move(member);
    return true;
}

void ofDeserialize(const ofJson& document, ofParameterGroup& group) {
    if (!document.is_object()) return;
    const std::string group_key = group.getEscapedName();
    auto member = document.find(group_key);
    if (member == document.end() || !member->is_object()) return;
    // A listener run by an assignment may regroup the parameters; walk the group as it was.
    const std::vector<std::shared_ptr<ofAbstractParameter>> parameters(group.begin(), group.end());
    for (const auto& parameter : parameters) {
        const std::string key = parameter->getEscapedName();
        auto value = member->find(key);
        if (value == member->end()) continue;
        if (auto expected = assign(*parameter, *value)) {
            ofLogWarning("ofDeserialize") << "ignoring \"" << key << "\" in \"" << group_key << "\": " << described(*value)
                                          << " does not give " << *expected;
        }
    }
}
