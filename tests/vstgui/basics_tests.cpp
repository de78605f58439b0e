// Reference counting, geometry helpers and timers.
#include "tests/vstgui/fakeplatform.hpp"
#include "tests/vstgui/probes.hpp"

#include <gtest/gtest.h>

#include <atomic>

using namespace VSTGUI;
using namespace BrimlarkTest;

namespace {

// Templated on the count type, so the same check runs with a plain int and with std::atomic<int>.
// The destructor is protected, so outside code can only delete it by forgetting the last
// reference.
template <typename Count> class Counted : public ReferenceCounted<Count> {
public:
    explicit Counted(int* destroyed_) : destroyed(destroyed_) {}

protected:
    ~Counted() noexcept override { ++*destroyed; }

private:
    int* destroyed;
};

template <typename Count> void countsDownToDeletion()
{
    int destroyed = 0;
    auto object = new Counted<Count>(&destroyed);
    // A new object starts with the creator's single reference. Two remembers make 3, and only the
    // third forget reaches zero and deletes.
    EXPECT_EQ(object->getNbReference(), 1);
    object->remember();
    object->remember();
    EXPECT_EQ(object->getNbReference(), 3);
    object->forget();
    object->forget();
    EXPECT_EQ(destroyed, 0);
    object->forget();
    EXPECT_EQ(destroyed, 1);
}

TEST(ReferenceCounted, ForgetDeletesAtZeroForBothCountTypes)
{
    countsDownToDeletion<int>();
    countsDownToDeletion<std::atomic<int>>();
}

TEST(SharedPointer, HoldsExactlyOneReferencePerPointer)
{
    int destroyed = 0;
    {
        auto first = owned(new Counted<int>(&destroyed)); // adopts the creation reference
        EXPECT_EQ(first->getNbReference(), 1);
        // Copying remembers, while moving hands the reference over without changing the count and
        // leaves the source null. Assigning nullptr forgets.
        SharedPointer<Counted<int>> second = first;
        EXPECT_EQ(first->getNbReference(), 2);
        SharedPointer<Counted<int>> third = std::move(second);
        EXPECT_EQ(second.get(), nullptr);
        EXPECT_EQ(first->getNbReference(), 2);
        third = third; // self-assignment keeps the count
        EXPECT_EQ(first->getNbReference(), 2);
        third = nullptr;
        EXPECT_EQ(first->getNbReference(), 1);
        SharedPointer<Counted<int>> fourth(first.get()); // remembers
        EXPECT_EQ(first->getNbReference(), 2);
        EXPECT_EQ(destroyed, 0);
    }
    // Leaving the block drops first and fourth, the last two references, so the object is deleted
    // exactly once.
    EXPECT_EQ(destroyed, 1);
    {
        // makeOwned also adopts the creation reference. Converting to SharedPointer<IReference>
        // adds a second, and both go at the end of the block.
        auto made = makeOwned<Counted<int>>(&destroyed);
        SharedPointer<IReference> asBase = made;
        EXPECT_EQ(made->getNbReference(), 2);
    }
    EXPECT_EQ(destroyed, 2);
}

TEST(Geometry, RectangleHelpers)
{
    // CRect takes left, top, right, bottom, so width and height are 50-10 and 60-20, both 40.
    CRect r(10, 20, 50, 60);
    EXPECT_EQ(r.getWidth(), 40);
    EXPECT_EQ(r.getHeight(), 40);
    EXPECT_TRUE(r.pointInside(CPoint(10, 20)));
    EXPECT_FALSE(r.pointInside(CPoint(50, 30))); // right and bottom edges lie outside
    EXPECT_FALSE(r.pointInside(CPoint(30, 60)));
    EXPECT_TRUE(r.rectOverlap(CRect(49, 59, 70, 70)));
    EXPECT_FALSE(r.rectOverlap(CRect(50, 20, 70, 60))); // touching is not overlapping
    EXPECT_EQ(CRect(r).offset(5, -5), CRect(15, 15, 55, 55));
    // inset moves each side inward: left 10+5, top 20+10, right 50-5, bottom 60-10. bound keeps
    // the intersection and is empty when there is none. The two-point constructor takes an origin
    // and a size, so (1,2) with (3,4) ends at (4,6).
    EXPECT_EQ(CRect(r).inset(5, 10), CRect(15, 30, 45, 50));
    EXPECT_EQ(CRect(r).setWidth(5), CRect(10, 20, 15, 60));
    EXPECT_EQ(CRect(r).bound(CRect(0, 0, 30, 30)), CRect(10, 20, 30, 30));
    EXPECT_TRUE(CRect(r).bound(CRect(100, 100, 120, 120)).isEmpty());
    EXPECT_EQ(CRect(CPoint(1, 2), CPoint(3, 4)), CRect(1, 2, 4, 6));
    EXPECT_EQ(CRect(r).unite(CRect(0, 0, 5, 5)), CRect(0, 0, 50, 60));
}

TEST(Geometry, TransformsComposeAndInvert)
{
    const CGraphicsTransform t = CGraphicsTransform().translate(10, 20).scale(2, 3);
    // Translate then scale: (1,1) becomes (11,21), then (22,63).
    EXPECT_EQ(t.transform(CPoint(1, 1)), CPoint(22, 63)); // translated, then scaled
    const CPoint back = t.inverse().transform(CPoint(22, 63));
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 1, 1e-12);
    const CGraphicsTransform outer = CGraphicsTransform().translate(100, 0);
    // outer * t applies t first, giving (22,63), then adds 100 to x.
    EXPECT_EQ((outer * t).transform(CPoint(1, 1)), CPoint(122, 63)); // t first, then outer
    const CPoint turned = CGraphicsTransform().rotate(90).transform(CPoint(1, 0));
    EXPECT_NEAR(turned.x, 0, 1e-12);
    EXPECT_NEAR(turned.y, 1, 1e-12); // clockwise on screen
}

