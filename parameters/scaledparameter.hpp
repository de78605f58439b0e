// A host parameter that shows, parses and converts plain values through a value's scale.
#pragma once

#include "platform/vst3/parameter.hpp"
#include "platform/vst3/ustring.hpp"

#include <cmath>

namespace Steinberg::Vst {

template <class Scale>
class ScaledParameter : public Parameter {
public:
    ScaledParameter(const TChar* title, ParamID tag, const TChar* units, ParamValue defaultValueNormalized,
                    int32 stepCount, int32 flags, UnitID unitID, const TChar* shortTitle, const Scale& scale)
        : Parameter(title, tag, units, defaultValueNormalized, stepCount, flags, unitID, shortTitle), scale(&scale)
    {
        // Every digit a double holds, so a host that saves the text loses nothing.
        precision = 16;
    }
    ~ScaledParameter() override = default;

    FClassID isA() const override { return getFClassID(); }
    bool isA(FClassID name) const override { return isTypeOf(name, false); }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override
    {
        return classIDsEqual(name, getFClassID()) || (askBaseClass && Parameter::isTypeOf(name, true));
    }
    static FClassID getFClassID() { return "ScaledParameter"; }

    void toString(ParamValue valueNormalized, String128 string) const override
    {
        if (!string)
            return;
        UString128 text;
        text.printFloat(toPlain(valueNormalized), precision);
        text.copyTo(string, 128);
    }

    // "nan" scans as a number but names no value, so it is refused like any other non-number.
    bool fromString(const TChar* string, ParamValue& valueNormalized) const override
    {
        if (!string)
            return false;
        const UString128 text(string, 127);
        double plain = 0;
        if (!text.scanFloat(plain) || std::isnan(plain))
            return false;
        valueNormalized = toNormalized(plain);
        return true;
    }

    ParamValue toPlain(ParamValue valueNormalized) const override { return scale->map(valueNormalized); }
    ParamValue toNormalized(ParamValue plainValue) const override { return scale->inverseMap(plainValue); }

    // The shared scale constant of the value this was made for; never null, not owned.
    const Scale* scale;
};

} // namespace Steinberg::Vst
