// A stand-in for libfreenect that plays a scene back instead of talking to USB. It serves the
// calls the Kinect layer makes, with libfreenect's own declarations, so that a process loading
// this library first (LD_LIBRARY_PATH) sees simulated devices.

#include <libfreenect.h>
#include <libfreenect_registration.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "scene_file.h"
#include "sim_config.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int frameWidth = 640;
constexpr int frameHeight = 480;
constexpr int infraredHeight = 488;  // the 8-bit infrared image carries eight extra rows
// 640 × 480 = 307200 pixels: 614400 bytes as depth, 921600 as RGB.
constexpr std::size_t framePixels = std::size_t(frameWidth) * frameHeight;

// The state of one stream, the same for depth and video. nextDue counts only while running is set.
// delivered is not reset by a stop, so a restarted stream carries on in the scene where it left
// off, and the frame limit counts across restarts.
struct Stream {
    freenect_frame_mode mode{};
    bool running = false;
    void* userBuffer = nullptr;
    std::vector<std::uint8_t> ownBuffer;
    Clock::time_point nextDue{};
    long delivered = 0;

    // The caller's buffer wins and must have room for a whole frame of the current mode. Otherwise
    // the stream's own buffer is sized to the mode and reused, so each new frame overwrites the
    // last. The max keeps a negative byte count from turning into a huge size.
    void* buffer() {
        if (userBuffer != nullptr) return userBuffer;
        ownBuffer.resize(std::size_t(std::max(mode.bytes, 0)));
        return ownBuffer.data();
    }
};

// A mode with is_valid at 0 is how the lookup functions below answer for a format or index that is
// not served.
freenect_frame_mode invalidMode() {
    freenect_frame_mode mode{};
    mode.is_valid = 0;
    return mode;
}

// Both depth formats get the same layout, two bytes per pixel. framerate stays 30 whatever
// KZ_SIM_FPS says, as the real pace comes from framePeriod().
freenect_frame_mode depthMode(freenect_depth_format format) {
    freenect_frame_mode mode{};
    mode.reserved = std::uint32_t(format);
    mode.resolution = FREENECT_RESOLUTION_MEDIUM;
    mode.depth_format = format;
    mode.bytes = int32_t(framePixels * 2);
    mode.width = frameWidth;
    mode.height = frameHeight;
    mode.data_bits_per_pixel = 16;
    mode.padding_bits_per_pixel = 0;
    mode.framerate = 30;
    mode.is_valid = 1;
    return mode;
}

freenect_frame_mode videoMode(freenect_video_format format) {
    freenect_frame_mode mode{};
    mode.reserved = std::uint32_t(format);
    mode.resolution = FREENECT_RESOLUTION_MEDIUM;
    mode.video_format = format;
    const bool infrared = format == FREENECT_VIDEO_IR_8BIT;
    mode.width = frameWidth;
    mode.height = infrared ? infraredHeight : frameHeight;
    // RGB takes 640 × 480 × 3 = 921600 bytes, infrared 640 × 488 × 1 = 312320.
    mode.bytes = int32_t(std::size_t(frameWidth) * mode.height * (infrared ? 1 : 3));
    mode.data_bits_per_pixel = infrared ? 8 : 24;
    mode.padding_bits_per_pixel = 0;
    mode.framerate = 30;
    mode.is_valid = 1;
    return mode;
}

// The position in these arrays is the mode number callers pass in, and the find functions search
// the same arrays, so a format added here becomes available through both. fill must then be able
// to produce it.
const freenect_depth_format depthFormats[] = {FREENECT_DEPTH_REGISTERED, FREENECT_DEPTH_MM};
const freenect_video_format videoFormats[] = {FREENECT_VIDEO_RGB, FREENECT_VIDEO_IR_8BIT};

// Declared early because the context's deliverDue calls it, while its body needs the complete
// context type.
void trace(const freenect_context& context, const std::string& event, const std::string& serial);

}  // namespace

