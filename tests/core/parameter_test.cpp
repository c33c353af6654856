/*
 * Pins down when ofParameter calls its listeners and what value and range it holds at that point.
 * The tests attach small watcher structs through member function pointers, assign to the parameter
 * and compare what was heard with what is stored. Listeners run inside the assignment, so the
 * results can be checked on the next line. Nested assignments, range changes and parameters that
 * share a value are covered as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofParameter.h"

namespace {

// Notes every value it is told, and what the parameter looked like at that moment.
struct Watcher {
    // Left null, only the told values are noted. If set, the parameter is read in the middle of
    // the assignment.
    ofParameter<int>* parameter = nullptr;
    std::vector<int> told;
    std::vector<std::string> names_seen;
    std::vector<int> maxima_seen;
    void on_change(int& value) {
        told.push_back(value);
        if (parameter != nullptr) {
            names_seen.push_back(parameter->getName());
            maxima_seen.push_back(parameter->getMax());
        }
    }
};

TEST(ParameterAssignment, TellsListenersOfEveryAssignmentAlsoOfAnUnchangedValue) {
    ofParameter<int> zone_ammount("zone_ammount", 16, 1, 16);
    Watcher watcher;
    zone_ammount.addListener(&watcher, &Watcher::on_change, 200);
    // The value is 16 already, yet this assignment and the set() below are both told.
    zone_ammount = 16;
    zone_ammount.set(16);
    zone_ammount = 5;
    EXPECT_EQ(watcher.told, (std::vector<int>{16, 16, 5}));
}

TEST(ParameterAssignment, AReentrantAssignmentFromAListenerIsStoredAndToldToNobody) {
    ofParameter<int> kinect_id("kinect_id", 0);
    struct Reassigner {
        ofParameter<int>* parameter;
        std::vector<int> told;
        void on_change(int& value) {
            told.push_back(value);
            // Runs while the outer assignment is still telling its listeners. If this set() told
            // them again, the listener would call itself without end.
            parameter->set(value + 100);
        }
    } reassigner{&kinect_id, {}};
    Watcher later;
    kinect_id.addListener(&reassigner, &Reassigner::on_change, 100);
    // The lower order number, 100, is called first, so the reassignment has happened when this one
    // at 200 is reached.
    kinect_id.addListener(&later, &Watcher::on_change, 200);
    ofParameterGroup group;
    group.add(kinect_id);
    int group_told = 0;
    struct GroupWatcher {
        int* count;
        void on_change(ofAbstractParameter&) { ++*count; }
    } group_watcher{&group_told};
    ofAddListener(group.parameterChangedE(), &group_watcher, &GroupWatcher::on_change);

    kinect_id = 3;
    // The outer assignment stores 3, then the listener stores 3 + 100. For the later watcher only
    // the number of calls is checked, not the value it heard.
    EXPECT_EQ(kinect_id.get(), 103);
    EXPECT_EQ(reassigner.told, (std::vector<int>{3}));
    EXPECT_EQ(later.told.size(), 1u);
    EXPECT_EQ(group_told, 1);
}

TEST(ParameterRange, SetMaxTellsNobodyAndClampsNothing) {
    ofParameter<int> selected_zone("selected_zone", 10, 0, 16);
    Watcher watcher;
    selected_zone.addListener(&watcher, &Watcher::on_change);
    // Only the bound moves: the value stays at 10, above its new maximum of 5.
    selected_zone.setMax(5);
    EXPECT_EQ(selected_zone.getMax(), 5);
    EXPECT_EQ(selected_zone.get(), 10);
    EXPECT_TRUE(watcher.told.empty());
    selected_zone = 40;  // an assignment is not clamped either
    EXPECT_EQ(selected_zone.get(), 40);
}

TEST(ParameterRange, SetWithRangeNamesThenAssignsUnclampedThenStoresTheRange) {
    ofParameter<int> zone_ammount;
    // A maximum unlike the 16 set below, so the listener can tell the old range from the new one.
    zone_ammount.setMax(99);
    Watcher watcher;
    watcher.parameter = &zone_ammount;
    zone_ammount.addListener(&watcher, &Watcher::on_change);
    zone_ammount.set("zone_ammount", 20, 1, 16);
    EXPECT_EQ(watcher.told, (std::vector<int>{20}));
    EXPECT_EQ(watcher.names_seen, (std::vector<std::string>{"zone_ammount"}));
    // The listener saw the new name but still the old maximum, which proves the range is stored
    // after the value is told.
    EXPECT_EQ(watcher.maxima_seen, (std::vector<int>{99}));
    EXPECT_EQ(zone_ammount.get(), 20);
    EXPECT_EQ(zone_ammount.getMin(), 1);
    EXPECT_EQ(zone_ammount.getMax(), 16);
}

TEST(ParameterSharing, ACopyBoundToTheParameterSharesItsValueAndItsListeners) {
    ofParameter<std::string> osc_host("osc_host", "localhost");
    // Copy construction binds to the same value instead of duplicating it, so the listener added
    // later to osc_host also hears assignments made through control_side.
    ofParameter<std::string> control_side = osc_host;
    struct TextWatcher {
        std::vector<std::string> told;
        void on_change(std::string& value) { told.push_back(value); }
    } watcher;
    osc_host.addListener(&watcher, &TextWatcher::on_change);
    control_side = "10.0.0.2";
    EXPECT_EQ(osc_host.get(), "10.0.0.2");
    EXPECT_EQ(watcher.told, (std::vector<std::string>{"10.0.0.2"}));
}

}  // namespace
