/*
 * Implements the host side that a VST3 plug-in is driven through in tests: loading the bundle's
 * shared library, host interfaces that record what the plug-in asks of them, the parameter queues
 * and stereo buffers handed to process, and a run loop for editor windows. Plugin walks the
 * factory's audio module and its controller through creation, initialization, connection, state
 * sync, bus setup and activation, and close undoes only the steps that succeeded, in reverse
 * order. The recording objects keep plain vectors and counters that tests read afterwards.
 * Interfaces returned through queryInterface carry one added reference.
 */
#include "tests/host/testhost.hpp"

#include <dlfcn.h>
#include <poll.h>
#include <sys/utsname.h>

#include <algorithm>
#include <utility>

namespace TestHost {

namespace {

// Fills obj only when iid names I; converting Self* to I* picks the sub-object for that interface,
// and the reference is added through it.
template <class I, class Self>
bool answer(Self* self, const char8* iid, void** obj)
{
    if (!I::iid.matches(iid))
        return false;
    I* face = self;
    face->addRef();
    *obj = face;
    return true;
}

// Tries I, then FUnknown reached through I, so FUnknown follows I's base path even when Self
// derives from several interfaces. A null obj is refused before anything is written.
template <class I, class Self>
tresult answerOwn(Self* self, const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (answer<I>(self, iid, obj) || answer<FUnknown>(static_cast<I*>(self), iid, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

} // namespace

// ---- Module

std::string Module::moduleFileInBundle(const std::string& bundlePath)
{
    // Trailing slashes are stripped, keeping a lone '/', so the name comes from the last real path
    // component: "/x/Foo.vst3/" gives name "Foo.vst3", then "Foo".
    std::string path = bundlePath;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // With no slash at all, find_last_of returns npos, and npos + 1 wraps to 0, so the whole path
    // becomes the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    const std::string suffix = ".vst3";
    // The suffix is removed only when something precedes it, so a name that is exactly ".vst3" is
    // kept whole.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    // The folder comes from uname's machine field: on an x86_64 host the example yields
    // "/x/Foo.vst3/Contents/x86_64-linux/Foo.so".
    utsname machine{};
    uname(&machine);
    return path + "/Contents/" + machine.machine + "-linux/" + name + ".so";
}

Module::Module(const std::string& bundlePath)
{
    const std::string file = moduleFileInBundle(bundlePath);
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here rather than at first
    // call; RTLD_LOCAL keeps the library's symbols out of the global namespace.
    handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        message = "cannot load " + file + ": " + (why ? why : "unknown error");
        return;
    }
    // All three entry points must exist before any is called; otherwise message is set and entered
    // stays false.
    getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
    entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
    exit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"));
    if (!getFactory || !entry || !exit) {
        message = file + " lacks an entry point";
        return;
    }
    // entered records whether ModuleExit is owed; it is set only when ModuleEntry succeeded.
    entered = entry(handle);
    if (!entered)
        message = "ModuleEntry failed";
}

// Calls ModuleExit at most once, clearing entered first so the destructor does not call it again;
// returns false when the module was never entered or has already been left.
bool Module::exitModule()
{
    if (!entered)
        return false;
    entered = false;
    return exit();
}

Module::~Module()
{
    // ModuleExit runs before dlclose because the function lives in the library being unloaded.
    if (entered)
        exit();
    if (handle)
        dlclose(handle);
}

// ---- host objects

tresult HostApplication::queryInterface(const TUID iid, void** obj)
{
    return answerOwn<IHostApplication>(this, iid, obj);
}

tresult HostApplication::getName(String128 name)
{
    // sizeof counts the terminating zero, so the copy ends the String128 with one; each byte
    // widens to one UTF-16 unit, which holds for ASCII text.
    const char text[] = "Brimlark test host";
    for (size_t i = 0; i < sizeof(text); ++i)
        name[i] = static_cast<char16>(text[i]);
    return kResultOk;
}

// The host creates no objects for the plug-in: obj is cleared when given and kResultFalse is
// returned.
tresult HostApplication::createInstance(TUID, TUID, void** obj)
{
    if (obj)
        *obj = nullptr;
    return kResultFalse;
}

tresult ContextMenu::queryInterface(const TUID iid, void** obj)
{
    return answerOwn<IContextMenu>(this, iid, obj);
}

tresult ContextMenu::getItem(int32 index, Item& item, IContextMenuTarget** target)
{
    // Indexes outside 0 to count-1 are refused without touching item.
    if (index < 0 || index >= getItemCount())
        return kResultFalse;
    item = items[index];
    // Items keep no target, so any requested target comes back null.
    if (target)
        *target = nullptr;
    return kResultOk;
}

tresult ContextMenu::addItem(const Item& item, IContextMenuTarget*)
{
    items.push_back(item);
    return kResultOk;
}

tresult ContextMenu::removeItem(const Item& item, IContextMenuTarget*)
{
    // Items are matched by tag alone, and only the first with that tag is removed.
    auto found = std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.tag == item.tag; });
    if (found == items.end())
        return kResultFalse;
    items.erase(found);
    return kResultOk;
}

tresult ContextMenu::popup(UCoord x, UCoord y)
{
    // Nothing is shown; the coordinates are recorded for the test to read.
    popups.push_back({x, y});
    return kResultOk;
}

tresult ComponentHandler::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // IComponentHandler3 is answered only when offersMenus is set, letting a test present a host
    // without context menus; every other query falls through to IComponentHandler and FUnknown.
    if (offersMenus && answer<IComponentHandler3>(this, iid, obj))
        return kResultOk;
    return answerOwn<IComponentHandler>(this, iid, obj);
}

