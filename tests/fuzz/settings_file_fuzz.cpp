// Any bytes as a settings file, loaded into the application's panel and into a zone's panel,
// each then saved over the same bytes. Neither the load nor the save may crash, throw or hang;
// the save either refuses with its line and leaves the bytes as they were, or writes a file that
// parses back to the values the panel holds, with every other member of a well-formed object
// kept. Which of the two it must do follows from the bytes wherever they begin with a JSON value.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "ofApp.h"
#include "ofFileUtils.h"
#include "ofJson.h"
#include "support/file_text.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "zone.h"

namespace {

using fuzz_support::require;
using fuzz_support::violated;

// The text form of every parameter of the group, by its name in the file.
std::map<std::string, std::string> texts_of(const ofParameterGroup& group) {
    std::map<std::string, std::string> texts;
    for (const auto& parameter : group) texts[parameter->getEscapedName()] = parameter->toString();
    return texts;
}

// The values a group holds at one moment. Putting them back before each input makes every input
// start from the same panels; only values that differ are assigned, so the application's
// reactions run only when an input changed what they depend on.
class GroupSnapshot {
public:
    explicit GroupSnapshot(ofParameterGroup group) : group_(std::move(group)) {
        for (const auto& parameter : group_) texts_.push_back(parameter->toString());
    }
    void restore() {
        for (std::size_t position = 0; position < texts_.size(); ++position) {
            ofAbstractParameter& parameter = group_[position];
            if (parameter.toString() != texts_[position]) parameter.fromString(texts_[position]);
        }
    }

private:
    ofParameterGroup group_;
    std::vector<std::string> texts_;
};

// No settings file needs more: a document whose arrays and objects nest deeper is not used.
constexpr std::size_t kMaximumNesting = 64;

// Levels of arrays and objects: 0 for a plain value, 1 for an object of plain values.
std::size_t nesting_of(const ofJson& value) {
    if (!value.is_structured()) return 0;
    std::size_t deepest = 0;
    for (const ofJson& element : value) deepest = std::max(deepest, nesting_of(element));
    return deepest + 1;
}

// The first JSON value of the text, as the loader reads it (what follows is ignored);
// discarded when the text does not begin with one.
ofJson first_value(const std::string& bytes) {
    std::istringstream in(bytes);
    ofJson value;
    try {
        in >> value;
        return value;
    } catch (const ofJson::exception&) {
        return ofJson(ofJson::value_t::discarded);
    }
}

// A text the loader takes nothing from: no first value, or one nested beyond the bound.
bool unusable(const ofJson& first) { return first.is_discarded() || nesting_of(first) > kMaximumNesting; }

// What a save must do with the file's text, where the text settles it.
enum class SaveDue { write, refuse, either };

// A text that begins with a JSON value settles it (what follows the value is ignored): a save
// refuses a value nested beyond the bound; it merges into null or into an object whose panel
// member is absent, null or an object, and refuses anything else, which it could only write
// over. A text without a first value (empty, broken, a plain word) is left to the reader's
// finer rules.
SaveDue save_due(const ofJson& first, const std::string& panel_key) {
    if (first.is_discarded()) return SaveDue::either;
    if (nesting_of(first) > kMaximumNesting) return SaveDue::refuse;
    if (first.is_null()) return SaveDue::write;
    if (!first.is_object()) return SaveDue::refuse;
    const auto member = first.find(panel_key);
    const bool mergeable = member == first.end() || member->is_null() || member->is_object();
    return mergeable ? SaveDue::write : SaveDue::refuse;
}

class Harness {
public:
    Harness() {
        ofSetDataPathRoot(data_.string());
        app_->setup();  // no window, no Kinect: the Kinect only warns
        // A change of osc_host or osc_port aims the sender anew, which resolves the host name:
        // arbitrary names must not reach the name service. The port text has a target of its own.
        app_->osc_host.removeListener(app_.get(), &ofApp::osc_sender_host_changed);
        app_->osc_port.removeListener(app_.get(), &ofApp::osc_sender_port_changed);
        zone_.setup("change_me", 0, 1);
        ofSetLogLevel(OF_LOG_ERROR);
        app_defaults_ = std::make_unique<GroupSnapshot>(app_->panel.getParameter());
        zone_defaults_ = std::make_unique<GroupSnapshot>(zone_.panel.getParameter());
    }

