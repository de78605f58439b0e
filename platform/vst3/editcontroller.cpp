/*
 * Implements the controller's parameter queries and the forwarding of edits to the host. Each
 * query looks the parameter up by id through getParameterObject and runs its conversion inside
 * guarded, so an exception becomes a fallback value instead of reaching the host. Edits go to
 * whatever component handler the host set last. State, views, help and the about box answer as
 * unavailable. terminate empties the parameter list and drops both handler references before
 * ComponentBase releases the context and the peer.
 */
#include "platform/vst3/editcontroller.hpp"
#include "platform/guarded.hpp"

#include "platform/vst3/ustring.hpp"

#include <cstdio>
#include <exception>

namespace Steinberg {
namespace Vst {
namespace {

// A parameter's conversions may be overridden anywhere; nothing they throw reaches the host.
using Brimlark::guarded;

} // namespace

tresult EditController::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (answerInterface<IEditController>(this, iid, obj) || answerInterface<IEditController2>(this, iid, obj))
        return kResultOk;
    return ComponentBase::queryInterface(iid, obj);
}

tresult EditController::terminate()
{
    parameters.removeAll();
    componentHandler.reset();
    componentHandler2.reset();
    return ComponentBase::terminate();
}

tresult EditController::setComponentState(IBStream* /*state*/)
{
    return kNotImplemented;
}

tresult EditController::setState(IBStream* /*state*/)
{
    return kNotImplemented;
}

tresult EditController::getState(IBStream* /*state*/)
{
    return kNotImplemented;
}

int32 EditController::getParameterCount()
{
    return parameters.getParameterCount();
}

tresult EditController::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    // The index lookup runs outside guarded, so a miss gives kResultFalse, while a throwing
    // getInfo gives kInternalError.
    Parameter* p = parameters.getParameterByIndex(paramIndex);
    if (!p)
        return kResultFalse;
    return guarded("getParameterInfo", tresult(kInternalError), [&] {
        info = p->getInfo();
        return tresult(kResultTrue);
    });
}

tresult EditController::getParamStringByValue(ParamID tag, ParamValue valueNormalized, String128 string)
{
    if (!string)
        return kInvalidArgument;
    return guarded("getParamStringByValue", tresult(kInternalError), [&] {
        Parameter* p = getParameterObject(tag);
        if (!p)
            return tresult(kResultFalse);
        // The host's field is a String128; a conversion that writes less still leaves it terminated.
        string[0] = 0;
        p->toString(valueNormalized, string);
        // Writing index 127 also cuts text that is too long to 127 characters plus the terminator.
        string[127] = 0;
        return tresult(kResultTrue);
    });
}

tresult EditController::getParamValueByString(ParamID tag, TChar* string, ParamValue& valueNormalized)
{
    if (!string)
        return kInvalidArgument;
    return guarded("getParamValueByString", tresult(kInternalError), [&] {
        Parameter* p = getParameterObject(tag);
        if (!p)
            return tresult(kResultFalse);
        // A false from fromString becomes kResultFalse; an exception becomes kInternalError.
        return p->fromString(string, valueNormalized) ? tresult(kResultTrue) : tresult(kResultFalse);
    });
}

ParamValue EditController::normalizedParamToPlain(ParamID tag, ParamValue valueNormalized)
{
    // The fallback is the input itself, so an unknown id or a throwing conversion returns the
    // value unchanged; for example, 0.25 stays 0.25.
    return guarded("normalizedParamToPlain", valueNormalized, [&] {
        Parameter* p = getParameterObject(tag);
        return p ? p->toPlain(valueNormalized) : valueNormalized;
    });
}

ParamValue EditController::plainParamToNormalized(ParamID tag, ParamValue plainValue)
{
    return guarded("plainParamToNormalized", plainValue, [&] {
        Parameter* p = getParameterObject(tag);
        return p ? p->toNormalized(plainValue) : plainValue;
    });
}

ParamValue EditController::getParamNormalized(ParamID tag)
{
    // An unknown id and a failed read both come back as 0.
    return guarded("getParamNormalized", ParamValue(0.), [&] {
        Parameter* p = getParameterObject(tag);
        return p ? p->getNormalized() : 0.;
    });
}

tresult EditController::setParamNormalized(ParamID tag, ParamValue value)
{
    return guarded("setParamNormalized", tresult(kInternalError), [&] {
        Parameter* p = getParameterObject(tag);
        if (!p)
            return tresult(kResultFalse);
        p->setNormalized(value);
        return tresult(kResultTrue);
    });
}

tresult EditController::setComponentHandler(IComponentHandler* handler)
{
    // Setting the handler already held changes nothing.
    if (handler == componentHandler.get())
        return kResultTrue;
    componentHandler = handler;
    // The second interface is queried from the same object and stays empty when the handler lacks
    // it; startGroupEdit then answers kNotImplemented.
    componentHandler2 = FUnknownPtr<IComponentHandler2>(handler);
    return kResultTrue;
}

IPlugView* EditController::createView(FIDString /*name*/)
{
    return nullptr;
}

tresult EditController::setKnobMode(KnobMode mode)
{
    // Only modes from kCircularMode to kLinearMode are taken. The value is a static member, so one
    // setting applies to every EditController in the process.
    if (mode < kCircularMode || mode > kLinearMode)
        return kResultFalse;
    hostKnobMode = mode;
    return kResultTrue;
}

tresult EditController::openHelp(TBool /*onlyCheck*/)
{
    return kResultFalse;
}

tresult EditController::openAboutBox(TBool /*onlyCheck*/)
{
    return kResultFalse;
}

tresult EditController::beginEdit(ParamID tag)
{
    // A handler is present only between setComponentHandler and terminate; outside that window,
    // edits do not reach the host.
    return componentHandler ? componentHandler->beginEdit(tag) : kResultFalse;
}

tresult EditController::performEdit(ParamID tag, ParamValue valueNormalized)
{
    return componentHandler ? componentHandler->performEdit(tag, valueNormalized) : kResultFalse;
}

tresult EditController::endEdit(ParamID tag)
{
    return componentHandler ? componentHandler->endEdit(tag) : kResultFalse;
}

tresult EditController::startGroupEdit()
{
    return componentHandler2 ? componentHandler2->startGroupEdit() : kNotImplemented;
}

tresult EditController::finishGroupEdit()
{
    return componentHandler2 ? componentHandler2->finishGroupEdit() : kNotImplemented;
}

} // namespace Vst
} // namespace Steinberg
