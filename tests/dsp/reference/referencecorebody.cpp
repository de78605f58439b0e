// The reference engine's one definition. Not compiled on its own: each build's translation unit
// includes the table's headers, sets its instruction set with a target pragma, names
// its class and tag in REFERENCECORE and REFERENCECORE_BUILD and then includes this file.
//
// Keep std:: templates and other shared inline code out of here: whatever is
// instantiated in this file is compiled with the build's instruction set, and the
// linker keeps a single copy of such code for the whole module. The block templates
// are safe: they are instantiated on the build's own tag.
#include "tests/dsp/reference/referencecore.hpp"

#include <cmath>

#ifndef REFERENCECORE
#error "REFERENCECORE and REFERENCECORE_BUILD name the build's class and tag"
#endif

namespace {

using Build = REFERENCECORE_BUILD;
using namespace Reference;

// Parameter ids, as offsets of the blocks the walk reads.
constexpr int idTime = 0;
constexpr int idInnerFeed = 256;
constexpr int idD1Feed = 512;
constexpr int idD2Feed = 768;
constexpr int idD3Feed = 832;
constexpr int idD4Feed = 848;
constexpr int idMultiply = 852;    // + group
constexpr int idOffsetRange = 858; // + group
constexpr int idModulation = 864;  // + group
constexpr int idSeed = 870;
constexpr int idStereoCross = 871;
constexpr int idStereoSpread = 872;
constexpr int idDry = 873;
constexpr int idWet = 874;
constexpr int idSmoothness = 875;
constexpr int groupCount = 6;

void assign(OnePoleSmoother<Build>& smoother, float x, bool targets)
{
    if (targets)
        smoother.setTarget(x);
    else
        smoother.reset(x);
}

// The float factor widened, times the double plain value, rounded once.
// Inlined even unoptimised: an out-of-line copy would carry the build's instructions
// outside the build's own functions.
BRIMLARK_DSP_INLINE float scaled(float factor, double plain)
{
    return float(double(factor) * plain);
}

} // namespace

REFERENCECORE::REFERENCECORE() = default;

REFERENCECORE::~REFERENCECORE() = default;

void REFERENCECORE::deriveGroupSeeds()
{
    MinimalStandardGenerator<Build> master;
    master.seed(readInt(idSeed));
    uint64_t* const seeds[groupCount]
        = {&seedTime, &seedInnerFeed, &seedD1Feed, &seedD2Feed, &seedD3Feed, &seedD4Feed};
    // A uniform integer in 0..2^32 - 1 from a generator of 2147483646 values: the high
    // part (0, 1 or 2) from one draw, the low part from the next.
    for (uint64_t* groupSeed : seeds) {
        for (;;) {
            uint64_t h = master.next() - 1;
            while (h > 2147483642u)
                h = master.next() - 1;
            const uint64_t t = h / 715827881u * 2147483646u;
            const uint64_t r = t + (master.next() - 1);
            if (r > 4294967295u || r < t)
                continue;
            *groupSeed = r;
            break;
        }
    }
}

void REFERENCECORE::reseedGroup(int group)
{
    switch (group) {
    case 0: rngTime.seed(seedTime); break;
    case 1: rngInnerFeed.seed(seedInnerFeed); break;
    case 2: rngD1Feed.seed(seedD1Feed); break;
    case 3: rngD2Feed.seed(seedD2Feed); break;
    case 4: rngD3Feed.seed(seedD3Feed); break;
    case 5: rngD4Feed.seed(seedD4Feed); break;
    default: break;
    }
}

void REFERENCECORE::drawFactors(MinimalStandardGenerator<Build>& generator, float mult, float range,
                          float twoRange, float& left, float& right)
{
    const uint64_t x = generator.next();
    float c = float(x - 1) * 0x1p-31f;
    if (c >= 1.0f)
        c = ::nextafterf(1.0f, 0.0f);
    const float u = mulAdd<Build>(c, twoRange, -range);
    if (u < 0.0f) {
        left = (1.0f + u) * mult;
        right = mult;
    } else {
        left = mult;
        right = (1.0f - u) * mult;
    }
}

