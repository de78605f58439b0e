#include "dsp/dspinterface.hpp"

DSPInterface::DSPInterface() = default;

DSPInterface::~DSPInterface() = default;

double DSPInterface::readFloat(int id) const
{
    return param.value[size_t(id)]->getFloat();
}

uint32_t DSPInterface::readInt(int id) const
{
    return param.value[size_t(id)]->getInt();
}

double DSPInterface::maxDelaySeconds()
{
    return Scales::time.max;
}
