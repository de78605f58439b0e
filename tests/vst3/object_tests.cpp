// Class ids, the counted object base and the counted pointers.
#include "platform/vst3/audioeffect.hpp"
#include "platform/vst3/editcontroller.hpp"
#include "platform/vst3/fobject.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace Steinberg;

namespace {

// This counts Counted destructions, so tests can see exactly when a release deletes.
int objectsDeleted = 0;

// Counted is the smallest concrete FObject; its destructor marks each deletion.
class Counted : public FObject {
public:
    ~Counted() override { ++objectsDeleted; }
};

TEST(Fuid, WordsAreStoredMostSignificantByteFirst)
{
    // FUID keeps its four 32-bit words most significant byte first in the 16-byte TUID, so
    // 0x43676AEF becomes 43 67 6A EF. Both toTUID forms, the word getters, the uppercase hex text
    // and fromTUID must all agree. The hex text is 32 digits plus a terminator, hence 33 units.
    constexpr FUID id{0x43676AEF, 0xBB814CD6, 0x8B399AC3, 0xBF5DB320};
    const unsigned char expected[16] = {0x43, 0x67, 0x6A, 0xEF, 0xBB, 0x81, 0x4C, 0xD6,
                                        0x8B, 0x39, 0x9A, 0xC3, 0xBF, 0x5D, 0xB3, 0x20};
    TUID bytes;
    id.toTUID(bytes);
    EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);
    EXPECT_EQ(std::memcmp(id.toTUID(), expected, 16), 0);
    EXPECT_EQ(id.getLong1(), 0x43676AEFu);
    EXPECT_EQ(id.getLong4(), 0xBF5DB320u);
    char8 hex[33];
    id.toString(hex);
    EXPECT_STREQ(hex, "43676AEFBB814CD68B399AC3BF5DB320");
    EXPECT_EQ(FUID::fromTUID(bytes), id);
}

TEST(Fuid, ComparesAndKnowsTheEmptyId)
{
    // Only the all-zero id is invalid; one set bit, whether the lowest or the highest, makes an id
    // valid.
    EXPECT_FALSE(FUID().isValid());
    EXPECT_TRUE(FUID(0, 0, 0, 1).isValid());
    EXPECT_TRUE(FUID(0x80000000, 0, 0, 0).isValid());
    EXPECT_NE(FUID(1, 2, 3, 4), FUID(1, 2, 3, 5));
    EXPECT_TRUE(FUID(1, 2, 3, 4) < FUID(1, 2, 3, 5));
    // Ordering compares words in order, so a first word of 2 against 1 decides the result even
    // though the right id's second word is larger.
    EXPECT_FALSE(FUID(2, 0, 0, 0) < FUID(1, 0xFFFFFFFF, 0, 0));
}

// A new object starts at count 1, and addRef and release return the new count. Deletion happens
// only on the release that reaches zero.
TEST(FObjectCount, StartsAtOneAndDeletesOnceAtZero)
{
    objectsDeleted = 0;
    auto* object = new Counted;
    EXPECT_EQ(object->getRefCount(), 1);
    EXPECT_EQ(object->addRef(), 2u);
    EXPECT_EQ(object->release(), 1u);
    EXPECT_EQ(objectsDeleted, 0);
    EXPECT_EQ(object->release(), 0u);
    EXPECT_EQ(objectsDeleted, 1);
}

// Copying does not copy the count: the copy starts with its own single reference, while the
// original keeps the 2 it had.
TEST(FObjectCount, CopyIsANewObjectWithItsOwnReference)
{
    Counted original;
    original.addRef();
    Counted copy(original);
    EXPECT_EQ(copy.getRefCount(), 1);
    EXPECT_EQ(original.getRefCount(), 2);
}

// On a hit, queryInterface stores the pointer and adds a reference, which the test releases at
// once. On a miss it overwrites the output with nullptr and leaves the count at 1.
TEST(FObjectQuery, AnswersItsOwnIdsAndClearsThePointerOtherwise)
{
    objectsDeleted = 0;
    auto* object = new Counted;
    struct Case {
        const InterfaceID* iid;
        tresult result;
    };
    const Case cases[] = {{&FUnknown::iid, kResultOk},
                          {&IDependent::iid, kResultOk},
                          {&FObject::iid, kResultOk},
                          {&IPluginBase::iid, kNoInterface},
                          {&Vst::IComponent::iid, kNoInterface}};
    for (const Case& c : cases) {
        // The output is preset to a non-null value so that a miss which left it untouched would
        // fail the nullptr check.
        void* obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(object->queryInterface(*c.iid, &obj), c.result);
        if (c.result == kResultOk) {
            ASSERT_NE(obj, nullptr);
            EXPECT_EQ(object->getRefCount(), 2);
            static_cast<FUnknown*>(obj)->release();
        } else {
            EXPECT_EQ(obj, nullptr);
            EXPECT_EQ(object->getRefCount(), 1);
        }
    }
    void* asObject = nullptr;
    // Going through unknownCast and asking for FObject::iid gives back the object's own address.
    ASSERT_EQ(object->unknownCast()->queryInterface(FObject::iid, &asObject), kResultOk);
    EXPECT_EQ(static_cast<FObject*>(asObject), object);
    static_cast<FObject*>(asObject)->release();
    // A null output pointer is rejected with kInvalidArgument rather than written through.
    EXPECT_EQ(object->queryInterface(FUnknown::iid, nullptr), kInvalidArgument);
    // After an update with no changer, the single final release still deletes the object exactly
    // once.
    object->update(nullptr, IDependent::kChanged);
    object->release();
    EXPECT_EQ(objectsDeleted, 1);
}

