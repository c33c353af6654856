/*
 * Checks the order in which an event calls its listeners, and how attaching, removing and taking
 * the event change a delivery. Listeners push their names into one journal, so its contents after
 * ofNotifyEvent show both who was called and in what order. A lower priority number is called
 * earlier.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ofEvent.h"

namespace {

// A listener that notes its name in a shared journal each time it is called.
struct Listener {
    std::string name;
    // Not owned: it points to the test's local vector, which must outlive the listener's calls.
    std::vector<std::string>* journal;
    // Read only by on_value_maybe_taking; the void methods have no way to take the event.
    bool takes_event = false;

    void on_value(int&) { journal->push_back(name); }
    bool on_value_maybe_taking(int&) {
        journal->push_back(name);
        return takes_event;
    }
    // The apostrophe tells this method's calls from those of on_value on the same object.
    void on_value_other(int&) { journal->push_back(name + "'"); }
};

TEST(EventDelivery, CallsByAscendingPriorityAndEqualPrioritiesInAttachOrder) {
    std::vector<std::string> journal;
    Listener late{"late", &journal}, first_at_100{"first@100", &journal}, early{"early", &journal},
        second_at_100{"second@100", &journal};
    ofEvent<int> event;
    ofAddListener(event, &late, &Listener::on_value, 200);
    ofAddListener(event, &first_at_100, &Listener::on_value, 100);
    ofAddListener(event, &early, &Listener::on_value, 0);
    ofAddListener(event, &second_at_100, &Listener::on_value, 100);

    int value = 1;
    ofNotifyEvent(event, value);
    EXPECT_EQ(journal, (std::vector<std::string>{"early", "first@100", "second@100", "late"}));
}

TEST(EventDelivery, AttachingTheSameObjectAndMethodAgainLeavesOnePlacedByTheLaterPriority) {
    std::vector<std::string> journal;
    Listener a{"a", &journal}, b{"b", &journal};
    ofEvent<int> event;
    ofAddListener(event, &a, &Listener::on_value, 0);
    ofAddListener(event, &b, &Listener::on_value, 100);
    // Replaces the attachment at 0, so a now runs after b at 100. With on_value_other at 50 the
    // event holds three listeners, not four.
    ofAddListener(event, &a, &Listener::on_value, 200);
    // Another method of the same object is another listener.
    ofAddListener(event, &a, &Listener::on_value_other, 50);

    int value = 1;
    ofNotifyEvent(event, value);
    EXPECT_EQ(journal, (std::vector<std::string>{"a'", "b", "a"}));
    EXPECT_EQ(event.size(), 3u);
}

TEST(EventDelivery, ListenerRemovedDuringADeliveryIsSkippedAndOneAttachedThenWaitsForTheNext) {
    std::vector<std::string> journal;
    Listener removed{"removed", &journal}, attached{"attached", &journal};
    ofEvent<int> event;
    struct Rearranger {
        ofEvent<int>* event;
        Listener* removed;
        Listener* attached;
        std::vector<std::string>* journal;
        bool done = false;
        void on_value(int&) {
            journal->push_back("rearranger");
            // exchange returns the old value: false the first time, so the changes below are made
            // once, and true on later deliveries, which only note the name.
            if (std::exchange(done, true)) return;
            ofRemoveListener(*event, removed, &Listener::on_value);
            // Priority 300 lies after the running listener's 0, yet the new listener is not called
            // in this delivery; the removal above does take effect at once.
            ofAddListener(*event, attached, &Listener::on_value, 300);
        }
    } rearranger{&event, &removed, &attached, &journal};
    ofAddListener(event, &rearranger, &Rearranger::on_value, 0);
    ofAddListener(event, &removed, &Listener::on_value, 100);

    int value = 1;
    ofNotifyEvent(event, value);
    EXPECT_EQ(journal, (std::vector<std::string>{"rearranger"}));
    journal.clear();
    ofNotifyEvent(event, value);
    EXPECT_EQ(journal, (std::vector<std::string>{"rearranger", "attached"}));
}

TEST(EventDelivery, AListenerReturningTrueTakesTheEventAndEndsTheDelivery) {
    std::vector<std::string> journal;
    Listener passes{"passes", &journal}, takes{"takes", &journal, true}, never{"never", &journal};
    ofEvent<int> event;
    ofAddListener(event, &passes, &Listener::on_value_maybe_taking, 0);
    ofAddListener(event, &takes, &Listener::on_value_maybe_taking, 100);
    ofAddListener(event, &never, &Listener::on_value_maybe_taking, 200);

    int value = 1;
    // The result is true because a listener took the event. The listener at 200 is not reached,
    // since the one at 100 has already ended the delivery.
    EXPECT_TRUE(ofNotifyEvent(event, value));
    EXPECT_EQ(journal, (std::vector<std::string>{"passes", "takes"}));
}

}  // namespace
