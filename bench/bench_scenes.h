#pragma once
// What the benchmarks of the frame path run over: two busy depth scenes recorded by make_scene
// at build time (see CMakeLists.txt for the commands that write them), each with the sixteen
// zones it is watched through, and the application set up over them as a run would have it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ofApp.h"
#include "ofPixels.h"
#include "support/temp_folder.h"

namespace bench {

struct ZoneRect {
    int x, y, width, height;
};

struct BenchScene {
    std::string name;
    std::filesystem::path file;
    std::vector<ZoneRect> zones;  // zones 1 to 16
};

// People at several depths with a wall and dropouts, watched by the sixteen default zones
// (each the left half of the image).
const BenchScene& crowd_in_default_zones();
// Another such scene, watched by sixteen zones tiling the image 4 × 4.
const BenchScene& room_in_tiled_zones();

// The scene's frames as the depth stream gives them, in millimetres; throws when the file
// cannot be read.
std::vector<std::vector<std::uint16_t>> raw_frames(const BenchScene& scene);
// The same frames as the Kinect layer turns them into its 8-bit depth image.
std::vector<ofPixels> depth_frames(const BenchScene& scene);

// A data folder of its own holding the application's settings (osc_port as given) and a
// settings file for each of the scene's zones; the process's data folder points at it while
// the object lives.
class DataFolder {
public:
    DataFolder(const BenchScene& scene, int osc_port);
    const std::filesystem::path& path() const { return folder_.path(); }
    // The zone files' names relative to the data folder, zone 1 first.
    const std::vector<std::string>& zone_files() const { return zone_files_; }

private:
    test_support::TempFolder folder_;
    std::vector<std::string> zone_files_;
};

// A UDP socket on loopback that never reads: datagrams queue, then the kernel drops them.
class SilentReceiver {
public:
    SilentReceiver();
    ~SilentReceiver();
    SilentReceiver(const SilentReceiver&) = delete;
    SilentReceiver& operator=(const SilentReceiver&) = delete;
    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

// The application as it runs over the scene: set up by its own setup() from the data folder,
// sending to the receiver. The log keeps the application's level, but its lines go nowhere.
struct AppOverScene {
    explicit AppOverScene(const BenchScene& scene);
    SilentReceiver receiver;
    DataFolder data;
    std::unique_ptr<ofApp> app;
};

// Log lines of every level are formed as usual but not written anywhere.
void discard_log_lines();

}  // namespace bench
