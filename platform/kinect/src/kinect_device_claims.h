#pragma once
// The devices this process holds open, by serial number, so that each is opened by one object
// at a time. A claim lasts until the grab thread that uses the device has closed it.

#include <optional>
#include <string>

class KinectDeviceClaim {
public:
    // Empty when another object of this process holds the device.
    static std::optional<KinectDeviceClaim> take(const std::string& serial);

    KinectDeviceClaim(KinectDeviceClaim&& other) noexcept;
    KinectDeviceClaim& operator=(KinectDeviceClaim&& other) noexcept;
    KinectDeviceClaim(const KinectDeviceClaim&) = delete;
    KinectDeviceClaim& operator=(const KinectDeviceClaim&) = delete;
    ~KinectDeviceClaim();

    const std::string& serial() const { return serial_; }

private:
    explicit KinectDeviceClaim(std::string serial) : serial_(std::move(serial)) {}
    void release();
    std::string serial_;  // empty once moved from
};
