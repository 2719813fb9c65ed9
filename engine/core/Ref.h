#pragma once
// A weak handle (slot + generation) to an Object. It reads as none once its target is
// destroyed, so "a reference to a destroyed object counts as none" needs no care at call sites.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object)
    {
        if (object) {
            const Object* o = object;
            slot_ = o->handleSlot();
            generation_ = o->handleGeneration();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get()))
    {
    }

    T* get() const
    {
        if (generation_ == 0) return nullptr;
        const auto& slot = Object::Slots()[slot_];
        if (slot.generation != generation_) return nullptr;
        return static_cast<T*>(slot.object);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool IsNone() const { return get() == nullptr; }

    // Narrows to a derived or sibling type; none when the target is not one.
    template <class U>
    Ref<U> As() const
    {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    void Reset() { slot_ = 0, generation_ = 0; }

    // Two refs are equal when they point at the same live object or are both none.
    template <class U>
    bool operator==(const Ref<U>& other) const
    {
        return static_cast<const void*>(AsObject()) == static_cast<const void*>(other.AsObject());
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

    const Object* AsObject() const { return get(); }
    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

} // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    size_t operator()(const engine::Ref<T>& r) const noexcept
    {
        return std::hash<uint64_t>{}((uint64_t(r.slot()) << 32) | r.generation());
    }
};
