/*
 * Implements a parameter's value limiting and text conversion, and a container that owns
 * parameters through counted pointers and finds them by index or tag. The vector keeps the order
 * in which parameters were added. The map from tag to vector index must stay in step with it;
 * addParameter updates both and removeAll clears both.
 */
#include "platform/vst3/parameter.hpp"

#include "platform/vst3/ustring.hpp"

#include <cmath>
#include <new>

namespace Steinberg {
namespace Vst {
namespace {

void copyText(String128 dst, const TChar* src)
{
    // Wraps dst as a 128-unit buffer for the copy.
    UString(dst, 128).assign(src);
}

} // namespace

Parameter::Parameter()
{
    // A default parameter is marked with kNoParamId instead of a real tag.
    info.id = kNoParamId;
}

Parameter::Parameter(const ParameterInfo& source) : info(source), valueNormalized(source.defaultNormalizedValue)
{
    // A host-facing text must be terminated inside its field.
    info.title[127] = info.shortTitle[127] = info.units[127] = 0;
}

Parameter::Parameter(const TChar* title, ParamID tag, const TChar* units, ParamValue defaultValueNormalized,
                     int32 stepCount, int32 flags, UnitID unitID, const TChar* shortTitle)
{
    copyText(info.title, title);
    copyText(info.units, units);
    copyText(info.shortTitle, shortTitle);
    info.id = tag;
    info.stepCount = stepCount;
    info.flags = flags;
    info.unitId = unitID;
    info.defaultNormalizedValue = defaultValueNormalized;
    // The current value starts at the default, like the ParameterInfo constructor.
    valueNormalized = defaultValueNormalized;
}

bool Parameter::setNormalized(ParamValue v)
{
    // NaN is refused before clamping, because every comparison with NaN is false and it would pass
    // through unchanged.
    if (std::isnan(v))
        return false;
    // The value is clamped: -0.2 becomes 0 and 1.7 becomes 1.
    v = v < 0. ? 0. : (v > 1. ? 1. : v);
    // A value that equals the current one, including one clamped onto it, reports no change.
    if (v == valueNormalized)
        return false;
    valueNormalized = v;
    return true;
}

void Parameter::toString(ParamValue normalized, String128 string) const
{
    if (!string)
        return;
    UString text(string, 128);
    // A step count of 1 means two states. Above 0.5 shows On and anything else shows Off, so 0.5
    // itself reads Off.
    if (info.stepCount == 1) {
        text.fromAscii(normalized > 0.5 ? "On" : "Off");
        return;
    }
    // Other parameters print the normalized number with the stored precision, which is 4 unless
    // changed.
    text.printFloat(normalized, precision);
}

bool Parameter::fromString(const TChar* string, ParamValue& normalized) const
{
    if (!string)
        return false;
    UString128 text(string, 127);
    double value = 0;
    if (!text.scanFloat(value) || std::isnan(value))
        return false;
    // The parsed number is clamped like setNormalized, so text "2.5" gives 1.
    normalized = value < 0. ? 0. : (value > 1. ? 1. : value);
    return true;
}

Parameter* ParameterContainer::addParameter(Parameter* p)
{
    if (!p)
        return nullptr;
    // p is adopted at once, so every early return releases it. A duplicate tag answers null, and
    // held's destructor drops the creation reference.
    IPtr<Parameter> held(p, false);
    try {
        const ParamID tag = p->getInfo().id;
        if (indexOfTag.count(tag) != 0)
            return nullptr;
        // Reserving before the map entry is made keeps the later push_back from allocating, so the
        // vector and map stay in step.
        params.reserve(params.size() + 1);
        // The new index is the current size: with 3 parameters already held, the new one gets
        // index 3.
        indexOfTag.emplace(tag, params.size());
        params.push_back(std::move(held));
        return p;
    } catch (const std::bad_alloc&) {
        // The tag was absent before, so erasing it removes only what this call may have added.
        // held then releases p.
        indexOfTag.erase(p->getInfo().id);
        return nullptr;
    }
}

Parameter* ParameterContainer::addParameter(const ParameterInfo& info)
{
    // A failed allocation gives null, which the next call answers with null.
    Parameter* p = new (std::nothrow) Parameter(info);
    return addParameter(p);
}

Parameter* ParameterContainer::addParameter(const TChar* title, const TChar* units, int32 stepCount,
                                            ParamValue defaultValueNormalized, int32 flags, int32 tag, UnitID unitID,
                                            const TChar* shortTitle)
{
    // A tag of -1 takes the index the parameter will occupy, so the fourth one added gets 3. If an
    // explicit tag 3 was used earlier, this add is refused.
    const ParamID id = tag == -1 ? static_cast<ParamID>(params.size()) : static_cast<ParamID>(tag);
    Parameter* p = new (std::nothrow)
        Parameter(title, id, units, defaultValueNormalized, stepCount, flags, unitID, shortTitle);
    return addParameter(p);
}

Parameter* ParameterContainer::getParameterByIndex(int32 index) const
{
    // Negative and past-the-end indexes both answer null.
    if (index < 0 || static_cast<size_t>(index) >= params.size())
        return nullptr;
    return params[static_cast<size_t>(index)].get();
}

Parameter* ParameterContainer::getParameter(ParamID tag) const
{
    const auto found = indexOfTag.find(tag);
    return found == indexOfTag.end() ? nullptr : params[found->second].get();
}

void ParameterContainer::removeAll()
{
    // Clearing the vector releases each held reference. A parameter outlives this only if another
    // holder keeps one.
    indexOfTag.clear();
    params.clear();
}

} // namespace Vst
} // namespace Steinberg