IContextMenu* ComponentHandler::createContextMenu(IPlugView* plugView, const ParamID* paramID)
{
    // The request is recorded even when no menu is set; the parameter is copied together with a
    // flag telling whether one was passed, since paramID may be null.
    menuRequests.push_back({plugView, paramID != nullptr, paramID ? *paramID : 0});
    if (!menu)
        return nullptr;
    // The caller receives its own reference to the shared menu.
    menu->addRef();
    return menu;
}

tresult ComponentHandler::beginEdit(ParamID id)
{
    // begin, perform and end share one list in call order, so a test can check how they nest.
    edits.push_back({Edit::begin, id, 0.0});
    return kResultOk;
}

tresult ComponentHandler::performEdit(ParamID id, ParamValue valueNormalized)
{
    edits.push_back({Edit::perform, id, valueNormalized});
    return kResultOk;
}

tresult ComponentHandler::endEdit(ParamID id)
{
    edits.push_back({Edit::end, id, 0.0});
    return kResultOk;
}

tresult ComponentHandler::restartComponent(int32 flags)
{
    // Flags are stored as passed, one entry per call.
    restarts.push_back(flags);
    return kResultOk;
}

tresult ParamValueQueue::queryInterface(const TUID iid, void** obj)
{
    return answerOwn<IParamValueQueue>(this, iid, obj);
}

tresult ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= count)
        return kResultFalse;
    sampleOffset = points[index].first;
    value = points[index].second;
    return kResultOk;
}

tresult ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    // Ordered by offset, one point per offset.
    int32 at = 0;
    // Linear scan to the first point at or after sampleOffset. With offsets {0, 64}, adding 32
    // stops at 1; adding 64 also stops at 1 and replaces its value, leaving count at 2.
    while (at < count && points[at].first < sampleOffset)
        ++at;
    if (at < count && points[at].first == sampleOffset) {
        points[at].second = value;
        index = at;
        return kResultOk;
    }
    // A full queue still accepts new values for offsets it already holds; only a new offset is
    // refused.
    if (count == capacity)
        return kResultFalse;
    // Later points shift up one slot, working from the end down so none is overwritten before it
    // moves: {0, 64} plus 32 becomes {0, 32, 64} with index 1.
    for (int32 i = count; i > at; --i)
        points[i] = points[i - 1];
    points[at] = {sampleOffset, value};
    ++count;
    index = at;
    return kResultOk;
}

