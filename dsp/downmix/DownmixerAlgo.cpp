/*
 * Runs a surround-to-stereo downmix in place on an audio buffer. Control-side setters and the
 * audio-thread process path share state only through relaxed atomics. Setters store dB, Hz, pan
 * gains and switches. process compares the wanted filter design with the one last built and
 * rebuilds the filters when they differ. It then runs each slice through delays, surround shelves,
 * pans, solo/mute, mid/side trims, a fold-down into L and R, high-pass, bass fold and output
 * trims, copying the buffer into result feeds along the way. prepareEngine, also reached from
 * initialise, sizes every buffer that process writes into.
 */
#include "DownmixerAlgo.h"
#include "DownmixScales.h"

#include <array>
#include <utility>

namespace
{
// π/4 in float; setPan scales its 0..1 value by it.
constexpr float quarterPi = 0.7853982f;
// The cutoff that initialise gives every filter and the constructor gives each shelf setting,
// before setUpFilters builds from the stored settings.
constexpr float defaultFilterHz = 100.0f;
constexpr float filterQ = 1.0f;
constexpr float highPassGain = 0.00031622776f; // -70 dB; does not enter high-pass coefficients
// A seek whose start time is older than this many milliseconds has its start time reset to 0 by
// collectSeekWindow.
constexpr juce::int64 seekTimeoutMs = 5000;
// The block size initialise prepares for; longer host blocks are split by process.
constexpr int defaultBlockCapacity = 1024;
// These are the same values, in the same order, as the table's TrimMSC to TrimMSLFE defaults.
constexpr float defaultNodeTrimsDb[DownmixerAlgo::numNodes] = { -3.0f, 0.0f, 0.0f, -3.0f, -3.0f, -6.0f, -6.0f, 0.0f };
constexpr float defaultCoefficientsDb[DownmixerAlgo::numCoefficients] = { -3.0f, -3.0f, -3.0f, -70.0f };

// The pairs (first channel) processed for a bus of `numChannels`: L/R, Ls/Rs and, on eight channels, Lsr/Rsr.
int numPairs (int numChannels) noexcept { return numChannels > 7 ? 3 : 2; }
// Pair 0 starts at chL, pair 1 at chLs and pair 2 two channels after chLs. The partner is always
// the next channel, so each pair's channel constants must be adjacent.
int firstOfPair (int pair) noexcept { return pair == 0 ? DownmixerAlgo::chL : DownmixerAlgo::chLs + 2 * (pair - 1); }

// Replaces every sample pair (a, b) of every channel pair by mix (pair, a, b), in place.
template <typename Mix>
void mixPairs (juce::AudioBuffer<float>& buffer, int numChannels, Mix&& mix) noexcept
{
    const int numSamples = buffer.getNumSamples();
    for (int pair = 0; pair < numPairs (numChannels); ++pair)
    {
        float* first = buffer.getWritePointer (firstOfPair (pair));
        float* second = buffer.getWritePointer (firstOfPair (pair) + 1);
        for (int i = 0; i < numSamples; ++i)
        {
            // Both outputs are computed from the old a and b before either is written back, so a
            // mix may use both inputs freely.
            const auto [mixedFirst, mixedSecond] = mix (pair, first[i], second[i]);
            first[i] = mixedFirst;
            second[i] = mixedSecond;
        }
    }
}

// Maps surround index 0..3 (2 * pair + member in processSlice) to its own noise state, so each
// shelf channel draws from a separate sequence. It accepts only 0..3.
DenormalNoiseState& shelfNoise (size_t surround) noexcept
{
    DenormalNoiseState* states[] = { &DownmixNoise::surroundLeft, &DownmixNoise::surroundRight,
                                     &DownmixNoise::rearSurroundLeft, &DownmixNoise::rearSurroundRight };
    return *states[surround];
}
} // namespace

