#include "dsp/dspinterface.hpp"

#include <unistd.h>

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

bool DSPInterface::fitsInPhysicalMemory(double bytes)
{
    if (!(bytes >= 0.0))
        return false;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Unknown size: the allocation itself decides.
    if (pages <= 0 || pageSize <= 0)
        return true;
    return bytes <= double(pages) * double(pageSize);
}