    void run(const std::string& bytes) {
        // Both files hold the bytes before the first load: the application's zones read the
        // zone file too when the load changes calib_name, kinect_id or zone_ammount.
        test_support::write_file(ofToDataPath(app_->panel.getFilename()), bytes);
        test_support::write_file(ofToDataPath(zone_.settings_path), bytes);
        load_then_save(app_->panel, bytes);
        load_then_save(zone_.panel, bytes);

        std::filesystem::remove(ofToDataPath(app_->panel.getFilename()));
        std::filesystem::remove(ofToDataPath(zone_.settings_path));
        app_defaults_->restore();
        zone_defaults_->restore();
    }

private:
    void load_then_save(ofxPanel& panel, const std::string& bytes) {
        const std::string filename = panel.getFilename();
        const std::string panel_key = panel.getParameter().getEscapedName();
        const auto before_load = texts_of(panel.getParameter());

        guarded("load", [&] { panel.loadFromFile(filename); });
        const auto held = texts_of(panel.getParameter());
        const ofJson first = first_value(bytes);
        if (unusable(first)) require(held == before_load, "a load of an unusable text assigned values");

        log_.forget();
        guarded("save", [&] { panel.saveToFile(filename); });
        const std::string after = test_support::read_file(ofToDataPath(filename));

        const SaveDue due = save_due(first, panel_key);
        const std::vector<test_support::LogLine> refusals = save_error_lines();
        if (!refusals.empty()) {
            require(due != SaveDue::write, "a save refused a file it can merge into");
            require(refusals.size() == 1, "a refused save logged more than one line");
            require(refusals.front().message.starts_with("Error saving json to " + filename + ": "),
                    "a refused save's line does not name the file");
            require(after == bytes, "a refused save changed the file");
            return;
        }
        require(due != SaveDue::refuse, "a save wrote over a file it cannot merge into");

        const ofJson saved = ofJson::parse(after, nullptr, false);
        require(!saved.is_discarded(), "a save wrote text that is not JSON");
        require(saved.is_object(), "a save wrote a document that is not an object");
        const auto member = saved.find(panel_key);
        require(member != saved.end() && member->is_object(), "a saved file has no panel member");
        for (const auto& [name, text] : held) {
            const auto value = member->find(name);
            require(value != member->end() && value->is_string() && value->get<std::string>() == text,
                    "a saved file does not hold the value the panel holds");
        }

        if (!first.is_object()) {
            require(saved.size() == 1, "a save kept more than the panel member of a text without an object");
            return;
        }
        // Every other member of the document stays as it was, beside the panel's and inside it;
        // nothing else is added.
        require(saved.size() == first.size() + (first.contains(panel_key) ? 0 : 1),
                "a save added or dropped top-level members");
        for (const auto& [name, value] : first.items()) {
            if (name != panel_key) require(saved.at(name) == value, "a save changed a member of another panel");
        }
        const auto old_member = first.find(panel_key);
        if (old_member == first.end() || !old_member->is_object()) {
            require(member->size() == held.size(), "a save added members to the panel member");
            return;
        }
        std::size_t foreign = 0;
        for (const auto& [name, value] : old_member->items()) {
            if (held.contains(name)) continue;
            ++foreign;
            require(member->contains(name) && member->at(name) == value,
                    "a save changed or dropped a member of the panel that no parameter names");
        }
        require(member->size() == held.size() + foreign, "a save added members to the panel member");
    }

    std::vector<test_support::LogLine> save_error_lines() const {
        std::vector<test_support::LogLine> lines;
        for (auto& line : log_.lines()) {
            if (line.module == "ofSavePrettyJson") lines.push_back(std::move(line));
        }
        return lines;
    }

    template <class Action>
    static void guarded(const char* what, Action action) {
        try {
            action();
        } catch (const std::exception& fault) {
            violated(std::string("an exception out of a ") + what + ": " + fault.what());
        } catch (...) {
            violated(std::string("an exception out of a ") + what);
        }
    }

    test_support::TempFolder temp_;
    const std::filesystem::path data_ = temp_.path() / "data";
    test_support::LogCapture log_;
    // Value-initialised, as the application's main makes it.
    std::unique_ptr<ofApp> app_ = std::make_unique<ofApp>();
    Zone zone_;
    std::unique_ptr<GroupSnapshot> app_defaults_;
    std::unique_ptr<GroupSnapshot> zone_defaults_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    harness.run(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
