/*
 * Turns the KZ_SIM_* environment variables into one SimConfig and stops at the first value it
 * cannot read, giving the reason in error and returning no configuration. An unset variable and an
 * empty one count as the same and leave the default in place. The device list is cut at commas and
 * each entry at colons. Numbers go through one strict parser, which may already have written to
 * its target when it fails; that does no harm, because the half-filled configuration is then
 * dropped.
 */
#include "sim_config.h"

#include <cstdlib>
#include <sstream>

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The whole text must be one number, with blanks allowed around it: "30 " passes, while "30 x"
// stores 30 but returns false because the x is left over.
bool readNumber(const std::string& text, double& number) {
    std::istringstream in(text);
    in >> number;
    return in && (in >> std::ws).eof();
}

// An empty text gives no parts and a trailing separator adds none: "a,b," gives two parts, but
// "a,,b" gives three with an empty one in the middle.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// SERIAL[:appear=SECONDS][:frames=N][:stall=SECONDS][:fail][:nocolor][:nodepth]
bool readDevice(const std::string& entry, SimDevice& device, std::string& error) {
    const auto fields = split(entry, ':');
    // A doubled comma in the list arrives here as an empty entry, which split turns into no fields
    // at all.
    if (fields.empty() || fields[0].empty()) {
        error = "KZ_SIM_DEVICES: a device without a serial";
        return false;
    }
    device.serial = fields[0];
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const auto& field = fields[i];
        const auto equals = field.find('=');
        // Without an equals sign, find returns npos and the key is the whole field.
        const std::string key = field.substr(0, equals);
        double number = 0;
        // The npos test must come first: npos + 1 wraps to 0, and the whole field would be parsed
        // as the number.
        const bool hasNumber = equals != std::string::npos && readNumber(field.substr(equals + 1), number);
        if (key == "fail" && equals == std::string::npos) {
            device.failsToOpen = true;
        } else if (key == "nocolor" && equals == std::string::npos) {
            device.withoutColour = true;
        } else if (key == "nodepth" && equals == std::string::npos) {
            device.refusesDepth = true;
        } else if (key == "appear" && hasNumber) {
            device.appearAfterSeconds = number;
        } else if (key == "frames" && hasNumber) {
            // The fraction is cut off, so 2.9 becomes 2; 0 silences the device from the start, and
            // a negative whole number means no limit.
            device.frameLimit = long(number);
        } else if (key == "stall" && hasNumber) {
            device.stallSeconds = number;
        } else {
            error = "KZ_SIM_DEVICES: cannot read '" + field + "' of " + device.serial;
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<SimConfig> readSimConfig(std::string& error) {
    SimConfig config;
    config.failInit = variable("KZ_SIM_FAIL_INIT") == "1";

    const std::string devices = variable("KZ_SIM_DEVICES");
    if (!devices.empty()) {
        for (const auto& entry : split(devices, ',')) {
            SimDevice device;
            if (!readDevice(entry, device, error)) return std::nullopt;
            config.devices.push_back(device);
        }
    }

    config.depthScenePath = variable("KZ_SIM_DEPTH_SCENE");
    config.colourScenePath = variable("KZ_SIM_COLOR_SCENE");
    config.tracePath = variable("KZ_SIM_TRACE");

    if (const auto fps = variable("KZ_SIM_FPS"); !fps.empty()) {
        // The period is computed as 1 / framesPerSecond, so zero must not get through; at 1000 it
        // is one millisecond.
        if (!readNumber(fps, config.framesPerSecond) || config.framesPerSecond <= 0 || config.framesPerSecond > 1000) {
            error = "KZ_SIM_FPS: a number of frames a second above 0 and at most 1000";
            return std::nullopt;
        }
    }

    if (const auto geometry = variable("KZ_SIM_GEOMETRY"); !geometry.empty()) {
        const auto parts = split(geometry, ',');
        double values[4] = {};
        bool readable = parts.size() == 4;
        // Stops at the first bad part, and never indexes parts unless there are exactly four.
        for (std::size_t i = 0; readable && i < 4; ++i) readable = readNumber(parts[i], values[i]);
        if (!readable) {
            error = "KZ_SIM_GEOMETRY: four numbers: emitter cm, camera cm, pixel size mm, zero plane mm";
            return std::nullopt;
        }
        config.emitterDistanceCm = float(values[0]);
        config.cameraDistanceCm = float(values[1]);
        config.zeroPlanePixelSizeMm = float(values[2]);
        config.zeroPlaneDistanceMm = float(values[3]);
    }

    if (const auto tilt = variable("KZ_SIM_TILT"); !tilt.empty()) {
        if (!readNumber(tilt, config.tiltDegrees)) {
            error = "KZ_SIM_TILT: an angle in degrees";
            return std::nullopt;
        }
    }
    return config;
}
