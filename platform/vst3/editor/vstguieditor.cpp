/*
 * Adapts a window-kit frame to the host's IPlugView. attached checks the window type and has the
 * subclass's open build the frame in the host window. It then reports the frame's size to the host
 * and starts an idle timer whose ticks call frame->idle. removed stops the timer and closes the
 * frame. Exceptions from the kit are reported and turned into kResultFalse. Host keys are
 * translated into the kit's key codes, and the kit's begin and end edit calls go to the
 * controller.
 */
#include "platform/vst3/editor/vstguieditor.hpp"
#include "platform/guarded.hpp"

#include <cstdio>
#include <cstring>
#include <exception>

namespace Steinberg {
namespace Vst {

namespace {

void report(const char* what) { Brimlark::reportCurrentException(what); }

} // namespace

VSTGUIEditor::VSTGUIEditor(void* controller_, const ViewRect* size)
    : EditorView(static_cast<EditController*>(controller_), size)
{
    // The callback captures this, which is why the destructor stops the timer before the editor
    // goes away.
    timer = VSTGUI::owned(
        new VSTGUI::CVSTGUITimer([this](VSTGUI::CVSTGUITimer*) { onIdle(); }, static_cast<uint32_t>(idleRate), false));
}

VSTGUIEditor::~VSTGUIEditor()
{
    if (timer)
        timer->stop();
}

void VSTGUIEditor::setIdleRate(int32 milliseconds)
{
    // Non-positive rates are clamped: setIdleRate(0) and setIdleRate(-20) both give 1 ms.
    idleRate = milliseconds > 0 ? milliseconds : 1;
    if (timer)
        timer->setFireTime(static_cast<uint32_t>(idleRate));
}

tresult VSTGUIEditor::isPlatformTypeSupported(FIDString type)
{
    return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult VSTGUIEditor::attached(void* parent, FIDString type)
{
    try {
        if (isPlatformTypeSupported(type) != kResultTrue) {
            std::fprintf(stderr, "Brimlark: the editor cannot be embedded in a window of type \"%s\"\n",
                         type ? type : "(none)");
            return kResultFalse;
        }
        // A second attach without removed in between is refused, so open never builds a frame over
        // an existing one.
        if (isAttached()) {
            std::fputs("Brimlark: the editor is already attached\n", stderr);
            return kResultFalse;
        }
        const bool opened = open(parent, VSTGUI::PlatformType::kDefaultNative);
        if (!opened || !frame || !frame->isOpen()) {
            // A frame without a window helps nobody, and a later attach needs a clean start.
            std::fputs("Brimlark: the editor window could not be opened\n", stderr);
            if (frame)
                close();
            return kResultFalse;
        }
        // The frame's own size replaces any size given to the constructor, and the host is asked
        // to resize to it when it supplied a frame.
        ViewRect size(0, 0, static_cast<int32>(frame->getWidth()), static_cast<int32>(frame->getHeight()));
        setRect(size);
        if (plugFrame)
            plugFrame->resizeView(this, &size);
        timer->setFireTime(static_cast<uint32_t>(idleRate));
        if (!timer->start())
            std::fputs("Brimlark: the editor's idle timer does not run; changes may show late\n", stderr);
        // The base call runs last, so systemWindow, and with it isAttached, is set only once every
        // earlier step succeeded.
        return EditorView::attached(parent, type);
    } catch (...) {
        report("attaching the editor");
        return kResultFalse;
    }
}

tresult VSTGUIEditor::removed()
{
    try {
        timer->stop();
        close();
        return EditorView::removed();
    } catch (...) {
        report("removing the editor");
        // Cleared here so that a later attached is not refused as already attached.
        systemWindow = nullptr;
        return kResultFalse;
    }
}

tresult VSTGUIEditor::onSize(ViewRect* newSize)
{
    if (!newSize)
        return kInvalidArgument;
    try {
        // The stored rect changes only after the kit accepted the new size, so a throwing setSize
        // leaves getSize reporting the old one.
        if (frame)
            frame->setSize(newSize->getWidth(), newSize->getHeight());
    } catch (...) {
        report("resizing the editor");
        return kResultFalse;
    }
    return EditorView::onSize(newSize);
}

namespace {

VSTGUI::VstKeyCode hostKeyCode(char16 key, int16 keyCode, int16 modifiers)
{
    VSTGUI::VstKeyCode code;
    if (modifiers & kShiftKey)
        code.modifier |= VSTGUI::MODIFIER_SHIFT;
    if (modifiers & kAlternateKey)
        code.modifier |= VSTGUI::MODIFIER_ALTERNATE;
    if (modifiers & kCommandKey)
        code.modifier |= VSTGUI::MODIFIER_CONTROL;
    if (modifiers & kControlKey)
        code.modifier |= VSTGUI::MODIFIER_COMMAND;
    // Virtual codes are copied only within VKEY_FIRST_CODE..KEY_EQUALS; any other keyCode leaves
    // virt untouched.
    if (keyCode >= VKEY_FIRST_CODE && keyCode <= KEY_EQUALS)
        code.virt = static_cast<uint8>(keyCode);
    if (key != 0) {
        code.character = static_cast<int32_t>(key);
    } else if (keyCode == KEY_SPACE) {
        code.character = ' '; // as the window system gives it
    } else if (keyCode >= VKEY_FIRST_ASCII && keyCode < VKEY_FIRST_ASCII + 0x50) {
        // The 0x30 offset lines the block up with character codes: keyCode VKEY_FIRST_ASCII + 0x11
        // gives 0x41, 'A', which becomes 'a' without Shift.
        int32_t c = keyCode - VKEY_FIRST_ASCII + 0x30;
        // Letters come upper case; the views expect the typed one.
        if (c >= 'A' && c <= 'Z' && !(modifiers & kShiftKey))
            c += 'a' - 'A';
        code.character = c;
    }
    return code;
}

} // namespace

tresult VSTGUIEditor::onKeyDown(char16 key, int16 keyCode, int16 modifiers)
{
    if (!frame)
        return kResultFalse;
    VSTGUI::VstKeyCode code = hostKeyCode(key, keyCode, modifiers);
    // A key that maps to neither a character nor a virtual code is left to the host.
    if (code.character == 0 && code.virt == 0)
        return kResultFalse;
    return frame->platformOnKeyDown(code) ? kResultTrue : kResultFalse;
}

tresult VSTGUIEditor::onKeyUp(char16 key, int16 keyCode, int16 modifiers)
{
    if (!frame)
        return kResultFalse;
    VSTGUI::VstKeyCode code = hostKeyCode(key, keyCode, modifiers);
    if (code.character == 0 && code.virt == 0)
        return kResultFalse;
    return frame->platformOnKeyUp(code) ? kResultTrue : kResultFalse;
}

void VSTGUIEditor::beginEdit(int32_t index)
{
    // The kit's control tag is used directly as the parameter id.
    if (controller)
        controller->beginEdit(static_cast<ParamID>(index));
}

void VSTGUIEditor::endEdit(int32_t index)
{
    if (controller)
        controller->endEdit(static_cast<ParamID>(index));
}

void VSTGUIEditor::onIdle()
{
    if (frame)
        frame->idle();
}

} // namespace Vst
} // namespace Steinberg
