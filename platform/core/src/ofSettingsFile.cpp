#include "ofSettingsFile.h"

#include <algorithm>
#include <cctype>

#include "file_detail.h"
#include "json_detail.h"
#include "ofFileUtils.h"
#include "ofJson.h"
#include "ofLog.h"

using of_json_detail::ReadOutcome;

namespace {

// The text after the last "." of the name's last component, lower-cased.
std::string lower_case_extension(const std::string& filename) {
    const auto slash = filename.find_last_of('/');
    const std::string last = slash == std::string::npos ? filename : filename.substr(slash + 1);
    const auto dot = last.find_last_of('.');
    std::string extension = dot == std::string::npos ? std::string() : last.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Settings files are JSON; any other form is refused before anything is read or written.
bool is_json_settings_file(const std::string& filename) {
    const std::string extension = lower_case_extension(filename);
    if (extension == "json") return true;
    if (extension == "xml") ofLogError("ofxGui") << "xml settings files are not supported, only .json";
    else ofLogError("ofxGui") << extension << " not recognized, only .xml and .json supported by now";
    return false;
}

std::string with_article(const ofJson& value) {
    return (value.is_array() || value.is_object() ? "an " : "a ") + std::string(value.type_name());
}

// Why the document cannot take the group's member without losing what the file holds.
std::string unmergeable_reason(const ofJson& document, const std::string& group_key) {
    if (!document.is_object()) return "its document is " + with_article(document) + ", not an object";
    return "its member \"" + group_key + "\" is " + with_article(document.at(group_key)) + ", not an object";
}

}  // namespace

void ofLoadSettingsFile(ofParameterGroup& group, const std::string& filename) {
    if (!is_json_settings_file(filename)) return;
    auto reading = of_json_detail::read_json_file(ofToDataPath(filename), of_file_detail::shown_data_path(filename));
    // Half a file is not applied: either the whole document loads or nothing does.
    if (reading.outcome != ReadOutcome::parsed) return;
    ofDeserialize(reading.document, group);
}

void ofSaveSettingsFile(const ofParameterGroup& group, const std::string& filename) {
    if (!is_json_settings_file(filename)) return;
    auto refuse = [&filename](const std::string& reason) {
        ofLogError("ofSavePrettyJson") << "Error saving json to " << filename << ": " << reason
                                       << "; the file was left as it was";
    };
    auto reading = of_json_detail::read_json_file(ofToDataPath(filename), filename);
    // Writing over text that could not be read whole would throw away what the operator has
    // there; an empty file or one that never began a document holds nothing to lose.
    switch (reading.outcome) {
        case ReadOutcome::unreadable: return refuse("it could not be read");
        case ReadOutcome::broken: return refuse("its text goes wrong after its JSON document began");
        // A pipe or device is not a settings file, and a document nested that deep would
        // exhaust the writer; the reader's own reason says which.
        case ReadOutcome::not_a_file:
        case ReadOutcome::too_deep: return refuse(reading.fault);
        case ReadOutcome::missing:
        case ReadOutcome::no_value:
        case ReadOutcome::parsed: break;
    }
    ofJson& document = reading.document;
    if (!ofSerialize(document, group)) return refuse(unmergeable_reason(document, group.getEscapedName()));
    ofSavePrettyJson(filename, document);
}
