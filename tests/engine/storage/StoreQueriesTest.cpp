#include <gtest/gtest.h>

#include "engine/query/WalkQueries.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/engine/storage/StorageTestSupport.h"

namespace {

using engine::WalkQueries;
using engine::KeyValueStore;

TEST(StoreQueriesTest, WalkthroughsReadWhatTheGameStored)
{
    storagetest::TempDir dir;
    ASSERT_TRUE(KeyValueStore::Open(dir.path()));
    KeyValueStore::SetInt("activeWorldIndex", 3);
    KeyValueStore::SetFloat("MASTER_VOLUME_LINEAR", 0.5f);

    struct Case {
        const char* query;
        bool found;
        double value;
        const char* failure;
    };
    const Case cases[] = {
        {"store.int:activeWorldIndex", true, 3.0, ""},
        {"store.float:MASTER_VOLUME_LINEAR", true, 0.5, ""},
        {"store.int:MASTER_VOLUME_LINEAR", false, 0.0, "no integer \"MASTER_VOLUME_LINEAR\" in the store"},
        {"store.float:activeWorldIndex", false, 0.0, "no float \"activeWorldIndex\" in the store"},
        {"store.int:gameCompletions", false, 0.0, "no integer \"gameCompletions\" in the store"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        bool takesArgument = true;
        ASSERT_TRUE(WalkQueries::Knows(c.query, takesArgument));
        EXPECT_FALSE(takesArgument);
        const engine::QueryResult r = WalkQueries::Evaluate(c.query, "");
        EXPECT_EQ(r.found, c.found);
        if (c.found) EXPECT_DOUBLE_EQ(r.value.number, c.value);
        else EXPECT_EQ(r.failure, c.failure);
    }
    KeyValueStore::Close();
}

} // namespace
