// A small VST3 host for tests: it loads a module from its bundle and drives the
// plug-in only through the exported functions and the binary interfaces, in the
// order real hosts use.
#pragma once

#include "platform/vst3/controllerinterfaces.hpp"
#include "platform/vst3/factoryinterfaces.hpp"
#include "platform/vst3/processorinterfaces.hpp"
#include "platform/vst3/stream.hpp"
#include "platform/vst3/viewinterfaces.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace TestHost {

using namespace Steinberg;
using namespace Steinberg::Vst;

// An owned interface reference, released when it goes.
template <class I>
class Ref {
public:
    Ref() = default;
    // Takes over a reference the caller already owns.
    explicit Ref(I* owned) : ptr(owned) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other) {
            reset();
            ptr = other.ptr;
            other.ptr = nullptr;
        }
        return *this;
    }
    ~Ref() { reset(); }

    void reset()
    {
        if (ptr)
            ptr->release();
        ptr = nullptr;
    }
    I* get() const { return ptr; }
    I* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    // For out-parameters of queryInterface and createInstance.
    void** out()
    {
        reset();
        return reinterpret_cast<void**>(&ptr);
    }

private:
    I* ptr = nullptr;
};

// Asks `from` for interface I; empty when it is not offered.
template <class I, class From>
Ref<I> query(From* from)
{
    Ref<I> result;
    if (from && from->queryInterface(I::iid, result.out()) != kResultOk)
        return Ref<I>();
    return result;
}

// The dlopen'ed module and its three entry points.
class Module {
public:
    // Loads <bundle>/Contents/<machine>-linux/<name>.so; check ok() and error().
    explicit Module(const std::string& bundlePath);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    static std::string moduleFileInBundle(const std::string& bundlePath);

    bool ok() const { return handle && getFactory && entry && exit && entered; }
    const std::string& error() const { return message; }

    // GetPluginFactory; the caller owns the reference.
    IPluginFactory* callGetPluginFactory() const { return getFactory(); }
    // Calls ModuleExit now instead of at destruction; answers its result.
    bool exitModule();

private:
    void* handle = nullptr;
    IPluginFactory* (*getFactory)() = nullptr;
    bool (*entry)(void*) = nullptr;
    bool (*exit)() = nullptr;
    bool entered = false;
    std::string message;
};

// Host objects are owned by the test; their counts show what the plug-in kept.
class RefCounter {
public:
    uint32 refs() const { return count.load(); }

protected:
    uint32 up() { return ++count; }
    uint32 down() { return --count; }

private:
    std::atomic<uint32> count{1};
};

class HostApplication : public IHostApplication, public RefCounter {
public:
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return up(); }
    uint32 release() override { return down(); }
    tresult getName(String128 name) override;
    tresult createInstance(TUID cid, TUID iid, void** obj) override;
};

struct Edit {
    enum Kind { begin, perform, end };
    Kind kind;
    ParamID id;
    ParamValue value;
    bool operator==(const Edit&) const = default;
};

// A host's context menu that records where it was shown.
class ContextMenu : public IContextMenu, public RefCounter {
public:
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return up(); }
    uint32 release() override { return down(); }
    int32 getItemCount() override { return static_cast<int32>(items.size()); }
    tresult getItem(int32 index, Item& item, IContextMenuTarget** target) override;
    tresult addItem(const Item& item, IContextMenuTarget* target) override;
    tresult removeItem(const Item& item, IContextMenuTarget* target) override;
    tresult popup(UCoord x, UCoord y) override;

    struct Position {
        UCoord x;
        UCoord y;
        bool operator==(const Position&) const = default;
    };
    std::vector<Position> popups;
    std::vector<Item> items;
};

// Records every edit with its value; as IComponentHandler3 it hands out `menu` (with a
// reference of its own) for every request, or no menu while `menu` is null.
class ComponentHandler : public IComponentHandler, public IComponentHandler3, public RefCounter {
public:
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return up(); }
    uint32 release() override { return down(); }
    tresult beginEdit(ParamID id) override;
    tresult performEdit(ParamID id, ParamValue valueNormalized) override;
    tresult endEdit(ParamID id) override;
    tresult restartComponent(int32 flags) override;
    IContextMenu* createContextMenu(IPlugView* plugView, const ParamID* paramID) override;

    struct MenuRequest {
        IPlugView* view;
        bool hasParameter;
        ParamID id;
    };

    std::vector<Edit> edits;
    std::vector<int32> restarts;
    // False: the handler answers only IComponentHandler, as older hosts do.
    bool offersMenus = true;
    ContextMenu* menu = nullptr;
    std::vector<MenuRequest> menuRequests;
};

// Fixed capacity, so that filling a block's changes never allocates.
class ParamValueQueue : public IParamValueQueue, public RefCounter {
public:
    static constexpr int32 capacity = 16;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return up(); }
    uint32 release() override { return down(); }
    ParamID getParameterId() override { return id; }
    int32 getPointCount() override { return count; }
    tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
    tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

    ParamID id = 0;
    int32 count = 0;
    std::array<std::pair<int32, ParamValue>, capacity> points{};
};