// With askBase false, isTypeOf matches only the object's own class name; with askBase true it also
// matches base classes. For example, AudioEffect answers to Component and ComponentBase, and
// EditController to ComponentBase and FObject. A null name never matches. The local Effect reports
// "AudioEffect" as its isA.
TEST(FObjectIdentity, ClassNamesFollowTheBaseChainOnlyWhenAsked)
{
    struct Effect : Vst::AudioEffect {};
    Vst::Parameter parameter;
    Vst::EditController controller;
    Effect effect;
    struct Case {
        const FObject* object;
        FClassID name;
        bool askBase;
        bool expected;
    };
    const Case cases[] = {
        {&parameter, "Parameter", false, true},      {&parameter, "FObject", false, false},
        {&parameter, "FObject", true, true},         {&parameter, nullptr, true, false},
        {&controller, "EditController", false, true}, {&controller, "ComponentBase", true, true},
        {&controller, "FObject", true, true},        {&controller, "Parameter", true, false},
        {&effect, "AudioEffect", false, true},       {&effect, "Component", false, false},
        {&effect, "Component", true, true},          {&effect, "ComponentBase", true, true},
        {&effect, "EditController", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.object->isTypeOf(c.name, c.askBase), c.expected)
            << c.object->isA() << " / " << (c.name ? c.name : "null") << " / " << c.askBase;
    EXPECT_STREQ(controller.isA(), "EditController");
    EXPECT_TRUE(effect.isA("AudioEffect"));
    EXPECT_FALSE(effect.isA("Component"));
}

TEST(CountedPointers, HoldExactlyOneReferenceEach)
{
    objectsDeleted = 0;
    auto* object = new Counted;
    {
        // An IPtr built from a raw pointer adds its own reference, so the count goes from 1 to 2.
        IPtr<Counted> first(object);
        EXPECT_EQ(object->getRefCount(), 2);
        IPtr<Counted> second = first;
        EXPECT_EQ(object->getRefCount(), 3);
        // A move carries the reference across, so the count stays at 3 and the source is left
        // empty.
        IPtr<Counted> moved = std::move(second);
        EXPECT_EQ(object->getRefCount(), 3);
        EXPECT_EQ(second.get(), nullptr);
        // Self-assignment must neither drop nor add a reference.
        moved = moved;
        EXPECT_EQ(object->getRefCount(), 3);
        moved = nullptr;
        EXPECT_EQ(object->getRefCount(), 2);
        // take hands the reference out without releasing it, which is why the count stays at 2
        // until the explicit release.
        Counted* taken = first.take();
        EXPECT_EQ(object->getRefCount(), 2);
        taken->release();
    }
    // Only the creation reference is left, because every pointer in the block gave back exactly
    // what it took.
    EXPECT_EQ(object->getRefCount(), 1);
    {
        OPtr<Counted> adopted(object);  // takes over the creation reference
        EXPECT_EQ(object->getRefCount(), 1);
        // shared adds a reference to the 1 that OPtr adopted. Both are released at block end,
        // taking the count to zero and deleting the object.
        auto again = shared(object);
        EXPECT_EQ(object->getRefCount(), 2);
    }
    EXPECT_EQ(objectsDeleted, 1);

    auto* other = new Counted;
    // owned adopts the creation reference without adding one. Reassigning releases the previous
    // object, which is deleted (count 2), and reset then deletes other (count 3).
    IPtr<Counted> reassigned = owned(new Counted);
    reassigned = owned(other);
    EXPECT_EQ(objectsDeleted, 2);
    reassigned.reset();
    EXPECT_EQ(objectsDeleted, 3);
}

// FUnknownPtr queries the interface when it is built. A hit holds the added reference and tests
// true; a miss or a null source tests false and holds nothing. Leaving the scope gives the
// reference back, so the count returns to 1.
TEST(CountedPointers, QueryingPointerHoldsTheAnswer)
{
    auto* object = new Counted;
    {
        FUnknownPtr<IDependent> dependent(object->unknownCast());
        ASSERT_TRUE(dependent);
        EXPECT_EQ(object->getRefCount(), 2);
        FUnknownPtr<IPluginBase> none(object->unknownCast());
        EXPECT_FALSE(none);
        FUnknownPtr<IDependent> fromNull(nullptr);
        EXPECT_FALSE(fromNull);
    }
    EXPECT_EQ(object->getRefCount(), 1);
    object->release();
}

} // namespace
