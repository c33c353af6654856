/*
 * Creates, lists the devices of and shuts down a libfreenect context, which its users share
 * through a shared_ptr rather than free themselves.
 */
#include "kinect_context.h"

#include <algorithm>

std::shared_ptr<KinectContext> KinectContext::create() {
    freenect_context* context = nullptr;
    if (freenect_init(&context, nullptr) < 0 || context == nullptr) return nullptr;
    // The camera streams and the tilt motor; the microphones are not used.
    freenect_select_subdevices(context, freenect_device_flags(FREENECT_DEVICE_MOTOR | FREENECT_DEVICE_CAMERA));
    return std::make_shared<KinectContext>(Created{}, context);
}

KinectContext::~KinectContext() { freenect_shutdown(context_); }

std::vector<std::string> KinectContext::serialsInOrder() const {
    std::vector<std::string> serials;
    freenect_device_attributes* attributes = nullptr;
    if (freenect_list_device_attributes(context_, &attributes) > 0) {
        for (auto* item = attributes; item != nullptr; item = item->next) {
            if (item->camera_serial != nullptr) serials.emplace_back(item->camera_serial);
        }
    }
    freenect_free_device_attributes(attributes);
    // Sorting makes an index into the list mean the same camera from call to call while the same
    // cameras stay attached, whatever order libfreenect reports them in.
    std::sort(serials.begin(), serials.end());
    return serials;
}
