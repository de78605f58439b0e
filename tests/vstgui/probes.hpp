// Views and controls that record what reaches them.
#pragma once

#include "platform/vstgui/vstgui.hpp"

#include <string>
#include <vector>

namespace BrimlarkTest {

using Log = std::vector<std::string>;

// Formats a point as "(x,y)", each coordinate truncated toward zero by the int conversion, so
// (12.7, 3.2) gives "(12,3)". Every logged position uses this form, which lets tests compare whole
// strings exactly.
inline std::string at(const VSTGUI::CPoint& p)
{
    return "(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ")";
}

// Counts destructions so a test can see every object freed exactly once.
struct Lifetimes {
    // Raised by the ProbeView, ProbeContainer and ProbeControl destructors when they are given a
    // counter; a test compares it with the number of probes it made.
    int destroyed = 0;
};

// Appends one line per event to a shared Log, each prefixed with its name, and answers with the
// public fields below, so a test chooses how each event is handled.
class ProbeView : public VSTGUI::CView {
public:
    // log must be non-null and outlive the view, because every handler writes through it.
    // lifetimes may be null, and then destruction is not counted.
    ProbeView(const std::string& name_, const VSTGUI::CRect& size, Log* log_, Lifetimes* lifetimes_ = nullptr)
        : CView(size), name(name_), log(log_), lifetimes(lifetimes_)
    {
    }
    // Returned by onMouseDown, so a test can make the view decline a press or refuse further moves
    // and see how the caller reacts.
    VSTGUI::CMouseEventResult downResult = VSTGUI::kMouseEventHandled;
    VSTGUI::CColor color{0, 0, 0, 255};
    // Returned by onKeyDown. The default -1 follows VSTGUI's convention for a key that was not
    // used, so the key is offered on to others.
    int32_t keyResult = -1;
    // Returned by onWheel; true claims the wheel event.
    bool wheelResult = true;

    void draw(VSTGUI::CDrawContext* context) override
    {
        // Deliberately larger than the view: the container must clip it.
        context->setFillColor(color);
        VSTGUI::CRect r = getViewSize();
        // Grows each side by 50, so a view at (0,0,10,10) fills (-50,-50,60,60).
        r.extend(50, 50);
        context->drawRect(r, VSTGUI::kDrawFilled);
    }
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState&) override
    {
        record("down", where);
        return downResult;
    }
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState&) override
    {
        record("up", where);
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState&) override
    {
        record("moved", where);
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseCancel() override
    {
        log->push_back(name + " cancel");
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState&) override
    {
        record("entered", where);
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState&) override
    {
        record("exited", where);
        return VSTGUI::kMouseEventHandled;
    }
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState&) override
    {
        log->push_back(name + " wheel " + at(where) + (axis == VSTGUI::kMouseWheelAxisY ? " y " : " x ") +
                       std::to_string(distance));
        return wheelResult;
    }
    int32_t onKeyDown(VSTGUI::VstKeyCode& key) override
    {
        // Only the low byte of the key's character is kept, so each entry ends in exactly one
        // char.
        log->push_back(name + " key " + std::string(1, char(key.character)));
        return keyResult;
    }
    // Both focus calls only log; the CView base versions are not called.
    void takeFocus() override { log->push_back(name + " takeFocus"); }
    void looseFocus() override { log->push_back(name + " looseFocus"); }

protected:
    // Protected, so the probe is freed only through its reference count, as VSTGUI views are, and
    // never with delete.
    ~ProbeView() noexcept override
    {
        if (lifetimes)
            ++lifetimes->destroyed;
    }

private:
    // Entries read "<name> <what> (x,y)", for example "a down (3,4)".
    void record(const char* what, const VSTGUI::CPoint& where) { log->push_back(name + " " + what + " " + at(where)); }

    std::string name;
    Log* log;
    Lifetimes* lifetimes;
};

// Logs only entering, exiting and keys. Other mouse events stay with CViewContainer, which routes
// them to its children.
class ProbeContainer : public VSTGUI::CViewContainer {
public:
    ProbeContainer(const std::string& name_, const VSTGUI::CRect& size, Log* log_, Lifetimes* lifetimes_ = nullptr)
        : CViewContainer(size), name(name_), log(log_), lifetimes(lifetimes_)
    {
    }
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState&) override
    {
        log->push_back(name + " entered " + at(where));
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState&) override
    {
        log->push_back(name + " exited " + at(where));
        return VSTGUI::kMouseEventHandled;
    }
    int32_t onKeyDown(VSTGUI::VstKeyCode& key) override
    {
        log->push_back(name + " key " + std::string(1, char(key.character)));
        // Reports every key as handled (1) after logging it.
        return 1;
    }

protected:
    ~ProbeContainer() noexcept override
    {
        if (lifetimes)
            ++lifetimes->destroyed;
    }

private:
    std::string name;
    Log* log;
    Lifetimes* lifetimes;
};

// A minimal control: fills its rectangle, darker for higher values.
class ProbeControl : public VSTGUI::CControl {
public:
    ProbeControl(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener = nullptr, int32_t tag = 0,
                 Lifetimes* lifetimes_ = nullptr)
        : CControl(size, listener, tag), lifetimes(lifetimes_)
    {
    }
    // IReference is not a direct base, so naming it here means it is a virtual base, which the
    // most derived class must initialise. The copy shares the original's Lifetimes, so its
    // destruction is counted too.
    ProbeControl(const ProbeControl& other) : IReference(), CControl(other), lifetimes(other.lifetimes) {}
    VSTGUI::CView* newCopy() const override { return new ProbeControl(*this); }
    void draw(VSTGUI::CDrawContext* context) override
    {
        // Normalized 0 gives 255 (white) and 1 gives 0 (black); 0.5 gives 255 - 127.5 = 127.5,
        // which truncates to 127.
        const auto level = static_cast<uint8_t>(255 - 255 * getValueNormalized());
        context->setFillColor(VSTGUI::CColor(level, level, level));
        context->drawRect(getViewSize(), VSTGUI::kDrawFilled);
    }

protected:
    ~ProbeControl() noexcept override
    {
        if (lifetimes)
            ++lifetimes->destroyed;
    }

private:
    Lifetimes* lifetimes;
};

struct RecordingListener : VSTGUI::IControlListener {
    Log log;
    void valueChanged(VSTGUI::CControl* control) override
    {
        // std::to_string prints a float with six decimals, so tag 3 at 0.5 logs "value 3
        // 0.500000".
        log.push_back("value " + std::to_string(control->getTag()) + " " + std::to_string(control->getValue()));
    }
    void controlBeginEdit(VSTGUI::CControl* control) override
    {
        log.push_back("listener begin " + std::to_string(control->getTag()));
    }
    void controlEndEdit(VSTGUI::CControl* control) override
    {
        log.push_back("listener end " + std::to_string(control->getTag()));
    }
};

// Records beginEdit/endEdit indexes and the keys that reach the editor; keyResult plays the same
// role as in ProbeView.
struct RecordingEditor : VSTGUI::VSTGUIEditorInterface {
    Log log;
    int32_t keyResult = -1;
    void beginEdit(int32_t index) override { log.push_back("begin " + std::to_string(index)); }
    void endEdit(int32_t index) override { log.push_back("end " + std::to_string(index)); }
    int32_t onKeyDown(const VSTGUI::VstKeyCode& code, VSTGUI::CFrame*) override
    {
        log.push_back("editor key " + std::string(1, char(code.character)));
        return keyResult;
    }
};

} // namespace BrimlarkTest
