#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Vst2
{
struct _fstEffect;
}

// A built VST2 library hosted by a few lines of our own: the library is opened, its entry point
// called and its effect driven through the dispatcher, as a VST2 host does. (JUCE's own VST2 hosting
// built on Debian's FST headers corrupts memory on the host side.) Only what the checks need: audio,
// parameters, state and the speaker arrangement.
class Vst2Instance final : public juce::AudioPluginInstance
{
public:
    // nullptr with a one-line reason when the library does not load or has no VST2 effect.
    static std::unique_ptr<Vst2Instance> load (const juce::File& library, juce::String& error);
    ~Vst2Instance() override;

    // The channel counts the effect announces before any arrangement is asked for.
    int getAnnouncedInputs() const noexcept;
    int getAnnouncedOutputs() const noexcept;
    // Asks the effect for an arrangement of these channel counts, as a host does before resuming it;
    // answers whether it accepted.
    bool askForArrangement (int inputs, int outputs);

    void fillInPluginDescription (juce::PluginDescription& description) const override;
    const juce::String getName() const override { return name; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioPluginInstance::processBlock;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    class Parameter;

    Vst2Instance (Vst2::_fstEffect* effect, const juce::File& library);
    std::intptr_t dispatch (int opcode, int index = 0, std::intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) const;

    Vst2::_fstEffect* effect;
    juce::File library;
    juce::String name;
    bool resumed = false;
    juce::AudioBuffer<float> silence, outputs;
    juce::HeapBlock<float*> inputPointers, outputPointers;

    JUCE_DECLARE_NON_COPYABLE (Vst2Instance)
};