tresult ParameterChanges::queryInterface(const TUID iid, void** obj)
{
    return answerOwn<IParameterChanges>(this, iid, obj);
}

IParamValueQueue* ParameterChanges::getParameterData(int32 index)
{
    // Null entries keep their index within count but yield no queue, so the plug-in sees a gap at
    // that index.
    if (index < 0 || index >= count || nullEntry[index])
        return nullptr;
    return &queues[index];
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    // An existing queue for id is reused, so each parameter gets at most one queue; null entries
    // are skipped in the search.
    for (int32 i = 0; i < count; ++i) {
        if (!nullEntry[i] && queues[i].id == id) {
            index = i;
            return &queues[i];
        }
    }
    if (count == capacity)
        return nullptr;
    // count is reset so the slot starts with no points, whatever its storage held before.
    index = count++;
    nullEntry[index] = false;
    queues[index].id = id;
    queues[index].count = 0;
    return &queues[index];
}

void ParameterChanges::add(ParamID id, int32 offset, ParamValue value)
{
    int32 index = 0;
    // When the list is full the change is dropped silently, and so is an addPoint refusal on a
    // full queue.
    if (IParamValueQueue* queue = addParameterData(id, index)) {
        int32 point = 0;
        queue->addPoint(offset, value, point);
    }
}

bool ParameterChanges::addNullEntry()
{
    if (count == capacity)
        return false;
    // A null entry takes a slot like a queue, so it counts against capacity and moves every later
    // index up by one.
    nullEntry[count++] = true;
    return true;
}

// ---- block

StereoBlock::StereoBlock(int32 maxSamples)
    : inL(maxSamples), inR(maxSamples), outL(maxSamples), outR(maxSamples)
{
    // The channel pointers point into the vectors' storage, so the vectors must keep their size
    // for as long as data is in use.
    inputs[0] = inL.data();
    inputs[1] = inR.data();
    outputs[0] = outL.data();
    outputs[1] = outR.data();
    inputBus.numChannels = 2;
    inputBus.channelBuffers32 = inputs;
    outputBus.numChannels = 2;
    outputBus.channelBuffers32 = outputs;

    // The transport reads as playing at 120 bpm in 4/4 and 44.1 kHz.
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid;
    context.sampleRate = 44100.0;
    context.tempo = 120.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;

    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = maxSamples;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.processContext = &context;
}

void StereoBlock::fill(uint32 seed, float outputFill)
{
    // The seed is multiplied by a large odd constant so neighbouring seeds start far apart; the
    // same seed always produces the same input.
    uint32 x = seed * 2654435761u + 1;
    auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        // x >> 8 keeps 24 bits, and dividing by 2^24 gives [0, 1), so samples lie in [-0.5, 0.5).
        // Left and right take alternate values from one sequence.
        return static_cast<float>(x >> 8) / 16777216.0f - 0.5f;
    };
    for (size_t i = 0; i < inL.size(); ++i) {
        inL[i] = next();
        inR[i] = next();
    }
    // Outputs are prefilled with a marker value so a test can spot samples the processor never
    // wrote.
    std::fill(outL.begin(), outL.end(), outputFill);
    std::fill(outR.begin(), outR.end(), outputFill);
}

void StereoBlock::useInPlace(bool inPlace)
{
    // In place, the output pointers are the input buffers, so the processor reads and writes the
    // same memory; false points them back at the separate output buffers.
    outputs[0] = inPlace ? inL.data() : outL.data();
    outputs[1] = inPlace ? inR.data() : outR.data();
}

// ---- plug-in pair

Plugin::Plugin(IPluginFactory* factory, HostApplication& host, ComponentHandler& handler)
    : factory(factory), host(host), handler(handler)
{
}

Plugin::~Plugin() { close(); }