// seekWindow is sized for the widest bus. alignment is given the longest bass-fold latency it has
// to cover.
DownmixerAlgo::DownmixerAlgo (int longestFoldLatency)
    : seekWindow (maxChannels, DelaySeek::windowLength),
      alignment (longestFoldLatency)
{
    seekWindow.clear();
    for (auto& on : shelfEnabled)
        on.store (false, std::memory_order_relaxed);
    for (auto& hz : shelfCutoffHz)
        hz.store (defaultFilterHz, std::memory_order_relaxed);
    for (auto& db : shelfGainDb)
        db.store (0.0f, std::memory_order_relaxed);
    // Each side starts at (1, 0), which is what setPan (side, 1) stores: each input stays wholly
    // on its own output.
    pans[0].store (1.0f, std::memory_order_relaxed);
    pans[1].store (0.0f, std::memory_order_relaxed);
    pans[2].store (1.0f, std::memory_order_relaxed);
    pans[3].store (0.0f, std::memory_order_relaxed);
    for (size_t node = 0; node < numNodes; ++node)
        nodeTrimDb[node].store (defaultNodeTrimsDb[node], std::memory_order_relaxed);
    for (auto& db : outputTrimDb)
        db.store (0.0f, std::memory_order_relaxed);
    for (size_t k = 0; k < numCoefficients; ++k)
        coefficientDbs[k].store (defaultCoefficientsDb[k], std::memory_order_relaxed);
}

// Stops the delay-calculation thread, waiting up to its stop timeout, before any member is
// destroyed.
DownmixerAlgo::~DownmixerAlgo()
{
    delayThread.stopThread (DelayCalculationThread::stopTimeoutMs);
}

//==============================================================================
void DownmixerAlgo::initialise (double newSampleRate)
{
    // A non-positive rate falls back to 44100 Hz. The channel count restarts at 6 and stays there
    // until a later prepareEngine call sets another.
    sampleRate.store (newSampleRate > 0.0 ? newSampleRate : 44100.0, std::memory_order_relaxed);
    channelCount.store (6, std::memory_order_relaxed);
    seekWindow.clear();
    seekFill = 0;

    for (auto& shelf : shelves)
    {
        // Every filter gets a neutral 100 Hz design and cleared state. prepareEngine below then
        // rebuilds the coefficients from the stored settings through setUpFilters.
        shelf.setup (defaultFilterHz, filterQ, static_cast<float> (getEngineSampleRate()), 1.0f, BiquadType::Keep);
        shelf.clear();
    }
    for (auto& highPass : highPasses)
    {
        highPass.setup (defaultFilterHz, filterQ, static_cast<float> (getEngineSampleRate()), 1.0f, BiquadType::Keep);
        highPass.clear();
    }

    delays.setSampleRate (getEngineSampleRate());
    // Sizes the result and silent buffers for 1024 samples at the 6 channels just stored.
    prepareEngine (getEngineSampleRate(), getEngineChannelCount(), defaultBlockCapacity);
}

void DownmixerAlgo::prepareEngine (double newSampleRate, int newChannelCount, int largestBlock)
{
    // Clamped to minChannels..maxChannels, so the buffers sized for maxChannels below always cover
    // it.
    channelCount.store (juce::jlimit (minChannels, maxChannels, newChannelCount), std::memory_order_relaxed);
    // At least 1, so that process's loop, which steps by blockCapacity, always advances.
    blockCapacity = juce::jmax (1, largestBlock);

    for (auto& result : results)
    {
        // Resizing can allocate, so this belongs outside the audio callback. Each feed gets
        // maxChannels by blockCapacity, the most that any slice writes.
        result.setSize (maxChannels, blockCapacity);
        result.clear();
    }
    // Zero source handed to the haze and node taps when processed monitoring is off.
    silent.setSize (maxChannels, blockCapacity);
    silent.clear();
    // Lengths reset to 0 so that no feed appears to hold a slice until the next processSlice.
    alignment.clear();
    resultLength = 0;
    resultChannels = 0;

    // A rate of 0 keeps the previous one: coefficients and delays stay valid.
    if (newSampleRate > 0.0)
    {
        sampleRate.store (newSampleRate, std::memory_order_relaxed);
        setUpFilters();
        delays.setSampleRate (newSampleRate);
    }
}

