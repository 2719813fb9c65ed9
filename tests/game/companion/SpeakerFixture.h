#pragma once
// A dialogue speaker built in code, with its subtitle, icon and skip button, in the full
// edition (the doors-only one queues nothing), and lines voiced by silent clips of a chosen
// length, so tests do not depend on the content build.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/companion/DialogueSpeaker.h"
#include "game/core/Configuration.h"
#include "game/core/Events.h"
#include "tests/engine/EngineFixture.h"

namespace dialoguetest {

constexpr int kRate = 8000;

inline DialogueLine Line(const std::string& subtitle, float seconds, const std::string& character = "entity-1")
{
    DialogueLine line;
    line.characterName = character;
    line.subtitleEnglish = subtitle;
    line.audioClip = engine::AudioClip::Create(subtitle, static_cast<int>(std::lround(seconds * kRate)), 1, kRate);
    return line;
}

class SpeakerTest : public enginetest::EngineTest {
protected:
    static constexpr float kIconY = 80.0f;

    void SetUp() override
    {
        EngineTest::SetUp();
        Configuration::InitializeForTesting(Configuration::DEMO_TYPE::PUBLISHER_FULL_DEMO);
        hub = Make("Events")->AddComponent<Events>();
        hub->Initialize();

        engine::SceneObject* root = Make("Speaker");
        auto* source = root->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        speaker = root->AddComponent<DialogueSpeaker>();
        subtitle = Make("Subtitle", root)->AddComponent<engine::Text>();
        engine::SceneObject* iconObject = Make("Icon", root);
        icon = iconObject->AddComponent<engine::RectTransform>();
        icon->anchoredPosition = {30.0f, kIconY};
        iconImage = iconObject->AddComponent<engine::Image>();
        skip = Make("Skip", root)->AddComponent<engine::Button>();
        speaker->subtitleText = subtitle;
        speaker->subtitleIcon = icon;
        speaker->iconAnimationCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
        speaker->cell44Neutral = "icons/neutral.png";
        speaker->cell44Broken = "icons/broken.png";
        speaker->entity1 = "icons/entity.png";
        speaker->skipButton = skip;
    }

    // Steps until `done` holds, at most `seconds` of frames; false when it never did.
    template <class F>
    bool StepUntil(F done, float seconds = 20.0f)
    {
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    static float Seconds(int frames) { return static_cast<float>(frames) * kFrame; }

    Events* hub = nullptr;
    DialogueSpeaker* speaker = nullptr;
    engine::Text* subtitle = nullptr;
    engine::RectTransform* icon = nullptr;
    engine::Image* iconImage = nullptr;
    engine::Button* skip = nullptr;
};

} // namespace dialoguetest
