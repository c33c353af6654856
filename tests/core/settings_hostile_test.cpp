// Settings files that could stop the run or fill the disk: nested beyond any real file, pipes
// and devices in a file's place, links that lead nowhere or round in a circle.

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "ofJson.h"
#include "settings_fixture.h"

namespace fs = std::filesystem;
using namespace core_test;

namespace {

// The address space in use now. Sanitizers reserve terabytes of it up front, so a bound on
// memory is put on what comes on top.
rlim_t address_space_in_use() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:")) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// In a child that is killed after 10 s and may neither take 1 GiB more memory nor write a
// 64 MiB file, so that a read that waits forever, or a save that runs out of stack, memory or
// disk, fails the test instead of ending the suite or filling the machine.
std::vector<LogLine> log_lines_of_bounded_child(const std::function<void()>& body) {
    return log_lines_of_child([&body] {
        ::alarm(10);
        const rlim_t most_memory = address_space_in_use() + (rlim_t{1} << 30);
        const rlimit memory{most_memory, most_memory};
        const rlimit file_size{64 << 20, 64 << 20};
        ::signal(SIGXFSZ, SIG_IGN);
        if (::setrlimit(RLIMIT_AS, &memory) != 0 || ::setrlimit(RLIMIT_FSIZE, &file_size) != 0) ::_exit(3);
        // An exception must not reach the test framework, which would run the other tests here.
        try {
            body();
        } catch (...) {
            ::_exit(4);
        }
    });
}

LogLine refusal(const std::string& reason) {
    return error_line("ofSavePrettyJson", "Error saving json to 0_1.json: " + reason + "; the file was left as it was");
}

// A zone file whose notes hold arrays within arrays, so that the document is `depth` levels deep.
std::string zone_file_nested(std::size_t depth) {
    const std::size_t arrays = depth - 1;
    return R"({"0_1":{"crop_width":"100"},"notes":)" + std::string(arrays, '[') + std::string(arrays, ']') + "}";
}

TEST_F(SettingsFileTest, AFileNestedBeyond64LevelsIsNeitherLoadedNorSavedOver) {
    const std::string too_deep = "its arrays and objects nest deeper than 64 levels";
    for (const std::size_t depth : {std::size_t{65}, std::size_t{100'000}}) {
        const std::string text = zone_file_nested(depth);
        write_file(in_data("0_1.json"), text);

        ZonePanel zone;
        ofLoadSettingsFile(zone.group, "0_1.json");
        EXPECT_EQ(zone.crop_width.get(), 320) << depth;
        EXPECT_EQ(log.take(), (std::vector<LogLine>{
                                  error_line("ofLoadJson", "Error loading json from data/0_1.json: " + too_deep)}))
            << depth;

        EXPECT_EQ(log_lines_of_bounded_child([] { ofSaveSettingsFile(ZonePanel().group, "0_1.json"); }),
                  (std::vector<LogLine>{error_line("ofLoadJson", "Error loading json from 0_1.json: " + too_deep),
                                        refusal(too_deep)}))
            << depth;
        // Not compared with EXPECT_EQ, which would print the whole deep text.
        EXPECT_TRUE(read_file(in_data("0_1.json")) == text) << "the file changed at depth " << depth;
        EXPECT_EQ(folder_entries(data), std::vector<std::string>{"0_1.json"}) << depth;
    }
}

// The notes of a 64-level file as a save writes them, the innermost array 63 levels in.
std::string pretty_nested_arrays(std::size_t arrays, std::size_t indent) {
    if (arrays == 1) return "[]";
    return "[\n" + std::string(indent + 4, ' ') + pretty_nested_arrays(arrays - 1, indent + 4) + "\n" +
           std::string(indent, ' ') + "]";
}

TEST_F(SettingsFileTest, AFileNested64LevelsDeepLoadsAndSavesWhole) {
    write_file(in_data("0_1.json"), zone_file_nested(64));
    ZonePanel zone;
    ofLoadSettingsFile(zone.group, "0_1.json");
    EXPECT_EQ(zone.crop_width.get(), 100);

    ofSaveSettingsFile(zone.group, "0_1.json");
    EXPECT_TRUE(log.lines().empty());
    std::string expected = zone_defaults_file;
    expected.replace(expected.find("\"320\""), 5, "\"100\"");
    expected.insert(expected.size() - 2, ",\n    \"notes\": " + pretty_nested_arrays(63, 4));
    EXPECT_EQ(read_file(in_data("0_1.json")), expected);
}

// What a test puts in the settings file's place.
struct StandIn {
    const char* label;
    std::function<void(const fs::path&)> make;
    std::string load_fault;    // after "Error loading json from <path>: "
    std::string save_refusal;  // the refused save's reason
};

void make_fifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno); }

void make_socket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.native().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ::close(fd);  // the socket's file stays
}

const std::string empty_text_fault =
    "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while parsing value - "
    "unexpected end of input; expected '[', '{', or a literal";

