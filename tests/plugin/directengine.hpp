// The engine build the module picks on this chip, driven directly as a processor should
// drive it for each block: what the module's output must equal bit for bit.
#pragma once

#include "parameters/stateformat.hpp"
#include "plugin/enginechoice.hpp"
#include "plugin/instructionset.hpp"
#include "tests/host/testhost.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace ModuleTesting {

class DirectEngine {
public:
    explicit DirectEngine(double sampleRate, size_t maxBlock)
        : engine(Steinberg::Synth::createEngine(Steinberg::Synth::instructionSetLevel())), left(maxBlock),
          right(maxBlock), rate(sampleRate)
    {
        activate();
    }

    void activate()
    {
        engine->setup(rate);
        ASSERT_TRUE(engine->isReady());
    }
    void deactivate()
    {
        engine->reset();
        lastState = 0;
    }

    void load(const std::vector<TestHost::uint8>& state)
    {
        TestHost::MemoryStream stream(state.data(), state.size());
        ASSERT_EQ(ParameterStateFormat::readState(engine->param, &stream), TestHost::kResultOk);
    }

    // One block as the host hands it over. True when the engine's own output was not
    // finite: then the block is silent and the engine starts again.
    bool block(const TestHost::StereoBlock& b)
    {
        using namespace TestHost;
        if (IParameterChanges* changes = b.data.inputParameterChanges) {
            for (int32 i = 0; i < changes->getParameterCount(); ++i) {
                IParamValueQueue* queue = changes->getParameterData(i);
                int32 offset = 0;
                ParamValue value = 0;
                if (queue && queue->getPointCount() > 0 &&
                    queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk &&
                    queue->getParameterId() < 877)
                    engine->param.value[queue->getParameterId()]->setFromNormalized(value);
            }
        }
        if (const ProcessContext* context = b.data.processContext) {
            if (!(lastState & ProcessContext::kPlaying) && (context->state & ProcessContext::kPlaying))
                engine->startup();
            lastState = context->state;
        }
        engine->setParameters(120.0f);
        const size_t length = size_t(b.data.numSamples);
        const float* in0 = b.data.inputs[0].channelBuffers32[0];
        const float* in1 = b.data.inputs[0].channelBuffers32[1];
        if (engine->param.value[876]->getInt() != 0) {
            std::memcpy(left.data(), in0, length * sizeof(float));
            std::memcpy(right.data(), in1, length * sizeof(float));
            return false;
        }
        engine->process(length, in0, in1, left.data(), right.data());
        for (size_t i = 0; i < length; ++i) {
            if (!std::isfinite(left[i]) || !std::isfinite(right[i])) {
                std::fill(left.begin(), left.end(), 0.0f);
                std::fill(right.begin(), right.end(), 0.0f);
                engine->restart();
                return true;
            }
        }
        return false;
    }

    // Whether the module's output of the same block is what the engine gave.
    bool sameOutput(const TestHost::StereoBlock& b) const
    {
        const size_t bytes = size_t(b.data.numSamples) * sizeof(float);
        return std::memcmp(b.data.outputs[0].channelBuffers32[0], left.data(), bytes) == 0 &&
               std::memcmp(b.data.outputs[0].channelBuffers32[1], right.data(), bytes) == 0;
    }

    std::unique_ptr<DSPInterface> engine;
    std::vector<float> left, right;
    TestHost::uint64 lastState = 0;

private:
    double rate;
};

inline bool allFinite(const TestHost::StereoBlock& b)
{
    for (TestHost::int32 i = 0; i < b.data.numSamples; ++i)
        if (!std::isfinite(b.data.outputs[0].channelBuffers32[0][i]) ||
            !std::isfinite(b.data.outputs[0].channelBuffers32[1][i]))
            return false;
    return true;
}

} // namespace ModuleTesting
