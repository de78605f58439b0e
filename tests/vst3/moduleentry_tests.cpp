// The entry points' load counting, and what a loaded module exports.
#include "platform/vst3/moduleentry.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdexcept>

namespace {

// These count calls to the InitModule and DeinitModule defined at the end of this file, which the
// entry layer calls.
int inits = 0;
int deinits = 0;
enum class Hook { succeed, fail, raise };
// This sets what the next InitModule does: return true (succeed), return false (fail) or throw
// (raise).
Hook initBehaviour = Hook::succeed;

struct EntryTest : ::testing::Test {
    void SetUp() override
    {
        // Resetting here means each test starts with zero counts and an InitModule that succeeds.
        inits = deinits = 0;
        initBehaviour = Hook::succeed;
    }
    void TearDown() override
    {
        // ModuleExit returns true while a load remains to undo. Looping until it refuses unwinds
        // any loads that a failed assertion left behind, so the next test starts unloaded.
        while (ModuleExit()) {
        }
    }
};

// The first ModuleEntry runs InitModule and records its argument as the module handle. A second
// load only counts, so inits stays at 1 and the first handle stays. Unloading mirrors this:
// DeinitModule runs only when the count drops back to zero, and the handle is then cleared.
TEST_F(EntryTest, FirstLoadInitialisesAndLastUnloadDeinitialises)
{
    int token = 0;
    ASSERT_TRUE(ModuleEntry(&token));
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(Steinberg::getModuleHandle(), &token);
    int other = 0;
    ASSERT_TRUE(ModuleEntry(&other));
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(Steinberg::getModuleHandle(), &token);

    EXPECT_TRUE(ModuleExit());
    EXPECT_EQ(deinits, 0);
    EXPECT_EQ(Steinberg::getModuleHandle(), &token);
    EXPECT_TRUE(ModuleExit());
    EXPECT_EQ(deinits, 1);
    EXPECT_EQ(Steinberg::getModuleHandle(), nullptr);

    // An unload without a load is refused and runs nothing.
    EXPECT_FALSE(ModuleExit());
    EXPECT_EQ(deinits, 1);
}

// Whether InitModule returns false or throws, the first load reports failure, keeps no handle and
// leaves nothing to unload. InitModule still ran each time, so inits reaches 2 before the
// successful third load makes it 3.
TEST_F(EntryTest, FailedFirstLoadIsUndone)
{
    int token = 0;
    for (Hook failing : {Hook::fail, Hook::raise}) {
        initBehaviour = failing;
        EXPECT_FALSE(ModuleEntry(&token));
        EXPECT_EQ(Steinberg::getModuleHandle(), nullptr);
        EXPECT_FALSE(ModuleExit());
    }
    EXPECT_EQ(inits, 2);
    initBehaviour = Hook::succeed;
    ASSERT_TRUE(ModuleEntry(&token));
    EXPECT_EQ(inits, 3);
    EXPECT_TRUE(ModuleExit());
    EXPECT_EQ(deinits, 1);
}

TEST(LoadedModule, ExportsExactlyTheThreeEntryPoints)
{
    // RTLD_NOW resolves every symbol at open. RTLD_LOCAL keeps the module's symbols out of the
    // global scope, so the lookups below see only what the module itself exports.
    void* library = dlopen(BRIMLARK_PROBE_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Entry = bool (*)(void*);
    using Exit = bool (*)();
    using Factory = Steinberg::IPluginFactory* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(library, "ModuleEntry"));
    auto exit = reinterpret_cast<Exit>(dlsym(library, "ModuleExit"));
    auto factory = reinterpret_cast<Factory>(dlsym(library, "GetPluginFactory"));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(exit, nullptr);
    ASSERT_NE(factory, nullptr);
    // The layer's own symbols stay inside the module.
    for (const char* hidden : {"_Z10InitModulev", "_Z12DeinitModulev", "_ZN9Steinberg15getModuleHandleEv",
                               "_ZN9Steinberg14gPluginFactoryE"})
        EXPECT_EQ(dlsym(library, hidden), nullptr) << hidden;

    // The dlopen handle serves as the module handle that ModuleEntry records.
    ASSERT_TRUE(entry(library));
    Steinberg::IPluginFactory* f = factory();
    ASSERT_NE(f, nullptr);
    Steinberg::PFactoryInfo info{};
    EXPECT_EQ(f->getFactoryInfo(&info), Steinberg::kResultOk);
    EXPECT_STREQ(info.vendor, "Probe");
    // A release that returns 0 shows the factory came back holding one reference, the caller's.
    EXPECT_EQ(f->release(), 0u);
    EXPECT_TRUE(exit());
    dlclose(library);
}

} // namespace

bool InitModule()
{
    // The call is counted before any failure or throw, so tests can see that the hook ran even
    // when loading fails.
    ++inits;
    if (initBehaviour == Hook::raise)
        throw std::runtime_error("no module");
    return initBehaviour == Hook::succeed;
}

bool DeinitModule()
{
    ++deinits;
    return true;
}
