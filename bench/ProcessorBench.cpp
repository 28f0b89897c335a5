#include "dsp/downmix/DelaySeekAnalysis.h"
#include "dsp/downmix/DownmixParameterIndex.h"
#include "dsp/downmix/DownmixParameterTable.h"
#include "dsp/downmix/ZephraDownmixProcessor.h"
#include "dsp/spectral/BassfoldTimeDomain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
// Logs and the machine store of benchmark runs stay in a temporary folder.
const bool privateHome = []
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zephra-bench-home");
    folder.createDirectory();
    setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    setenv ("TESSALY_STORE_DIR", folder.getFullPathName().toRawUTF8(), 1);
    return true;
}();

constexpr double benchRate = 48000.0;

void fillWithNoise (juce::AudioBuffer<float>& buffer)
{
    juce::Random random (1);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, random.nextFloat() - 0.5f);
}

using Settings = std::vector<std::pair<int, float>>;

// The whole chain on 5.1 or 7.1 at 48 kHz in 512-sample blocks with the given settings; with a
// consumer attached (an open editor) the meters and the haze run as well.
void measureWholeChain (benchmark::State& state, int channels, const Settings& settings, bool consumer)
{
    namespace Idx = DownmixParameterIndex;
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    auto processor = std::make_unique<ZephraDownmixProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels == 6 ? juce::AudioChannelSet::create5point1() : juce::AudioChannelSet::create7point1());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    processor->setBusesLayout (layout);
    for (const auto& [index, value] : settings)
        processor->setParameterInternal (index, value, false, false, false, false);

    constexpr int blockSize = 512;
    processor->prepareToPlay (benchRate, blockSize);
    const auto attached = consumer ? processor->attachAnalysisConsumer() : ZephraDownmixProcessor::AnalysisConsumer();
    juce::AudioBuffer<float> input (channels, blockSize), buffer (channels, blockSize);
    fillWithNoise (input);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto frames = static_cast<double> (state.iterations() * blockSize);
    state.counters["ns_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (frames / benchRate, benchmark::Counter::kIsRate);
    processor->setParameterInternal (Idx::seekDelay, 0.0f, false, false, false, false);
}

Settings allStagesOn()
{
    namespace Idx = DownmixParameterIndex;
    Settings settings;
    for (const int index : { Idx::shelfLRsOn, Idx::shelfLRsrOn, Idx::highPassOn, Idx::bassFoldOn, Idx::lfeEnable, Idx::seekDelay })
        settings.emplace_back (index, 1.0f);
    return settings;
}

// The defaults or every stage on (the bass-fold in its time-domain mode), without and with a consumer.
void processBlockWholeChain (benchmark::State& state)
{
    measureWholeChain (state, static_cast<int> (state.range (0)), state.range (1) != 0 ? allStagesOn() : Settings {},
                       state.range (2) != 0);
}
BENCHMARK (processBlockWholeChain)
    ->ArgsProduct ({ { 6, 8 }, { 0, 1 }, { 0, 1 } })
    ->ArgNames ({ "channels", "allStages", "consumer" })
    ->Unit (benchmark::kMicrosecond);

// Every stage on, the bass-fold in its 8192-point spectral mode: the goal is 50 times real time.
void processBlockWholeChainBassFold8192 (benchmark::State& state)
{
    auto settings = allStagesOn();
    settings.emplace_back (DownmixParameterIndex::algorithm, 0.002f);
    measureWholeChain (state, 8, settings, false);
}
BENCHMARK (processBlockWholeChainBassFold8192)->Unit (benchmark::kMicrosecond);

