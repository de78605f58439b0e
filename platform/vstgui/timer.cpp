/*
 * Wraps a platform timer so a callback runs every fireTime milliseconds while running is set. The
 * platform timer is made on the first start and kept for later restarts. stop and setFireTime go
 * through it, and the destructor stops it if it is still running. fire is the platform's callback
 * and does nothing once the timer has stopped or has no callback.
 */
#include "platform/vstgui/timer.hpp"

#include <cstdio>

namespace VSTGUI {

CVSTGUITimer::CVSTGUITimer(Callback callback_, uint32_t fireTime_, bool doStart)
    : callback(std::move(callback_)), fireTime(fireTime_)
{
    if (doStart)
        start();
}

CVSTGUITimer::~CVSTGUITimer() noexcept
{
    if (platformTimer && running)
        platformTimer->stop();
}

bool CVSTGUITimer::start()
{
    if (running)
        return true;
    if (!platformTimer) {
        // A factory that throws is treated like one that answers null, and start returns false.
        try {
            platformTimer = makePlatformTimer(this);
        } catch (...) {
            platformTimer.reset();
        }
        if (!platformTimer)
            return false;
    }
    running = platformTimer->start(fireTime);
    return running;
}

bool CVSTGUITimer::stop()
{
    if (!running)
        return false;
    platformTimer->stop();
    running = false;
    return true;
}

bool CVSTGUITimer::setFireTime(uint32_t milliseconds)
{
    if (milliseconds == fireTime)
        return true;
    fireTime = milliseconds;
    if (!running)
        return true;
    stop();
    return start();
}

void CVSTGUITimer::fire()
{
    if (!running || !callback)
        return;
    // The callback may give back the last reference to this timer.
    SharedPointer<CVSTGUITimer> keep(this);
    try {
        callback(this);
    } catch (...) {
        std::fprintf(stderr, "Brimlark: a timer callback failed\n");
    }
}

} // namespace VSTGUI