// Snapshot of every setting a filter design depends on, sample rate included, so a rate change
// also counts as a new design.
DownmixerAlgo::FilterDesign DownmixerAlgo::wantedFilterDesign() const noexcept
{
    FilterDesign design;
    for (size_t pair = 0; pair < static_cast<size_t> (numShelfPairs); ++pair)
    {
        design.shelfHz[pair] = shelfCutoffHz[pair].load (std::memory_order_relaxed);
        design.shelfDb[pair] = shelfGainDb[pair].load (std::memory_order_relaxed);
    }
    design.highPassHz = highPassCutoffHz.load (std::memory_order_relaxed);
    design.sampleRate = getEngineSampleRate();
    return design;
}

void DownmixerAlgo::setUpFilters() noexcept
{
    // designedFilters is written only here, which lets process compare it with wantedFilterDesign
    // to detect any setter or rate change.
    designedFilters = wantedFilterDesign();
    const auto rate = static_cast<float> (designedFilters.sampleRate);
    for (size_t pair = 0; pair < static_cast<size_t> (numShelfPairs); ++pair)
    {
        // Both channels of a shelf pair share one design and one gain.
        const float gainA = dbToGain (designedFilters.shelfDb[pair]);
        for (size_t member = 0; member < 2; ++member)
            shelves[2 * pair + member].setup (designedFilters.shelfHz[pair], filterQ, rate, gainA, BiquadType::Keep);
    }

    // Both high-passes share the same cutoff.
    for (auto& highPass : highPasses)
        highPass.setup (designedFilters.highPassHz, filterQ, rate, highPassGain, BiquadType::Keep);
}

//==============================================================================
void DownmixerAlgo::setPan (int side, float value) noexcept
{
    // Only sides 0 and 1 exist; any other side is ignored.
    if (side != 0 && side != 1)
        return;
    // (sin t + cos t) / sqrt 2 and (cos t - sin t) / sqrt 2 with t = value * pi/4, written through the
    // distance from pi/4 so that a side left fully to itself (value 1) is exactly 1 and 0.
    const float towardsCentre = quarterPi - value * quarterPi;
    // Side 0 writes pans[0..1] and side 1 writes pans[2..3]. For example, value 0 gives the cos
    // and sin of π/4, about 0.7071 each, so applyPans sends 0.7071 of that input to both outputs.
    const auto first = static_cast<size_t> (2 * side);
    pans[first].store (std::cos (towardsCentre), std::memory_order_relaxed);
    pans[first + 1].store (std::sin (towardsCentre), std::memory_order_relaxed);
}

// These setters ignore out-of-range indices. Stored values take effect from the next slice that
// loads them.
void DownmixerAlgo::setNodeTrim (int node, float db) noexcept
{
    if (node >= 0 && node < numNodes)
        nodeTrimDb[static_cast<size_t> (node)].store (db, std::memory_order_relaxed);
}

void DownmixerAlgo::setOutputTrim (int side, float db) noexcept
{
    if (side == 0 || side == 1)
        outputTrimDb[static_cast<size_t> (side)].store (db, std::memory_order_relaxed);
}

void DownmixerAlgo::setCoefficient (int coefficient, float db) noexcept
{
    if (coefficient >= 0 && coefficient < numCoefficients)
        coefficientDbs[static_cast<size_t> (coefficient)].store (db, std::memory_order_relaxed);
}

// Maps a code to dB: 0 gives 0 dB, 1 gives -3 dB, 2 gives -6 dB, and any other code gives -70 dB,
// the bottom of the level scale.
float DownmixerAlgo::coefficientDb (int code) noexcept
{
    switch (code)
    {
        case 0:  return 0.0f;
        case 1:  return -3.0f;
        case 2:  return -6.0f;
        default: return -70.0f;
    }
}

void DownmixerAlgo::setShelf (int pair, float cutoffPosition, float gainPosition) noexcept
{
    if (pair < 0 || pair >= numShelfPairs)
        return;
    const auto p = static_cast<size_t> (pair);
    // Positions are converted here, so the atomics hold Hz and dB. For example, cutoff 0.2298
    // gives about 100 Hz and gain 7/9 gives 0 dB. No filter is rebuilt here; process sees the
    // changed design on its next call.
    shelfCutoffHz[p].store (static_cast<float> (DownmixScales::frequencyToHz (cutoffPosition)), std::memory_order_relaxed);
    shelfGainDb[p].store (DownmixScales::levelToDb (gainPosition), std::memory_order_relaxed);
}

