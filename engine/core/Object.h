#pragma once
// Base of everything a handle can point at: scene objects, components and data assets.
// Each live Object owns one slot of a global table; destroying it bumps the slot's
// generation so every outstanding Ref<T> to it reads as none from then on.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t handleSlot() const { return slot_; }
    uint32_t handleGeneration() const;

    // The slot table is tiny and hot: Ref<T>::get() reads one entry of it.
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
        uint32_t nextFree = UINT32_MAX;
    };
    static std::vector<Slot>& Slots() { return slots_; }
    static std::size_t LiveObjectCount() { return liveCount_; }

private:
    uint32_t slot_;
    static inline std::vector<Slot> slots_{};
    static inline uint32_t freeHead_ = UINT32_MAX;
    static inline std::size_t liveCount_ = 0;
};

} // namespace engine
