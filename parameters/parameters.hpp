// The whole parameter set: 877 values indexed by ParameterID, built with every default.
#pragma once

#include "parameters/parameterid.hpp"
#include "parameters/values.hpp"

#include <memory>
#include <vector>

// What an editor needs from a table: the defaults of its controls.
class ParameterInterface {
public:
    virtual ~ParameterInterface() = default;
    // 0.0 for an id outside the table.
    virtual double getDefaultNormalized(Steinberg::int32 id) const = 0;
};

namespace Steinberg::Synth {

// The host's parameter flags (ParameterInfo::kCanAutomate and kIsBypass) that the
// table hands out.
inline constexpr int32 canAutomateFlag = 0x1;
inline constexpr int32 isBypassFlag = 0x10000;

class GlobalParameter : public ParameterInterface {
public:
    // Allocates every value; throws std::bad_alloc with nothing left behind.
    GlobalParameter();
    GlobalParameter(const GlobalParameter&) = delete;
    GlobalParameter& operator=(const GlobalParameter&) = delete;

    double getDefaultNormalized(int32 id) const override;

    // parameterCount entries, entry i with id i; never resized or null.
    std::vector<std::unique_ptr<ValueInterface>> value;
};

// For callers that must not throw (anything the host calls): a fresh table, or null
// after a message on standard error when memory runs out.
std::unique_ptr<GlobalParameter> tryMakeGlobalParameter() noexcept;

} // namespace Steinberg::Synth
