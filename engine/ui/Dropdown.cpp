#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/Lifecycle.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

ENGINE_RECORD(Dropdown::OptionData, text)
ENGINE_FIELDS(Dropdown, Selectable, options, value, captionText, itemHeight, listColor, checkmarkColor)

namespace {
// The open list and its blocker draw above every authored canvas.
constexpr int kBlockerOrder = 30000;
constexpr int kListOrder = 30001;
constexpr float kPadding = 4.0f;

SceneObject* MakeChild(const std::string& name, Transform& parent)
{
    SceneObject* o = SceneObject::Create(name);
    o->transform().SetParent(&parent, false);
    return o;
}
} // namespace

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

void Dropdown::Set(int v, bool notify)
{
    const int n = static_cast<int>(options.size());
    v = n == 0 ? 0 : std::clamp(v, 0, n - 1);
    const bool changed = v != value;
    value = v;
    RefreshShownValue();
    if (changed && notify) onValueChanged.Invoke(value);
}

void Dropdown::RefreshShownValue()
{
    Text* caption = captionText.get();
    if (!caption) return;
    caption->text = value >= 0 && value < static_cast<int>(options.size()) ? options[value].text : std::string();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts)
{
    for (const std::string& t : texts) options.push_back({t});
    RefreshShownValue();
}

void Dropdown::ClearOptions()
{
    options.clear();
    value = 0;
    RefreshShownValue();
}

void Dropdown::Show()
{
    if (list_ || options.empty() || !isActiveAndEnabled()) return;
    Canvas* canvas = sceneObject()->GetComponentInParent<Canvas>(true);
    auto* own = GetComponent<RectTransform>();
    if (!canvas || !own) return;
    canvas = canvas->rootCanvas();

    const float h = itemHeight > 0.0f ? itemHeight : std::max(20.0f, own->canvasRect().height);
    const Text* caption = captionText.get();

    // A press anywhere outside the list lands on the blocker and closes it.
    SceneObject* blocker = MakeChild("Blocker", canvas->transform());
    blocker->AddComponent<RectTransform>()->Stretch();
    auto* blockerCanvas = blocker->AddComponent<Canvas>();
    blockerCanvas->overrideSorting = true;
    blockerCanvas->sortingOrder = kBlockerOrder;
    blocker->AddComponent<Image>()->color = Color::clear;
    auto* blockerButton = blocker->AddComponent<Button>();
    blockerButton->transition = Transition::None;
    blockerButton->onClick.Add(this, [this] { Hide(); });
    blocker_ = blocker;

    SceneObject* list = MakeChild("Dropdown List", transform());
    auto* listRect = list->AddComponent<RectTransform>();
    listRect->anchorMin = {0.0f, 0.0f};
    listRect->anchorMax = {1.0f, 0.0f};
    listRect->pivot = {0.5f, 1.0f};
    listRect->anchoredPosition = {0.0f, -2.0f};
    listRect->sizeDelta = {0.0f, h * static_cast<float>(options.size()) + 2.0f * kPadding};
    auto* listCanvas = list->AddComponent<Canvas>();
    listCanvas->overrideSorting = true;
    listCanvas->sortingOrder = kListOrder;
    list->AddComponent<Image>()->color = listColor;
    list_ = list;

    for (size_t i = 0; i < options.size(); ++i) {
        SceneObject* item = MakeChild("Item " + std::to_string(i), list->transform());
        auto* r = item->AddComponent<RectTransform>();
        r->anchorMin = {0.0f, 1.0f};
        r->anchorMax = {1.0f, 1.0f};
        r->pivot = {0.5f, 1.0f};
        r->anchoredPosition = {0.0f, -kPadding - h * static_cast<float>(i)};
        r->sizeDelta = {-2.0f * kPadding, h};
        item->AddComponent<Image>()->color = listColor;
        auto* toggle = item->AddComponent<Toggle>();
        toggle->colors = colors;

        SceneObject* check = MakeChild("Item Checkmark", item->transform());
        auto* cr = check->AddComponent<RectTransform>();
        cr->anchorMin = cr->anchorMax = {0.0f, 0.5f};
        cr->anchoredPosition = {h * 0.5f, 0.0f};
        cr->sizeDelta = {h * 0.35f, h * 0.35f};
        auto* mark = check->AddComponent<Image>();
        mark->color = checkmarkColor;
        mark->raycastTarget = false;

        SceneObject* labelObject = MakeChild("Item Label", item->transform());
        auto* lr = labelObject->AddComponent<RectTransform>();
        lr->Stretch();
        lr->sizeDelta = {-h - kPadding, 0.0f};
        lr->anchoredPosition = {(h - kPadding) * 0.5f, 0.0f};
        auto* label = labelObject->AddComponent<Text>();
        label->text = options[i].text;
        label->fontSize = caption ? caption->fontSize : static_cast<int>(h * 0.5f);
        label->fontStyle = caption ? caption->fontStyle : FontStyle::Normal;
        label->color = caption ? caption->color : Color::black;
        label->alignment = TextAnchor::MiddleLeft;

        toggle->graphic = mark;
        toggle->SetIsOnWithoutNotify(static_cast<int>(i) == value);
        const int index = static_cast<int>(i);
        toggle->onValueChanged.Add(this, [this, index](bool) { OnItemPicked(index); });
    }
}

void Dropdown::Hide()
{
    // Hidden at once, freed at the end of the frame: the item being clicked is still running.
    for (Ref<SceneObject>* r : {&list_, &blocker_}) {
        if (SceneObject* o = r->get()) {
            o->SetActive(false);
            Destroy(o);
        }
        r->Reset();
    }
}

void Dropdown::OnItemPicked(int index)
{
    Hide();
    SetValue(index);
}

void Dropdown::OnPointerClick(PointerEventData&)
{
    if (!IsInteractable()) return;
    if (list_) Hide();
    else Show();
}

void Dropdown::Start()
{
    Set(value, false);
}

void Dropdown::OnDisable()
{
    Selectable::OnDisable();
    Hide();
}

void Dropdown::OnDestroy() { Hide(); }

} // namespace engine
