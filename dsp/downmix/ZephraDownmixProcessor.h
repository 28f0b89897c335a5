#pragma once

#include "AnalysisConsumers.h"
#include "DelaySeekOutcome.h"
#include "DownmixerAlgo.h"
#include "DownmixMeters.h"
#include "dsp/spectral/BassfoldAlgo.h"
#include "dsp/loudness/LiveLoudness.h"
#include "dsp/spectral/SpatialHazeObserver.h"
#include "DownmixParameterTable.h"
#include "MonitorCrossfade.h"
#include "NotifyDelayListener.h"
#include "../../framework/processor/TsJuceProcessorBase.h"
#include "link/DownmixLinkClient.h"

#include <array>
#include <atomic>

// The product processor: folds a 5.1 or 7.1 input to stereo.
class ZephraDownmixProcessor : public TsJuceProcessorBase,
                               public DownmixerAlgo,
                               public NotifyDelayListener,
                               public DownmixLinkClient
{
public:
    // The latency of the delay lines; the bass-fold's spectral modes add theirs to it.
    static constexpr int baseLatency = DownmixerAlgo::baseDelay;

    // The engine's names win over those of the processor base's own delay line.
    using DownmixerAlgo::process;
    using DownmixerAlgo::setDelay;

    // One delay-seek result per surround channel (0 Ls, 1 Rs, 2 Lsr, 3 Rsr), written by the seek thread.
    struct SeekResult
    {
        std::atomic<bool> finished { false };
        std::atomic<bool> valid { false };
        std::atomic<int> lag { 0 };
        std::atomic<int> votes { 0 };
    };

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
    void setUpPresetLibrary() override;
    juce::String getRegistryKeyName() override { return "ZephraDownmix_1"; }
    juce::String getProductShortName() override { return "ZephraDownmix"; }
    juce::String getProductDisplayName() override { return "Zephra Downmix"; }
    juce::String getProductVersion() override { return "1.0.2.0"; }
    void writeProductAttributes (juce::XmlElement& root) override { writeLinkAttributes (root); }
    void readProductAttributes (const juce::XmlElement& root) override { readLinkAttributes (root); }
    void pollProductTimer() override;
    // [message thread, or a host's state thread] Tells the restored settings' latency at once: hosts
    // read it right after a restore (an LV2 host before the instance's first block).
    void setStateInformation (const void* data, int sizeInBytes) override;

    void initialiseProductState() override;
    void initialiseProduct() override;
    void shutdownProduct() override;
    void prepareProduct (double sampleRate, int largestBlock) override;
    void handleParameterChange (int index) override;
    void processAudio (juce::AudioBuffer<float>& buffer) override;
    bool configureProduct() override { return bassFold.configure(); }

    // [any thread] The latency the settings give the chain: the delay lines', plus the bass-fold's
    // when it is on in a spectral mode. The host is told it on the message thread (the timer, and
    // the preparation); until then the audio keeps the latency told before.
    int getChainLatency() const noexcept;

    // Pushes every host parameter into the engine, without the link, clamp and write-back rules.
    void applyAllParametersToEngine();

    // [seek thread] Also tells the attached delay listener (the editor) of each result.
    void delayFound (int channel, int lag, int votes, int result) override;
    // [message thread] Null detaches; returns only once no call to the previous listener runs.
    void setDelayListener (NotifyDelayListener* listener) noexcept;
    const SeekResult& getSeekResult (int channel) const noexcept { return seekResults[static_cast<size_t> (juce::jlimit (0, 3, channel))]; }
    // [any thread] What the last finished seek did for each surround channel of the bus (Ls, Rs and,
    // on 7.1, Lsr, Rsr); empty before the first seek ends.
    juce::Array<DelaySeekOutcome> getSeekOutcomes() const;

    // [audio thread]
    void applyNodeSoloMute (juce::AudioBuffer<float>& buffer) override;

    // [message thread] The editor narrows the normalised ranges to those of its controls.
    void setTrimRange (float low, float high) noexcept;
    void setOutputTrimRange (float low, float high) noexcept;
    void setDelayMaximum (float maximum) noexcept { delayMaximum.store (maximum, std::memory_order_relaxed); }
    // [any thread] The longest delay position a surround delay takes now: the editor's maximum, within
    // what the rate allows (SurroundDelays::maximumPosition).
    float getDelayLimit() const noexcept;

    // [message thread] Takes the current distances of the pairs a link parameter ties together; the
    // editor calls it when a gesture on a linked control begins.
    void captureLinkOffsets (int linkIndex);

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

    // [message thread] Whatever shows the meters or the haze holds one of these while it shows them:
    // both are fed only while a consumer is attached, and the first one attached sees them start
    // from silence rather than from what an earlier consumer left behind. A handle must not outlive
    // the processor.
    using AnalysisConsumer = AnalysisConsumers::Handle;
    [[nodiscard]] AnalysisConsumer attachAnalysisConsumer();

    // [any thread] What the editor draws: the eighteen level meters and the spatial haze.
    DownmixMeters& getMeters() noexcept { return meters; }
    SpatialHazeAnalysis& getHazeAnalysis() noexcept { return haze; }
    // [any thread] Loudness of the routed input and of the output, and the output's correlation;
    // measured only while a consumer is attached.
    const LiveLoudness& getLiveLoudness() const noexcept { return liveLoudness; }
    BassfoldAlgo& getBassFold() noexcept { return bassFold; }

private:
    struct Range
    {
        std::atomic<float> low { 0.0f }, high { 1.0f };
    };

    static BusesProperties downmixBuses();
    void createParameters();
    int resolveFrameRateCode (float value);

    bool isOn (int index) const noexcept { return getParameterValue (index) != 0.0f; }
    void write (int index, float value);
    void applyToEngine (int index);
    void applyShelf (int pair);
    void applyBassFoldCutoff (bool undoable);
    void linkPartner (int self, int partner, int linkIndex, float low, float high);
    bool clampWritesBack (int index, float low, float high);
    void updatePairSoloMute (int self, int partner, int node);
    void writePairMembersFromNode (int node);
    void captureOffsets (int first, int second);
    void beginSeek();
    void finishSeek();

    void followAnalysisConsumers() noexcept;
    void processPiece (juce::AudioBuffer<float>& buffer);
    void processWithMissingChannels (juce::AudioBuffer<float>& buffer, int start, int length);
    void applyInputSoloMuteAndPolarity (juce::AudioBuffer<float>& buffer, int order, int numInputs);
    void selectMonitorFeed (juce::AudioBuffer<float>& buffer);
    void applyOutputSoloMute (juce::AudioBuffer<float>& buffer);
    static bool isSilenced (bool soloFunction, bool anyOn, bool switchOn) noexcept;

    void observeNodes (juce::AudioBuffer<float>& nodes) override;
    void tapHaze (int point, juce::AudioBuffer<float>& block) override;
    int processBassFold (juce::AudioBuffer<float>& buffer) override;
    // [message thread] Tells the host and the engine the chain's latency when it changed.
    void reportChainLatency();
    // [message thread] Writes back the longest delay over the host's longer ones.
    void limitHostDelays();
    static bool isBassFoldParameter (int index) noexcept;

    DownmixMeters meters;
    SpatialHazeAnalysis haze;
    LiveLoudness liveLoudness;
    AnalysisConsumers analysisConsumers;
    // [audio thread] Whether this block feeds the meters and the haze, and for which attachment.
    bool analysisRunning = false;
    std::uint32_t analysedPeriod = 0;
    BassfoldAlgo bassFold;
    // [audio thread] Silence standing in for the layout's channels a host block lacks.
    juce::AudioBuffer<float> missingChannels;
    MonitorCrossfade monitorCrossfade;
    std::array<std::atomic<float>, DownmixParameters::numHost> linkOffsets {};
    Range trimRange, outputTrimRange;
    std::atomic<float> delayMaximum { 1.0f };
    std::array<std::atomic<bool>, 4> delaysToLimit {};
    std::array<SeekResult, 4> seekResults;
    // The last finished seek: per surround channel the lag it applied, or none; the rate it ran at.
    static constexpr int noLag = -1;
    std::array<std::atomic<int>, 4> seekAppliedLags;
    std::atomic<double> seekRate { 0.0 };
    std::atomic<int> seekSurrounds { 0 };
    // Held by the seek thread around its call to the listener, never by the audio thread.
    juce::SpinLock delayListenerLock;
    NotifyDelayListener* delayListener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephraDownmixProcessor)
};
