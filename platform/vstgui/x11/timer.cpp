#include "platform/vstgui/x11/connection.hpp"

#include <cstdio>
#include <memory>

namespace VSTGUI {

namespace {

// Some hosts never call back when the X connection has data, or call late; every
// timer tick reads and draws what is waiting too.
void drainConnection()
{
    X11::Connection* connection = X11::Connection::current();
    if (connection && !connection->dispatching())
        connection->onEvent();
}

class Timer final : public IPlatformTimer, public X11::ITimerHandler {
public:
    explicit Timer(IPlatformTimerCallback* callback_) : callback(callback_) {}
    ~Timer() override { stop(); }

    bool start(uint32_t milliseconds) override
    {
        stop();
        X11::IRunLoop* loop = X11::Connection::currentRunLoop();
        if (!loop) {
            std::fputs("Brimlark: a timer cannot run while no window is open\n", stderr);
            return false;
        }
        if (!loop->registerTimer(milliseconds, this))
            return false;
        // Kept so that stopping reaches the same run loop even after the last window closed.
        runLoop = loop;
        return true;
    }

    void stop() override
    {
        if (!runLoop)
            return;
        runLoop->unregisterTimer(this);
        runLoop = nullptr;
    }

    void onTimer() override
    {
        if (callback) {
            try {
                callback->fire();
            } catch (...) {
                std::fputs("Brimlark: a timer call failed\n", stderr);
            }
        }
        // The callback may have ended this timer: nothing of it is used from here on.
        drainConnection();
    }

private:
    IPlatformTimerCallback* callback;
    SharedPointer<X11::IRunLoop> runLoop;
};

} // namespace

std::unique_ptr<IPlatformTimer> makePlatformTimer(IPlatformTimerCallback* callback)
{
    try {
        return std::make_unique<Timer>(callback);
    } catch (...) {
        std::fputs("Brimlark: out of memory while making a timer\n", stderr);
        return nullptr;
    }
}

} // namespace VSTGUI
