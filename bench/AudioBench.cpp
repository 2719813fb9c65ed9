// Main-thread cost of the audio mix update: 32 moving 3D sources heard from a moving listener,
// through the silent backend and through OpenAL Soft (a loopback device: every AL call is
// made, the mixing itself runs on OpenAL's side).

#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenALAudioBackend.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"

using namespace engine;

namespace {

void RunThirtyTwoSources(benchmark::State& state, bool openal)
{
    Application::Shutdown();
    AudioService::Initialize();
    if (openal) {
        std::string reason;
        auto backend = OpenALAudioBackend::OpenLoopback(48000, &reason);
        if (!backend) {
            state.SkipWithError(("no OpenAL loopback device: " + reason).c_str());
            return;
        }
        AudioService::UseBackend(std::move(backend));
    }
    auto clip = AudioClip::Create("hum", 48000, 1, 48000);
    std::vector<float> pcm(48000);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = 0.25f * std::sin(static_cast<float>(i) * 0.05f);
    clip->SetData(pcm, 0);

    SceneObject* ear = SceneObject::Create("ear");
    ear->AddComponent<AudioListener>();
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 32; ++i) {
        SceneObject* o = SceneObject::Create("source");
        auto* s = o->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = clip;
        s->loop = true;
        s->spatialBlend = 1.0f;
        s->minDistance = 1.0f;
        s->maxDistance = 30.0f;
        s->outputMixer = "Master";
        s->Play();
        sources.push_back(s);
    }
    float t = 0.0f;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        ear->transform().SetPositionAndRotation({std::sin(t), 1.6f, 0}, Quaternion::Euler(0, t * 30.0f, 0));
        for (size_t i = 0; i < sources.size(); ++i) {
            const float a = t + static_cast<float>(i) * 0.2f;
            sources[i]->transform().SetPosition({10.0f * std::cos(a), 1.0f, 10.0f * std::sin(a)});
        }
        AudioService::Update(1.0f / 60.0f);
        benchmark::ClobberMemory();
    }
    state.counters["voices"] = 32;
    Application::Shutdown();
}

void BM_Audio32SourcesSilent(benchmark::State& state) { RunThirtyTwoSources(state, false); }
void BM_Audio32SourcesOpenAL(benchmark::State& state) { RunThirtyTwoSources(state, true); }

} // namespace

BENCHMARK(BM_Audio32SourcesSilent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Audio32SourcesOpenAL)->Unit(benchmark::kMicrosecond);
