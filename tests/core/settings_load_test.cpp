/*
 * Loads JSON text into parameter groups through ofLoadSettingsFile and checks three things: what
 * value a parameter ends with, whether its listeners ran, and which lines were logged. The value
 * tests walk tables of stored values, write each one into a one-key file, and load it into a fresh
 * group. Later tests turn to whole documents, a folder in place of a file, assignment order and
 * missing files. The log capture belongs to the fixture and outlives a loop pass, so each pass
 * drains it with log.take(); otherwise its lines would count against the next case.
 */
#include <climits>
#include <filesystem>
#include <optional>

#include "ofJson.h"
#include "settings_fixture.h"

namespace fs = std::filesystem;
using namespace core_test;

namespace {

// Counts the assignments a parameter's listeners are told of.
template <class T>
struct AssignmentCounter {
    int count = 0;
    void on_change(T&) { ++count; }
};

// Pairs a stored value with its outcome. ignored_as is read only when assigned is empty, so rows
// that expect an assignment leave it at its default.
template <class T>
struct ValueCase {
    const char* stored;             // the JSON value under the parameter's name
    std::optional<T> assigned;      // nothing: the parameter is not assigned
    const char* ignored_as = "";    // how the warning names a value that gives nothing
};

// Shares one check between the int and bool tables. The parameter is picked by a pointer to a
// ZonePanel member, so each case can build a panel of its own.
class ValueReading : public SettingsFileTest {
protected:
    // Loads {"0_1": {key: stored}} into a zone panel and checks what the parameter was given.
    template <class T>
    void check(ofParameter<T> ZonePanel::*member, const std::string& key, const char* type_word,
               const ValueCase<T>& c) {
        // A new panel for each case keeps the values and listeners of the previous case out of
        // this one.
        ZonePanel zone;
        ofParameter<T>& parameter = zone.*member;
        // Taken before the load, because an ignored value must leave exactly this behind.
        const T before = parameter.get();
        AssignmentCounter<T> counter;
        parameter.addListener(&counter, &AssignmentCounter<T>::on_change);
        // The stored text is spliced in raw, so it must be a JSON value itself, with quotes if it
        // is a text: key offset_x and "12abc" give {"0_1": {"offset_x": "12abc"}}.
        write_file(in_data("0_1.json"), std::string(R"({"0_1": {")") + key + "\": " + c.stored + "}}");

        ofLoadSettingsFile(zone.group, "0_1.json");
        std::vector<LogLine> expected_lines;
        // The count tells an assignment of an equal value from no assignment, which the value
        // alone cannot: a stored "555" leaves the parameter at 555 either way.
        if (c.assigned) {
            EXPECT_EQ(counter.count, 1) << c.stored;
            EXPECT_EQ(parameter.get(), *c.assigned) << c.stored;
        } else {
            EXPECT_EQ(counter.count, 0) << c.stored;
            EXPECT_EQ(parameter.get(), before) << c.stored;
            // For a stored null in offset_x the line reads: ignoring "offset_x" in "0_1": null
            // does not give an int.
            expected_lines.push_back({OF_LOG_WARNING, "ofDeserialize",
                                      "ignoring \"" + key + "\" in \"0_1\": " + c.ignored_as + " does not give " + type_word});
        }
        // The whole log is compared, so a value that is assigned must also pass without a warning.
        EXPECT_EQ(log.take(), expected_lines) << c.stored;
    }
};

// Texts and bare numbers part ways when too large. The text "99999999999" stops at INT_MAX, while
// the bare integer 4294967299, which is 2^32 + 3, wraps to 3. A bare number with a fraction or
// exponent is cut toward zero and stops at the limits: -12.7 gives -12 and 1e20 gives INT_MAX.
const ValueCase<int> int_cases[] = {
    {R"("12abc")", 12}, {R"("abc")", 0}, {R"(" 7")", 7}, {R"("99999999999")", INT_MAX}, {R"("-99999999999")", INT_MIN},
    {R"("555")", 555},  // the value it already holds is assigned all the same
    {"3", 3}, {"-4", -4}, {"4294967299", 3}, {"-4294967297", -1},  // integers keep their low 32 bits
    {"12.7", 12}, {"-12.7", -12}, {"1e20", INT_MAX}, {"true", 1}, {"false", 0},
    {R"("")", std::nullopt, "a blank text"}, {R"(" ")", std::nullopt, "a blank text"},
    {"null", std::nullopt, "null"}, {"[1]", std::nullopt, "an array"}, {R"({"v": 1})", std::nullopt, "an object"},
};

TEST_F(ValueReading, IntFromEachKindOfValue) {
    for (const auto& c : int_cases) check(&ZonePanel::offset_x, "offset_x", "an int", c);
}

// A text is read as a number here too, so the text "true" gives false while the bare literal true
// gives true. The bare number 0.5 gives false although it is not zero.
const ValueCase<bool> bool_cases[] = {
    {R"("2")", true}, {R"("true")", false}, {R"("on")", false}, {R"("0")", false}, {R"(" 1")", true},
    {"true", true}, {"false", false}, {"0", false}, {"7", true}, {"0.5", false},
    {R"("")", std::nullopt, "a blank text"}, {"null", std::nullopt, "null"}, {"[]", std::nullopt, "an array"},
};

TEST_F(ValueReading, BoolFromEachKindOfValue) {
    for (const auto& c : bool_cases) check(&ZonePanel::enable, "enable", "a bool", c);
}

// For a text parameter a blank text is a value like any other and is assigned, where an int or
// bool parameter ignores it with a warning. Bare numbers and booleans arrive as their JSON
// spelling.
TEST_F(ValueReading, TextFromEachKindOfValue) {
    // A zone panel has no text; an application-like group of one text parameter stands in.
    const ValueCase<std::string> cases[] = {
        {R"("site/left")", "site/left"}, {R"("")", ""}, {R"(" ")", " "}, {"54321", "54321"}, {"1.5", "1.5"},
        {"true", "true"}, {"null", std::nullopt, "null"}, {R"(["a"])", std::nullopt, "an array"},
        {"{}", std::nullopt, "an object"},
    };
    for (const auto& c : cases) {
        ofParameter<std::string> calib_name("calib_name", "change_me");
        ofParameterGroup group;
        group.setName("velmora");
        group.add(calib_name);
        write_file(in_data("velmora_settings.json"), std::string(R"({"velmora": {"calib_name": )") + c.stored + "}}");
        ofLoadSettingsFile(group, "velmora_settings.json");
        // An ignored value must leave the initial "change_me" standing, which value_or supplies
        // for the rows without an assignment.
        EXPECT_EQ(calib_name.get(), c.assigned.value_or("change_me")) << c.stored;
        std::vector<LogLine> expected_lines;
        if (!c.assigned)
            expected_lines.push_back({OF_LOG_WARNING, "ofDeserialize",
                                      std::string("ignoring \"calib_name\" in \"velmora\": ") + c.ignored_as +
                                          " does not give a string"});
        EXPECT_EQ(log.take(), expected_lines) << c.stored;
    }
}

// A document with its outcome for offset_x. An empty fault means the load must log nothing, even
// if it assigns nothing.
struct OddText {
    const char* label;
    std::string text;
    std::optional<int> offset_x;  // nothing: nothing is assigned
    std::string fault;            // the reader's description, when the text is not JSON
};

// The folder test below uses the fault of the row at index 3, the empty file, so a row inserted
// before it must move that index too. The document that breaks off has 38 characters, hence the
// fault at column 39; the "5" already read by then must not reach the parameter.
const OddText odd_texts[] = {
    {"same name twice, the last counts", R"({"0_1": {"offset_x": "1", "offset_x": "2"}})", 2, ""},
    {"text after the document", R"({"0_1": {"offset_x": "5"}} {"0_1": {"offset_x": "9"}} and words)", 5, ""},
    {"a plain word", "hello", std::nullopt,
     "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while parsing value - "
     "invalid literal; last read: 'h'"},
    {"an empty file", "", std::nullopt,
     "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while parsing value - "
     "unexpected end of input; expected '[', '{', or a literal"},
    {"a document that breaks off", R"({"0_1": {"offset_x": "5", "offset_y": )", std::nullopt,
     "[json.exception.parse_error.101] parse error at line 1, column 39: syntax error while parsing value - "
     "unexpected end of input; expected '[', '{', or a literal"},
    {"a document that is an array", R"([{"0_1": {"offset_x": "5"}}])", std::nullopt, ""},
    {"a panel member that is not an object", R"({"0_1": "offset_x"})", std::nullopt, ""},
    {"no member of the panel", R"({"0_2": {"offset_x": "5"}})", std::nullopt, ""},
    {"null", "null", std::nullopt, ""},
};

TEST_F(SettingsFileTest, LoadOfOddTexts) {
    for (const OddText& odd : odd_texts) {
        ZonePanel zone;
        // Set before the listener is attached, so this assignment is not counted, and 555 marks a
        // parameter the load left alone.
        zone.offset_x = 555;
        AssignmentCounter<int> counter;
        zone.offset_x.addListener(&counter, &AssignmentCounter<int>::on_change);
        write_file(in_data("0_1.json"), odd.text);

        ofLoadSettingsFile(zone.group, "0_1.json");
        // One call is expected even where the name occurs twice: the earlier value must not reach
        // the listeners.
        EXPECT_EQ(counter.count, odd.offset_x ? 1 : 0) << odd.label;
        EXPECT_EQ(zone.offset_x.get(), odd.offset_x.value_or(555)) << odd.label;
        std::vector<LogLine> expected_lines;
        // Well-formed JSON without a usable panel object, such as null or an array, is passed over
        // silently; only a parse fault is logged.
        if (!odd.fault.empty())
            expected_lines.push_back(error_line("ofLoadJson", "Error loading json from data/0_1.json: " + odd.fault));
        EXPECT_EQ(log.take(), expected_lines) << odd.label;
    }
}

// The path exists, so the complaint is not that the file is missing but the same parse fault an
// empty file gives.
TEST_F(SettingsFileTest, APathNamingAFolderReadsAsEmptyText) {
    fs::create_directories(in_data("0_1.json"));
    ZonePanel zone;
    ofLoadSettingsFile(zone.group, "0_1.json");
    EXPECT_EQ(log.take(), (std::vector<LogLine>{error_line(
                              "ofLoadJson", "Error loading json from data/0_1.json: " + std::string(odd_texts[3].fault))}));
}

// Every listener notes its parameter and the value kinect_id holds at that moment.
struct Journal {
    // Read at the moment of each callback, so an entry shows how far the load had come.
    ApplicationPanel* application;
    std::vector<std::string> entries;
    template <class T>
    void on_change(const void* sender, T&) {
        // The cast from the untyped sender holds only if T is the parameter's own value type, so
        // each registration must name the matching on_change.
        entries.push_back(static_cast<const ofParameter<T>*>(sender)->getName() + " with kinect_id " +
                          std::to_string(application->kinect_id.get()));
    }
};

TEST_F(SettingsFileTest, LoadAssignsInTheGroupsOrderRunningListenersBeforeTheNextValueIsRead) {
    ApplicationPanel application;
    Journal journal{&application, {}};
    application.draw_enabled.addListener(&journal, &Journal::on_change<bool>);
    application.RGB_enabled.addListener(&journal, &Journal::on_change<bool>);
    application.osc_host.addListener(&journal, &Journal::on_change<std::string>);
    application.osc_port.addListener(&journal, &Journal::on_change<std::string>);
    application.calib_name.addListener(&journal, &Journal::on_change<std::string>);
    application.kinect_id.addListener(&journal, &Journal::on_change<int>);
    application.zone_ammount.addListener(&journal, &Journal::on_change<int>);
    application.selected_zone.addListener(&journal, &Journal::on_change<int>);
    // Names in reverse byte order, the values the panel holds already, selected_zone absent.
    write_file(in_data("velmora_settings.json"),
               R"({"velmora": {"zone_ammount": "16", "osc_port": "54321", "osc_host": "localhost", "kinect_id": "3",)"
               R"( "draw_enabled": "1", "calib_name": "change_me", "RGB_enabled": "0"}})");

    ofLoadSettingsFile(application.group, "velmora_settings.json");
    // The entries follow the group's order, not the file's, which starts with zone_ammount.
    // Listeners that run before kinect_id's turn still see 0 and later ones see 3, so values are
    // applied one at a time. selected_zone is absent from the file and gets no entry.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{
                                   "draw_enabled with kinect_id 0",
                                   "RGB_enabled with kinect_id 0",
                                   "osc_host with kinect_id 0",
                                   "osc_port with kinect_id 0",
                                   "calib_name with kinect_id 0",
                                   "kinect_id with kinect_id 3",
                                   "zone_ammount with kinect_id 3",
                               }));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SettingsFileTest, ALoadOfAMissingFileNamesTheResolvedPathAndCreatesNothing) {
    // Must exist before the loop, since WorkingFolder changes into it and current_path throws for
    // a missing folder.
    fs::create_directories(temp.path() / "elsewhere");
    struct Case {
        fs::path working_folder;
        std::string filename;
        std::string shown;
    };
    // The logged path is relative to the working folder, with ".." steps left in as given; an
    // absolute filename is shown unchanged.
    const Case cases[] = {
        {temp.path(), "velmora_settings.json", "data/velmora_settings.json"},
        {temp.path() / "elsewhere", "change_me/0_1.json", "../data/change_me/0_1.json"},
        {temp.path() / "elsewhere", "../beside/0_1.json", "../data/../beside/0_1.json"},
        {temp.path(), (temp.path() / "absolute/0_1.json").string(), (temp.path() / "absolute/0_1.json").string()},
    };
    for (const Case& c : cases) {
        // Goes back to the previous folder at the end of each pass, so no case inherits another's
        // working folder.
        WorkingFolder there(c.working_folder);
        ApplicationPanel application;
        ofLoadSettingsFile(application.group, c.filename);
        EXPECT_EQ(log.take(), (std::vector<LogLine>{error_line(
                                  "ofLoadJson", "Error loading json from " + c.shown + ": file doesn't exist")}));
        EXPECT_EQ(application.kinect_id.get(), 0);
    }
    // Not even the data folder may appear as a side effect of a failed load.
    EXPECT_EQ(folder_entries(temp.path()), std::vector<std::string>{"elsewhere"});
}

TEST_F(SettingsFileTest, LoadJsonGivesTheDocumentOrNoValue) {
    write_file(in_data("doc.json"), R"({"a": [1, 2]})");
    EXPECT_EQ(ofLoadJson("doc.json"), ofJson::parse(R"({"a": [1, 2]})"));
    // Failure is told by a discarded value, which differs from a file that holds null. The log
    // check below covers both calls, so the successful one must log nothing.
    EXPECT_TRUE(ofLoadJson("none.json").is_discarded());
    EXPECT_EQ(log.take(), (std::vector<LogLine>{error_line(
                              "ofLoadJson", "Error loading json from data/none.json: file doesn't exist")}));
}

}  // namespace
