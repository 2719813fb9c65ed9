#include "engine/physics/detail/ContactHooks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/Component.h"

namespace engine::detail {

#if defined(__GXX_ABI_VERSION)
namespace {

// Under the Itanium C++ ABI a pointer to a virtual method holds the method's offset in the
// virtual table, flagged in the low bit of the offset (or, on ARM, MIPS and WebAssembly, of
// the adjustment), and an object's first word points at its class's table. Code folding in
// the linker can only merge an empty override into Component's own, which is as silent.
template <class Method>
std::ptrdiff_t TableSlot(Method method)
{
    struct Representation {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    };
    static_assert(sizeof(Method) == sizeof(Representation));
    Representation r;
    std::memcpy(&r, &method, sizeof r);
#if defined(__arm__) || defined(__aarch64__) || defined(__mips__) || defined(__wasm__)
    const bool isVirtual = (r.adj & 1) != 0;
    const std::uintptr_t offset = r.ptr;
#else
    const bool isVirtual = (r.ptr & 1) != 0;
    const std::uintptr_t offset = r.ptr - 1;
#endif
    return isVirtual ? std::ptrdiff_t(offset / sizeof(void*)) : -1;
}

const void* TableEntry(const Component& c, std::ptrdiff_t slot)
{
    const void* const* table = nullptr;
    std::memcpy(&table, static_cast<const void*>(&c), sizeof table);
    return table[slot];
}

// A class that overrides nothing shows where Component's own hooks are.
class Plain final : public Component {};

struct Layout {
    std::ptrdiff_t slots[6] = {};
    const void* base[6] = {};
    bool known = true;
};

// Facts of the program itself, the same for the whole run: nothing to reset between runs.
const Layout& HookLayout()
{
    static const Layout layout = [] {
        Layout l;
        const std::ptrdiff_t slots[6] = {
            TableSlot(&Component::OnTriggerEnter),   TableSlot(&Component::OnTriggerStay),
            TableSlot(&Component::OnTriggerExit),    TableSlot(&Component::OnCollisionEnter),
            TableSlot(&Component::OnCollisionStay),  TableSlot(&Component::OnCollisionExit),
        };
        const Plain plain;
        for (int i = 0; i < 6; ++i) {
            l.slots[i] = slots[i];
            if (slots[i] < 0) l.known = false;
            else l.base[i] = TableEntry(plain, slots[i]);
        }
        return l;
    }();
    return layout;
}

} // namespace
#endif

uint8_t OverriddenContactHooks(const Component& c)
{
#if defined(__GXX_ABI_VERSION)
    static_assert(kTriggerEnter == 1 && kCollisionExit == 32, "bits follow the table order above");
    const Layout& l = HookLayout();
    if (!l.known) return kAllContactHooks;
    uint8_t hooks = 0;
    for (int i = 0; i < 6; ++i)
        if (TableEntry(c, l.slots[i]) != l.base[i]) hooks |= uint8_t(1u << i);
    return hooks;
#else
    (void)c;
    return kAllContactHooks;
#endif
}

} // namespace engine::detail
