#pragma once
// Services tests run on the headless engine with the user data folder in a scratch folder.

#include "engine/core/Log.h"
#include "engine/storage/Paths.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/storage/StorageTestSupport.h"

namespace servicestest {

class ServicesTest : public enginetest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_FALSE(dir.path().empty());
        previousFolder_ = engine::Paths::userDataFolder();
        engine::Paths::SetUserDataFolder(dir.path());
        engine::Log::ClearRecord();
    }
    void TearDown() override
    {
        EngineTest::TearDown(); // stops the services
        engine::Paths::SetUserDataFolder(previousFolder_);
    }

    // Runs frames until `done` holds; false after `seconds` of real time.
    template <class F>
    bool StepUntil(F&& done, double seconds = 10.0)
    {
        return storagetest::WaitFor([&] {
            Step();
            return done();
        }, seconds);
    }

    storagetest::TempDir dir;

private:
    std::string previousFolder_;
};

} // namespace servicestest
