#include <gtest/gtest.h>

#include "engine/core/Callbacks.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

class Listener : public Component {
public:
    std::vector<int> got;
    Callbacks<int>* source = nullptr;
    Listener* removeOther = nullptr;
    bool addSelfAgain = false;

    void OnValue(int v)
    {
        got.push_back(v);
        if (removeOther) source->Remove(removeOther, &Listener::OnValue);
        if (addSelfAgain) {
            addSelfAgain = false;
            source->Add(this, &Listener::OnValue);
        }
    }
    void OnOther(int v) { got.push_back(-v); }
};

using CallbacksTest = EngineTest;

TEST_F(CallbacksTest, RaiseWalksASnapshot)
{
    Callbacks<int> cb;
    auto* a = Make("a")->AddComponent<Listener>();
    auto* b = Make("b")->AddComponent<Listener>();
    a->source = b->source = &cb;
    a->removeOther = b;   // removed during the raise: still called this time
    a->addSelfAgain = true; // added during the raise: called from the next raise on
    cb.Add(a, &Listener::OnValue);
    cb.Add(b, &Listener::OnValue);

    cb.Invoke(1);
    EXPECT_EQ(a->got, (std::vector<int>{1}));
    EXPECT_EQ(b->got, (std::vector<int>{1}));
    a->removeOther = nullptr;
    cb.Invoke(2);
    EXPECT_EQ(a->got, (std::vector<int>{1, 2, 2})); // twice now: added twice
    EXPECT_EQ(b->got, (std::vector<int>{1}));
}

TEST_F(CallbacksTest, RemoveMatchesTheSameMethodOnTheSameOwner)
{
    Callbacks<int> cb;
    auto* a = Make("a")->AddComponent<Listener>();
    auto* b = Make("b")->AddComponent<Listener>();
    cb.Add(a, &Listener::OnValue);
    cb.Add(a, &Listener::OnOther);
    cb.Add(b, &Listener::OnValue);
    EXPECT_FALSE(cb.Remove(b, &Listener::OnOther));
    EXPECT_TRUE(cb.Remove(a, &Listener::OnValue));
    cb.Invoke(3);
    EXPECT_EQ(a->got, (std::vector<int>{-3}));
    EXPECT_EQ(b->got, (std::vector<int>{3}));
}

TEST_F(CallbacksTest, ListenersOfDestroyedOwnersAreSkipped)
{
    Callbacks<int> cb;
    auto* a = Make("a")->AddComponent<Listener>();
    int lambdaCalls = 0;
    cb.Add(a, &Listener::OnValue);
    cb.Add(a, [&](int) { ++lambdaCalls; });
    const auto id = cb.Add([&](int) { ++lambdaCalls; });
    Destroy(a->sceneObject());
    Step();
    cb.Invoke(4); // would touch freed memory if the owner's death were not seen
    EXPECT_EQ(lambdaCalls, 1);
    EXPECT_TRUE(cb.Remove(id));
    cb.Invoke(5);
    EXPECT_EQ(lambdaCalls, 1);
}

// A list that outlives its listeners (the game's event hub lives for the whole run) sheds the
// entries of destroyed owners at the next add or raise, and one call drops all of an owner's.
TEST_F(CallbacksTest, EntriesOfDestroyedOwnersLeaveTheList)
{
    Callbacks<int> raised, added;
    for (Callbacks<int>* cb : {&raised, &added}) {
        auto* gone = Make("gone")->AddComponent<Listener>();
        auto* stays = Make("stays")->AddComponent<Listener>();
        cb->Add(gone, &Listener::OnValue);
        cb->Add(gone, [](int) {});
        cb->Add(stays, &Listener::OnValue);
        Destroy(gone->sceneObject());
        Step();
        EXPECT_EQ(cb->Count(), 3u); // nothing has touched the list since
    }
    raised.Invoke(1);
    EXPECT_EQ(raised.Count(), 1u);
    added.Add([](int) {});
    EXPECT_EQ(added.Count(), 2u);

    auto* owner = Make("owner")->AddComponent<Listener>();
    added.Add(owner, &Listener::OnValue);
    added.Add(owner, &Listener::OnOther);
    added.Add(owner, [](int) {});
    added.RemoveAll(owner);
    EXPECT_EQ(added.Count(), 2u);
}

} // namespace
