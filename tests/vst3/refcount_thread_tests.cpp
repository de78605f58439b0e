// The object count is shared by the host's threads.
#include "platform/vst3/fobject.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Shared by both tests. The second test resets it, because the first one leaves it at one after
// its final release.
int deletions = 0;

// FObject subclass whose destructor records each deletion, so the tests see exactly when the count
// reaches zero.
struct Counted : Steinberg::FObject {
    ~Counted() override { ++deletions; }
};

TEST(FObjectThreads, ReferencesTakenAndGivenOnManyThreadsBalance)
{
    auto* object = new Counted;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([object] {
            // Each thread adds and then drops one reference 20000 times. With 4 threads the count
            // moves between 1 and 5, and it ends at 1 only if no increment or decrement is lost.
            for (int i = 0; i < 20000; ++i) {
                object->addRef();
                object->release();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(object->getRefCount(), 1);
    EXPECT_EQ(deletions, 0);
    object->release();
    EXPECT_EQ(deletions, 1);
}

TEST(FObjectThreads, LastOfManyReleasesDeletesOnce)
{
    deletions = 0;
    auto* object = new Counted;
    // Raises the count to 4, so the four threads' releases bring it to zero and exactly one of
    // them must run the destructor.
    for (int i = 0; i < 3; ++i)
        object->addRef();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([object] { object->release(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(deletions, 1);
}

} // namespace
