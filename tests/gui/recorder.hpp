// What the widgets tell their listener and the frame's editor, in one ordered list,
// and a frame to drive them through as the window system does.
#pragma once

#include "gui/palette.hpp"
#include "platform/vstgui/vstgui.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace BrimlarkTest {

struct Edit {
    enum Kind { begin, sent, end } kind;
    int32_t tag;
    float value = 0;
    bool operator==(const Edit&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Edit& e)
{
    static const char* names[] = {"begin", "value", "end"};
    out << names[e.kind] << ' ' << e.tag;
    if (e.kind == Edit::sent)
        out << ' ' << e.value;
    return out;
}

inline Edit begin(int32_t tag) { return {Edit::begin, tag}; }
inline Edit end(int32_t tag) { return {Edit::end, tag}; }
inline Edit value(int32_t tag, float v) { return {Edit::sent, tag, v}; }

// Listener of the controls and editor of their frame: values come from the one,
// the begin and end of edits (as the host sees them) from the other.
class Recorder : public VSTGUI::IControlListener, public VSTGUI::VSTGUIEditorInterface {
public:
    std::vector<Edit> edits;
    int32_t editorKeyResult = -1;

    void valueChanged(VSTGUI::CControl* control) override
    {
        edits.push_back({Edit::sent, control->getTag(), control->getValueNormalized()});
    }
    void beginEdit(int32_t tag) override { edits.push_back({Edit::begin, tag}); }
    void endEdit(int32_t tag) override { edits.push_back({Edit::end, tag}); }
    int32_t onKeyDown(const VSTGUI::VstKeyCode&, VSTGUI::CFrame*) override { return editorKeyResult; }

    // Every begin has its end and nothing is sent outside one.
    bool balanced() const
    {
        int open = 0;
        for (const Edit& e : edits) {
            if (e.kind == Edit::begin)
                ++open;
            else if (e.kind == Edit::end)
                --open;
            else if (open != 1)
                return false;
            if (open < 0 || open > 1)
                return false;
        }
        return open == 0;
    }
};

// A frame not shown anywhere; events enter it where the window system hands them over.
struct Window {
    Recorder recorder;
    Palette palette;
    VSTGUI::SharedPointer<VSTGUI::CFrame> frame;

    explicit Window(double width = 400, double height = 300)
        : frame(VSTGUI::owned(new VSTGUI::CFrame(VSTGUI::CRect(0, 0, width, height), &recorder)))
    {
        // On the tests' fake window system, where redraw requests are recorded.
        frame->open(nullptr, VSTGUI::PlatformType::kX11EmbedWindowID);
    }
    ~Window() { frame->close(); }

    // Adds view to the frame, which takes the caller's reference; answers the view.
    template <class V> V* add(V* view)
    {
        frame->addView(view);
        return view;
    }

    VSTGUI::CMouseEventResult down(VSTGUI::CPoint where, int32_t buttons)
    {
        return frame->platformOnMouseDown(where, buttons);
    }
    VSTGUI::CMouseEventResult move(VSTGUI::CPoint where, int32_t buttons = 0)
    {
        return frame->platformOnMouseMoved(where, buttons);
    }
    VSTGUI::CMouseEventResult up(VSTGUI::CPoint where, int32_t buttons)
    {
        return frame->platformOnMouseUp(where, buttons);
    }
    bool wheel(VSTGUI::CPoint where, float distance, VSTGUI::CMouseWheelAxis axis = VSTGUI::kMouseWheelAxisY,
               int32_t buttons = 0)
    {
        return frame->platformOnMouseWheel(where, axis, distance, buttons);
    }
    bool key(int32_t character, uint8_t virt = 0, uint8_t modifier = 0)
    {
        VSTGUI::VstKeyCode code;
        code.character = character;
        code.virt = virt;
        code.modifier = modifier;
        return frame->platformOnKeyDown(code);
    }
    // A press, moves by the given vertical steps, and the release.
    void drag(VSTGUI::CPoint from, const std::vector<double>& dy, int32_t modifiers = 0)
    {
        down(from, VSTGUI::kLButton | modifiers);
        VSTGUI::CPoint at = from;
        for (double d : dy) {
            at.y += d;
            move(at, VSTGUI::kLButton | modifiers);
        }
        up(at, VSTGUI::kLButton | modifiers);
    }
};

inline VSTGUI::CFontDesc* sansSerif(double size = 12, int32_t style = VSTGUI::kNormalFace)
{
    return new VSTGUI::CFontDesc("sans-serif", size, style);
}

} // namespace BrimlarkTest
