#pragma once
// One libfreenect context: created once, shut down when its last user lets go of it (a grab
// thread that outlives its object keeps it alive until that thread ends).

#include <libfreenect.h>

#include <memory>
#include <string>
#include <vector>

class KinectContext {
public:
    // Null when libfreenect cannot create a context.
    static std::shared_ptr<KinectContext> create();

    ~KinectContext();
    KinectContext(const KinectContext&) = delete;
    KinectContext& operator=(const KinectContext&) = delete;

    freenect_context* get() const { return context_; }

    // The serial numbers of the attached cameras, in ascending order.
    std::vector<std::string> serialsInOrder() const;

    struct Created {
        explicit Created() = default;
    };
    KinectContext(Created, freenect_context* context) : context_(context) {}

private:
    freenect_context* context_;
};