// Completes the type that libfreenect.h only declares, so the name must match. The context owns
// each device through openDevices; the pointer back to it does not own.
struct _freenect_device {
    freenect_context* context = nullptr;
    SimDevice profile;
    void* user = nullptr;
    freenect_depth_cb depthCallback = nullptr;
    freenect_video_cb videoCallback = nullptr;
    Stream depth;
    Stream video;
    freenect_raw_tilt_state tilt{};
    // Set by deliverDue on the device's first frame and cleared by takeStall, so the stall happens
    // once.
    bool stallPending = false;

    // The count of depth frames silences both streams: with a limit of 3, video stops as well once
    // the third depth frame is out. If depth never runs, only a limit of 0 takes effect.
    bool silent() const { return profile.frameLimit >= 0 && depth.delivered >= profile.frameLimit; }
};

// Everything one freenect_init call sets up: the configuration, the loaded scenes and the open
// devices. The configuration and scenes stay as they are once init has returned, while streams and
// the device list change under the mutex.
struct _freenect_context {
    SimConfig config;
    // The zero point for both the devices' appearance times and the frame timestamps.
    Clock::time_point created = Clock::now();
    std::vector<std::vector<std::uint16_t>> depthFrames;
    std::vector<std::vector<std::uint8_t>> colourFrames;
    // Only remembered and reported back; the choice does not affect which devices can be opened.
    freenect_device_flags subdevices = freenect_device_flags(FREENECT_DEVICE_MOTOR | FREENECT_DEVICE_CAMERA);
    // Callbacks run with it held and may call back in (to hand over a new buffer).
    std::recursive_mutex mutex;
    // Held by pointer so that a device keeps its address when the vector grows, since callers hold
    // that address as their handle.
    std::vector<std::unique_ptr<freenect_device>> openDevices;

