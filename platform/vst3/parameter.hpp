// Host parameters: one parameter with its information and normalized value, and the
// container an edit controller lists to the host.
#pragma once

#include "platform/vst3/controllerinterfaces.hpp"
#include "platform/vst3/fobject.hpp"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Steinberg {
namespace Vst {

class Parameter : public FObject {
public:
    Parameter();
    explicit Parameter(const ParameterInfo& info);
    // Texts are read up to their terminator or a String128's length, whichever comes first.
    Parameter(const TChar* title, ParamID tag, const TChar* units = nullptr, ParamValue defaultValueNormalized = 0.,
              int32 stepCount = 0, int32 flags = ParameterInfo::kCanAutomate, UnitID unitID = kRootUnitId,
              const TChar* shortTitle = nullptr);
    ~Parameter() override = default;

    FClassID isA() const override { return getFClassID(); }
    bool isA(FClassID name) const override { return isTypeOf(name, false); }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override
    {
        return classIDsEqual(name, getFClassID()) || (askBaseClass && FObject::isTypeOf(name, true));
    }
    static FClassID getFClassID() { return "Parameter"; }

    // Writes at most a String128, terminated.
    virtual void toString(ParamValue valueNormalized, String128 string) const;
    // Reads string up to its terminator, at most 127 units of it; false without a number.
    virtual bool fromString(const TChar* string, ParamValue& valueNormalized) const;
    virtual ParamValue toPlain(ParamValue valueNormalized) const { return valueNormalized; }
    virtual ParamValue toNormalized(ParamValue plainValue) const { return plainValue; }

    virtual const ParameterInfo& getInfo() const { return info; }
    virtual ParameterInfo& getInfo() { return info; }
    virtual void setUnitID(UnitID id) { info.unitId = id; }
    virtual UnitID getUnitID() const { return info.unitId; }

    virtual ParamValue getNormalized() const { return valueNormalized; }
    // Limits to 0..1 and answers whether the value changed; NaN is refused.
    virtual bool setNormalized(ParamValue v);

    virtual int32 getPrecision() const { return precision; }
    virtual void setPrecision(int32 value) { precision = value; }

protected:
    ParameterInfo info{};
    ParamValue valueNormalized = 0.;
    int32 precision = 4;
};

class ParameterContainer {
public:
    ParameterContainer() = default;
    ~ParameterContainer() { removeAll(); }
    ParameterContainer(const ParameterContainer&) = delete;
    ParameterContainer& operator=(const ParameterContainer&) = delete;

    void init(int32 initialSize = 10, int32 /*resizeDelta*/ = 100) { params.reserve(static_cast<size_t>(initialSize)); }

    // Takes over the creation reference of p. Answers p, or null (and releases p) when p
    // is null, its tag is already taken or memory runs out.
    Parameter* addParameter(Parameter* p);
    Parameter* addParameter(const ParameterInfo& info);
    // A tag of -1 gives the parameter its index as tag.
    Parameter* addParameter(const TChar* title, const TChar* units = nullptr, int32 stepCount = 0,
                            ParamValue defaultValueNormalized = 0., int32 flags = ParameterInfo::kCanAutomate,
                            int32 tag = -1, UnitID unitID = kRootUnitId, const TChar* shortTitle = nullptr);

    int32 getParameterCount() const { return static_cast<int32>(params.size()); }
    Parameter* getParameterByIndex(int32 index) const;
    Parameter* getParameter(ParamID tag) const;
    void removeAll();

private:
    std::vector<IPtr<Parameter>> params;
    std::unordered_map<ParamID, size_t> indexOfTag;
};

} // namespace Vst
} // namespace Steinberg