// Takes the first class whose category is the audio module category, creates it as IComponent,
// then queries IAudioProcessor from it.
tresult Plugin::createComponent()
{
    PClassInfo info{};
    const int32 n = factory->countClasses();
    for (int32 i = 0; i < n; ++i) {
        if (factory->getClassInfo(i, &info) == kResultOk && std::string(info.category) == "Audio Module Class") {
            const tresult result = factory->createInstance(info.cid, IComponent::iid, component.out());
            if (result != kResultOk || !component) {
                message = "the factory created no processor";
                // A success code with a null object becomes kResultFalse, so open sees a failure
                // either way.
                return result == kResultOk ? kResultFalse : result;
            }
            processor = query<IAudioProcessor>(component.get());
            if (!processor) {
                message = "the processor offers no IAudioProcessor";
                return kNoInterface;
            }
            return kResultOk;
        }
    }
    message = "the factory lists no audio module class";
    return kResultFalse;
}

tresult Plugin::createController()
{
    TUID cid{};
    if (component->getControllerClassId(cid) != kResultTrue) {
        message = "the processor names no controller";
        return kResultFalse;
    }
    const tresult result = factory->createInstance(cid, IEditController::iid, controller.out());
    if (result != kResultOk || !controller) {
        message = "the factory created no controller";
        return result == kResultOk ? kResultFalse : result;
    }
    return kResultOk;
}

tresult Plugin::initialize()
{
    // Each initialized flag is set only after its own call succeeds, so close terminates only what
    // was initialized.
    tresult result = component->initialize(static_cast<IHostApplication*>(&host));
    if (result != kResultOk) {
        message = "the processor refused initialize";
        return result;
    }
    componentInitialized = true;
    result = controller->initialize(static_cast<IHostApplication*>(&host));
    if (result != kResultOk) {
        message = "the controller refused initialize";
        return result;
    }
    controllerInitialized = true;
    return kResultOk;
}

tresult Plugin::connect()
{
    componentPoint = query<IConnectionPoint>(component.get());
    controllerPoint = query<IConnectionPoint>(controller.get());
    if (!componentPoint || !controllerPoint) {
        message = "a side offers no connection point";
        return kNoInterface;
    }
    // Both directions are attempted even if the first fails, and connected is set regardless, so
    // close disconnects both points after any attempt.
    const tresult there = componentPoint->connect(controllerPoint.get());
    const tresult back = controllerPoint->connect(componentPoint.get());
    connected = true;
    if (there != kResultTrue || back != kResultTrue) {
        message = "connecting the two sides failed";
        return kResultFalse;
    }
    return kResultOk;
}

tresult Plugin::setHandler()
{
    const tresult result = controller->setComponentHandler(&handler);
    // handlerSet is set even on refusal, so close clears the handler whenever one was offered.
    handlerSet = true;
    if (result != kResultOk)
        message = "the controller refused the component handler";
    return result;
}

tresult Plugin::syncControllerState()
{
    MemoryStream stream;
    tresult result = component->getState(&stream);
    if (result != kResultOk) {
        message = "the processor gave no state";
        return result;
    }
    // Writing leaves the stream position after the data, so it is rewound before the controller
    // reads it.
    stream.seek(0, IBStream::kIBSeekSet);
    result = controller->setComponentState(&stream);
    if (result != kResultOk)
        message = "the controller refused the processor's state";
    return result;
}

tresult Plugin::stereoBuses()
{
    // Exactly one audio input bus and one audio output bus are required before stereo is requested
    // on both.
    if (component->getBusCount(kAudio, kInput) != 1 || component->getBusCount(kAudio, kOutput) != 1) {
        message = "not one audio bus each way";
        return kResultFalse;
    }
    SpeakerArrangement in = SpeakerArr::kStereo;
    SpeakerArrangement out = SpeakerArr::kStereo;
    tresult result = processor->setBusArrangements(&in, 1, &out, 1);
    if (result != kResultTrue) {
        message = "the processor refused stereo buses";
        return result;
    }
    component->activateBus(kAudio, kInput, 0, true);
    component->activateBus(kAudio, kOutput, 0, true);
    return kResultOk;
}

tresult Plugin::setupProcessing(double sampleRate, int32 maxBlock, int32 sampleSize)
{
    // Fields go in ProcessSetup order: mode, sample size, largest block, sample rate.
    ProcessSetup setup{kRealtime, sampleSize, maxBlock, sampleRate};
    const tresult result = processor->setupProcessing(setup);
    if (result != kResultOk)
        message = "the processor refused the processing setup";
    return result;
}