    Clock::duration framePeriod() const {
        // At 30 frames a second this is about 33.3 ms. readSimConfig guarantees a divisor above
        // zero.
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / config.framesPerSecond));
    }

    // The attached devices, in list order, at this moment.
    std::vector<const SimDevice*> present() const {
        // Worked out anew on each call, so indices can shift: if the first of two devices appears
        // after 2 seconds, index 0 means the second device until then and the first one
        // afterwards. The pointers lead into config.devices, which must not be changed while they
        // are in use.
        const double age = std::chrono::duration<double>(Clock::now() - created).count();
        std::vector<const SimDevice*> devices;
        for (const auto& device : config.devices) {
            if (age >= device.appearAfterSeconds) devices.push_back(&device);
        }
        return devices;
    }

    bool isOpen(const std::string& serial) const {
        // Compares serials, not entries, so two configured devices with the same serial cannot be
        // open together.
        return std::any_of(openDevices.begin(), openDevices.end(), [&](const auto& device) { return device->profile.serial == serial; });
    }

    void fill(Stream& stream, bool isDepth) {
        auto* target = static_cast<std::uint8_t*>(stream.buffer());
        if (isDepth) {
            // The scene loops: with 3 frames loaded and 4 delivered, the next is frame 1. This
            // relies on delivered being raised only after the fill.
            const auto& frame = depthFrames[std::size_t(stream.delivered) % depthFrames.size()];
            std::memcpy(target, frame.data(), frame.size() * sizeof(std::uint16_t));
        } else {
            const auto& frame = colourFrames[std::size_t(stream.delivered) % colourFrames.size()];
            if (stream.mode.video_format == FREENECT_VIDEO_RGB) {
                std::memcpy(target, frame.data(), frame.size());
            } else {
                // Infrared: the colour scene's green channel, then black extra rows.
                std::fill_n(target, stream.mode.bytes, std::uint8_t(0));
                // Pixel 10 takes byte 31, for example. The loop writes 307200 of the 312320 bytes,
                // which leaves the last 8 rows at 0.
                for (std::size_t i = 0; i < framePixels; ++i) target[i] = frame[3 * i + 1];
            }
        }
    }

    // Delivers every frame that is due; true when one was.
    bool deliverDue() {
        // Held through the callbacks too, so a stop or a buffer change from another thread waits
        // until this pass is over.
        std::lock_guard lock(mutex);
        const auto now = Clock::now();
        const auto timestamp = std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now - created).count());
        bool deliveredAny = false;
        // Goes by index because a callback may open another device, and the growing vector would
        // invalidate iterators.
        for (std::size_t i = 0; i < openDevices.size(); ++i) {
            freenect_device& device = *openDevices[i];
            // Depth goes first, so the depth frame that reaches the limit also holds back the
            // video frame due in the same pass.
            for (const bool isDepth : {true, false}) {
                Stream& stream = isDepth ? device.depth : device.video;
                if (!stream.running || now < stream.nextDue || device.silent()) continue;
                if (!isDepth && device.profile.withoutColour) continue;
                // Keep the pace; after a long stall start afresh rather than burst.
                stream.nextDue += framePeriod();
                // With a period of 33 ms, a frame due at 100 and sent at 110 puts the next at 133.
                // Sent at 600, 133 is already past, so the next is due at 633 and the frames
                // between are skipped.
                if (stream.nextDue < now) stream.nextDue = now + framePeriod();
                fill(stream, isDepth);
                // Fetched before the callback, which may hand over another buffer; that one is
                // used from the next frame on.
                void* frame = stream.buffer();
                ++stream.delivered;
                deliveredAny = true;
                // True only for the first frame of either stream. The wait itself is left to the
                // next processEvents call, because sleeping here would hold the mutex.
                if (device.profile.stallSeconds > 0 && device.depth.delivered + device.video.delivered == 1) device.stallPending = true;
                trace(*this, isDepth ? "depth frame" : "video frame", device.profile.serial);
                if (isDepth && device.depthCallback != nullptr) device.depthCallback(&device, frame, timestamp);
                if (!isDepth && device.videoCallback != nullptr) device.videoCallback(&device, frame, timestamp);
            }
        }
        return deliveredAny;
    }

    // The earliest moment a frame is due, or the deadline if that comes first. It must skip the
    // same streams as deliverDue: a stream that is never delivered keeps its old due time, and
    // processEvents would spin without sleeping until the deadline.
    Clock::time_point nextDue(Clock::time_point deadline) {
        std::lock_guard lock(mutex);
        for (const auto& device : openDevices) {
            if (device->silent()) continue;
            if (device->depth.running) deadline = std::min(deadline, device->depth.nextDue);
            if (device->video.running && !device->profile.withoutColour) deadline = std::min(deadline, device->video.nextDue);
        }
        return deadline;
    }

    // Takes one device's stall per call; if two are pending, the second is served by the next
    // call.
    double takeStall() {
        std::lock_guard lock(mutex);
        for (auto& device : openDevices) {
            if (device->stallPending) {
                device->stallPending = false;
                return device->profile.stallSeconds;
            }
        }
        return 0;
    }

    // Waits until at least one frame has been delivered or the timeout is over, and returns 0
    // either way. A zero timeout still makes one delivery pass.
    int processEvents(Clock::duration timeout) {
        // The stall ignores the caller's timeout and delivers nothing; frames that fell due
        // meanwhile are handled by the catch-up rule in deliverDue.
        if (const double stall = takeStall(); stall > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(stall));
            return 0;
        }
        const auto deadline = Clock::now() + timeout;
        while (true) {
            // Sleeps without the mutex so other threads can start and stop streams. A stream
            // started during the sleep is noticed only on waking.
            std::this_thread::sleep_until(nextDue(deadline));
            if (deliverDue() || Clock::now() >= deadline) return 0;
        }
    }
};

