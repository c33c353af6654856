#include "kinect_device_claims.h"

#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace {

struct ClaimedSerials {
    std::mutex mutex;
    std::set<std::string> serials;
};

// Never destroyed: a grab thread that was left to end on its own may give its claim back while
// the process is exiting, after static objects are gone.
ClaimedSerials& claimed() {
    static ClaimedSerials& instance = *std::make_unique<ClaimedSerials>().release();
    return instance;
}

}  // namespace

std::optional<KinectDeviceClaim> KinectDeviceClaim::take(const std::string& serial) {
    auto& registry = claimed();
    std::lock_guard lock(registry.mutex);
    if (serial.empty() || !registry.serials.insert(serial).second) return std::nullopt;
    return KinectDeviceClaim(serial);
}

KinectDeviceClaim::KinectDeviceClaim(KinectDeviceClaim&& other) noexcept : serial_(std::exchange(other.serial_, {})) {}

KinectDeviceClaim& KinectDeviceClaim::operator=(KinectDeviceClaim&& other) noexcept {
    if (this != &other) {
        release();
        serial_ = std::exchange(other.serial_, {});
    }
    return *this;
}

KinectDeviceClaim::~KinectDeviceClaim() { release(); }

void KinectDeviceClaim::release() {
    if (serial_.empty()) return;
    auto& registry = claimed();
    std::lock_guard lock(registry.mutex);
    registry.serials.erase(serial_);
    serial_.clear();
}