void DownmixerAlgo::setShelfEnabled (int pair, bool on) noexcept
{
    if (pair >= 0 && pair < numShelfPairs)
        shelfEnabled[static_cast<size_t> (pair)].store (on, std::memory_order_relaxed);
}

// As with setShelf, the new cutoff reaches the filters through the design comparison in process.
void DownmixerAlgo::setHighPass (float cutoffPosition) noexcept
{
    highPassCutoffHz.store (static_cast<float> (DownmixScales::frequencyToHz (cutoffPosition)), std::memory_order_relaxed);
}

void DownmixerAlgo::setMonitorSwitches (bool downmix, bool processed) noexcept
{
    monitorDownmix.store (downmix, std::memory_order_relaxed);
    monitorProcessed.store (processed, std::memory_order_relaxed);
}

//==============================================================================
void DownmixerAlgo::process (juce::AudioBuffer<float>& buffer) noexcept
{
    // Channels beyond the prepared count are left untouched. A bus narrower than minChannels, or
    // an empty block, only resets resultLength to 0.
    const int numChannels = juce::jmin (getEngineChannelCount(), buffer.getNumChannels());
    const int numSamples = buffer.getNumSamples();
    resultLength = 0;
    if (numChannels < minChannels || numSamples == 0)
        return;
    // Filters are rebuilt on the audio thread only when the wanted design has changed.
    if (wantedFilterDesign() != designedFilters)
        setUpFilters();

    // Longer blocks than prepared run in pieces; the results then hold the last piece.
    for (int start = 0; start < numSamples; start += blockCapacity)
    {
        // The piece refers to the caller's channel data from start onwards without copying, so the
        // slice is processed in place. For example, blockCapacity 1024 and 2500 samples give
        // pieces of 1024, 1024 and 452.
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, start,
                                        juce::jmin (blockCapacity, numSamples - start));
        processSlice (piece, numChannels);
    }
}

void DownmixerAlgo::processSlice (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const int numSamples = buffer.getNumSamples();
    // Read once, so that every tap in this slice agrees.
    const bool processed = isMonitoringProcessed();
    // Silence of the slice's length; silent holds blockCapacity samples, which bounds every piece.
    juce::AudioBuffer<float> silentBlock (silent.getArrayOfWritePointers(), numChannels, numSamples);

    // The seek window takes the undelayed input, and every later stage sees the delayed channels.
    collectSeekWindow (buffer, numChannels);
    delays.process (buffer, numChannels);

    // Both input feeds hold the delayed input. downmixIn is later folded with the coefficient
    // gains, while surroundIn stays as captured.
    keepResult (Feed::surroundIn, buffer, numChannels);
    keepResult (Feed::downmixIn, buffer, numChannels);
    tapHaze (0, processed ? buffer : silentBlock);

    for (int pair = 0; pair < numShelfPairs; ++pair)
    {
        const int first = chLs + 2 * pair;
        // A disabled pair, or one whose second channel lies beyond the bus, is skipped.
        if (! shelfEnabled[static_cast<size_t> (pair)].load (std::memory_order_relaxed) || first + 1 >= numChannels)
            continue;
        for (int member = 0; member < 2; ++member)
        {
            const auto surround = static_cast<size_t> (2 * pair + member);
            filterChannel ({ shelves[surround], shelfNoise (surround) }, buffer.getWritePointer (first + member), numSamples);
        }
    }

    applyPans (buffer, numChannels);
    applyNodeSoloMute (buffer);
    // A disabled LFE is zeroed before the trims and the fold, so it reaches neither the taps nor L
    // and R.
    if (! lfeEnabled.load (std::memory_order_relaxed))
        buffer.clear (chLfe, 0, numSamples);

    // observeNodes runs between encode and decode, so it sees the trimmed mid/side values.
    encodeMidSideWithTrims (buffer, numChannels);
    observeNodes (processed ? buffer : silentBlock);
    decodeMidSide (buffer, numChannels);
    tapHaze (1, processed ? buffer : silentBlock);
    keepResult (Feed::surroundOut, buffer, numChannels);

    // The reference fold in downmixIn uses the coefficient gains, while the processed buffer is
    // summed at unity gain.
    float coefficientGains[numCoefficients];
    for (size_t k = 0; k < numCoefficients; ++k)
        coefficientGains[k] = dbToGain (coefficientDbs[k].load (std::memory_order_relaxed));
    fold (getResult (Feed::downmixIn).getArrayOfWritePointers(), numChannels, numSamples, coefficientGains);
    fold (buffer.getArrayOfWritePointers(), numChannels, numSamples, { 1.0f, 1.0f, 1.0f, 1.0f });

    // The high-pass acts only on L and R, after folding.
    if (highPassEnabled.load (std::memory_order_relaxed))
    {
        filterChannel ({ highPasses[0], DownmixNoise::outputLeft }, buffer.getWritePointer (chL), numSamples);
        filterChannel ({ highPasses[1], DownmixNoise::outputRight }, buffer.getWritePointer (chR), numSamples);
    }
    // This slice's bass-fold latency, 0 when bass fold is off, is passed to alignment.
    const int foldLatency = bassFoldEnabled.load (std::memory_order_relaxed) ? processBassFold (buffer) : 0;

    // Output trims are applied to channels 0 and 1 after every other stage.
    for (int side = 0; side < 2; ++side)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (side),
                                               dbToGain (outputTrimDb[static_cast<size_t> (side)].load (std::memory_order_relaxed)),
                                               numSamples);
    keepResult (Feed::downmixOut, buffer, numChannels);
    // alignment gets every result feed, the aligned latency less baseDelay, and this slice's fold
    // latency.
    alignment.process (results, numChannels, numSamples, getAlignedLatency() - baseDelay, foldLatency);

    // These describe only this slice, so for a split block they end up describing the last piece.
    resultLength = numSamples;
    resultChannels = numChannels;
    // Runs after every slice, so a filter left non-finite starts the next slice cleared rather
    // than carrying the bad state on.
    clearPoisonedFilters();
}