namespace {

bool loadScenes(freenect_context& context, std::string& error) {
    const auto& config = context.config;
    if (config.depthScenePath.empty()) {
        // One frame of zeros rather than none, because fill takes the remainder by the number of
        // frames.
        context.depthFrames.assign(1, std::vector<std::uint16_t>(framePixels, 0));
    } else {
        const auto scene = readScene(config.depthScenePath, error);
        if (!scene) return false;
        // fill copies whole frames into buffers laid out for 640x480, so any other size has to be
        // refused here.
        if (scene->channels != 1 || scene->width != frameWidth || scene->height != frameHeight) {
            error = config.depthScenePath + " is not a 640x480 depth scene";
            return false;
        }
        for (const auto& frame : scene->frames) context.depthFrames.push_back(depthFrameMillimetres(frame));
    }
    if (config.colourScenePath.empty()) {
        context.colourFrames.assign(1, std::vector<std::uint8_t>(framePixels * 3, 0));
    } else {
        const auto scene = readScene(config.colourScenePath, error);
        if (!scene) return false;
        if (scene->channels != 3 || scene->width != frameWidth || scene->height != frameHeight) {
            error = config.colourScenePath + " is not a 640x480 colour scene";
            return false;
        }
        context.colourFrames = scene->frames;
    }
    return true;
}

// One line of the trace (KZ_SIM_TRACE): the file is opened, appended to and closed each time,
// so a test reads it whole at any moment, even after the process was killed.
void trace(const freenect_context& context, const std::string& event, const std::string& serial) {
    // Without a path nothing is written, and a file that cannot be opened is skipped silently, so
    // tracing never makes a call fail.
    if (context.config.tracePath.empty()) return;
    if (std::FILE* file = std::fopen(context.config.tracePath.c_str(), "a")) {
        std::fprintf(file, "%s %s\n", event.c_str(), serial.c_str());
        std::fclose(file);
    }
}

// Callers hold the mutex and have already checked that the device may be opened. The modes set
// here let a stream start without the caller choosing a format: millimetres for depth, RGB for
// video.
freenect_device* openSimDevice(freenect_context* context, const SimDevice& profile) {
    trace(*context, "open", profile.serial);
    auto device = std::make_unique<freenect_device>();
    device->context = context;
    device->profile = profile;
    device->depth.mode = depthMode(FREENECT_DEPTH_MM);
    device->video.mode = videoMode(FREENECT_VIDEO_RGB);
    // The raw tilt is in half degrees: 10.5 degrees is stored as 21.
    device->tilt.tilt_angle = std::int8_t(std::lround(context->config.tiltDegrees * 2));
    device->tilt.tilt_status = TILT_STATUS_STOPPED;
    // One g on z and zero on the other axes, whatever the configured tilt is.
    device->tilt.accelerometer_z = FREENECT_COUNTS_PER_G;
    context->openDevices.push_back(std::move(device));
    return context->openDevices.back().get();
}

// Starting a running stream fails and leaves no trace line.
int startStream(freenect_device* device, Stream& stream) {
    std::lock_guard lock(device->context->mutex);
    if (stream.running) return -1;
    trace(*device->context, &stream == &device->depth ? "start depth" : "start video", device->profile.serial);
    stream.running = true;
    // The first frame comes one period after the start, not at once.
    stream.nextDue = Clock::now() + device->context->framePeriod();
    return 0;
}

// Because deliverDue holds the same mutex, once this returns to another thread no callback for the
// stream is in progress, and none follows until it is started again.
int stopStream(freenect_device* device, Stream& stream) {
    std::lock_guard lock(device->context->mutex);
    if (!stream.running) return -1;
    trace(*device->context, &stream == &device->depth ? "stop depth" : "stop video", device->profile.serial);
    stream.running = false;
    return 0;
}

}  // namespace

