#pragma once
// Multicast listener list. Invoke walks a snapshot, so listeners added or removed while it
// raises take effect from the next raise; listeners whose owner is destroyed are skipped, and
// dropped from the list at the next add or raise, so a list that lives for the whole run does
// not grow with every owner that came and went.

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

template <class... Args>
class Callbacks {
public:
    using Id = uint64_t;

    // A method of an owner: removable later with the same owner and method.
    template <class C, class M, class = std::enable_if_t<std::is_base_of_v<M, C>>>
    Id Add(C* owner, void (M::*method)(Args...))
    {
        Entry e = MakeEntry(owner);
        e.method = MethodKey(method);
        e.hasMethod = true;
        M* target = owner;
        e.fn = [target, method](Args... args) { (target->*method)(args...); };
        return Push(std::move(e));
    }

    // Any callable, tied to an owner (skipped once the owner is destroyed); remove by id.
    template <class C, class F, class = std::enable_if_t<std::is_invocable_v<F&, Args...>>>
    Id Add(C* owner, F&& fn)
    {
        Entry e = MakeEntry(owner);
        e.fn = std::function<void(Args...)>(std::forward<F>(fn));
        return Push(std::move(e));
    }

    // An ownerless callable.
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, Args...>>>
    Id Add(F&& fn)
    {
        Entry e;
        e.fn = std::function<void(Args...)>(std::forward<F>(fn));
        return Push(std::move(e));
    }

    // Removes the most recently added registration of this method on this owner.
    template <class C, class M, class = std::enable_if_t<std::is_base_of_v<M, C>>>
    bool Remove(C* owner, void (M::*method)(Args...))
    {
        const auto key = MethodKey(method);
        const void* raw = static_cast<const void*>(owner);
        auto next = Copy();
        for (auto it = next->rbegin(); it != next->rend(); ++it) {
            if (it->hasMethod && it->rawOwner == raw && it->method == key) {
                next->erase(std::next(it).base());
                entries_ = std::move(next);
                return true;
            }
        }
        return false;
    }

    bool Remove(Id id)
    {
        auto next = Copy();
        for (auto it = next->begin(); it != next->end(); ++it) {
            if (it->id == id) {
                next->erase(it);
                entries_ = std::move(next);
                return true;
            }
        }
        return false;
    }

    // Drops every registration of this owner (methods and callables alike).
    void RemoveAll(const void* owner)
    {
        if (!entries_) return;
        auto next = Copy();
        std::erase_if(*next, [owner](const Entry& e) { return e.rawOwner == owner; });
        entries_ = std::move(next);
    }

    void Clear() { entries_.reset(); }
    size_t Count() const { return entries_ ? entries_->size() : 0; }

    void Invoke(Args... args) const
    {
        const auto snapshot = entries_; // keeps this raise's list alive whatever listeners do
        if (!snapshot) return;
        bool sawDead = false;
        for (const Entry& e : *snapshot) {
            if (e.hasRef && !e.owner) {
                sawDead = true;
                continue;
            }
            e.fn(args...);
        }
        if (sawDead) PruneDead();
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    using Key = std::array<unsigned char, 2 * sizeof(void*)>;
    struct Entry {
        std::function<void(Args...)> fn;
        Ref<Object> owner;
        const void* rawOwner = nullptr;
        Key method{};
        bool hasRef = false;
        bool hasMethod = false;
        Id id = 0;
    };

    template <class M>
    static Key MethodKey(M method)
    {
        static_assert(sizeof(M) <= sizeof(Key));
        Key k{};
        std::memcpy(k.data(), &method, sizeof(M));
        return k;
    }

    template <class C>
    static Entry MakeEntry(C* owner)
    {
        Entry e;
        e.rawOwner = static_cast<const void*>(owner);
        if constexpr (std::is_base_of_v<Object, C>) {
            e.owner = Ref<Object>(static_cast<Object*>(owner));
            e.hasRef = true;
        }
        return e;
    }

    static bool IsDead(const Entry& e) { return e.hasRef && !e.owner; }

    // Pruning replaces the list rather than editing it, as a raise may be walking it.
    void PruneDead() const
    {
        if (!entries_ || std::none_of(entries_->begin(), entries_->end(), IsDead)) return;
        auto next = Copy();
        std::erase_if(*next, IsDead);
        entries_ = std::move(next);
    }

    std::shared_ptr<std::vector<Entry>> Copy() const
    {
        return entries_ ? std::make_shared<std::vector<Entry>>(*entries_)
                        : std::make_shared<std::vector<Entry>>();
    }

    Id Push(Entry e)
    {
        e.id = ++lastId_;
        auto next = Copy();
        std::erase_if(*next, IsDead);
        next->push_back(std::move(e));
        entries_ = std::move(next);
        return lastId_;
    }

    mutable std::shared_ptr<std::vector<Entry>> entries_;
    Id lastId_ = 0;
};

} // namespace engine
