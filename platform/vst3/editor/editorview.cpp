/*
 * Implements the base view's IPlugView bookkeeping and EditorView's link to its controller.
 * attached and removed record or clear the host's window and then call the attachedToParent and
 * removedFromParent hooks. EditorView turns these hooks into editorAttached and editorRemoved
 * calls on its controller. Size and frame calls only store what the host passes.
 */
#include "platform/vst3/editor/editorview.hpp"

#include <cstdio>

namespace Steinberg {

CPluginView::CPluginView(const ViewRect* size)
{
    if (size)
        rect = *size;
}

tresult CPluginView::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (answerInterface<IPlugView>(this, iid, obj))
        return kResultOk;
    return FObject::queryInterface(iid, obj);
}

tresult CPluginView::isPlatformTypeSupported(FIDString /*type*/)
{
    // Accepts no window type; a subclass that can embed overrides this.
    return kResultFalse;
}

tresult CPluginView::attached(void* parent, FIDString /*type*/)
{
    // The window is stored before the hook runs, so isAttached is already true inside it.
    systemWindow = parent;
    attachedToParent();
    return kResultOk;
}

tresult CPluginView::removed()
{
    systemWindow = nullptr;
    removedFromParent();
    return kResultOk;
}

tresult CPluginView::getSize(ViewRect* size)
{
    if (!size)
        return kInvalidArgument;
    *size = rect;
    return kResultTrue;
}

tresult CPluginView::onSize(ViewRect* newSize)
{
    if (!newSize)
        return kInvalidArgument;
    rect = *newSize;
    return kResultTrue;
}

tresult CPluginView::setFrame(IPlugFrame* frame)
{
    plugFrame = frame;
    return kResultTrue;
}

namespace Vst {

EditorView::EditorView(EditController* controller_, const ViewRect* size) : CPluginView(size), controller(controller_)
{
}

EditorView::~EditorView()
{
    if (!controller)
        return;
    // An exception must not leave a destructor, so a throwing hook is reported on stderr and
    // swallowed.
    try {
        controller->editorDestroyed(this);
    } catch (...) {
        std::fputs("Brimlark: the controller failed to forget a closed editor\n", stderr);
    }
}

void EditorView::attachedToParent()
{
    if (controller)
        controller->editorAttached(this);
}

void EditorView::removedFromParent()
{
    if (controller)
        controller->editorRemoved(this);
}

} // namespace Vst
} // namespace Steinberg
