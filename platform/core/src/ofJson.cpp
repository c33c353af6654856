#include "ofJson.h"

#include <cstddef>
#include <sstream>
#include <string_view>

#include "file_detail.h"
#include "json_detail.h"
#include "ofFileUtils.h"
#include "ofLog.h"

using of_json_detail::JsonReading;
using of_json_detail::ReadOutcome;

namespace {

// True when the text opens an object or an array, so that a fault lies inside a document that
// had begun, not before it (as in an empty text or a plain word).
bool document_began(const std::string& text) {
    std::string_view rest(text);
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    const auto first = rest.find_first_not_of(" \t\n\r");
    return first != std::string_view::npos && (rest[first] == '{' || rest[first] == '[');
}

// Follows the text's first value as the reader would, building nothing, and stops at the first
// array or object that opens beyond the bound, so a deeper rest is never looked at. Faults are
// left to the reader, which describes them.
class NestingBound final : public nlohmann::json_sax<ofJson> {
public:
    explicit NestingBound(std::size_t max_depth) : max_depth_(max_depth) {}

    bool exceeded() const { return exceeded_; }

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool key(string_t&) override { return true; }
    bool start_object(std::size_t) override { return open(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const ofJson::exception&) override { return false; }

private:
    bool open() {
        exceeded_ = ++depth_ > max_depth_;
        return !exceeded_;
    }
    bool close() {
        --depth_;
        return true;
    }

    std::size_t max_depth_;
    std::size_t depth_ = 0;
    bool exceeded_ = false;
};

bool nests_deeper_than(const std::string& text, std::size_t max_depth) {
    NestingBound bound(max_depth);
    // Not strict: like the reader, it stops after the first value.
    ofJson::sax_parse(text, &bound, ofJson::input_format_t::json, false);
    return bound.exceeded();
}

}  // namespace

JsonReading of_json_detail::read_json_file(const std::string& resolved_path, const std::string& shown_path) {
    auto fail = [&shown_path](ReadOutcome outcome, const std::string& fault) {
        ofLogError("ofLoadJson") << "Error loading json from " << shown_path << ": " << fault;
        return JsonReading{outcome, ofJson(ofJson::value_t::discarded), fault};
    };
    using Found = of_file_detail::FileContents::Found;
    const of_file_detail::FileContents file = of_file_detail::read_file_contents(resolved_path);
    if (file.found == Found::nothing) return fail(ReadOutcome::missing, "file doesn't exist");
    if (file.found == Found::other_kind) return fail(ReadOutcome::not_a_file, file.kind_reason);
    // A folder, or a file that cannot be read, is taken as empty text, which is not JSON.
    const bool had_text = file.found == Found::text;
    // Checked before anything is built: the writer recurses, and its indentation grows, per level.
    if (nests_deeper_than(file.text, max_json_depth))
        return fail(ReadOutcome::too_deep,
                    "its arrays and objects nest deeper than " + std::to_string(max_json_depth) + " levels");
    try {
        // Reading from a stream takes one value and stops there: whatever follows is ignored.
        std::istringstream in(file.text);
        ofJson document;
        in >> document;
        return {ReadOutcome::parsed, std::move(document), {}};
    } catch (const ofJson::exception& fault) {
        const ReadOutcome outcome = !had_text                    ? ReadOutcome::unreadable
                                    : document_began(file.text) ? ReadOutcome::broken
                                                                : ReadOutcome::no_value;
        return fail(outcome, fault.what());
    }
}

ofJson ofLoadJson(const std::string& filename) {
    return of_json_detail::read_json_file(ofToDataPath(filename), of_file_detail::shown_data_path(filename)).document;
}

bool ofSavePrettyJson(const std::string& filename, const ofJson& document) {
    auto fail = [&filename](const std::string& reason) {
        ofLogError("ofSavePrettyJson") << "Error saving json to " << filename << ": " << reason;
        return false;
    };
    if (document.is_discarded()) return fail("the document holds no value");
    // Serialised before anything on disk is touched, so a fault here changes nothing.
    std::string text;
    try {
        text = document.dump(4, ' ', false, ofJson::error_handler_t::strict);
    } catch (const ofJson::exception& fault) {
        return fail(fault.what());
    }
    const std::string resolved = ofToDataPath(filename);
    if (!of_file_detail::create_folders_for(resolved)) return false;
    if (auto failure = of_file_detail::replace_file_contents(resolved, text)) return fail(*failure);
    return true;
}
