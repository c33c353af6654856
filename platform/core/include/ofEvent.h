#pragma once
// Change and input events: registrations ordered by priority, identified by listener object
// and member function, delivered from a copy of the list so that listeners may attach and
// detach while a delivery is under way.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeindex>
#include <vector>

enum ofEventOrder {
    OF_EVENT_ORDER_BEFORE_APP = 0,
    OF_EVENT_ORDER_APP = 100,
    OF_EVENT_ORDER_AFTER_APP = 200,
};

namespace of_event_detail {

// Who is listening: the listener object and its member function. The priority is not part of it.
struct ListenerIdentity {
    const void* object = nullptr;
    std::type_index method_type = typeid(void);
    std::array<unsigned char, 32> method_bytes{};

    template <class Object, class Method>
    static ListenerIdentity of(const Object* object, Method method) {
        static_assert(sizeof(Method) <= sizeof(method_bytes));
        ListenerIdentity identity;
        identity.object = object;
        identity.method_type = typeid(Method);
        std::memcpy(identity.method_bytes.data(), &method, sizeof(Method));
        return identity;
    }

    bool operator==(const ListenerIdentity&) const = default;
};

}  // namespace of_event_detail

template <class Args>
class ofEvent {
public:
    // Returns true when the listener took the event, which ends the delivery.
    using Call = std::function<bool(const void* sender, Args& args)>;

    ofEvent() = default;
    // An event belongs to one object; a copy starts without listeners.
    ofEvent(const ofEvent&) : ofEvent() {}
    ofEvent& operator=(const ofEvent&) { return *this; }

    void add(of_event_detail::ListenerIdentity identity, Call call, int priority) {
        std::lock_guard lock(state_->mutex);
        remove_locked(identity);
        auto registration = std::make_shared<Registration>(priority, std::move(identity), std::move(call));
        auto& list = state_->registrations;
        auto place = std::find_if(list.begin(), list.end(),
                                  [priority](const auto& other) { return other->priority > priority; });
        list.insert(place, std::move(registration));
    }

    void remove(const of_event_detail::ListenerIdentity& identity) {
        std::lock_guard lock(state_->mutex);
        remove_locked(identity);
    }

    // Calls the registrations in order; returns true when one of them took the event.
    bool notify(const void* sender, Args& args) {
        std::vector<std::shared_ptr<Registration>> snapshot;
        {
            std::lock_guard lock(state_->mutex);
            if (!enabled_ || state_->registrations.empty()) return false;
            snapshot = state_->registrations;
        }
        for (auto& registration : snapshot) {
            std::lock_guard call_lock(registration->call_mutex);
            if (!registration->enabled) continue;
            if (registration->call(sender, args)) return true;
        }
        return false;
    }
    bool notify(Args& args) { return notify(nullptr, args); }

    void enable() { enabled_ = true; }
    void disable() { enabled_ = false; }
    bool isEnabled() const { return enabled_; }

    std::size_t size() const {
        std::lock_guard lock(state_->mutex);
        return state_->registrations.size();
    }

private:
    struct Registration {
        Registration(int priority_, of_event_detail::ListenerIdentity identity_, Call call_)
            : priority(priority_), identity(std::move(identity_)), call(std::move(call_)) {}
        int priority;
        of_event_detail::ListenerIdentity identity;
        Call call;
        std::atomic<bool> enabled{true};
        std::recursive_mutex call_mutex;
    };
    struct State {
        mutable std::recursive_mutex mutex;
        std::vector<std::shared_ptr<Registration>> registrations;
    };

    void remove_locked(const of_event_detail::ListenerIdentity& identity) {
        auto& list = state_->registrations;
        auto match = std::find_if(list.begin(), list.end(),
                                  [&](const auto& registration) { return registration->identity == identity; });
        if (match == list.end()) return;
        (*match)->enabled = false;  // a delivery already under way skips it
        list.erase(match);
    }

    std::unique_ptr<State> state_ = std::make_unique<State>();
    std::atomic<bool> enabled_{true};
};

namespace of_event_detail {

template <class Args, class Object, class Method>
typename ofEvent<Args>::Call make_call(Object* object, Method method) {
    return [object, method](const void* sender, Args& args) -> bool {
        if constexpr (std::is_invocable_v<Method, Object*, const void*, Args&>) {
            using Result = std::invoke_result_t<Method, Object*, const void*, Args&>;
            if constexpr (std::is_same_v<Result, bool>) return std::invoke(method, object, sender, args);
            else { std::invoke(method, object, sender, args); return false; }
        } else {
            using Result = std::invoke_result_t<Method, Object*, Args&>;
            if constexpr (std::is_same_v<Result, bool>) return std::invoke(method, object, args);
            else { std::invoke(method, object, args); return false; }
        }
    };
}

}  // namespace of_event_detail

// Attaches object->method to the event. Attaching the same object and method again replaces the
// earlier registration, placed by the new priority. The method takes (Args&) or
// (const void* sender, Args&) and returns void or bool (true: the event is taken).
template <class Args, class Object, class Method>
void ofAddListener(ofEvent<Args>& event, Object* object, Method method, int priority = OF_EVENT_ORDER_AFTER_APP) {
    event.add(of_event_detail::ListenerIdentity::of(object, method),
              of_event_detail::make_call<Args>(object, method), priority);
}

template <class Args, class Object, class Method>
void ofRemoveListener(ofEvent<Args>& event, Object* object, Method method, int /*priority*/ = OF_EVENT_ORDER_AFTER_APP) {
    event.remove(of_event_detail::ListenerIdentity::of(object, method));
}

template <class Args>
bool ofNotifyEvent(ofEvent<Args>& event, Args& args) { return event.notify(nullptr, args); }

template <class Args, class Sender>
bool ofNotifyEvent(ofEvent<Args>& event, Args& args, Sender* sender) { return event.notify(sender, args); }