TEST(ButtonState, ButtonBitsAreSeparateFromModifiers)
{
    // Buttons and modifiers share one integer. getButtonState keeps only the button bits and
    // getModifierState only the modifiers, so kDoubleClick shows up in neither.
    const CButtonState b(kRButton | kShift | kDoubleClick);
    EXPECT_EQ(b.getButtonState(), kRButton);
    EXPECT_EQ(b.getModifierState(), kShift);
    EXPECT_TRUE(b.isRightButton());
    EXPECT_FALSE(b.isLeftButton());
    EXPECT_TRUE(b.isDoubleClick());
    // kApple is dropped while all five button bits remain.
    EXPECT_EQ(CButtonState(kLButton | kMButton | kRButton | kButton4 | kButton5 | kApple).getButtonState(), 0x30E);
}

class TimerTest : public ::testing::Test {
protected:
    // Resets both before and after, so timers from one test never reach the next.
    void SetUp() override { FakePlatform::get().reset(); }
    void TearDown() override { FakePlatform::get().reset(); }
};

TEST_F(TimerTest, FiresItsCallbackWhileRunning)
{
    int fired = 0;
    // The timer starts on construction, and the fake platform records one entry with interval 16.
    auto timer = owned(new CVSTGUITimer([&](CVSTGUITimer*) { ++fired; }, 16));
    EXPECT_TRUE(timer->isRunning());
    ASSERT_EQ(FakePlatform::get().timers.size(), 1u);
    EXPECT_EQ(FakePlatform::get().timers[0]->interval, 16u);
    // Each fireTimers call runs the callback once while the timer runs. After stop, firing does
    // nothing and a second stop answers false.
    FakePlatform::get().fireTimers();
    FakePlatform::get().fireTimers();
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(timer->stop());
    FakePlatform::get().fireTimers();
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(timer->stop());
    EXPECT_TRUE(timer->start());
    EXPECT_TRUE(timer->setFireTime(40));
    EXPECT_EQ(FakePlatform::get().timers[0]->interval, 40u);
    // Dropping the last pointer destroys the timer, which removes its entry from the fake
    // platform.
    timer = nullptr;
    EXPECT_TRUE(FakePlatform::get().timers.empty());
}

TEST_F(TimerTest, StartAnswersFalseWhenThePlatformCannotRunIt)
{
    FakePlatform::get().refuseTimers = true;
    // The third argument false keeps the timer from starting at construction, and the later start
    // fails because the platform refuses timers. With timersCannotStart, the automatic start fails
    // silently and isRunning stays false.
    auto none = owned(new CVSTGUITimer([](CVSTGUITimer*) {}, 10, false));
    EXPECT_FALSE(none->start());
    EXPECT_FALSE(none->isRunning());
    FakePlatform::get().refuseTimers = false;
    FakePlatform::get().timersCannotStart = true;
    auto stuck = owned(new CVSTGUITimer([](CVSTGUITimer*) {}, 10));
    EXPECT_FALSE(stuck->isRunning());
}

TEST_F(TimerTest, ACallbackMayStopTheTimerOrGiveBackItsLastReference)
{
    int fired = 0;
    // Stops itself inside its own callback, so a second fireTimers no longer calls it and fired
    // stays 1.
    auto stopping = owned(new CVSTGUITimer(
        [&](CVSTGUITimer* t) {
            ++fired;
            t->stop();
        },
        5));
    FakePlatform::get().fireTimers();
    FakePlatform::get().fireTimers();
    EXPECT_EQ(fired, 1);

    // Created without owned, so the callback's forget drops the only reference. The timer must
    // outlive its running callback and be freed only after it returns.
    auto last = new CVSTGUITimer([&](CVSTGUITimer* t) { t->forget(); }, 5);
    FakePlatform::get().fireTimers(); // frees it once the callback returns
    EXPECT_EQ(FakePlatform::get().timers.size(), 1u); // only the stopped one is left
    (void)last;
}

} // namespace