const StandIn stand_ins[] = {
    {"a named pipe", make_fifo, "it is a named pipe, not a regular file", "it is a named pipe, not a regular file"},
    {"a link to a named pipe",
     [](const fs::path& path) {
         make_fifo(path.parent_path() / "pipe");
         fs::create_symlink("pipe", path);
     },
     "it is a named pipe, not a regular file", "it is a named pipe, not a regular file"},
    {"a socket", make_socket, "it is a socket, not a regular file", "it is a socket, not a regular file"},
    {"a link to a device", [](const fs::path& path) { fs::create_symlink("/dev/null", path); },
     "it is a character device, not a regular file", "it is a character device, not a regular file"},
    // What leads to a folder, or nowhere, reads as empty text, as a folder itself does.
    {"a link to a folder",
     [](const fs::path& path) {
         fs::create_directories(path.parent_path() / "folder");
         fs::create_symlink("folder", path);
     },
     empty_text_fault, "it could not be read"},
    {"a loop of links",
     [](const fs::path& path) {
         fs::create_symlink("0_1.json", path.parent_path() / "loop.json");
         fs::create_symlink("loop.json", path);
     },
     empty_text_fault, "it could not be read"},
};

TEST_F(SettingsFileTest, WhatIsNotARegularFileIsReportedAtOnceAndLeftInPlace) {
    for (const StandIn& c : stand_ins) {
        fs::remove_all(data);
        fs::create_directories(data);
        const fs::path path = in_data("0_1.json");
        c.make(path);
        const fs::file_type type_before = fs::symlink_status(path).type();
        const std::vector<std::string> entries_before = folder_entries(data);

        EXPECT_EQ(log_lines_of_bounded_child([] {
                      ZonePanel zone;
                      ofLoadSettingsFile(zone.group, "0_1.json");
                  }),
                  (std::vector<LogLine>{error_line("ofLoadJson", "Error loading json from data/0_1.json: " + c.load_fault)}))
            << c.label;
        EXPECT_EQ(log_lines_of_bounded_child([] { ofSaveSettingsFile(ZonePanel().group, "0_1.json"); }),
                  (std::vector<LogLine>{error_line("ofLoadJson", "Error loading json from 0_1.json: " + c.load_fault),
                                        refusal(c.save_refusal)}))
            << c.label;
        EXPECT_EQ(fs::symlink_status(path).type(), type_before) << c.label;
        EXPECT_EQ(folder_entries(data), entries_before) << c.label;
    }
}

TEST_F(SettingsFileTest, SaveThroughALinkToAMissingFileCreatesItWhereTheLinkLeads) {
    // Two links, each relative to its own folder: velmora_settings.json -> calibrations/current.json
    // -> site.json, which is not there yet.
    fs::create_directories(data / "calibrations");
    fs::create_symlink("site.json", data / "calibrations" / "current.json");
    fs::create_symlink("calibrations/current.json", in_data("velmora_settings.json"));

    ofSaveSettingsFile(ApplicationPanel().group, "velmora_settings.json");
    EXPECT_EQ(log.take(), (std::vector<LogLine>{error_line(
                              "ofLoadJson", "Error loading json from velmora_settings.json: file doesn't exist")}));
    ASSERT_TRUE(fs::is_symlink(in_data("velmora_settings.json")));
    ASSERT_TRUE(fs::is_symlink(data / "calibrations" / "current.json"));
    EXPECT_EQ(fs::read_symlink(in_data("velmora_settings.json")), "calibrations/current.json");
    EXPECT_EQ(fs::read_symlink(data / "calibrations" / "current.json"), "site.json");
    EXPECT_EQ(read_file(data / "calibrations" / "site.json"), application_defaults_file);
    EXPECT_EQ(folder_entries(data / "calibrations"), (std::vector<std::string>{"current.json", "site.json"}));
}

TEST_F(SettingsFileTest, SaveThroughALinkIntoAMissingFolderIsRefusedAndKeepsTheLink) {
    fs::create_directories(data);
    fs::create_symlink("gone/site.json", in_data("velmora_settings.json"));

    ofSaveSettingsFile(ApplicationPanel().group, "velmora_settings.json");
    EXPECT_EQ(log.take(), (std::vector<LogLine>{
                              error_line("ofLoadJson", "Error loading json from velmora_settings.json: file doesn't exist"),
                              error_line("ofSavePrettyJson", "Error saving json to velmora_settings.json: its symbolic "
                                                             "link leads to " + (data / "gone/site.json").string() +
                                                             ", which cannot be created: No such file or directory"),
                          }));
    ASSERT_TRUE(fs::is_symlink(in_data("velmora_settings.json")));
    EXPECT_EQ(fs::read_symlink(in_data("velmora_settings.json")), "gone/site.json");
    EXPECT_EQ(folder_entries(data), std::vector<std::string>{"velmora_settings.json"});
}

TEST_F(SettingsFileTest, WritingJsonOverAPipeOrThroughALoopLeavesThemAlone) {
    fs::create_directories(data);
    make_fifo(in_data("pipe.json"));
    fs::create_symlink("loop.json", in_data("loop.json"));
    EXPECT_FALSE(ofSavePrettyJson("pipe.json", ofJson::object()));
    EXPECT_FALSE(ofSavePrettyJson("loop.json", ofJson::object()));
    EXPECT_EQ(log.take(), (std::vector<LogLine>{
                              error_line("ofSavePrettyJson",
                                         "Error saving json to pipe.json: it is a named pipe, not a regular file"),
                              error_line("ofSavePrettyJson",
                                         "Error saving json to loop.json: Too many levels of symbolic links"),
                          }));
    EXPECT_TRUE(fs::is_fifo(in_data("pipe.json")));
    EXPECT_TRUE(fs::is_symlink(in_data("loop.json")));
    EXPECT_EQ(folder_entries(data), (std::vector<std::string>{"loop.json", "pipe.json"}));
}

}  // namespace