// The bass-fold stage alone on stereo 512-sample blocks, per stereo frame: mode 0 time domain,
// 1 the 2048-point and 2 the 8192-point spectral mode.
void bassFoldStage (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    auto processor = std::make_unique<ZephraDownmixProcessor>();
    processor->setParameterInternal (DownmixParameterIndex::algorithm, static_cast<float> (state.range (0)) / 1000.0f, false, false, false, false);
    constexpr int blockSize = 512;
    processor->prepareToPlay (benchRate, blockSize);
    auto& fold = processor->getBassFold();

    juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
    fillWithNoise (input);
    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        fold.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["ns_per_frame"] = benchmark::Counter (static_cast<double> (state.iterations() * blockSize),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (bassFoldStage)->DenseRange (0, 2)->ArgNames ({ "mode" })->Unit (benchmark::kMicrosecond);

// The time-domain split alone (the filter of mode 0 without its analysers) at the table defaults,
// cutoff 90 Hz, on stereo 512-sample blocks, per stereo frame.
void bassFoldTimeDomainSplit (benchmark::State& state)
{
    namespace Idx = DownmixParameterIndex;
    BassfoldTimeDomain::Settings settings;
    settings.minFreq = DownmixParameters::find (Idx::minFreq)->defaultValue;
    settings.maxFreq = DownmixParameters::find (Idx::maxFreq)->defaultValue;
    BassfoldTimeDomain split;
    split.configure (settings, static_cast<float> (benchRate));

    constexpr int blockSize = 512;
    juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
    fillWithNoise (input);
    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        split.process (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize, BassfoldMixGains {}, false);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["ns_per_frame"] = benchmark::Counter (static_cast<double> (state.iterations() * blockSize),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (bassFoldTimeDomainSplit)->Unit (benchmark::kMicrosecond);

// One kernel configuration of a spectral mode: W, A and B designed and committed (2048 or 8192 points).
void bassFoldKernelDesign (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    auto processor = std::make_unique<ZephraDownmixProcessor>();
    const bool large = state.range (0) == 8192;
    processor->setParameterInternal (DownmixParameterIndex::algorithm, large ? 0.002f : 0.001f, false, false, false, false);
    processor->prepareToPlay (benchRate, 512);
    auto& fold = processor->getBassFold();
    constexpr int phase = 99;
    float value = 0.3f;

    for (auto _ : state)
    {
        value = value == 0.3f ? 0.7f : 0.3f; // a new rotation: the next configuration redesigns
        processor->setParameterInternal (phase, value, false, false, false, false);
        benchmark::DoNotOptimize (fold.configure());
    }
}
BENCHMARK (bassFoldKernelDesign)->Arg (2048)->Arg (8192)->ArgNames ({ "points" })->Unit (benchmark::kMicrosecond);

// One delay-seek window by direct sums: Ls and Rs, or all four surrounds on 7.1.
void delaySeekWindow (benchmark::State& state)
{
    const bool fourPairs = state.range (0) == 4;
    juce::AudioBuffer<float> window (8, DelaySeek::windowLength);
    fillWithNoise (window);
    DelaySeek::Analysis analysis;

    for (auto _ : state)
    {
        analysis.reset();
        analysis.analyse (window, 8, fourPairs, [] (const DelaySeek::Decision&) {});
        benchmark::DoNotOptimize (analysis.getCorrelation (0).maxLag);
    }
}
BENCHMARK (delaySeekWindow)->Arg (2)->Arg (4)->ArgNames ({ "pairs" })->Unit (benchmark::kMillisecond);

// 7.1 blocks with the channel-order correction active (host order differs from the selected one).
void processBlockWithOrderCorrection (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<ZephraDownmixProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    constexpr int blockSize = 512;
    processor->setParameterInternal (0, 0.004f, false, false, false, false); // DTS2 against the host's NM
    processor->prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (8, blockSize);
    juce::Random random (1);
    for (int channel = 0; channel < 8; ++channel)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (channel, i, random.nextFloat() - 0.5f);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns_per_frame"] = benchmark::Counter (static_cast<double> (state.iterations() * blockSize),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (processBlockWithOrderCorrection)->Unit (benchmark::kMicrosecond);

// One host write through the single write path (alternating values so that none is dropped).
void parameterWrite (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    auto processor = std::make_unique<ZephraDownmixProcessor>();
    const bool undoable = state.range (0) != 0;
    float value = 0.25f;

    for (auto _ : state)
    {
        value = value == 0.25f ? 0.75f : 0.25f;
        processor->setParameterInternal (54, value, true, false, false, undoable);
    }
}
BENCHMARK (parameterWrite)->Arg (0)->Arg (1)->ArgNames ({ "undoable" });

// The host's state block: saving, and loading it back (every host parameter through the undoable path).
void stateBlock (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    auto processor = std::make_unique<ZephraDownmixProcessor>();
    const bool load = state.range (0) != 0;
    juce::MemoryBlock block;
    processor->getStateInformation (block);

    for (auto _ : state)
    {
        if (load)
        {
            processor->beginNewTransaction();
            processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        }
        else
        {
            processor->getStateInformation (block);
        }
        benchmark::DoNotOptimize (block.getData());
    }
    state.counters["bytes"] = static_cast<double> (block.getSize());
}
BENCHMARK (stateBlock)->Arg (0)->Arg (1)->ArgNames ({ "load" })->Unit (benchmark::kMillisecond);
} // namespace
