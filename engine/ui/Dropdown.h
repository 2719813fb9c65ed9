#pragma once
// A button that opens a list of text options below it; picking one sets value, shows the
// option in the caption and raises onValueChanged. The open list is a layer above the rest of
// the UI with a blocker behind it, so a press outside closes it.

#include <string>
#include <vector>

#include "engine/core/Callbacks.h"
#include "engine/math/Color.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Text;
class SceneObject;

class Dropdown : public Selectable {
public:
    struct OptionData {
        std::string text;
    };

    std::vector<OptionData> options;
    int value = 0;
    Ref<Text> captionText;
    float itemHeight = 0.0f; // canvas units; 0 uses the dropdown's own height
    Color listColor{0.97f, 0.97f, 0.97f, 1.0f};
    Color checkmarkColor{0.20f, 0.45f, 0.70f, 1.0f};
    Callbacks<int> onValueChanged;

    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    // Shows options[value] in the caption (nothing when there are no options).
    void RefreshShownValue();
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();

    void Show();
    void Hide();
    bool isExpanded() const { return static_cast<bool>(list_); }
    // The open list's object ("Dropdown List", a child of the dropdown), none when closed.
    SceneObject* list() const { return list_.get(); }

    uint32_t pointerEvents() const override { return Selectable::pointerEvents() | kPointerClick; }
    void OnPointerClick(PointerEventData&) override;

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Set(int v, bool notify);
    void OnItemPicked(int index);
    Ref<SceneObject> list_;
    Ref<SceneObject> blocker_;
};

} // namespace engine
