// The registry of process-wide state: one call resets every holder, objects first and settings
// last, later registrations first within a stage, each name once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ProcessState.h"

namespace {

using engine::ProcessState;
using Stage = ProcessState::Stage;

std::vector<std::string>& Order()
{
    static std::vector<std::string> order;
    return order;
}

void ResetSettingsA() { Order().push_back("settings-a"); }
void ResetObjectsA() { Order().push_back("objects-a"); }
void ResetCachesA() { Order().push_back("caches-a"); }
void ResetCachesB() { Order().push_back("caches-b"); }
void ResetTwice() { Order().push_back("twice"); }

TEST(ProcessStateTest, ResetsRunStageByStageAndLaterRegistrationsFirstWithinAStage)
{
    ProcessState::Register("test.settings-a", Stage::Settings, &ResetSettingsA);
    ProcessState::Register("test.caches-a", Stage::Caches, &ResetCachesA);
    ProcessState::Register("test.objects-a", Stage::Objects, &ResetObjectsA);
    ProcessState::Register("test.caches-b", Stage::Caches, &ResetCachesB);
    ProcessState::Register("test.twice", Stage::Systems, &ResetTwice);
    ProcessState::Register("test.twice", Stage::Systems, &ResetTwice); // the same holder again

    Order().clear();
    ProcessState::ResetAll();
    const std::vector<std::string> want = {"objects-a", "twice", "caches-b", "caches-a", "settings-a"};
    EXPECT_EQ(Order(), want);
}

} // namespace