extern "C" {

// Lets a test make sure it runs over this library and not over real hardware.
const char* kz_simfreenect_name() { return "kz-simfreenect"; }

// The handle is cleared before anything can fail, so a caller that gets -1 from here on is left
// with null. Unreadable settings and scenes are explained on stderr, while a requested failure
// stays quiet.
int freenect_init(freenect_context** ctx, freenect_usb_context*) {
    if (ctx == nullptr) return -1;
    *ctx = nullptr;
    std::string error;
    auto config = readSimConfig(error);
    if (!config) {
        std::fprintf(stderr, "simfreenect: %s\n", error.c_str());
        return -1;
    }
    if (config->failInit) return -1;
    // The context's clock starts here, before the scenes are loaded, so loading time counts
    // towards the devices' appearance times.
    auto context = std::make_unique<freenect_context>();
    context->config = *config;
    if (!loadScenes(*context, error)) {
        std::fprintf(stderr, "simfreenect: %s\n", error.c_str());
        return -1;
    }
    // libfreenect's contexts are plain pointers handed across the C interface; freenect_shutdown takes it back.
    *ctx = context.release();
    return 0;
}

int freenect_shutdown(freenect_context* ctx) {
    // Taking ownership back frees the context at the end of the scope, together with any device
    // still open. Those device handles become invalid, and no "close" line is traced for them.
    std::unique_ptr<freenect_context> context(ctx);
    return 0;
}

void freenect_set_log_level(freenect_context*, freenect_loglevel) {}
void freenect_set_log_callback(freenect_context*, freenect_log_cb) {}

int freenect_process_events(freenect_context* ctx) { return ctx->processEvents(std::chrono::seconds(1)); }

int freenect_process_events_timeout(freenect_context* ctx, timeval* timeout) {
    // No timeout means one second; 1 s and 500000 µs together make 1.5 seconds.
    const auto wait = timeout == nullptr ? Clock::duration(std::chrono::seconds(1))
                                         : Clock::duration(std::chrono::seconds(timeout->tv_sec) + std::chrono::microseconds(timeout->tv_usec));
    return ctx->processEvents(wait);
}

int freenect_num_devices(freenect_context* ctx) { return int(ctx->present().size()); }

int freenect_list_device_attributes(freenect_context* ctx, freenect_device_attributes** attribute_list) {
    // A C list that freenect_free_device_attributes frees, so it is built from malloc'ed nodes.
    const auto devices = ctx->present();
    freenect_device_attributes* head = nullptr;
    // Each node is put in front of the list, so walking backwards keeps the configured order: for
    // A and B, B is added first and A then goes before it.
    for (auto device = devices.rbegin(); device != devices.rend(); ++device) {
        // calloc leaves the fields that are not set below at zero.
        auto* node = static_cast<freenect_device_attributes*>(std::calloc(1, sizeof(freenect_device_attributes)));
        node->camera_serial = strdup((*device)->serial.c_str());
        node->next = head;
        head = node;
    }
    *attribute_list = head;
    return int(devices.size());
}

void freenect_free_device_attributes(freenect_device_attributes* attribute_list) {
    while (attribute_list != nullptr) {
        // Read before the node is freed, since the link lives inside it.
        auto* next = attribute_list->next;
        std::free(const_cast<char*>(attribute_list->camera_serial));
        std::free(attribute_list);
        attribute_list = next;
    }
}

int freenect_supported_subdevices(void) { return FREENECT_DEVICE_MOTOR | FREENECT_DEVICE_CAMERA; }
void freenect_select_subdevices(freenect_context* ctx, freenect_device_flags subdevs) { ctx->subdevices = subdevs; }
freenect_device_flags freenect_enabled_subdevices(freenect_context* ctx) { return ctx->subdevices; }

int freenect_open_device(freenect_context* ctx, freenect_device** dev, int index) {
    std::lock_guard lock(ctx->mutex);
    const auto devices = ctx->present();
    // The index applies to the devices present now, which may differ from an earlier listing.
    if (index < 0 || std::size_t(index) >= devices.size()) return -1;
    const SimDevice& profile = *devices[std::size_t(index)];
    // On failure dev is left as it was, and since openSimDevice is not reached, no "open" line
    // appears in the trace.
    if (profile.failsToOpen || ctx->isOpen(profile.serial)) return -1;
    *dev = openSimDevice(ctx, profile);
    return 0;
}

int freenect_open_device_by_camera_serial(freenect_context* ctx, freenect_device** dev, const char* camera_serial) {
    std::lock_guard lock(ctx->mutex);
    for (const SimDevice* profile : ctx->present()) {
        // A null serial matches no device. The first match decides: if it cannot be opened, the
        // search does not go on.
        if (camera_serial == nullptr || profile->serial != camera_serial) continue;
        if (profile->failsToOpen || ctx->isOpen(profile->serial)) return -1;
        *dev = openSimDevice(ctx, *profile);
        return 0;
    }
    return -1;
}

int freenect_close_device(freenect_device* dev) {
    // Kept separately because dev is gone after the erase, while the lock must still release the
    // context's mutex.
    auto* ctx = dev->context;
    std::lock_guard lock(ctx->mutex);
    // Traced before the erase, as the serial is stored in the device.
    trace(*ctx, "close", dev->profile.serial);
    std::erase_if(ctx->openDevices, [dev](const auto& device) { return device.get() == dev; });
    return 0;
}

void freenect_set_user(freenect_device* dev, void* user) { dev->user = user; }
void* freenect_get_user(freenect_device* dev) { return dev->user; }

void freenect_set_depth_callback(freenect_device* dev, freenect_depth_cb cb) { dev->depthCallback = cb; }
void freenect_set_video_callback(freenect_device* dev, freenect_video_cb cb) { dev->videoCallback = cb; }
// Chunk callbacks are accepted but never called; frames arrive whole through the depth and video
// callbacks.
void freenect_set_depth_chunk_callback(freenect_device*, freenect_chunk_cb) {}
void freenect_set_video_chunk_callback(freenect_device*, freenect_chunk_cb) {}

// Takes effect with the next frame filled, and may be called from within a callback. Null goes
// back to the stream's own buffer. The caller keeps ownership of the memory.
int freenect_set_depth_buffer(freenect_device* dev, void* buf) {
    std::lock_guard lock(dev->context->mutex);
    dev->depth.userBuffer = buf;
    return 0;
}

int freenect_set_video_buffer(freenect_device* dev, void* buf) {
    std::lock_guard lock(dev->context->mutex);
    dev->video.userBuffer = buf;
    return 0;
}

// A refusal comes before startStream, so it leaves no "start depth" line in the trace.
int freenect_start_depth(freenect_device* dev) { return dev->profile.refusesDepth ? -1 : startStream(dev, dev->depth); }
int freenect_start_video(freenect_device* dev) { return startStream(dev, dev->video); }
int freenect_stop_depth(freenect_device* dev) { return stopStream(dev, dev->depth); }
int freenect_stop_video(freenect_device* dev) { return stopStream(dev, dev->video); }

// Nothing to fetch, as freenect_set_tilt_degs updates the stored state directly.
int freenect_update_tilt_state(freenect_device*) { return 0; }
// Points into the device, so it is valid only until the device is closed.
freenect_raw_tilt_state* freenect_get_tilt_state(freenect_device* dev) { return &dev->tilt; }
double freenect_get_tilt_degs(freenect_raw_tilt_state* state) { return state->tilt_angle / 2.0; }
freenect_tilt_status_code freenect_get_tilt_status(freenect_raw_tilt_state* state) { return state->tilt_status; }

int freenect_set_tilt_degs(freenect_device* dev, double angle) {
    std::lock_guard lock(dev->context->mutex);
    // The limit of 31 degrees gives at most 62 half degrees, which fits in 8 bits. Rounding goes
    // to the nearest half degree: 10.3 is stored as 21 and reads back as 10.5. The angle changes
    // at once, and the status stays stopped.
    dev->tilt.tilt_angle = std::int8_t(std::lround(std::clamp(angle, -31.0, 31.0) * 2));
    return 0;
}

int freenect_set_led(freenect_device*, freenect_led_options) { return 0; }

void freenect_get_mks_accel(freenect_raw_tilt_state* state, double* x, double* y, double* z) {
    // Standard gravity in m/s². A freshly opened device gives 0, 0 and 9.80665.
    constexpr double gravity = 9.80665;
    *x = double(state->accelerometer_x) / FREENECT_COUNTS_PER_G * gravity;
    *y = double(state->accelerometer_y) / FREENECT_COUNTS_PER_G * gravity;
    *z = double(state->accelerometer_z) / FREENECT_COUNTS_PER_G * gravity;
}

int freenect_get_video_mode_count() { return int(std::size(videoFormats)); }
freenect_frame_mode freenect_get_video_mode(int mode_num) {
    // Valid numbers run from 0 to the count minus one: 0 is RGB and 1 is infrared.
    if (mode_num < 0 || mode_num >= freenect_get_video_mode_count()) return invalidMode();
    return videoMode(videoFormats[mode_num]);
}
freenect_frame_mode freenect_get_current_video_mode(freenect_device* dev) { return dev->video.mode; }
freenect_frame_mode freenect_find_video_mode(freenect_resolution res, freenect_video_format fmt) {
    if (res != FREENECT_RESOLUTION_MEDIUM || std::find(std::begin(videoFormats), std::end(videoFormats), fmt) == std::end(videoFormats)) {
        return invalidMode();
    }
    return videoMode(fmt);
}
int freenect_set_video_mode(freenect_device* dev, freenect_frame_mode mode) {
    std::lock_guard lock(dev->context->mutex);
    // Refused while the stream runs, because the mode decides the buffer size and how fill writes
    // the frame. Beyond is_valid the mode is stored as given, so it should come from one of the
    // lookup functions above.
    if (!mode.is_valid || dev->video.running) return -1;
    dev->video.mode = mode;
    return 0;
}

int freenect_get_depth_mode_count() { return int(std::size(depthFormats)); }
freenect_frame_mode freenect_get_depth_mode(int mode_num) {
    if (mode_num < 0 || mode_num >= freenect_get_depth_mode_count()) return invalidMode();
    return depthMode(depthFormats[mode_num]);
}
freenect_frame_mode freenect_get_current_depth_mode(freenect_device* dev) { return dev->depth.mode; }
freenect_frame_mode freenect_find_depth_mode(freenect_resolution res, freenect_depth_format fmt) {
    // Only the millimetre formats: the scenes hold distances, not raw disparities.
    if (res != FREENECT_RESOLUTION_MEDIUM || std::find(std::begin(depthFormats), std::end(depthFormats), fmt) == std::end(depthFormats)) {
        return invalidMode();
    }
    return depthMode(fmt);
}
int freenect_set_depth_mode(freenect_device* dev, const freenect_frame_mode mode) {
    std::lock_guard lock(dev->context->mutex);
    // The same rule as for video: stop the stream before changing its mode.
    if (!mode.is_valid || dev->depth.running) return -1;
    dev->depth.mode = mode;
    return 0;
}

// Reports success for every flag without changing anything in the simulation.
int freenect_set_flag(freenect_device*, freenect_flag, freenect_flag_value) { return 0; }

freenect_registration freenect_copy_registration(freenect_device* dev) {
    // Starts out all zero, so the table pointers are null and only the four zero-plane values from
    // KZ_SIM_GEOMETRY or its defaults are filled in.
    freenect_registration registration{};
    const auto& config = dev->context->config;
    registration.zero_plane_info.dcmos_emitter_dist = config.emitterDistanceCm;
    registration.zero_plane_info.dcmos_rcmos_dist = config.cameraDistanceCm;
    registration.zero_plane_info.reference_pixel_size = config.zeroPlanePixelSizeMm;
    registration.zero_plane_info.reference_distance = config.zeroPlaneDistanceMm;
    return registration;
}

int freenect_destroy_registration(freenect_registration* reg) {
    // The copy owns no tables here.
    reg->raw_to_mm_shift = nullptr;
    reg->depth_to_rgb_shift = nullptr;
    reg->registration_table = nullptr;
    return 0;
}

}  // extern "C"
