/*
 * Hosts a VST2 effect directly. load opens the library with local binding, calls its entry point
 * with a host callback that answers only the version query, and wraps the returned effect. The
 * instance then drives the effect through its dispatcher: open and name query at construction;
 * sample rate, block size, optional speaker arrangement and resume in prepareToPlay; suspend in
 * releaseResources and before close in the destructor. processBlock feeds the effect in slices no
 * longer than the prepared block through pointer arrays built in prepareToPlay, and each Parameter
 * forwards its index to the effect's get, set and text calls. resumed records whether a suspend is
 * owed.
 */
#include "Vst2Instance.h"

#include <dlfcn.h>

// In a namespace of its own, as JUCE declares a global AEffect of its own.
namespace Vst2
{
#include <pluginterfaces/fst/fst.h>
}

using namespace Vst2;

namespace
{
using EntryPoint = t_fstEffect* (*) (audioMasterCallback);
constexpr int hostVstVersion = 2400;
constexpr size_t textCapacity = 256; // more than the wrapper writes for any name or text

// The host's side of the callbacks: a version, and "not supported" (0) for everything else, which
// leaves the effect without a time line, as an offline host would.
t_fstPtrInt hostCallback (t_fstEffect*, int opcode, int, t_fstPtrInt, void*, float)
{
    return opcode == audioMasterVersion ? hostVstVersion : 0;
}

// A speaker arrangement of `count` channels: stereo where it is two, otherwise of no named type, as
// Debian's FST headers name no surround arrangement.
struct Arrangement
{
    // One zeroed block holds the arrangement header plus count speaker records; the HeapBlock's
    // second argument asks for zeroing, so the speaker records stay blank. Example: count 2 gives
    // the stereo type, count 6 the user-defined type with 6 channels.
    explicit Arrangement (int count)
        : storage (sizeof (VstSpeakerArrangement) + static_cast<size_t> (count) * sizeof (VstSpeakerProperties), 1)
    {
        auto* arrangement = get();
        arrangement->type = count == 2 ? kSpeakerArrStereo : kSpeakerArrUserDefined;
        arrangement->numChannels = count;
    }

    VstSpeakerArrangement* get() { return reinterpret_cast<VstSpeakerArrangement*> (storage.getData()); }

    juce::HeapBlock<char> storage;
};
} // namespace

class Vst2Instance::Parameter final : public juce::HostedAudioProcessorParameter
{
public:
    Parameter (Vst2Instance& owner, int index) : owner (owner), index (index) {}

    // Reads the effect's current normalised value on every call; nothing is cached on the host
    // side.
    float getValue() const override { return owner.effect->getParameter (owner.effect, index); }
    void setValue (float newValue) override { owner.effect->setParameter (owner.effect, index, newValue); }
    // The effect exposes no default, so every parameter reports 0.
    float getDefaultValue() const override { return 0.0f; }
    juce::String getName (int maximumLength) const override { return ask (effGetParamName).substring (0, maximumLength); }
    juce::String getLabel() const override { return ask (effGetParamLabel); }
    // VST2 shows the current value only.
    juce::String getText (float, int maximumLength) const override { return ask (effGetParamDisplay).substring (0, maximumLength); }
    float getValueForText (const juce::String&) const override { return 0.0f; }
    // The index as text serves as the ID, so the IDs run 0, 1, 2 and on in the effect's own order.
    juce::String getParameterID() const override { return juce::String (index); }

private:
    // The effect writes into a zeroed buffer, and the text is read up to the first NUL but never
    // past byte 255, so a string the effect leaves unterminated is cut instead of read beyond the
    // buffer.
    juce::String ask (int opcode) const
    {
        char text[textCapacity] {};
        owner.dispatch (opcode, index, 0, text);
        return juce::String::fromUTF8 (text, static_cast<int> (strnlen (text, sizeof (text) - 1)));
    }

    Vst2Instance& owner;
    const int index;
};

std::unique_ptr<Vst2Instance> Vst2Instance::load (const juce::File& library, juce::String& error)
{
    // Local binding: the effect's symbols never stand in for the host's or another plug-in's. The
    // library stays loaded for the life of the process, as a JUCE plug-in's static objects may
    // outlive its last effect.
    void* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        error = "cannot load " + library.getFullPathName() + ": " + juce::String (dlerror());
        return nullptr;
    }
    auto entry = reinterpret_cast<EntryPoint> (dlsym (handle, "VSTPluginMain"));
    if (entry == nullptr)
    {
        error = library.getFullPathName() + " has no VST2 entry point";
        return nullptr;
    }
    // The entry point runs the plug-in's own code; its effect is accepted only when it carries the
    // VST2 magic value.
    t_fstEffect* effect = entry (hostCallback);
    if (effect == nullptr || effect->magic != CCONST ('V', 's', 't', 'P'))
    {
        error = library.getFullPathName() + " made no VST2 effect";
        return nullptr;
    }
    return std::unique_ptr<Vst2Instance> (new Vst2Instance (effect, library));
}

// The buses are sized from the counts the effect announces. effOpen is sent before the name and
// parameters are asked for, so they come from an opened effect.
Vst2Instance::Vst2Instance (t_fstEffect* vstEffect, const juce::File& file)
    : juce::AudioPluginInstance (BusesProperties()
                                     .withInput ("Input", juce::AudioChannelSet::canonicalChannelSet (vstEffect->numInputs), true)
                                     .withOutput ("Output", juce::AudioChannelSet::canonicalChannelSet (vstEffect->numOutputs), true)),
      effect (vstEffect), library (file)
{
    dispatch (effOpen);
    char text[textCapacity] {};
    dispatch (effGetEffectName, 0, 0, text);
    name = juce::String::fromUTF8 (text, static_cast<int> (strnlen (text, sizeof (text) - 1)));

    // Each Parameter holds a reference back to this instance and calls the effect through it.
    for (int index = 0; index < effect->numParams; ++index)
        addHostedParameter (std::make_unique<Parameter> (*this, index));
}

