// A save that the file system refuses in the middle of a run: the data folder made read-only,
// a full file system, a file-size limit. SAVE of either panel logs its one line, leaves the old
// file byte for byte and no temporary file beside it, and the messages keep coming.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app_harness.h"

namespace {

using namespace app_harness;
namespace fs = std::filesystem;

constexpr int kSaveX = 191;
constexpr int kApplicationHeaderY = 19;
constexpr int kZoneHeaderY = 409;

const std::string kApplicationFile = "velmora_settings.json";
const std::string kZoneFile = "change_me/0_1.json";

// Root writes into any folder whatever its mode. Without the capabilities that let it, it meets
// a folder's mode as its owner does, as an ordinary user would.
const std::vector<std::string> kWithoutOverridingModes{
    "setpriv", "--inh-caps=-all", "--bounding-set=-dac_override,-dac_read_search,-fowner", "--"};

std::string save_failure_line(const std::string& file, const std::string& reason) {
    return "[ error ] ofSavePrettyJson: Error saving json to " + file + ": " + reason;
}

// A small tmpfs over a folder, gone again with the object.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const fs::path& folder) : folder_(folder) {
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") == 0;
        if (!mounted_) problem_ = std::strerror(errno);
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& problem() const { return problem_; }

    // Writes a file until the file system holds no more.
    bool fill() const {
        const int fd = ::open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }

private:
    fs::path folder_;
    bool mounted_ = false;
    std::string problem_;
};

class RefusedSave : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x_server_.problem().empty()) << x_server_.problem(); }

    void TearDown() override {
        // Writable again, so that the temporary folder can go when the tests run as a user.
        std::error_code ignored;
        for (const auto& folder : {installation_.data_folder(), installation_.data_folder() / "change_me"})
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    }

    // Both files in a form no save writes (one line, unsorted), so any write would show.
    void write_old_files(const std::string& application_extra = "") {
        installation_.write_data_file(kApplicationFile, R"({"velmora":{"zone_ammount":"2","selected_zone":"1","osc_port":")" +
                                                            std::to_string(receiver_.port()) + "\"}" +
                                                            application_extra + "}");
        installation_.write_data_file(kZoneFile, R"({"0_1":{"offset_x":"40"}})");
    }

    void start() {
        run_.emplace(installation_, x_server_);
        ASSERT_TRUE(run_->window()) << "no window:\n" << log();
        ASSERT_TRUE(receiver_.receive(15s)) << "no presence message\n" << log();
        // The first frames still count every zone panel as drawn; input waits until they are past.
        std::this_thread::sleep_for(1s);
    }

    // SAVE in the panel whose header row is at y, then its one line.
    void save_is_refused(int header_y, const std::string& line) {
        const std::size_t lines_before = run_->error_lines().size();
        ASSERT_TRUE(run_->click(kSaveX, header_y));
        if (!run_->wait_for_error_line(line)) {
            const auto status = run_->process().wait_for_exit(0ms);
            FAIL() << "no line " << line << "; the run " << (status ? window_harness::describe(*status) : "goes on")
                   << "\n" << log();
        }
        const auto lines = run_->error_lines();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + std::ptrdiff_t(lines_before), lines.end()),
                  std::vector<std::string>{line});
    }

    // Both saves refused with their lines, nothing on disk changed, the run still sending.
    void both_saves_are_refused(const std::string& reason) {
        const auto tree_before = installation_.tree();
        const std::string application_before = installation_.read_data_file(kApplicationFile);
        const std::string zone_before = installation_.read_data_file(kZoneFile);

        ASSERT_NO_FATAL_FAILURE(save_is_refused(kApplicationHeaderY, save_failure_line(kApplicationFile, reason)));
        ASSERT_NO_FATAL_FAILURE(save_is_refused(kZoneHeaderY, save_failure_line(kZoneFile, reason)));

        EXPECT_EQ(installation_.read_data_file(kApplicationFile), application_before);
        EXPECT_EQ(installation_.read_data_file(kZoneFile), zone_before);
        EXPECT_EQ(installation_.tree(), tree_before) << "a temporary file stayed behind";
        receiver_.drain();
        const auto datagram = receiver_.receive(10s);
        ASSERT_TRUE(datagram) << "the messages stopped\n" << log();
        EXPECT_EQ(presence_counts(*datagram)->size(), 2u);
    }

    std::string log() { return run_->process().standard_output() + run_->process().standard_error(); }

    PrivateXServer x_server_;
    Installation installation_;
    UdpReceiver receiver_;
    std::optional<AppRun> run_;
};

TEST_F(RefusedSave, TheDataFolderMadeReadOnlyMidRun) {
    if (::geteuid() == 0) {
        if (!window_harness::run_command("", {"setpriv", "--bounding-set=-dac_override", "true"}).succeeded())
            GTEST_SKIP() << "running as root without the right to drop capabilities: root writes into a read-only folder";
        launch_through(installation_, kWithoutOverridingModes);
    }
    write_old_files();
    ASSERT_NO_FATAL_FAILURE(start());

    const auto read_only = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(installation_.data_folder() / "change_me", read_only);
    fs::permissions(installation_.data_folder(), read_only);
    both_saves_are_refused("Permission denied");
}

TEST_F(RefusedSave, AFullFileSystem) {
    const SmallFileSystem data(installation_.data_folder());
    if (!data.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs for a full file system: " << data.problem();
    write_old_files();
    ASSERT_NO_FATAL_FAILURE(start());

    ASSERT_TRUE(data.fill());
    both_saves_are_refused("No space left on device");
}

// A file-size limit (ulimit -f) makes a write past it raise SIGXFSZ, whose default action ends
// the process; the run must keep it from doing so and see the write fail instead.
TEST_F(RefusedSave, AFileSizeLimit) {
    constexpr int kLimitBytes = 256 * 1024;
    // A member of no panel, which a save keeps: the saved text is larger than the limit, the
    // logs and the trace stay well below it.
    write_old_files(R"(,"notes":")" + std::string(2 * kLimitBytes, 'n') + "\"");
    launch_through(installation_, {"prlimit", "--fsize=" + std::to_string(kLimitBytes), "--"});
    ASSERT_NO_FATAL_FAILURE(start());
    const auto tree_before = installation_.tree();
    const std::string application_before = installation_.read_data_file(kApplicationFile);

    ASSERT_NO_FATAL_FAILURE(save_is_refused(kApplicationHeaderY, save_failure_line(kApplicationFile, "File too large")));
    EXPECT_EQ(installation_.read_data_file(kApplicationFile), application_before);
    EXPECT_EQ(installation_.tree(), tree_before) << "a temporary file stayed behind";
    receiver_.drain();
    EXPECT_TRUE(receiver_.receive(10s)) << "the messages stopped\n" << log();
}

}  // namespace
