// Loads the bundle through the test host and checks one thing a host would see on this
// chip: "refused" expects the processor to be refused with the chip message while the
// host goes on; "runs" expects a processor that processes a block.
#include "tests/host/testhost.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace TestHost;

namespace {

// Counts failed checks for the whole run. The exit code in main is derived from this count.
int failures = 0;

// Reports a failed check and continues, so a single run reports every failed check instead of
// stopping at the first.
void check(bool ok, const char* what)
{
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

// Runs `call` with standard error going to a file, and answers what it wrote.
template <class Call>
std::string captureStderr(Call&& call)
{
    char path[] = "/tmp/brimlark-hostcheck-XXXXXX";
    const int file = mkstemp(path);
    if (file < 0)
        return "(no capture)";
    // Flushes before redirecting, so earlier buffered output stays on the real stream. Flushes
    // again afterwards, so everything the call wrote reaches the file before the descriptor is
    // restored.
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(file, 2);
    call();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    char buffer[256];
    // Rewinds to the start because the call's writes left the file offset at the end.
    lseek(file, 0, SEEK_SET);
    ssize_t n = 0;
    while ((n = read(file, buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(file);
    unlink(path);
    return text;
}

void refused(IPluginFactory* factory)
{
    HostApplication host;
    ComponentHandler handler;
    Plugin plugin(factory, host, handler);
    tresult result = kResultOk;
    // Only the component creation is captured, so the expected text must match exactly what that
    // call wrote.
    const std::string written = captureStderr([&] { result = plugin.createComponent(); });
    check(result != kResultOk, "the factory answered a failure for the processor");
    check(!plugin.component, "no processor object was handed out");
    check(written == "\nError: Instruction set AVX or later not supported on this computer",
          "standard error got exactly the chip message");

    // The rest of the module still works on this chip.
    Ref<IEditController> controller;
    PClassInfo info{};
    // Finds the controller class by its category string and creates it directly, since no
    // component exists to name it.
    for (int32 i = 0; i < factory->countClasses(); ++i)
        if (factory->getClassInfo(i, &info) == kResultOk && std::string(info.category) == "Component Controller Class")
            factory->createInstance(info.cid, IEditController::iid, controller.out());
    check(bool(controller), "the controller is still made");
    if (controller) {
        check(controller->initialize(static_cast<IHostApplication*>(&host)) == kResultOk, "the controller initializes");
        check(controller->getParameterCount() == 877, "the controller lists its parameters");
        controller->terminate();
    }
}

void runs(IPluginFactory* factory)
{
    HostApplication host;
    ComponentHandler handler;
    Plugin plugin(factory, host, handler);
    const bool opened = plugin.open(44100.0, 128);
    check(opened, plugin.error().c_str());
    if (!opened)
        return;
    StereoBlock block(128);
    // A 99.0f fill lets any sample the engine writes stand out. At least one output sample must
    // differ from 99.0f, and all must be finite.
    block.fill(1, 99.0f);
    check(plugin.processor->process(block.data) == kResultOk, "the block is processed");
    bool written = false;
    bool finite = true;
    for (size_t i = 0; i < block.outL.size(); ++i) {
        written = written || block.outL[i] != 99.0f || block.outR[i] != 99.0f;
        finite = finite && std::isfinite(block.outL[i]) && std::isfinite(block.outR[i]);
    }
    check(written, "the engine wrote the outputs");
    check(finite, "the outputs are finite");
    plugin.close();
}

} // namespace

int main(int argc, char** argv)
{
    // Exits with 2 for wrong usage and 1 when the bundle cannot be loaded or any check failed. Any
    // mode other than "refused" runs the `runs` check.
    if (argc != 3) {
        std::printf("usage: %s <bundle> refused|runs\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[2];
    {
        Module module(argv[1]);
        if (!module.ok()) {
            std::printf("FAILED: %s\n", module.error().c_str());
            return 1;
        }
        IPluginFactory* factory = module.callGetPluginFactory();
        check(factory != nullptr, "the module gives a factory");
        if (factory) {
            if (mode == "refused")
                refused(factory);
            else
                runs(factory);
            factory->release();
        }
        check(module.exitModule(), "ModuleExit succeeds");
    }
    if (failures == 0)
        std::printf("host went on: %s\n", mode == "refused" ? "processor refused" : "processor ran");
    return failures == 0 ? 0 : 1;
}