// Suspends first when resumed, then closes the effect; the library stays mapped.
Vst2Instance::~Vst2Instance()
{
    releaseResources();
    dispatch (effClose);
}

int Vst2Instance::getAnnouncedInputs() const noexcept { return effect->numInputs; }
int Vst2Instance::getAnnouncedOutputs() const noexcept { return effect->numOutputs; }

std::intptr_t Vst2Instance::dispatch (int opcode, int index, std::intptr_t value, void* ptr, float opt) const
{
    return effect->dispatcher (effect, opcode, index, value, ptr, opt);
}

// Both arrangements live only for this call; the input one travels in the integer value argument
// and the output one in the pointer argument. An effect that does not handle the opcode returns 0,
// which reads as a refusal.
bool Vst2Instance::askForArrangement (int inputs, int outputs)
{
    Arrangement in (inputs), out (outputs);
    return dispatch (effSetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t> (in.get()), out.get()) == 1;
}

void Vst2Instance::fillInPluginDescription (juce::PluginDescription& description) const
{
    description.name = description.descriptiveName = name;
    description.pluginFormatName = "VST";
    description.fileOrIdentifier = library.getFullPathName();
    description.uniqueId = description.deprecatedUid = effect->uniqueID;
    description.numInputChannels = effect->numInputs;
    description.numOutputChannels = effect->numOutputs;
}

// Example: an effect announcing 2 inputs and 2 outputs accepts mono in and mono out, but not 3
// outputs or a second input bus.
bool Vst2Instance::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The host side passes any layout within the effect's channels; the effect is asked on preparing.
    return layouts.inputBuses.size() == 1 && layouts.outputBuses.size() == 1
           && layouts.getMainInputChannels() <= effect->numInputs && layouts.getMainOutputChannels() <= effect->numOutputs;
}

void Vst2Instance::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Suspends first so that a second prepare changes the rate and block size on a stopped effect.
    releaseResources();
    dispatch (effSetSampleRate, 0, 0, nullptr, static_cast<float> (sampleRate));
    dispatch (effSetBlockSize, 0, maximumExpectedSamplesPerBlock);
    // The arrangement is asked for only when the bus layout differs from the announced counts; the
    // pointer arrays below are sized to the announced counts whatever the effect answers.
    if (getTotalNumInputChannels() != effect->numInputs || getTotalNumOutputChannels() != effect->numOutputs)
        askForArrangement (getTotalNumInputChannels(), getTotalNumOutputChannels());

    // The single zeroed channel of silence feeds every effect input the host bus does not carry;
    // outputs receives the effect's output before it is copied back.
    silence.setSize (1, maximumExpectedSamplesPerBlock);
    silence.clear();
    outputs.setSize (effect->numOutputs, maximumExpectedSamplesPerBlock);
    // calloc with one slot more than the channel count, so even an effect announcing 0 inputs gets
    // a non-empty, zeroed array.
    inputPointers.calloc (static_cast<size_t> (effect->numInputs) + 1);
    outputPointers.calloc (static_cast<size_t> (effect->numOutputs) + 1);

    dispatch (effMainsChanged, 0, 1);
    resumed = true;
    // The latency is read after the resume, so it is the value the effect holds once running.
    setLatencySamples (effect->initialDelay);
}

// A suspend is sent at most once per resume, so prepareToPlay and the destructor can both call
// this.
void Vst2Instance::releaseResources()
{
    if (resumed)
        dispatch (effMainsChanged, 0, 0);
    resumed = false;
}

// Requires prepareToPlay first, since the slice length comes from outputs. Example: prepared for
// 512, a buffer of 1200 samples is processed as 512, 512 and 176. The inputs point into buffer, so
// the effect writes into the separate outputs, which is then copied back; buffer channels beyond
// the bus's outputs are cleared.
void Vst2Instance::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numInputs = std::min (getTotalNumInputChannels(), buffer.getNumChannels());
    const int numOutputs = std::min (getTotalNumOutputChannels(), buffer.getNumChannels());
    for (int start = 0; start < buffer.getNumSamples(); start += outputs.getNumSamples())
    {
        const int length = std::min (outputs.getNumSamples(), buffer.getNumSamples() - start);
        for (int channel = 0; channel < effect->numInputs; ++channel)
            inputPointers[channel] = channel < numInputs ? buffer.getWritePointer (channel, start) : silence.getWritePointer (0);
        for (int channel = 0; channel < effect->numOutputs; ++channel)
            outputPointers[channel] = outputs.getWritePointer (channel);

        effect->processReplacing (effect, inputPointers.get(), outputPointers.get(), length);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            if (channel < numOutputs)
                buffer.copyFrom (channel, start, outputs, channel, 0, length);
            else
                buffer.clear (channel, start, length);
        }
    }
}

// The effect returns the chunk size and points data at memory it keeps; the bytes are copied, and
// destData is left untouched when the effect gives no chunk.
void Vst2Instance::getStateInformation (juce::MemoryBlock& destData)
{
    void* data = nullptr;
    const auto size = dispatch (effGetChunk, 0, 0, &data);
    if (data != nullptr && size > 0)
        destData.replaceAll (data, static_cast<size_t> (size));
}

// The size travels in the value argument and the effect reads the chunk during the call.
void Vst2Instance::setStateInformation (const void* data, int sizeInBytes)
{
    dispatch (effSetChunk, 0, sizeInBytes, const_cast<void*> (data));
}
