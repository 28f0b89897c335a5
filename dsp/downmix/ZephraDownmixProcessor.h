#pragma once

#include "../../framework/processor/TsJuceProcessorBase.h"

// The product processor: folds a 5.1 or 7.1 input to stereo.
class ZephraDownmixProcessor : public TsJuceProcessorBase
{
public:
    static constexpr int reportedLatency = 3072;

    ZephraDownmixProcessor();
    ~ZephraDownmixProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Tessaly Zephra Downmix"; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    const juce::String getParameterName (int index) override;
    juce::String getParameterTextForValue (int index, float value) override;
    int getParameterNumSteps (int index) override;
    bool isParameterAutomatable (int index) const override;
    bool isMetaParameter (int index) const override;

    //==============================================================================
    juce::String getParameterKey (int index) override;
    int getParameterIndexForKey (const juce::String& key) override;
    bool showsParameterReadout (int index) override;
    bool isParameterExcludedFromPresets (int index) override;
    juce::String getLayoutSuffix (const juce::String& text) override;
    juce::String getRegistryKeyName() override { return "ZephraDownmix_1"; }
    juce::String getProductShortName() override { return "ZephraDownmix"; }
    juce::String getProductDisplayName() override { return "Zephra Downmix"; }
    juce::String getProductVersion() override { return "1.0.2.0"; }
    // No send source until the instance link exists.
    void writeProductAttributes (juce::XmlElement& root) override { root.setAttribute ("SENDSELECTOR", -1); }

    void initialiseProduct() override;
    void handleParameterChange (int index) override;
    void processAudio (juce::AudioBuffer<float>& buffer) override;

    int getShowMenuParameterIndex() override { return 9100; }
    int getUndoParameterIndex() override { return 9101; }
    int getRedoParameterIndex() override { return 9102; }
    int getABParameterIndex() override { return 9103; }
    int getAtoBParameterIndex() override { return 9104; }
    int getPresetNextParameterIndex() override { return 9105; }
    int getPresetPrevParameterIndex() override { return 9106; }
    int getProfilingParameterIndex() override { return 9108; }
    int getExportSupportParameterIndex() override { return 9004; }
    int getRoutingParameterIndex() override { return 0; }
    int getRoutingDefaultParameterIndex() override { return 9000; }
    int getRoutingDefault71ParameterIndex() override { return 9001; }
    int getTimecodeFramerateParameterIndex() override { return 1; }
    int getTimecodeFramerateDefaultParameterIndex() override { return 9002; }
    int getParamMapVersionParameterIndex() override { return 2; }
    int getPersistentParamMapVersionParameterIndex() override { return 9003; }
    int getResetToPresetParameterIndex() override { return 9109; }
    int getSkippedParameterIndex() override { return noParameter; }

private:
    static BusesProperties downmixBuses();
    void createParameters();
    int resolveFrameRateCode (float value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephraDownmixProcessor)
};
