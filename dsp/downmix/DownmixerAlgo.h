#pragma once

#include "DelayCalculationThread.h"
#include "DenormalNoise.h"
#include "FeedAlignment.h"
#include "RecursiveFilter.h"
#include "SurroundDelays.h"
#include "../../framework/processor/TsJuceChannelUser.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// The downmix engine: turns a block of up to eight channels in the internal order (L, R, C, LFE, Ls,
// Rs, Lsr, Rsr) in place into a stereo downmix in channels 0 and 1, and keeps four copies of the
// signal for monitoring. Settings are written from any thread and read once per block.
class DownmixerAlgo : public TsJuceChannelUser
{
public:
    static constexpr int minChannels = 6;
    static constexpr int maxChannels = 8;
    static constexpr int numNodes = 8;
    static constexpr int baseDelay = SurroundDelays::baseDelay;

    enum Channel { chL = 0, chR, chC, chLfe, chLs, chRs, chLsr, chRsr };
    enum Node { nodeC = 0, nodeLRMid, nodeLRSide, nodeLRsMid, nodeLRsSide, nodeLRsrMid, nodeLRsrSide, nodeLfe };
    enum Coefficient { coefficientC = 0, coefficientLRs, coefficientLRsr, coefficientLfe, numCoefficients };
    enum class Feed { surroundIn = 0, downmixIn, surroundOut, downmixOut };
    enum ShelfPair { shelfLRs = 0, shelfLRsr, numShelfPairs };

    // `longestFoldLatency`: the most the bass-fold stage can delay the downmix by.
    explicit DownmixerAlgo (int longestFoldLatency);
    virtual ~DownmixerAlgo();

    //==============================================================================
    // [audio thread] Hooks the product fills; the engine's own versions do nothing.
    virtual void observeNodes (juce::AudioBuffer<float>&) {}          // node meters
    virtual void applyNodeSoloMute (juce::AudioBuffer<float>&) {}
    virtual void tapHaze (int /*point*/, juce::AudioBuffer<float>&) {} // spatial haze analysis
    // The bass-fold stage; answers the delay it adds to the downmix.
    virtual int processBassFold (juce::AudioBuffer<float>&) { return 0; }

    //==============================================================================
    // [message thread] Once, at construction: filters and delays (the seek thread starts with the first seek).
    void initialise (double sampleRate);
    // [before processing] The bus width, rate and largest block; sizes every buffer.
    void prepareEngine (double sampleRate, int channelCount, int largestBlock);
    // [audio thread] One block in place.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    //==============================================================================
    // [any thread] Settings.
    void setPan (int side, float value) noexcept;
    void setNodeTrim (int node, float db) noexcept;
    void setOutputTrim (int side, float db) noexcept;
    void setCoefficient (int coefficient, float db) noexcept;
    void setLfeEnabled (bool on) noexcept { lfeEnabled.store (on, std::memory_order_relaxed); }
    void setBassFoldEnabled (bool on) noexcept { bassFoldEnabled.store (on, std::memory_order_relaxed); }
    void setBassFoldFrequency (float hz) noexcept { bassFoldFrequency.store (hz, std::memory_order_relaxed); }
    void setShelf (int pair, float cutoffPosition, float gainPosition) noexcept;
    void setShelfEnabled (int pair, bool on) noexcept;
    void setHighPass (float cutoffPosition) noexcept;
    void setHighPassEnabled (bool on) noexcept { highPassEnabled.store (on, std::memory_order_relaxed); }
    void setDelay (int surround, float position) noexcept { delays.setDelay (surround, position); }
    void setDelayEnabled (bool on) noexcept { delays.setEnabled (on); }
    void setSeeking (bool on) noexcept { seeking.store (on, std::memory_order_relaxed); }
    // Wall-clock ms when the user started a seek; the engine clears it 5 s later. 0 = none.
    void setSeekStartTime (juce::int64 ms) noexcept { seekStartTime.store (ms, std::memory_order_relaxed); }
    juce::int64 getSeekStartTime() const noexcept { return seekStartTime.load (std::memory_order_relaxed); }
    void setMonitorSwitches (bool downmix, bool processed) noexcept;
    // The latency the host was told last: every result leaves that late, whatever the bass-fold adds.
    void setAlignedLatency (int samples) noexcept { alignedLatency.store (samples, std::memory_order_relaxed); }
    int getAlignedLatency() const noexcept { return alignedLatency.load (std::memory_order_relaxed); }

