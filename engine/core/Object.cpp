#include "engine/core/Object.h"

namespace engine {

Object::Object()
{
    if (freeHead_ != UINT32_MAX) {
        slot_ = freeHead_;
        freeHead_ = slots_[slot_].nextFree;
    } else {
        slot_ = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[slot_].object = this;
    slots_[slot_].nextFree = UINT32_MAX;
    ++liveCount_;
}

Object::~Object()
{
    Slot& s = slots_[slot_];
    s.object = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1; // 0 is reserved for "never pointed at anything"
    s.nextFree = freeHead_;
    freeHead_ = slot_;
    --liveCount_;
}

uint32_t Object::handleGeneration() const { return slots_[slot_].generation; }

} // namespace engine
