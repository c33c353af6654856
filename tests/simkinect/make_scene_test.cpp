// What make_scene writes, read back the way the simulated Kinect reads it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "scene_file.h"
#include "support/temp_folder.h"

namespace {

// Runs the real program as a child process and reads its file back with readScene, so option
// parsing, drawing and the file format are tested together.
class MakeScene : public ::testing::Test {
protected:
    // Returns the program's exit status: 0 for a written scene, 1 for a failed write, 2 for
    // refused arguments. Its messages are discarded, as some tests provoke them.
    int run(const std::string& arguments) {
        const std::string command = std::string(MAKE_SCENE_PATH) + " --out " + out().string() + " " + arguments + " 2>/dev/null";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not an exit code; -1 marks a child that did not exit
        // normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The same path for each run, so a later run in one test replaces the earlier scene.
    std::filesystem::path out() const { return folder.path() / "scene.kzs"; }

    // A failed read is recorded and gives a default Scene, since a fatal assertion cannot be used
    // in a function that returns a value. Callers then stop at their check of the frame count.
    Scene read() {
        std::string error;
        auto scene = readScene(out().string(), error);
        EXPECT_TRUE(scene) << error;
        return scene ? *scene : Scene{};
    }

    test_support::TempFolder folder;
};

// Frames are stored row by row, 640 values each: column 1 of row 2 is at 1281.
std::uint16_t at(const std::vector<std::uint16_t>& frame, int x, int y) { return frame[std::size_t(y) * 640 + std::size_t(x)]; }

TEST_F(MakeScene, PersonStandsOverTheBackgroundWithDropouts) {
    // The fixed seed gives the same dropouts on each run.
    ASSERT_EQ(run("--frames 3 --background 3500 --person 320,1500 --dropout 0.1 --seed 7"), 0);
    const Scene scene = read();
    ASSERT_EQ(scene.frames.size(), 3u);
    EXPECT_EQ(scene.width, 640);
    EXPECT_EQ(scene.height, 480);
    EXPECT_EQ(scene.channels, 1);

    for (const auto& bytes : scene.frames) {
        const auto frame = depthFrameMillimetres(bytes);
        std::size_t person = 0, background = 0, dropouts = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                // The person works out 657 rows tall, from -88 to 568, so it covers the whole
                // height and the column alone decides what is expected.
                const auto distance = at(frame, x, y);
                // 0.5 m × 1.7 m at 1.5 m is 193 × 480 pixels around column 320 (clipped rows).
                const bool inside = x >= 320 - 96 && x < 320 + 97;
                // With the background at 3500, a 0 can come only from a dropout.
                if (distance == 0) {
                    ++dropouts;
                } else {
                    EXPECT_EQ(distance, inside ? 1500 : 3500) << "at " << x << "," << y;
                    ++(inside ? person : background);
                }
            }
        }
        // The tolerance allows 3072 pixels either side of the expected 30720.
        EXPECT_NEAR(double(dropouts) / (640 * 480), 0.1, 0.01);
        EXPECT_GT(person, 0u);
        EXPECT_GT(background, 0u);
    }
}

TEST_F(MakeScene, BoxesMoveEachFrameAndAreClippedToTheImage) {
    // The box starts at columns 630 to 649, cut off at 639, and rows 0 to 9. Moved by -20 and 5,
    // it covers columns 610 to 629 and rows 5 to 14 in the second frame. Uncovered pixels keep the
    // default background of 0.
    ASSERT_EQ(run("--frames 2 --box 630,0,20,10,1000,-20,5"), 0);
    const Scene scene = read();
    ASSERT_EQ(scene.frames.size(), 2u);
    const auto first = depthFrameMillimetres(scene.frames[0]);
    const auto second = depthFrameMillimetres(scene.frames[1]);
    EXPECT_EQ(at(first, 639, 9), 1000);
    EXPECT_EQ(at(first, 629, 0), 0);
    EXPECT_EQ(at(second, 610, 5), 1000);
    EXPECT_EQ(at(second, 629, 14), 1000);
    EXPECT_EQ(at(second, 630, 5), 0);
    EXPECT_EQ(at(second, 610, 4), 0);
}

// The columns a walker at 1450 mm (200 pixels wide) covers on the middle row, frame by frame;
// its lane is 640 + 200 = 840 pixels, a quarter of which it walks each frame.
TEST_F(MakeScene, WalkersComeBackInOnTheOtherSideAndEndWhereTheyStarted) {
    struct Case {
        const char* walk;
        std::vector<std::pair<int, int>> columns;  // first and last covered; {-1, -1}: out of sight
    };
    // The first walker starts at 220. After two frames it has gone 420 and its left edge wraps to
    // -200, out of sight; after three it is at 10. The last one crosses twice, so it moves 420 a
    // frame and alternates between two places.
    const Case cases[] = {
        {"320,1450,1", {{220, 419}, {430, 629}, {-1, -1}, {10, 209}}},
        {"320,1450,-1", {{220, 419}, {10, 209}, {-1, -1}, {430, 629}}},
        {"600,1450,2", {{500, 639}, {80, 279}, {500, 639}, {80, 279}}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(std::string("--frames 4 --background 3500 --walk ") + c.walk), 0) << c.walk;
        const Scene scene = read();
        ASSERT_EQ(scene.frames.size(), c.columns.size()) << c.walk;
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            const auto frame = depthFrameMillimetres(scene.frames[i]);
            // Both stay -1 when no pixel matches, which is the table's mark for out of sight.
            int first = -1, last = -1;
            for (int x = 0; x < 640; ++x) {
                if (at(frame, x, 240) != 1450) continue;
                if (first < 0) first = x;
                last = x;
            }
            EXPECT_EQ(std::make_pair(first, last), c.columns[i]) << c.walk << ", frame " << i;
            EXPECT_EQ(at(frame, 0, 0) == 1450, first == 0) << "a walker stands the full height, " << c.walk;
        }
    }
}

TEST_F(MakeScene, ColourSceneHoldsRgbBytes) {
    ASSERT_EQ(run("--color 10,20,30"), 0);
    const Scene scene = read();
    ASSERT_EQ(scene.frames.size(), 1u);
    EXPECT_EQ(scene.channels, 3);
    const auto& frame = scene.frames[0];
    // Fatal, because the lines below index into the frame.
    ASSERT_EQ(frame.size(), 640u * 480 * 3);
    EXPECT_EQ(frame[0], 10);
    EXPECT_EQ(frame[1], 20);
    EXPECT_EQ(frame[2], 30);
    // The last byte is the blue of the last pixel, so the colour reaches the end of the frame.
    EXPECT_EQ(frame[frame.size() - 1], 30);
}

TEST_F(MakeScene, RefusesWhatItCannotReadAndWritesNothing) {
    // In turn: too few numbers, a fraction above 1, no frames, a distance that would divide by
    // zero, an unknown spelling, a missing crossing count, and a walker at distance 0.
    for (const char* arguments : {"--box 1,2,3", "--dropout 2", "--frames 0", "--person 320,0", "--colour 1,2,3", "--walk 320,1500",
                                  "--walk 320,0,1"}) {
        EXPECT_EQ(run(arguments), 2) << arguments;
        // Arguments are read in full before the file is opened, so a refusal leaves none behind.
        EXPECT_FALSE(std::filesystem::exists(out())) << arguments;
    }
}

}  // namespace