void DownmixerAlgo::collectSeekWindow (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const juce::int64 startTime = getSeekStartTime();
    // A seek still unfinished 5000 ms after its start time has that start time reset to 0.
    if (startTime != 0 && juce::Time::currentTimeMillis() >= startTime + seekTimeoutMs)
    {
        juce::int64 expected = startTime; // a seek started meanwhile keeps its own time
        seekStartTime.compare_exchange_strong (expected, 0, std::memory_order_relaxed);
    }

    // Outside a seek, a partly filled window is dropped once; the dirty flag stops idle blocks
    // from clearing it again.
    if (! seeking.load (std::memory_order_relaxed))
    {
        if (seekWindowDirty)
        {
            seekWindow.clear();
            seekFill = 0;
            seekWindowDirty = false;
        }
        return;
    }

    // A block that overruns the window starts the next one, so consecutive windows stay contiguous.
    const int numSamples = buffer.getNumSamples();
    for (int taken = 0; taken < numSamples;)
    {
        // For example, if seekFill is 100 samples short of a full window and the block has 512
        // samples, 100 go in, the window is offered and cleared, and the other 412 start the next
        // window.
        const int count = juce::jmin (numSamples - taken, DelaySeek::windowLength - seekFill);
        for (int channel = 0; channel < numChannels; ++channel)
            seekWindow.copyFrom (channel, seekFill, buffer, channel, taken, count);
        seekFill += count;
        taken += count;
        seekWindowDirty = true;

        // Only whole windows reach the delay thread. Clearing before reuse keeps channels beyond
        // numChannels at zero.
        if (seekFill >= DelaySeek::windowLength)
        {
            delayThread.offerWindow (seekWindow, numChannels);
            seekWindow.clear();
            seekFill = 0;
        }
    }
}

// Copies numChannels channels of this slice into the feed; the feed's other channels keep their
// earlier contents.
void DownmixerAlgo::keepResult (Feed which, const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    auto& result = getResult (which);
    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::copy (result.getWritePointer (channel), buffer.getReadPointer (channel), buffer.getNumSamples());
}

void DownmixerAlgo::applyPans (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    // The first output is a * pL0 + b * pR1 and the second is a * pL1 + b * pR0. Each input keeps
    // its cos share and leaks its sin share to the other side, with the same gains on every pair.
    const float pL0 = pans[0].load (std::memory_order_relaxed);
    const float pL1 = pans[1].load (std::memory_order_relaxed);
    const float pR0 = pans[2].load (std::memory_order_relaxed);
    const float pR1 = pans[3].load (std::memory_order_relaxed);

    mixPairs (buffer, numChannels, [=] (int, float a, float b) { return std::pair (a * pL0 + b * pR1, a * pL1 + b * pR0); });
}

