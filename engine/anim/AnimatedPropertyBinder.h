#pragma once
// How animation reaches properties the animation system does not own (material colours and
// floats): a binder per property kind, registered by the subsystem that owns the property, so
// the animator never needs to know about renderers.

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class SceneObject;

class AnimatedPropertyBinder {
public:
    virtual ~AnimatedPropertyBinder() = default;
    // Reads the current value (`count` floats: 1 for a float, 4 for a colour or vector) of
    // `property` in slot `slot` (a material index) on `target`. False when it has none; the
    // track is then left out.
    virtual bool Read(SceneObject& target, int slot, const std::string& property, float* values, int count) = 0;
    virtual void Write(SceneObject& target, int slot, const std::string& property, const float* values, int count) = 0;

    // "material" is the kind the renderer registers. Registering again replaces the binder;
    // null removes it.
    static void Register(std::string kind, std::shared_ptr<AnimatedPropertyBinder> binder);
    static AnimatedPropertyBinder* Find(std::string_view kind);
};

} // namespace engine
