#include "ofJson.h"

#include <boost/filesystem.hpp>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "file_detail.h"
#include "json_detail.h"
#include "ofFileUtils.h"
#include "ofLog.h"

namespace fs = boost::filesystem;
using of_json_detail::JsonReading;
using of_json_detail::ReadOutcome;

namespace {

// The whole text of a regular file; nothing when it cannot be read (a folder included).
std::optional<std::string> read_text(const std::string& path) {
    boost::system::error_code error;
    if (fs::is_directory(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

// True when the text opens an object or an array, so that a fault lies inside a document that
// had begun, not before it (as in an empty text or a plain word).
bool document_began(const std::string& text) {
    std::string_view rest(text);
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    const auto first = rest.find_first_not_of(" \t\n\r");
    return first != std::string_view::npos && (rest[first] == '{' || rest[first] == '[');
}

}  // namespace

JsonReading of_json_detail::read_json_file(const std::string& resolved_path, const std::string& shown_path) {
    const ofJson no_value(ofJson::value_t::discarded);
    boost::system::error_code error;
    const fs::file_status status = fs::status(resolved_path, error);
    if (status.type() == fs::file_not_found) {
        ofLogError("ofLoadJson") << "Error loading json from " << shown_path << ": file doesn't exist";
        return {ReadOutcome::missing, no_value};
    }
    // A file that cannot be read is taken as empty text, which is not JSON.
    const std::optional<std::string> text =
        status.type() == fs::status_error ? std::nullopt : read_text(resolved_path);
    const std::string json_text = text.value_or(std::string());
    try {
        // Reading from a stream takes one value and stops there: whatever follows is ignored.
        std::istringstream in(json_text);
        ofJson document;
        in >> document;
        return {ReadOutcome::parsed, std::move(document)};
    } catch (const ofJson::exception& fault) {
        ofLogError("ofLoadJson") << "Error loading json from " << shown_path << ": " << fault.what();
        const ReadOutcome outcome = !text                         ? ReadOutcome::unreadable
                                    : document_began(json_text) ? ReadOutcome::broken
                                                                : ReadOutcome::no_value;
        return {outcome, no_value};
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
