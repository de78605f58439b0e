// One parameter's current value with its key, scale, default, host flags and id.
#pragma once

#include "parameters/scales.hpp"
#include "platform/vst3/parameter.hpp"
#include "platform/vst3/stream.hpp"

#include <atomic>
#include <string>

namespace Steinberg {

// The current number is written by the host's main thread (state) and by the audio
// thread (automation) and read by both; every access to it is a whole, relaxed atomic
// load or store, so readers never see a torn or out-of-range number. The other fields
// are fixed once the table is built.
class ValueInterface {
public:
    virtual ~ValueInterface() = default;

    virtual double getFloat() const = 0;
    virtual uint32 getInt() const = 0;
    virtual double getNormalized() const = 0;
    virtual double getDefaultNormalized() const = 0;
    virtual void setFromInt(uint32 value) = 0;
    virtual void setFromFloat(double value) = 0;
    virtual void setFromNormalized(double normalized) = 0;
    virtual tresult setState(IBStreamer& streamer) = 0;
    virtual tresult getState(IBStreamer& streamer) const = 0;
    // Registers this value as one host parameter (key as title, id as tag); kResultFalse
    // when the container hands no parameter back.
    virtual tresult addParameter(Vst::ParameterContainer& parameters) = 0;

    virtual uint32 getId() const = 0;
    virtual void setId(uint32 id) = 0;

    // Where a float value keeps its plain value, for readers that take many values a
    // block and read it as getFloat does, relaxed and atomic; null for other values.
    virtual const double* plainStorage() const { return nullptr; }
};

class IntValue : public ValueInterface {
public:
    IntValue(uint32 defaultValue, const Corvane::IntScale<double>& scale, std::string name, int32 flags);
    IntValue(const IntValue&) = delete;
    IntValue& operator=(const IntValue&) = delete;

    double getFloat() const override;
    uint32 getInt() const override;
    double getNormalized() const override;
    double getDefaultNormalized() const override;
    void setFromInt(uint32 value) override;
    void setFromFloat(double value) override;
    void setFromNormalized(double normalized) override;
    tresult setState(IBStreamer& streamer) override;
    tresult getState(IBStreamer& streamer) const override;
    tresult addParameter(Vst::ParameterContainer& parameters) override;
    uint32 getId() const override;
    void setId(uint32 id) override;

    const Corvane::IntScale<double>* scale;
    double defaultNormalized;

private:
    // Only through load() and store(); kept in 0..scale->max.
    alignas(std::atomic_ref<uint32>::required_alignment) uint32 raw;

    uint32 load() const;
    void store(uint32 value);

public:
    std::string name;
    std::string unit;
    int32 flags;
    uint32 id = 0;
};

template <class Scale>
class FloatValue : public ValueInterface {
public:
    FloatValue(double defaultNormalized, const Scale& scale, std::string name, int32 flags);
    FloatValue(const FloatValue&) = delete;
    FloatValue& operator=(const FloatValue&) = delete;

    double getFloat() const override;
    uint32 getInt() const override;
    double getNormalized() const override;
    double getDefaultNormalized() const override;
    void setFromInt(uint32 value) override;
    void setFromFloat(double value) override;
    void setFromNormalized(double normalized) override;
    tresult setState(IBStreamer& streamer) override;
    tresult getState(IBStreamer& streamer) const override;
    tresult addParameter(Vst::ParameterContainer& parameters) override;
    uint32 getId() const override;
    void setId(uint32 id) override;
    const double* plainStorage() const override { return &raw; }

    double defaultNormalized;

private:
    // Only through load() and store(); kept in scale->min..scale->max, never NaN.
    alignas(std::atomic_ref<double>::required_alignment) double raw;
    // The normalized number raw was set from. Converting raw back through a log scale
    // can move it by an ulp, so a state would change a little on every save and load;
    // keeping what was given makes a saved state read back and save again byte for byte.
    alignas(std::atomic_ref<double>::required_alignment) double normalized;

    double load() const;
    void store(double value);
    void store(double value, double normalizedValue);

public:
    const Scale* scale;
    std::string name;
    std::string unit;
    int32 flags;
    uint32 id = 0;
};

extern template class FloatValue<Corvane::LinearScale<double>>;
extern template class FloatValue<Corvane::LogScale<double>>;

} // namespace Steinberg