class ParameterChanges : public IParameterChanges, public RefCounter {
public:
    static constexpr int32 capacity = 1024;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return up(); }
    uint32 release() override { return down(); }
    int32 getParameterCount() override { return count; }
    IParamValueQueue* getParameterData(int32 index) override;
    IParamValueQueue* addParameterData(const ParamID& id, int32& index) override;

    void clear() { count = 0; }
    // One point at `offset` for `id`, in a queue of its own or the one it has.
    void add(ParamID id, int32 offset, ParamValue value);
    // An entry that answers null, as a careless host might hand over.
    bool addNullEntry();

private:
    int32 count = 0;
    std::array<ParamValueQueue, capacity> queues{};
    std::array<bool, capacity> nullEntry{};
};

// Everything a host sets up for one stereo block.
class StereoBlock {
public:
    explicit StereoBlock(int32 maxSamples);
    // The buses point into the block itself.
    StereoBlock(const StereoBlock&) = delete;
    StereoBlock& operator=(const StereoBlock&) = delete;

    // Fills both inputs with a test signal and the outputs with `outputFill`.
    void fill(uint32 seed, float outputFill);
    // Makes the host process in place: outputs are the input buffers.
    void useInPlace(bool inPlace);

    ProcessData data{};
    ProcessContext context{};
    AudioBusBuffers inputBus{};
    AudioBusBuffers outputBus{};
    std::vector<float> inL, inR, outL, outR;
    float* inputs[2]{};
    float* outputs[2]{};
};

// One processor and controller pair from a factory, driven as a host drives them.
class Plugin {
public:
    Plugin(IPluginFactory* factory, HostApplication& host, ComponentHandler& handler);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Creation to the point of processing: create both sides, initialize them with the
    // host context, connect them, set the handler, hand the processor's state to the
    // controller, stereo buses, processing setup and activation. Stops at the first
    // failing step and answers false with a message in error().
    bool open(double sampleRate = 44100.0, int32 maxBlock = 1024);
    // Each step on its own.
    tresult createComponent();
    tresult createController();
    tresult initialize();
    tresult connect();
    tresult setHandler();
    tresult syncControllerState();
    tresult stereoBuses();
    tresult setupProcessing(double sampleRate, int32 maxBlock, int32 sampleSize = kSample32);
    tresult setActive(bool active);
    // The teardown order of hosts; safe to call twice.
    void close();

    const std::string& error() const { return message; }

    Ref<IComponent> component;
    Ref<IAudioProcessor> processor;
    Ref<IEditController> controller;
    Ref<IConnectionPoint> componentPoint;
    Ref<IConnectionPoint> controllerPoint;

private:
    IPluginFactory* factory;
    HostApplication& host;
    ComponentHandler& handler;
    bool active = false;
    bool connected = false;
    bool handlerSet = false;
    bool componentInitialized = false;
    bool controllerInitialized = false;
    std::string message;
};

// A host's Linux run loop, turned by the test on its own thread: it watches the
// registered descriptors with poll and fires the registered timers by the clock. Like
// Ardour it refuses a descriptor registered twice and a timer of 0 ms, and holds a
// reference on every handler it keeps, and on each one while calling it.
class RunLoop : public Linux::IRunLoop, public RefCounter {
public:
    using Clock = std::chrono::steady_clock;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return up(); }
    uint32 release() override { return down(); }
    tresult registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override;
    tresult unregisterEventHandler(Linux::IEventHandler* handler) override;
    tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override;
    tresult unregisterTimer(Linux::ITimerHandler* handler) override;

    // Turns the loop until done() holds or the time runs out; answers done().
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void runFor(std::chrono::milliseconds time);
    // Gives back the references on whatever is still registered.
    void clear();
    ~RunLoop() { clear(); }

    // False: a host that registers the descriptor but never calls back for it.
    bool callsDescriptors = true;
    size_t eventHandlerCount() const { return events.size(); }
    size_t timerCount() const { return timers.size(); }
    std::vector<Linux::TimerInterval> timerIntervals() const;
    int descriptorCalls = 0;
    int timerCalls = 0;

private:
    void turn(std::chrono::milliseconds wait);

    struct Event {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
    };
    struct Timer {
        Linux::ITimerHandler* handler;
        Linux::TimerInterval interval;
        Clock::time_point next;
    };
    std::vector<Event> events;
    std::vector<Timer> timers;
};

// The host's frame around a view: offers `runLoop` when it is set, and records every
// resize the view asks for.
class PlugFrame : public IPlugFrame, public RefCounter {
public:
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return up(); }
    uint32 release() override { return down(); }
    tresult resizeView(IPlugView* view, ViewRect* newSize) override;

    RunLoop* runLoop = nullptr;
    std::vector<ViewRect> resizes;
};

// The processor's state as a host would store it.
std::vector<uint8> saveState(IComponent* component, tresult* result = nullptr);
tresult loadState(IComponent* component, const std::vector<uint8>& bytes);
tresult loadControllerState(IEditController* controller, const std::vector<uint8>& bytes);

std::string toUtf8(const char16* text);

} // namespace TestHost
