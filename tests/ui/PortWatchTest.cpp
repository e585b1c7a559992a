/*
 * Plays sequences of timer ticks against the port watch and checks when it closes the devices,
 * when it asks for a reopen and what it reports. A tick that asks for a reopen is followed by a
 * report of which ports opened, and that report yields the status.
 */
#include "ui/PortWatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kLost = "JACK: the JACK server has stopped";
constexpr const char* kAwayText =
    "JACK: the JACK server has stopped. The MIDI ports open again when it is back.";
constexpr const char* kBackText = "The MIDI ports are open again.";

// One tick, and when it asks for a reopen, what the reopen found.
struct Step {
    // While busy, a tick does nothing, and a loss is noticed at the next idle tick.
    bool busy;
    const char* lost;
    // Read only when the tick asks for a reopen.
    bool inputOpens = true;
    bool outputOpens = true;
    // What the window does.
    bool close;
    bool reopen;
    std::optional<std::string> status;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

const Case kCases[] = {
    {"working ports stay alone", {{false, "", true, true, false, false, std::nullopt}}},
    {"a stopped server closes the ports and says so",
     {{false, kLost, true, true, true, false, kAwayText}}},
    {"while away each tick tries again until both open",
     {{false, kLost, true, true, true, false, kAwayText},
      {false, "", false, false, false, true, std::nullopt},
      {false, "", true, false, false, true, std::nullopt},
      {false, "", true, true, false, true, kBackText},
      {false, "", true, true, false, false, std::nullopt}}},
    {"a busy window changes nothing, lost or away",
     {{true, kLost, true, true, false, false, std::nullopt},
      {false, kLost, true, true, true, false, kAwayText},
      {true, "", true, true, false, false, std::nullopt},
      {false, "", true, true, false, true, kBackText}}},
    {"a server that stops again is seen again",
     {{false, kLost, true, true, true, false, kAwayText},
      {false, "", true, true, false, true, kBackText},
      {false, kLost, true, true, true, false, kAwayText}}},
};

TEST(PortWatch, Cases) {
    for (const Case& c : kCases) {
        // One watch serves all steps of a case, since being away is remembered from tick to tick.
        CPortWatch watch;
        int index = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(index++));
            PortWatchAction action = watch.Tick(step.busy, step.lost);
            EXPECT_EQ(action.closeDevices, step.close);
            EXPECT_EQ(action.reopenDevices, step.reopen);
            if (action.reopenDevices) {
                EXPECT_FALSE(action.status);
                // Replaces the tick's action, so the check below compares the final status. With
                // one port still closed there is none and the next tick tries again.
                action = watch.Reopened(step.inputOpens, step.outputOpens);
            }
            EXPECT_EQ(action.status, step.status);
        }
    }
}

} // namespace
