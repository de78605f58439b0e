// The factory's own bookkeeping: registration, the module-wide pointer, the host context.
#include "platform/vst3/pluginfactory.hpp"
#include "tests/vst3/rawhost.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace Steinberg;

namespace {

// Never called; it only gives registration a non-null create function.
FUnknown* createNothing(void*)
{
    return nullptr;
}

// The info is zero-initialised, so everything after the copied vendor text stays zero.
PFactoryInfo vendorInfo(const char* vendor)
{
    PFactoryInfo info{};
    std::strncpy(info.vendor, vendor, sizeof(info.vendor));
    return info;
}

// Releasing a second factory must not clear the module-wide pointer while it still points at the
// kept one; releasing the kept one clears it.
TEST(Factory, ClearsTheModulePointerOnlyWhenItIsTheOneKept)
{
    auto* kept = new CPluginFactory(vendorInfo("kept"));
    gPluginFactory = kept;
    auto* other = new CPluginFactory(vendorInfo("other"));
    other->release();
    EXPECT_EQ(gPluginFactory, kept);
    kept->release();
    EXPECT_EQ(gPluginFactory, nullptr);
}

// rawhost::Unknown starts at one reference; the factory holds one more while it keeps the context,
// gives it up when the context is replaced, and gives up the last one it holds when it is
// destroyed.
TEST(Factory, HoldsTheHostContextUntilReplacedOrDestroyed)
{
    rawhost::Unknown first, second;
    auto* factory = new CPluginFactory(vendorInfo("v"));
    EXPECT_EQ(factory->setHostContext(reinterpret_cast<FUnknown*>(&first)), kResultOk);
    EXPECT_EQ(first.refs, 2);
    factory->setHostContext(reinterpret_cast<FUnknown*>(&second));
    EXPECT_EQ(first.refs, 1);
    EXPECT_EQ(second.refs, 2);
    factory->release();
    EXPECT_EQ(second.refs, 1);
}

// A duplicate class id, a null info and a null create function are all refused, so the class id
// 5,6,7,8 is never registered.
TEST(Factory, RefusesIncompleteOrRepeatedRegistrations)
{
    CPluginFactory* factory = new CPluginFactory(vendorInfo("v"));
    PClassInfo2 info{};
    FUID(1, 2, 3, 4).toTUID(info.cid);
    std::strcpy(info.category, "Audio Module Class");
    EXPECT_TRUE(factory->registerClass(&info, createNothing));
    EXPECT_FALSE(factory->registerClass(&info, createNothing));
    EXPECT_FALSE(factory->registerClass(static_cast<const PClassInfo2*>(nullptr), createNothing));
    FUID(5, 6, 7, 8).toTUID(info.cid);
    EXPECT_FALSE(factory->registerClass(&info, nullptr));

    PClassInfo basic{};
    FUID(9, 9, 9, 9).toTUID(basic.cid);
    basic.cardinality = PClassInfo::kManyInstances;
    // A name that fills all 64 bytes without a terminator comes back cut to 63 characters plus the
    // terminator.
    std::memset(basic.name, 'n', sizeof(basic.name));  // unterminated
    EXPECT_TRUE(factory->registerClass(&basic, createNothing));
    EXPECT_EQ(factory->countClasses(), 2);
    EXPECT_TRUE(factory->isClassRegistered(FUID(9, 9, 9, 9)));
    EXPECT_FALSE(factory->isClassRegistered(FUID(5, 6, 7, 8)));

    PClassInfo2 back{};
    // Index 1 is the PClassInfo class, the second one registered; it is read back with an empty
    // subCategories string and its cardinality kept.
    ASSERT_EQ(factory->getClassInfo2(1, &back), kResultOk);
    EXPECT_EQ(std::string(back.name), std::string(63, 'n'));
    EXPECT_STREQ(back.subCategories, "");
    EXPECT_EQ(back.cardinality, PClassInfo::kManyInstances);
    factory->release();
}

// A vendor and an email that fill their fields come back cut to 63 and 127 characters, and
// kUnicode is added to the given flags.
TEST(Factory, CutsItsInformationToTheFieldsAndAnswersBadArguments)
{
    PFactoryInfo info{};
    std::memset(info.vendor, 'v', sizeof(info.vendor));
    std::memset(info.email, 'e', sizeof(info.email));
    info.flags = PFactoryInfo::kClassesDiscardable;
    auto* factory = new CPluginFactory(info);
    PFactoryInfo back{};
    ASSERT_EQ(factory->getFactoryInfo(&back), kResultOk);
    EXPECT_EQ(std::string(back.vendor), std::string(63, 'v'));
    EXPECT_EQ(std::string(back.email), std::string(127, 'e'));
    EXPECT_EQ(back.flags, PFactoryInfo::kClassesDiscardable | PFactoryInfo::kUnicode);

    EXPECT_EQ(factory->getFactoryInfo(nullptr), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfo(0, nullptr), kInvalidArgument);
    TUID cid{};
    EXPECT_EQ(factory->createInstance(cid, FUnknown::iid, nullptr), kInvalidArgument);
    void* obj = reinterpret_cast<void*>(1);
    // A null class id is refused, and the output pointer, preset to a non-null value, is set to
    // null.
    EXPECT_EQ(factory->createInstance(nullptr, FUnknown::iid, &obj), kInvalidArgument);
    EXPECT_EQ(obj, nullptr);
    factory->release();
}

} // namespace
