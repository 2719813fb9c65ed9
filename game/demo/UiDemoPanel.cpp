#include "game/demo/UiDemoPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Texture2D.h"

using namespace engine;

ENGINE_FIELDS(UiDemoPanel, engine::Component, button, counterLabel, slider, sliderLabel, radialFill, barFill, toggle,
              toggleLabel, dropdown, dropdownLabel, typewriter, videoPlayer, charactersPerSecond, videoFrames)
ENGINE_STATE(UiDemoPanel, clicks)

namespace {
// A dot circling a ring, one picture per frame, so the flip-book needs no image files.
std::vector<std::unique_ptr<Texture2D>> OrbitFrames(int count)
{
    constexpr int kSize = 64;
    std::vector<std::unique_ptr<Texture2D>> frames;
    for (int f = 0; f < count; ++f) {
        auto tex = std::make_unique<Texture2D>(kSize, kSize);
        const float angle = 6.2831853f * static_cast<float>(f) / static_cast<float>(count);
        const float dx = 20.0f * std::cos(angle), dy = 20.0f * std::sin(angle);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const float cx = x - kSize * 0.5f + 0.5f, cy = y - kSize * 0.5f + 0.5f;
                const float ring = std::fabs(std::sqrt(cx * cx + cy * cy) - 20.0f);
                const float dot = std::sqrt((cx - dx) * (cx - dx) + (cy - dy) * (cy - dy));
                Color c{0.10f, 0.13f, 0.18f, 1.0f};
                if (ring < 1.5f) c = Color{0.45f, 0.55f, 0.65f, 1.0f};
                if (dot < 7.0f) c = Color{0.98f, 0.78f, 0.35f, 1.0f};
                tex->SetPixel(x, y, c);
            }
        }
        tex->Apply();
        frames.push_back(std::move(tex));
    }
    return frames;
}

// A soft-edged disc, so the radial fill reads as a dial rather than a square.
std::unique_ptr<Texture2D> Disc()
{
    constexpr int kSize = 128;
    auto tex = std::make_unique<Texture2D>(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float cx = x - kSize * 0.5f + 0.5f, cy = y - kSize * 0.5f + 0.5f;
            const float r = std::sqrt(cx * cx + cy * cy);
            const float outer = std::clamp(kSize * 0.5f - r, 0.0f, 1.0f);
            const float inner = std::clamp(r - kSize * 0.30f, 0.0f, 1.0f);
            tex->SetPixel(x, y, Color{1.0f, 1.0f, 1.0f, outer * inner});
        }
    }
    tex->wrapMode = TextureWrapMode::Clamp;
    tex->Apply();
    return tex;
}

std::string TwoDecimals(float v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}
} // namespace

void UiDemoPanel::Start()
{
    if (Button* b = button.get()) b->onClick.Add(this, &UiDemoPanel::OnButtonClicked);
    if (Slider* s = slider.get()) {
        s->onValueChanged.Add(this, &UiDemoPanel::OnSliderChanged);
        OnSliderChanged(s->value);
    }
    if (Toggle* t = toggle.get()) {
        t->onValueChanged.Add(this, &UiDemoPanel::OnToggleChanged);
        OnToggleChanged(t->isOn);
    }
    if (Dropdown* d = dropdown.get()) {
        d->onValueChanged.Add(this, &UiDemoPanel::OnDropdownChanged);
        OnDropdownChanged(d->value);
    }
    if (VideoPlayer* v = videoPlayer.get()) {
        v->SetFrames(OrbitFrames(videoFrames > 0 ? videoFrames : 1));
        v->Play();
    }
    if (Text* t = counterLabel.get()) t->text = "Clicks: " + std::to_string(clicks);
    if (Image* i = radialFill.get(); i && i->texture.empty()) {
        disc_ = Disc();
        i->SetSprite(disc_.get());
        // The dial's backing, when it is an image, shows the whole ring dimmed.
        if (Transform* parent = i->transform().parent())
            if (auto* back = parent->sceneObject()->GetComponent<Image>(); back && back->texture.empty())
                back->SetSprite(disc_.get());
    }
}

void UiDemoPanel::Update()
{
    Text* t = typewriter.get();
    if (!t) return;
    // Types the label out, holds it a moment, then starts again.
    typed_ += Time::deltaTime * charactersPerSecond;
    const float hold = charactersPerSecond * 1.5f;
    if (typed_ > static_cast<float>(t->text.size()) + hold) typed_ = 0.0f;
    t->maxVisibleCharacters = static_cast<int>(typed_);
}

void UiDemoPanel::OnDestroy()
{
    if (Button* b = button.get()) b->onClick.Remove(this, &UiDemoPanel::OnButtonClicked);
    if (Slider* s = slider.get()) s->onValueChanged.Remove(this, &UiDemoPanel::OnSliderChanged);
    if (Toggle* t = toggle.get()) t->onValueChanged.Remove(this, &UiDemoPanel::OnToggleChanged);
    if (Dropdown* d = dropdown.get()) d->onValueChanged.Remove(this, &UiDemoPanel::OnDropdownChanged);
}

void UiDemoPanel::OnButtonClicked()
{
    ++clicks;
    if (Text* t = counterLabel.get()) t->text = "Clicks: " + std::to_string(clicks);
}

void UiDemoPanel::OnSliderChanged(float value)
{
    if (Text* t = sliderLabel.get()) t->text = "Volume: " + TwoDecimals(value);
    const float normalized = slider ? slider->normalizedValue() : value;
    if (Image* i = radialFill.get()) i->fillAmount = normalized;
    if (Image* i = barFill.get()) i->fillAmount = normalized;
}

void UiDemoPanel::OnToggleChanged(bool on)
{
    if (Text* t = toggleLabel.get()) t->text = on ? "Sound: on" : "Sound: off";
}

void UiDemoPanel::OnDropdownChanged(int index)
{
    Dropdown* d = dropdown.get();
    Text* t = dropdownLabel.get();
    if (!d || !t) return;
    const bool valid = index >= 0 && index < static_cast<int>(d->options.size());
    t->text = "Choice: " + (valid ? d->options[index].text : std::string("none"));
}
