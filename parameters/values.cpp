/*
 * Holds one parameter value each, as an integer (IntValue) or as a plain and a normalized double
 * (FloatValue). Every setter clamps to the scale's range before storing. Reads and writes go
 * through relaxed atomic_ref, so threads can share a value without a lock but get no ordering
 * between fields. State stores the raw integer or the normalized double, and addParameter
 * registers the value with the host's container.
 */
#include "parameters/values.hpp"

#include "parameters/scaledparameter.hpp"
#include "platform/vst3/ustring.hpp"

#include <cstdio>
#include <new>
#include <utility>

namespace Steinberg {

namespace {

// Fails the build where these atomic_ref types would need a lock.
static_assert(std::atomic_ref<uint32>::is_always_lock_free);
static_assert(std::atomic_ref<double>::is_always_lock_free);

// NaN goes to the lower end, like the scales.
double limit(double x, double low, double high)
{
    // Written as !(x >= low) so NaN lands on low.
    if (!(x >= low))
        return low;
    return x > high ? high : x;
}

} // namespace

// ---- IntValue

IntValue::IntValue(uint32 defaultValue, const Corvane::IntScale<double>& scale, std::string name, int32 flags)
    : scale(&scale),
      defaultNormalized(scale.inverseMap(defaultValue)),
      raw(defaultValue > scale.max ? scale.max : defaultValue),
      name(std::move(name)),
      flags(flags)
{
}

uint32 IntValue::load() const
{
    // atomic_ref needs a non-const reference, so the const method casts away const; raw itself is
    // not a const object.
    return std::atomic_ref<uint32>(const_cast<uint32&>(raw)).load(std::memory_order_relaxed);
}

void IntValue::store(uint32 value)
{
    std::atomic_ref<uint32>(raw).store(value, std::memory_order_relaxed);
}

double IntValue::getFloat() const { return static_cast<double>(load()); }

uint32 IntValue::getInt() const { return load(); }

double IntValue::getNormalized() const { return scale->inverseMap(load()); }

double IntValue::getDefaultNormalized() const { return defaultNormalized; }

// For example, with boolScale, 5 is stored as 1.
void IntValue::setFromInt(uint32 value) { store(value > scale->max ? scale->max : value); }

void IntValue::setFromFloat(double value)
{
    // Limited before the conversion: a negative, NaN or too large double has no uint32.
    store(static_cast<uint32>(limit(value, 0.0, static_cast<double>(scale->max))));
}

// For example, with boolScale 0.75 maps to 1 and 0.4 to 0.
void IntValue::setFromNormalized(double normalized) { store(scale->map(limit(normalized, 0.0, 1.0))); }

tresult IntValue::setState(IBStreamer& streamer)
{
    uint32 value;
    // On a failed read the stored value stays as it was.
    if (!streamer.readInt32u(value))
        return kResultFalse;
    setFromInt(value);
    return kResultOk;
}

tresult IntValue::getState(IBStreamer& streamer) const
{
    return streamer.writeInt32u(load()) ? kResultOk : kResultFalse;
}

tresult IntValue::addParameter(Vst::ParameterContainer& parameters)
{
    UString256 title;
    title.fromAscii(name.c_str());
    UString256 units;
    units.fromAscii(unit.c_str());
    // stepCount is scale->max, so the host sees max+1 discrete positions.
    const Vst::Parameter* p =
        parameters.addParameter(title, units, static_cast<int32>(scale->max), defaultNormalized, flags,
                                static_cast<int32>(id), Vst::kRootUnitId, nullptr);
    return p ? kResultOk : kResultFalse;
}

uint32 IntValue::getId() const { return id; }

void IntValue::setId(uint32 newId) { id = newId; }

// ---- FloatValue

template <class Scale>
FloatValue<Scale>::FloatValue(double defaultNormalized, const Scale& scale, std::string name, int32 flags)
    : defaultNormalized(defaultNormalized),
      raw(scale.map(defaultNormalized)),
      normalized(limit(defaultNormalized, 0.0, 1.0)),
      scale(&scale),
      name(std::move(name)),
      flags(flags)
{
}

template <class Scale>
double FloatValue<Scale>::load() const
{
    return std::atomic_ref<double>(const_cast<double&>(raw)).load(std::memory_order_relaxed);
}

template <class Scale>
void FloatValue<Scale>::store(double value)
{
    // Derives the normalized value from the plain one so the two fields agree; the two-argument
    // form is used when the normalized value is already known.
    store(value, scale->inverseMap(value));
}

template <class Scale>
void FloatValue<Scale>::store(double value, double normalizedValue)
{
    // Two separate stores: a reader between them can see the new plain value with the old
    // normalized one.
    std::atomic_ref<double>(raw).store(value, std::memory_order_relaxed);
    std::atomic_ref<double>(normalized).store(normalizedValue, std::memory_order_relaxed);
}

template <class Scale>
double FloatValue<Scale>::getFloat() const
{
    return load();
}

template <class Scale>
uint32 FloatValue<Scale>::getInt() const
{
    const double x = load();
    // NaN and negative give 0, large values saturate, and the rest truncate, e.g. 2.9 gives 2.
    if (!(x >= 0.0))
        return 0;
    if (x >= 4294967295.0)
        return 4294967295u;
    return static_cast<uint32>(x);
}

template <class Scale>
double FloatValue<Scale>::getNormalized() const
{
    return std::atomic_ref<double>(const_cast<double&>(normalized)).load(std::memory_order_relaxed);
}

template <class Scale>
double FloatValue<Scale>::getDefaultNormalized() const
{
    return defaultNormalized;
}

template <class Scale>
void FloatValue<Scale>::setFromInt(uint32 value)
{
    // For example, on the feed scale (-1..1) an input of 5 becomes 1.
    store(limit(static_cast<double>(value), scale->min, scale->max));
}

template <class Scale>
void FloatValue<Scale>::setFromFloat(double value)
{
    store(limit(value, scale->min, scale->max));
}

template <class Scale>
void FloatValue<Scale>::setFromNormalized(double normalized)
{
    // The outer limit because (max - min) + min need not round back to max.
    const double n = limit(normalized, 0.0, 1.0);
    store(limit(scale->map(n), scale->min, scale->max), n);
}

template <class Scale>
tresult FloatValue<Scale>::setState(IBStreamer& streamer)
{
    double normalized;
    // The stored number is normalized; setFromNormalized limits it, so NaN becomes the scale's
    // minimum.
    if (!streamer.readDouble(normalized))
        return kResultFalse;
    setFromNormalized(normalized);
    return kResultOk;
}

template <class Scale>
tresult FloatValue<Scale>::getState(IBStreamer& streamer) const
{
    // Saving the normalized value keeps the state independent of the scale's plain units.
    return streamer.writeDouble(getNormalized()) ? kResultOk : kResultFalse;
}

template <class Scale>
tresult FloatValue<Scale>::addParameter(Vst::ParameterContainer& parameters)
{
    UString256 title;
    title.fromAscii(name.c_str());
    UString256 units;
    units.fromAscii(unit.c_str());
    // stepCount 0 marks a continuous parameter; the scale is passed so the host's text and
    // conversions use the same curve as this value.
    auto* p = new (std::nothrow) Vst::ScaledParameter<Scale>(title, id, units, defaultNormalized, 0, flags,
                                                              Vst::kRootUnitId, nullptr, *scale);
    if (!p)
        return kResultFalse;
    return parameters.addParameter(p) ? kResultOk : kResultFalse;
}

template <class Scale>
uint32 FloatValue<Scale>::getId() const
{
    return id;
}

template <class Scale>
void FloatValue<Scale>::setId(uint32 newId)
{
    id = newId;
}

// The member templates are defined only in this file, so these two scales are the only ones
// FloatValue can be used with.
template class FloatValue<Corvane::LinearScale<double>>;
template class FloatValue<Corvane::LogScale<double>>;

} // namespace Steinberg
