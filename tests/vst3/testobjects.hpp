// Small plug-in classes on the layer's bases, counting their destructions.
#pragma once

#include "platform/vst3/audioeffect.hpp"
#include "platform/vst3/editcontroller.hpp"
#include "platform/vst3/ustring.hpp"

#include <stdexcept>

namespace testobjects {

// Incremented by the destructors below. As inline variables, each counter is one object across
// every file of a program that includes this header.
inline int effectsDeleted = 0;
inline int controllersDeleted = 0;

// Class ids for the two test classes. Effect names controllerClass as its controller, which ties
// the pair together.
inline constexpr Steinberg::FUID effectClass{0x11111111, 0x22222222, 0x33333333, 0x44444444};
inline constexpr Steinberg::FUID controllerClass{0x55555555, 0x66666666, 0x77777777, 0x88888888};

class Effect : public Steinberg::Vst::AudioEffect {
public:
    Effect() { setControllerClass(testobjects::controllerClass); }
    ~Effect() override { ++effectsDeleted; }

    // Adds the stereo input and output buses only after the base initialize succeeded, so a failed
    // initialize leaves no buses.
    Steinberg::tresult initialize(Steinberg::FUnknown* context) override
    {
        const Steinberg::tresult result = AudioEffect::initialize(context);
        if (result == Steinberg::kResultOk) {
            addAudioInput(u"StereoInput", Steinberg::Vst::SpeakerArr::kStereo);
            addAudioOutput(u"StereoOutput", Steinberg::Vst::SpeakerArr::kStereo, Steinberg::Vst::kMain, 0);
        }
        return result;
    }

    // Read-only access to the base's processSetup, so tests can inspect what the processor stored.
    const Steinberg::Vst::ProcessSetup& setup() const { return processSetup; }

    // A state of one byte, so the host-side tests tell the state calls apart.
    Steinberg::tresult getState(Steinberg::IBStream* state) override
    {
        char byte = 'E';
        // Writes the single byte 'E', distinct from the controller's 'C'. A null stream answers
        // kResultFalse without writing.
        return state ? state->write(&byte, 1) : Steinberg::kResultFalse;
    }

    // Factory for the test class table: returns the new object through its IAudioProcessor base,
    // which then converts to FUnknown.
    static Steinberg::FUnknown* create(void*) { return static_cast<Steinberg::Vst::IAudioProcessor*>(new Effect); }
};

// Converts like a real parameter would but can be told to throw.
class ThrowingParameter : public Steinberg::Vst::Parameter {
public:
    // toString, fromString and toPlain all throw (std::bad_alloc for toPlain, runtime_error for
    // the others), so tests can see how the calling layer copes with exceptions from a parameter.
    ThrowingParameter(Steinberg::Vst::ParamID tag) : Parameter(u"Throws", tag) {}
    void toString(Steinberg::Vst::ParamValue, Steinberg::Vst::String128) const override
    {
        throw std::runtime_error("no text");
    }
    bool fromString(const Steinberg::Vst::TChar*, Steinberg::Vst::ParamValue&) const override
    {
        throw std::runtime_error("no number");
    }
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue) const override { throw std::bad_alloc(); }
};

// Plain values are twice the normalized ones.
class DoublingParameter : public Steinberg::Vst::Parameter {
public:
    // toPlain doubles and toNormalized halves, so normalized 0.25 is plain 0.5 and back again.
    DoublingParameter(Steinberg::Vst::ParamID tag) : Parameter(u"Double", tag) {}
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue v) const override { return 2 * v; }
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue v) const override { return v / 2; }
};

class Controller : public Steinberg::Vst::EditController {
public:
    ~Controller() override { ++controllersDeleted; }

    Steinberg::tresult initialize(Steinberg::FUnknown* context) override
    {
        const Steinberg::tresult result = EditController::initialize(context);
        if (result == Steinberg::kResultOk) {
            // Registers four parameters with ids 10, 20, 30 and 40: a continuous gain in dB with
            // default 0.25, a one-step bypass with default 0, then the throwing and the doubling
            // parameter.
            parameters.addParameter(u"Gain", u"dB", 0, 0.25, Steinberg::Vst::ParameterInfo::kCanAutomate, 10);
            parameters.addParameter(u"Bypass", nullptr, 1, 0., Steinberg::Vst::ParameterInfo::kIsBypass, 20);
            parameters.addParameter(new ThrowingParameter(30));
            parameters.addParameter(new DoublingParameter(40));
        }
        return result;
    }

    Steinberg::Vst::ParameterContainer& params() { return parameters; }

    // Distinct answers for the three state calls: refuse, leave to the base, write one byte.
    Steinberg::tresult setComponentState(Steinberg::IBStream*) override { return Steinberg::kResultFalse; }
    Steinberg::tresult getState(Steinberg::IBStream* state) override
    {
        char byte = 'C';
        return state ? state->write(&byte, 1) : Steinberg::kResultFalse;
    }

    // Factory that returns the new controller through its IEditController base.
    static Steinberg::FUnknown* create(void*)
    {
        return static_cast<Steinberg::Vst::IEditController*>(new Controller);
    }
};

} // namespace testobjects
