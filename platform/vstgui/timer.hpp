// A repeating timer on the window system's run loop.
#pragma once

#include "platform/vstgui/base.hpp"
#include "platform/vstgui/platform.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace VSTGUI {

class CVSTGUITimer : public CBaseObject, private IPlatformTimerCallback {
public:
    using Callback = std::function<void(CVSTGUITimer*)>;

    CVSTGUITimer(Callback callback, uint32_t fireTime = 100, bool doStart = true);
    CVSTGUITimer(const CVSTGUITimer&) = delete;
    CVSTGUITimer& operator=(const CVSTGUITimer&) = delete;

    // False when the window system gives no timer or cannot run it.
    bool start();
    bool stop();
    bool isRunning() const { return running; }
    // A running timer restarts with the new interval.
    bool setFireTime(uint32_t milliseconds);
    uint32_t getFireTime() const { return fireTime; }

protected:
    ~CVSTGUITimer() noexcept override;

private:
    void fire() override;

    Callback callback;
    uint32_t fireTime;
    bool running = false;
    std::unique_ptr<IPlatformTimer> platformTimer;
};

} // namespace VSTGUI