tresult Plugin::setActive(bool state)
{
    // Processing stops before deactivation and starts only after activation succeeded, so it is
    // never switched on while the component is inactive.
    if (!state && active) {
        processor->setProcessing(false);
        active = false;
    }
    const tresult result = component->setActive(state);
    if (state && result == kResultOk) {
        active = true;
        processor->setProcessing(true);
    }
    if (result != kResultOk)
        message = state ? "activation failed" : "deactivation failed";
    return result;
}

bool Plugin::open(double sampleRate, int32 maxBlock)
{
    // Each step runs only if every step before it returned kResultOk; the first failure stops the
    // chain with message set, and the flags let close unwind what had been done.
    return createComponent() == kResultOk && createController() == kResultOk && initialize() == kResultOk &&
           connect() == kResultOk && setHandler() == kResultOk && syncControllerState() == kResultOk &&
           stereoBuses() == kResultOk && setupProcessing(sampleRate, maxBlock) == kResultOk &&
           setActive(true) == kResultOk;
}

void Plugin::close()
{
    // Teardown runs in reverse of open: stop processing, deactivate, disconnect, drop the handler,
    // terminate the controller and then the processor, and only after that release the objects.
    if (active) {
        processor->setProcessing(false);
        component->setActive(false);
        active = false;
    }
    if (connected) {
        componentPoint->disconnect(controllerPoint.get());
        controllerPoint->disconnect(componentPoint.get());
        connected = false;
    }
    // The points are reset even when not connected, since a failed connect may already have
    // queried them.
    componentPoint.reset();
    controllerPoint.reset();
    if (handlerSet) {
        controller->setComponentHandler(nullptr);
        handlerSet = false;
    }
    if (controllerInitialized) {
        controller->terminate();
        controllerInitialized = false;
    }
    if (componentInitialized) {
        component->terminate();
        componentInitialized = false;
    }
    controller.reset();
    processor.reset();
    component.reset();
}

// ---- window services

tresult RunLoop::queryInterface(const TUID iid, void** obj)
{
    return answerOwn<Linux::IRunLoop>(this, iid, obj);
}

tresult RunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (!handler)
        return kInvalidArgument;
    // A descriptor can be watched by one handler only; a second registration for the same fd is
    // refused before any reference is taken.
    if (std::any_of(events.begin(), events.end(), [&](const Event& e) { return e.fd == fd; }))
        return kInvalidArgument;
    handler->addRef();
    events.push_back({handler, fd});
    return kResultTrue;
}

tresult RunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
    auto found = std::find_if(events.begin(), events.end(), [&](const Event& e) { return e.handler == handler; });
    if (found == events.end())
        return kResultFalse;
    events.erase(found);
    handler->release();
    return kResultTrue;
}

tresult RunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    // A zero interval is refused; a timer first falls due one interval after registration.
    if (!handler || milliseconds == 0)
        return kInvalidArgument;
    handler->addRef();
    timers.push_back({handler, milliseconds, Clock::now() + std::chrono::milliseconds(milliseconds)});
    return kResultTrue;
}

tresult RunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
    auto found = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; });
    if (found == timers.end())
        return kResultFalse;
    timers.erase(found);
    handler->release();
    return kResultTrue;
}

std::vector<Linux::TimerInterval> RunLoop::timerIntervals() const
{
    std::vector<Linux::TimerInterval> result;
    for (const Timer& t : timers)
        result.push_back(t.interval);
    return result;
}

void RunLoop::clear()
{
    // std::exchange empties each list before any release, so a release that reenters the run loop
    // sees no stale entries. Handlers are released without being called.
    for (const Event& e : std::exchange(events, {}))
        e.handler->release();
    for (const Timer& t : std::exchange(timers, {}))
        t.handler->release();
}

bool RunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const Clock::time_point end = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() >= end)
            return false;
        // Each turn waits at most 5 ms in poll; the deadline is checked only between turns.
        turn(std::chrono::milliseconds(5));
    }
    return true;
}

