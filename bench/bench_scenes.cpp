/*
 * Decodes recorded scenes into raw or grey frames and sets up the application over them. For that,
 * a loopback socket obtains a port, DataFolder writes the port and the zone rectangles into
 * settings files and points openFrameworks' data root at them, and only then does setup() run. The
 * data root and the logger channel are shared by the whole process.
 */
#include "bench_scenes.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofxKinectDepthTable.h"
#include "scene_file.h"

namespace bench {
namespace {

std::vector<ZoneRect> default_zones() { return std::vector<ZoneRect>(16, ZoneRect{0, 0, 320, 480}); }

std::vector<ZoneRect> tiled_zones() {
    std::vector<ZoneRect> zones;
    // Row by row, so zone 6 (index 5) is row 1, column 1: x 160, y 120.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) zones.push_back({column * 160, row * 120, 160, 120});
    return zones;
}

// Every value a string, as a save writes it.
void write_settings(const std::filesystem::path& file, const std::string& panel, const nlohmann::json& members) {
    // An ofstream does not create missing folders, and the zone files sit in a subfolder.
    std::filesystem::create_directories(file.parent_path());
    nlohmann::json document;
    document[panel] = members;
    std::ofstream(file) << document.dump(4);
}

class DiscardingChannel : public ofBaseLoggerChannel {
public:
    void log(ofLogLevel, const std::string&, const std::string&) override {}
};

}  // namespace

const BenchScene& crowd_in_default_zones() {
    // Built on the first call, which may come while another file's globals are being constructed,
    // as when benchmarks are registered there; the reference stays valid until exit.
    static const BenchScene scene{"default_zones", KZ_BENCH_SCENE_DIR "/crowd.kzs", default_zones()};
    return scene;
}

const BenchScene& room_in_tiled_zones() {
    static const BenchScene scene{"tiled_zones", KZ_BENCH_SCENE_DIR "/room.kzs", tiled_zones()};
    return scene;
}

std::vector<std::vector<std::uint16_t>> raw_frames(const BenchScene& scene) {
    std::string error;
    const auto recorded = readScene(scene.file.string(), error);
    if (!recorded) throw std::runtime_error(error);
    std::vector<std::vector<std::uint16_t>> frames;
    for (const auto& frame : recorded->frames) frames.push_back(depthFrameMillimetres(frame));
    return frames;
}

std::vector<ofPixels> depth_frames(const BenchScene& scene) {
    ofxKinectDepthTable table;
    table.build(500, 4000);  // the Kinect layer's clipping planes
    std::vector<ofPixels> frames;
    for (const auto& millimetres : raw_frames(scene)) {
        ofPixels& grey = frames.emplace_back();
        grey.allocate(640, 480, 1);
        // The count passed is the raw frame's, so a frame may hold no more than the 640 × 480
        // pixels allocated above.
        table.convert(millimetres.data(), grey.getData(), millimetres.size());
    }
    return frames;
}

DataFolder::DataFolder(const BenchScene& scene, int osc_port) {
    write_settings(folder_.path() / "velmora_settings.json", "velmora",
                   {{"osc_host", "127.0.0.1"}, {"osc_port", std::to_string(osc_port)}, {"zone_ammount", "16"}});
    for (std::size_t i = 0; i < scene.zones.size(); ++i) {
        const ZoneRect& zone = scene.zones[i];
        // Names both the file and the panel inside it: index 4 gives change_me/0_5.json with its
        // members under 0_5.
        const std::string name = "0_" + std::to_string(i + 1);
        zone_files_.push_back("change_me/" + name + ".json");
        write_settings(folder_.path() / zone_files_.back(), name,
                       {{"crop_height", std::to_string(zone.height)},
                        {"crop_width", std::to_string(zone.width)},
                        {"enable", "1"},
                        {"far_threshold", "70"},
                        {"near_threshold", "230"},
                        {"offset_x", std::to_string(zone.x)},
                        {"offset_y", std::to_string(zone.y)}});
    }
    ofSetDataPathRoot(folder_.path().string());
}

SilentReceiver::SilentReceiver() : socket_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port is still 0 from the initialiser, so bind picks a free port and getsockname reads
    // back which one.
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot bind a UDP socket on loopback");
    port_ = ntohs(address.sin_port);
}

SilentReceiver::~SilentReceiver() {
    if (socket_ >= 0) ::close(socket_);
}

// Members are initialised in the order the class declares them, receiver, data, app, so the port
// is known before the settings are written.
AppOverScene::AppOverScene(const BenchScene& scene) : data(scene, receiver.port()), app(std::make_unique<ofApp>()) {
    app->setup();
}

void discard_log_lines() { ofSetLoggerChannel(std::make_shared<DiscardingChannel>()); }

}  // namespace bench