void DownmixerAlgo::encodeMidSideWithTrims (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const int numSamples = buffer.getNumSamples();
    auto gainOf = [this] (int node) { return dbToGain (nodeTrimDb[static_cast<size_t> (node)].load (std::memory_order_relaxed)); };

    // The 0.5 in each gain lets decodeMidSide's sum and difference rebuild the pair. For example,
    // a = 1 and b = 0.5 at unity trims give mid 0.75 and side 0.25, and decoding returns 1 and
    // 0.5.
    std::array<float, 3> midGains {}, sideGains {};
    for (int pair = 0; pair < numPairs (numChannels); ++pair)
    {
        const int midNode = pair == 0 ? nodeLRMid : (pair == 1 ? nodeLRsMid : nodeLRsrMid);
        midGains[static_cast<size_t> (pair)] = 0.5f * gainOf (midNode);
        // Each pair's side trim is the node right after its mid node.
        sideGains[static_cast<size_t> (pair)] = 0.5f * gainOf (midNode + 1);
    }
    mixPairs (buffer, numChannels, [&] (int pair, float a, float b)
    {
        return std::pair ((a + b) * midGains[static_cast<size_t> (pair)], (a - b) * sideGains[static_cast<size_t> (pair)]);
    });

    // C and LFE have no partner, so their node trims scale them directly.
    juce::FloatVectorOperations::multiply (buffer.getWritePointer (chC), gainOf (nodeC), numSamples);
    juce::FloatVectorOperations::multiply (buffer.getWritePointer (chLfe), gainOf (nodeLfe), numSamples);
}

void DownmixerAlgo::decodeMidSide (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    mixPairs (buffer, numChannels, [] (int, float mid, float side) { return std::pair (mid + side, mid - side); });
}

void DownmixerAlgo::fold (float* const* channels, int numChannels, int numSamples, const float (&gains)[numCoefficients]) noexcept
{
    float* left = channels[chL];
    float* right = channels[chR];
    const float* centre = channels[chC];
    const float* lfe = channels[chLfe];
    const float* ls = channels[chLs];
    const float* rs = channels[chRs];
    // Adds C, LFE and the surrounds into L and R, then clears every channel from chC up, so only L
    // and R carry signal. For example, C at 1 with a C gain of 0.708 and silent other inputs adds
    // 0.708 to both L and R.
    const float gC = gains[coefficientC], gLRs = gains[coefficientLRs], gLRsr = gains[coefficientLRsr], gLfe = gains[coefficientLfe];

    // The rear pair is added only on buses of more than seven channels, matching numPairs.
    if (numChannels > 7)
    {
        const float* lsr = channels[chLsr];
        const float* rsr = channels[chRsr];
        for (int i = 0; i < numSamples; ++i)
        {
            const float common = gC * centre[i] + gLfe * lfe[i];
            left[i] += gLRs * ls[i] + common + gLRsr * lsr[i];
            right[i] += gLRs * rs[i] + common + gLRsr * rsr[i];
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float common = gC * centre[i] + gLfe * lfe[i];
            left[i] += gLRs * ls[i] + common;
            right[i] += gLRs * rs[i] + common;
        }
    }

    for (int channel = chC; channel < numChannels; ++channel)
        juce::FloatVectorOperations::clear (channels[channel], numSamples);
}

void DownmixerAlgo::filterChannel (FilterSite site, float* samples, int numSamples) noexcept
{
    // Each sample has the next value of the site's noise state added before it enters the filter,
    // so the noise advances once per sample.
    for (int i = 0; i < numSamples; ++i)
        samples[i] = site.filter.process (samples[i] + nextDenormalNoise (site.noise));
}

void DownmixerAlgo::clearPoisonedFilters() noexcept
{
    for (auto& shelf : shelves)
        shelf.clearIfNotFinite();
    for (auto& highPass : highPasses)
        highPass.clearIfNotFinite();
}
