#pragma once

#include "link/HiveCom.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The receiving end of the instance link: registers with the library as a receiver and plays the
// surround signal a linked downmixer hands it on its own output; silence while nothing arrives.
class ZephraReceiveProcessor : public juce::AudioProcessor,
                               public virtual hivecom::IHive
{
public:
    ZephraReceiveProcessor();
    ~ZephraReceiveProcessor() override;

    // hivecom::IHive
    std::int32_t getHiveKind() override { return hivecom::receiverKind; }
    std::string getHiveName() override;

    const juce::String getName() const override { return "Tessaly Zephra Receive"; }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Receive"; }
    void changeProgramName (int, const juce::String&) override {}

    // The id and name the library knew this instance by, so that a session's links find it again.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    const int instanceNumber;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephraReceiveProcessor)
};