void REFERENCECORE::assignMembers(bool targets)
{
    float mult[groupCount];
    float range[groupCount];
    float twoRange[groupCount];
    for (int g = 0; g < groupCount; ++g) {
        mult[g] = float(readFloat(idMultiply + g));
        range[g] = float(readFloat(idOffsetRange + g));
        twoRange[g] = range[g] + range[g];
    }

    auto& left = lattice[0];
    auto& right = lattice[1];
    float l, r;
    for (int i4 = 0; i4 < 4; ++i4) {
        for (int i3 = 0; i3 < 4; ++i3) {
            for (int i2 = 0; i2 < 4; ++i2) {
                auto& left1 = left.sub[i4].sub[i3].sub[i2];
                auto& right1 = right.sub[i4].sub[i3].sub[i2];
                for (int i1 = 0; i1 < 4; ++i1) {
                    const int e = 64 * i4 + 16 * i3 + 4 * i2 + i1;
                    float lt, rt, li, ri, ld, rd;
                    drawFactors(rngTime, mult[0], range[0], twoRange[0], lt, rt);
                    drawFactors(rngInnerFeed, mult[1], range[1], twoRange[1], li, ri);
                    drawFactors(rngD1Feed, mult[2], range[2], twoRange[2], ld, rd);
                    const double time = readFloat(idTime + e);
                    const double innerFeed = readFloat(idInnerFeed + e);
                    const double d1Feed = readFloat(idD1Feed + e);
                    assign(left1.time[i1], scaled(lt, time), targets);
                    assign(left1.innerFeed[i1], scaled(li, innerFeed), targets);
                    assign(left1.outerFeed[i1], scaled(ld, d1Feed), targets);
                    assign(right1.time[i1], scaled(rt, time), targets);
                    assign(right1.innerFeed[i1], scaled(ri, innerFeed), targets);
                    assign(right1.outerFeed[i1], scaled(rd, d1Feed), targets);
                }
                drawFactors(rngD2Feed, mult[3], range[3], twoRange[3], l, r);
                const double d2Feed = readFloat(idD2Feed + 16 * i4 + 4 * i3 + i2);
                assign(left.sub[i4].sub[i3].outerFeed[i2], scaled(l, d2Feed), targets);
                assign(right.sub[i4].sub[i3].outerFeed[i2], scaled(r, d2Feed), targets);
            }
            drawFactors(rngD3Feed, mult[4], range[4], twoRange[4], l, r);
            const double d3Feed = readFloat(idD3Feed + 4 * i4 + i3);
            assign(left.sub[i4].outerFeed[i3], scaled(l, d3Feed), targets);
            assign(right.sub[i4].outerFeed[i3], scaled(r, d3Feed), targets);
        }
        drawFactors(rngD4Feed, mult[5], range[5], twoRange[5], l, r);
        const double d4Feed = readFloat(idD4Feed + i4);
        assign(left.outerFeed[i4], scaled(l, d4Feed), targets);
        assign(right.outerFeed[i4], scaled(r, d4Feed), targets);
    }

    assign(crossGain, float(readFloat(idStereoCross)), targets);
    assign(spreadGain, float(readFloat(idStereoSpread)), targets);
    assign(dryGain, float(readFloat(idDry)), targets);
    assign(wetGain, float(readFloat(idWet)), targets);
}

void REFERENCECORE::setup(double rate)
{
    sampleRate = float(rate);
    smoothing.setSampleRate(float(rate));
    smoothing.setTime(0.2f);
    const float maxSeconds = float(maxDelaySeconds());

    // All 512 lines together are weighed before the first is asked for, the lines held
    // counting as free: each goes before its successor is asked for.
    const float slots = __builtin_truncf(maxSeconds * (sampleRate + sampleRate)) + 1.0f;
    const double lineBytes = double(slots < 4.0f ? 4.0f : slots) * sizeof(float);
    double heldBytes = 0.0;
    for (auto& l4 : lattice)
        for (auto& l3 : l4.sub)
            for (auto& l2 : l3.sub)
                for (auto& l1 : l2.sub)
                    for (auto& section : l1.allpass)
                        heldBytes += double(section.delay.size) * sizeof(float);
    bool complete = fitsInUsableMemory(2.0 * 256.0 * lineBytes, heldBytes);
    for (auto& l4 : lattice)
        for (auto& l3 : l4.sub)
            for (auto& l2 : l3.sub)
                for (auto& l1 : l2.sub)
                    for (auto& section : l1.allpass)
                        if (complete)
                            complete = section.delay.setup(sampleRate, maxSeconds);
    if (!complete) {
        // Without every line the engine is unusable: give all the memory back.
        for (auto& l4 : lattice)
            for (auto& l3 : l4.sub)
                for (auto& l2 : l3.sub)
                    for (auto& l1 : l2.sub)
                        for (auto& section : l1.allpass)
                            section.delay.release();
    }
    ready = complete;
    // reset keeps the last output, which would carry a fault into the new setup.
    lastOut[0] = 0.0f;
    lastOut[1] = 0.0f;
    reset();
}

void REFERENCECORE::restart()
{
    smoothing.setTime(0.2f);
    lastOut[0] = 0.0f;
    lastOut[1] = 0.0f;
    reset();
}

void REFERENCECORE::reset()
{
    deriveGroupSeeds();
    for (int g = 0; g < groupCount; ++g)
        reseedGroup(g);
    for (auto& tree : lattice)
        tree.reset();
    assignMembers(false);
}

void REFERENCECORE::startup()
{
    deriveGroupSeeds();
    for (int g = 0; g < groupCount; ++g)
        reseedGroup(g);
}

void REFERENCECORE::setParameters(float /*tempo*/)
{
    smoothing.setTime(float(readFloat(idSmoothness)));
    deriveGroupSeeds();
    for (int g = 0; g < groupCount; ++g)
        if (readInt(idModulation + g) == 0)
            reseedGroup(g);
    assignMembers(true);
}

void REFERENCECORE::process(size_t length, const float* in0, const float* in1, float* out0, float* out1)
{
    if (!ready) {
        for (size_t n = 0; n < length; ++n) {
            out0[n] = 0.0f;
            out1[n] = 0.0f;
        }
        return;
    }
    const float coefficient = smoothing.coefficient;
    for (size_t n = 0; n < length; ++n) {
        // Both inputs are read before either output is written: in place is allowed.
        const float x0 = in0[n];
        const float x1 = in1[n];

        const float cross = crossGain.process(coefficient);
        const float l = lattice[0].process(mulAdd<Build>(cross, lastOut[1], x0), coefficient, sampleRate);
        const float r = lattice[1].process(mulAdd<Build>(cross, l, x1), coefficient, sampleRate);

        const float sp = spreadGain.process(coefficient);
        const float mid = l + r;
        const float side = l - r;
        lastOut[0] = mulAdd<Build>(-(mid - side), sp, mid);
        lastOut[1] = mulAdd<Build>(-(mid + side), sp, mid);

        // The dry product is rounded on its own; the wet product fuses with the sum.
        const float d = dryGain.process(coefficient);
        const float w = wetGain.process(coefficient);
        out0[n] = mulAdd<Build>(w, lastOut[0], d * x0);
        out1[n] = mulAdd<Build>(w, lastOut[1], d * x1);
    }
}