void RunLoop::runFor(std::chrono::milliseconds time)
{
    const Clock::time_point end = Clock::now() + time;
    while (Clock::now() < end)
        turn(std::chrono::milliseconds(5));
}

void RunLoop::turn(std::chrono::milliseconds wait)
{
    // A handler may unregister itself or others while called: each is looked up first
    // and held during its call.
    std::vector<pollfd> fds;
    // watched keeps the handlers in fds order, so an index still names the right handler after
    // callbacks have changed events.
    std::vector<Linux::IEventHandler*> watched;
    for (const Event& e : events) {
        fds.push_back({e.fd, POLLIN, 0});
        watched.push_back(e.handler);
    }
    ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
    // With callsDescriptors off, every descriptor callback is skipped while polling and waiting go
    // on, so only timers are called.
    for (size_t i = 0; i < fds.size() && callsDescriptors; ++i) {
        // Hang-up and error count as ready alongside readable input; poll reports them even though
        // only POLLIN was requested.
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        Linux::IEventHandler* handler = watched[i];
        if (std::none_of(events.begin(), events.end(), [&](const Event& e) { return e.handler == handler; }))
            continue;
        handler->addRef();
        // descriptorCalls and timerCalls count only callbacks actually made.
        ++descriptorCalls;
        handler->onFDIsSet(fds[i].fd);
        handler->release();
    }
    // One now serves the whole pass, and the next due time counts from it rather than from the
    // missed time: interval 16 with next at 32, seen at 40, becomes 56, so a late turn fires once
    // instead of catching up.
    const Clock::time_point now = Clock::now();
    std::vector<Linux::ITimerHandler*> due;
    for (Timer& t : timers) {
        if (t.next <= now) {
            due.push_back(t.handler);
            t.next = now + std::chrono::milliseconds(t.interval);
        }
    }
    for (Linux::ITimerHandler* handler : due) {
        // A timer unregistered by an earlier callback in this pass is skipped; one registered
        // during the pass waits for a later turn.
        if (std::none_of(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; }))
            continue;
        handler->addRef();
        ++timerCalls;
        handler->onTimer();
        handler->release();
    }
}

tresult PlugFrame::queryInterface(const TUID iid, void** obj)
{
    // IRunLoop is answered only while runLoop is set, with the reference added to the run loop,
    // not the frame; without one, the query falls through and fails.
    if (obj && runLoop && Linux::IRunLoop::iid.matches(iid)) {
        runLoop->addRef();
        *obj = static_cast<Linux::IRunLoop*>(runLoop);
        return kResultOk;
    }
    return answerOwn<IPlugFrame>(this, iid, obj);
}

tresult PlugFrame::resizeView(IPlugView*, ViewRect* newSize)
{
    // A null size is refused and not recorded.
    if (!newSize)
        return kInvalidArgument;
    resizes.push_back(*newSize);
    return kResultTrue;
}

// ---- state

std::vector<uint8> saveState(IComponent* component, tresult* result)
{
    MemoryStream stream;
    // The bytes are returned even when getState fails; the result code is written only when a
    // pointer is given.
    const tresult r = component->getState(&stream);
    if (result)
        *result = r;
    return stream.bytes();
}

tresult loadState(IComponent* component, const std::vector<uint8>& bytes)
{
    // Both loaders wrap the bytes in a stream and return the plug-in's own result.
    MemoryStream stream(bytes.data(), bytes.size());
    return component->setState(&stream);
}

tresult loadControllerState(IEditController* controller, const std::vector<uint8>& bytes)
{
    MemoryStream stream(bytes.data(), bytes.size());
    return controller->setComponentState(&stream);
}

std::string toUtf8(const char16* text)
{
    std::string out;
    // A null text gives an empty string. Each UTF-16 unit is encoded on its own as one to three
    // bytes: 0xE9 gives 0xC3 0xA9, since 0xE9 >> 6 is 3 and 0xE9 & 0x3F is 0x29.
    for (; text && *text; ++text) {
        const uint32 c = *text;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace TestHost