    // Code 0 -> 0 dB, 1 -> -3 dB, 2 -> -6 dB, anything else -> -70 dB.
    static float coefficientDb (int code) noexcept;
    // Linear gain of a level in dB.
    static float dbToGain (float db) noexcept { return std::pow (10.0f, db / 20.0f); }

    //==============================================================================
    // [any thread]
    double getEngineSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    int getEngineChannelCount() const noexcept { return channelCount.load (std::memory_order_relaxed); }
    bool isMonitoringDownmix() const noexcept { return monitorDownmix.load (std::memory_order_relaxed); }
    bool isMonitoringProcessed() const noexcept { return monitorProcessed.load (std::memory_order_relaxed); }
    float getBassFoldFrequency() const noexcept { return bassFoldFrequency.load (std::memory_order_relaxed); }
    const SurroundDelays& getDelays() const noexcept { return delays; }
    DelayCalculationThread& getDelayCalculationThread() noexcept { return delayThread; }

    // [audio thread] The results of the last block, each getResultLength() samples of
    // getResultChannels() channels; the storage holds the prepared largest block.
    juce::AudioBuffer<float>& getResult (Feed which) noexcept { return results[static_cast<size_t> (which)]; }
    int getResultLength() const noexcept { return resultLength; }
    int getResultChannels() const noexcept { return resultChannels; }
    int getBlockCapacity() const noexcept { return blockCapacity; }

private:
    struct FilterSite
    {
        CRecursiveFilterBiquad<float>& filter;
        DenormalNoiseState& noise;
    };

    void processSlice (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    void collectSeekWindow (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    void keepResult (Feed which, const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    void applyPans (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    void encodeMidSideWithTrims (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    void decodeMidSide (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    static void fold (float* const* channels, int numChannels, int numSamples, const float (&gains)[numCoefficients]) noexcept;
    static void filterChannel (FilterSite site, float* samples, int numSamples) noexcept;
    // What the filters are designed from: the audio thread compares it with what it designed last.
    struct FilterDesign
    {
        std::array<float, numShelfPairs> shelfHz {}, shelfDb {};
        float highPassHz = 0.0f;
        double sampleRate = 0.0;

        bool operator== (const FilterDesign& other) const noexcept
        {
            return shelfHz == other.shelfHz && shelfDb == other.shelfDb && highPassHz == other.highPassHz
                && sampleRate == other.sampleRate;
        }
        bool operator!= (const FilterDesign& other) const noexcept { return ! (*this == other); }
    };
    FilterDesign wantedFilterDesign() const noexcept;
    // [audio thread, or while not processing] Filters are designed only where they run: a design
    // published while the audio thread runs the filter is read half old, half new for as long as
    // its writer is paused, and such a mixture of two stable designs can be unstable.
    void setUpFilters() noexcept;
    void clearPoisonedFilters() noexcept;

    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> channelCount { 6 };

    std::array<CRecursiveFilterBiquadHighShelf<float>, 4> shelves; // Ls, Rs, Lsr, Rsr
    std::array<CRecursiveFilterBiquadHighPass<float>, 2> highPasses; // output L, R
    std::array<std::atomic<bool>, numShelfPairs> shelfEnabled;
    std::array<std::atomic<float>, numShelfPairs> shelfCutoffHz;
    std::array<std::atomic<float>, numShelfPairs> shelfGainDb;
    std::atomic<bool> highPassEnabled { false };
    std::atomic<float> highPassCutoffHz { 30.0f };
    FilterDesign designedFilters;

    SurroundDelays delays;
    juce::AudioBuffer<float> seekWindow;
    int seekFill = 0;
    bool seekWindowDirty = false;
    std::atomic<bool> seeking { false };
    std::atomic<juce::int64> seekStartTime { 0 };
    DelayCalculationThread delayThread;

    // Pan coefficients pL0, pL1, pR0, pR1.
    std::array<std::atomic<float>, 4> pans;
    std::atomic<bool> lfeEnabled { false };
    std::array<std::atomic<float>, numNodes> nodeTrimDb;
    std::array<std::atomic<float>, 2> outputTrimDb;
    std::array<std::atomic<float>, numCoefficients> coefficientDbs;
    std::atomic<bool> bassFoldEnabled { false };
    std::atomic<float> bassFoldFrequency { 90.0f };
    std::atomic<bool> monitorDownmix { true };
    std::atomic<bool> monitorProcessed { true };

    std::atomic<int> alignedLatency { baseDelay };
    FeedAlignment alignment;
    std::array<juce::AudioBuffer<float>, 4> results;
    juce::AudioBuffer<float> silent;
    int resultLength = 0;
    int resultChannels = 0;
    int blockCapacity = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownmixerAlgo)
};
