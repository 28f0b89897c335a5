/*
 * A JUCE audio processor that downmixes 7.1 or 5.1 input to stereo, built on the
 * TsJuceProcessorBase parameter framework, the DownmixerAlgo engine and a link client. Each
 * parameter change goes through handleParameterChange, which drags linked partners, clamps values
 * to ranges and then pushes the value through applyToEngine; bass-fold parameters are handed to
 * the bass-fold stage instead. processAudio splits the host buffer into pieces no longer than the
 * block capacity, filling any channels the host omits with silence. processPiece then applies
 * input solo, mute and polarity, runs the engine, picks the monitor feed with crossfades, and
 * feeds the meters. The delay seek collects results from the delay calculation thread in
 * delayFound, and finishSeek turns them into delay parameters, while a timer polls the link, the
 * reported latency and pending delay limits.
 */
#include "ZephraDownmixProcessor.h"

#include "editor/ZephraDownmixEditor.h"
#include "DownmixParameterIndex.h"
#include "DownmixParameterText.h"
#include "DownmixScales.h"
#include "../../framework/processor/TsSelector.h"

namespace
{
namespace Idx = DownmixParameterIndex;

constexpr float productUndoThreshold = 0.00001f;
constexpr int largestFrameRateCode = 12;
constexpr int fallbackFrameRateCode = 6;
constexpr double initialSampleRate = 44100.0;
constexpr double bassFoldLowEdgeHz = 90.0;
constexpr double bassFoldHighEdgeHz = 170.0;
constexpr int soloFunction = 1; // "NodeFunction" and "MeterFunction": 0 "Mute", 1 "Solo"

// The other member of a linked pair of parameters, stored as pairs of adjacent indices.
int partnerOf (int index, int firstOfPairs) noexcept
{
    // Members are adjacent pairs counted from firstOfPairs: delayLs (offset 0, even) pairs with
    // delayLs + 1, and delayRs (offset 1) pairs with delayRs − 1.
    return (index - firstOfPairs) % 2 == 0 ? index + 1 : index - 1;
}

int pairNodeOf (int member) noexcept
{
    switch (member)
    {
        case Idx::soloMuteL:   case Idx::soloMuteR:   return Idx::soloMuteLR;
        case Idx::soloMuteLs:  case Idx::soloMuteRs:  return Idx::soloMuteLRs;
        // Lsr, Rsr and any other index all map to the rear pair's node.
        default:                                      return Idx::soloMuteLRsr;
    }
}

// The node switches with the internal channel each one silences.
struct NodeSwitch
{
    int index, channel;
};
// applyNodeSoloMute walks this table and clears each listed channel that it finds silenced.
constexpr NodeSwitch nodeSwitches[] = {
    { Idx::soloMuteC, DownmixerAlgo::chC },     { Idx::soloMuteL, DownmixerAlgo::chL },
    { Idx::soloMuteR, DownmixerAlgo::chR },     { Idx::soloMuteLs, DownmixerAlgo::chLs },
    { Idx::soloMuteRs, DownmixerAlgo::chRs },   { Idx::soloMuteLsr, DownmixerAlgo::chLsr },
    { Idx::soloMuteRsr, DownmixerAlgo::chRsr }, { Idx::soloMuteLfe, DownmixerAlgo::chLfe },
};
} // namespace

juce::AudioProcessor::BusesProperties ZephraDownmixProcessor::downmixBuses()
{
    // The default layout is 7.1 in and stereo out; isBusesLayoutSupported decides which other
    // layouts are accepted.
    return BusesProperties()
        .withInput ("Input1", juce::AudioChannelSet::create7point1(), true)
        .withOutput ("Output1", juce::AudioChannelSet::stereo(), true);
}

ZephraDownmixProcessor::ZephraDownmixProcessor()
    : TsJuceProcessorBase (downmixBuses()),
      DownmixerAlgo (BassfoldAlgo::longestLatency),
      DownmixLinkClient (static_cast<TsJuceProcessorBase&> (*this))
{
    // Parameters must exist before the product state and applyAllParametersToEngine read them, and
    // the B store copies the program slot only once the preset library has started.
    createParameters();
    initialiseProductState();
    setUpPresetLibrary();
    initialiseProduct();

    startPresetLibrary();
    getBStore().copyFrom (getCurrentProgramSlot());
    notifyAllParametersChanged();

    startTimer (timerPeriodMs);
}

ZephraDownmixProcessor::~ZephraDownmixProcessor()
{
    jassert (! analysisConsumers.anyAttached()); // a consumer handle must not outlive its processor
    // The product goes first, while everything it detaches from still exists.
    stopTimer();
    disconnectFromHive();
    shutdownProduct();
}

void ZephraDownmixProcessor::createParameters()
{
    using namespace DownmixParameters;
    // The kind of each parameter follows from its index: below persistentBase it is a host
    // parameter, below transientBase a persistent one, and otherwise a transient one.
    beginParameterCreation (numHost, numPersistent, numTransient);

    for (const auto& definition : all())
    {
        if (definition.index < persistentBase)
            createHostParameter (definition.index, definition.key, definition.defaultValue);
        else if (definition.index < transientBase)
            createPersistentParameter (definition.index, definition.key, definition.defaultValue);
        else
            createTransientParameter (definition.index, definition.key, definition.defaultValue);
    }
}

void ZephraDownmixProcessor::initialiseProductState()
{
    // These ranges bound the trim clamps and the links in handleParameterChange, and the delay
    // maximum bounds getDelayLimit.
    setTrimRange (0.0f, 1.0f);
    setOutputTrimRange (0.0f, 1.0f);
    setDelayMaximum (1.0f);
    for (auto& result : seekResults)
    {
        result.finished.store (false, std::memory_order_relaxed);
        result.valid.store (false, std::memory_order_relaxed);
        result.lag.store (0, std::memory_order_relaxed);
        result.votes.store (0, std::memory_order_relaxed);
    }
    for (auto& lag : seekAppliedLags)
        lag.store (noLag, std::memory_order_relaxed);
    for (auto& offset : linkOffsets)
        offset.store (0.0f, std::memory_order_relaxed);
    monitorCrossfade.reset();
}

void ZephraDownmixProcessor::initialiseProduct()
{
    setUndoThreshold (productUndoThreshold);
    bassFold.setProcessor (this);
    bassFold.bindParameters();
    // The engine starts at 44.1 kHz, and the bass-fold stage takes the engine's rate rather than a
    // rate of its own.
    initialise (initialSampleRate);
    bassFold.setSampleRate (getEngineSampleRate());
    bassFold.prepare();
    // The host is told the whole chain's latency, never the bass-fold's alone.
    bassFold.setReportsLatency (false);
    // Registering here lets delayFound receive seek results; shutdownProduct removes the listener
    // again.
    getDelayCalculationThread().addListener (this);
    applyAllParametersToEngine();
    connectLink();
    // The base latency is set first, and reportChainLatency then adds the bass-fold latency when
    // that stage is on.
    setLatencySamples (baseLatency);
    reportChainLatency();
}

void ZephraDownmixProcessor::pollProductTimer()
{
    pollLink();
    reportChainLatency();
    limitHostDelays();
}

void ZephraDownmixProcessor::limitHostDelays()
{
    // Each flag is cleared as it is read, so a delay the host set above the limit is written back
    // exactly once per flagging.
    for (int surround = 0; surround < static_cast<int> (delaysToLimit.size()); ++surround)
    {
        const int index = Idx::delayLs + surround;
        if (delaysToLimit[static_cast<size_t> (surround)].exchange (false, std::memory_order_relaxed)
            && getParameterValue (index) > getDelayLimit())
            write (index, getDelayLimit());
    }
}

void ZephraDownmixProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    TsJuceProcessorBase::setStateInformation (data, sizeInBytes);
    // A restored state can switch the bass-fold on or off, which changes the chain latency.
    reportChainLatency();
}

int ZephraDownmixProcessor::getChainLatency() const noexcept
{
    // With bassFoldOn off, the chain latency is baseLatency alone, whatever the bass-fold stage
    // has selected.
    return baseLatency + (isOn (Idx::bassFoldOn) ? bassFold.getSelectedLatency() : 0);
}

void ZephraDownmixProcessor::reportChainLatency()
{
    // Automation on the audio thread changes the settings; the host is told from here only.
    const int latency = getChainLatency();
    // The host hears about the latency only when it differs from the last value reported.
    if (latency == getAlignedLatency())
        return;
    setAlignedLatency (latency);
    setLatencySamples (latency);
}

int ZephraDownmixProcessor::processBassFold (juce::AudioBuffer<float>& buffer)
{
    bassFold.process (buffer);
    // The latency returned is the one the bass-fold reports after processing this buffer.
    return bassFold.getLatency();
}

void ZephraDownmixProcessor::shutdownProduct()
{
    getDelayCalculationThread().removeListener (this);
}

void ZephraDownmixProcessor::prepareProduct (double sampleRate, int largestBlock)
{
    const int width = getRoutingChannelCount();
    haze.prepare();
    liveLoudness.prepare (sampleRate, width);
    prepareEngine (sampleRate, width, largestBlock);
    missingChannels.setSize (width, getBlockCapacity());
    bassFold.setSampleRate (getEngineSampleRate());
    bassFold.resetStreams();
    requestProductConfiguration();
    // More than six routed channels means the seek covers the 7.1 surrounds.
    getDelayCalculationThread().setEightChannels (width > 6);
    // The feeds were just cleared: a fade armed before would fade from silence.
    monitorCrossfade.reset();
    prepareLink (largestBlock);
}

//==============================================================================
juce::AudioProcessorEditor* ZephraDownmixProcessor::createEditor()
{
    return new ZephraDownmixEditor (*this);
}

bool ZephraDownmixProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    using Set = juce::AudioChannelSet;
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    // VST2 hosts build a track with as many outputs as any accepted layout has: the VST2 offers the
    // stereo downmix only. Its FST headers name no surround arrangement, so a host's 5.1 or 7.1 request
    // arrives as six or eight unnamed channels.
    if (wrapperType == wrapperType_VST)
        return output == Set::stereo()
               && (input == Set::create7point1() || input == Set::create7point1SDDS() || input == Set::create5point1()
                   || input == Set::discreteChannels (6) || input == Set::discreteChannels (8));

    // Outside VST2, a 7.1 input in either channel ordering accepts a stereo or 7.1 output, and 5.1
    // accepts stereo or 5.1; any other combination, such as 5.1 in with 7.1 out, is refused.
    if (input == Set::create7point1() || input == Set::create7point1SDDS())
        return output == Set::stereo() || output == Set::create7point1() || output == Set::create7point1SDDS();

    if (input == Set::create5point1())
        return output == Set::stereo() || output == Set::create5point1();

    return false;
}

//==============================================================================
const juce::String ZephraDownmixProcessor::getParameterName (int index)
{
    const auto* definition = DownmixParameters::find (index);
    // An index without a definition gets an empty name.
    return definition != nullptr ? definition->name : "";
}

int ZephraDownmixProcessor::resolveFrameRateCode (float value)
{
    // Codes above 12 fall back to the timecode default parameter, and then to code 6 if that
    // default is out of range as well: code 15 with a default of code 3 resolves to 3.
    const int code = TsSelector::fromValue (value);
    if (code <= largestFrameRateCode)
        return code;

    const int fallback = TsSelector::fromValue (getParameterValue (getTimecodeFramerateDefaultParameterIndex()));
    return fallback <= largestFrameRateCode ? fallback : fallbackFrameRateCode;
}

juce::String ZephraDownmixProcessor::getParameterTextForValue (int index, float value)
{
    const auto* definition = DownmixParameters::find (index);
    if (definition == nullptr)
        return juce::String (value, 2);

    // Only routing-name and frame-rate texts need this extra context; every other text form
    // receives 0 for both.
    const int routingOrder = definition->text == DownmixParameters::TextForm::RoutingName
                                 ? resolveChannelOrder (TsSelector::fromValue (value)) : 0;
    const int frameRateCode = definition->text == DownmixParameters::TextForm::FrameRateName ? resolveFrameRateCode (value) : 0;
    return DownmixParameters::formatText (*definition, value, routingOrder, frameRateCode);
}

int ZephraDownmixProcessor::getParameterNumSteps (int index)
{
    const auto* definition = DownmixParameters::find (index);
    // A missing definition, or one with no steps, falls back to JUCE's default step count.
    return definition != nullptr && definition->steps > 0 ? definition->steps : juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool ZephraDownmixProcessor::isParameterAutomatable (int index) const
{
    const auto* definition = DownmixParameters::find (index);
    return definition != nullptr && definition->has (DownmixParameters::FlagA);
}

bool ZephraDownmixProcessor::isMetaParameter (int index) const
{
    const auto* definition = DownmixParameters::find (index);
    return definition != nullptr && definition->has (DownmixParameters::FlagM);
}

bool ZephraDownmixProcessor::showsParameterReadout (int index)
{
    const auto* definition = DownmixParameters::find (index);
    // An index without a definition still shows its readout.
    return definition == nullptr || ! definition->has (DownmixParameters::FlagN);
}

bool ZephraDownmixProcessor::isParameterExcludedFromPresets (int index)
{
    const auto* definition = DownmixParameters::find (index);
    return definition != nullptr && definition->has (DownmixParameters::FlagX);
}

juce::String ZephraDownmixProcessor::getParameterKey (int index)
{
    const auto* definition = DownmixParameters::find (index);
    return definition != nullptr ? definition->key : "";
}

int ZephraDownmixProcessor::getParameterIndexForKey (const juce::String& key)
{
    // Keys of actions (transient parameters) never come from files.
    for (const auto& definition : DownmixParameters::all())
        if (definition.index < DownmixParameters::transientBase && key == definition.key)
            return definition.index;

    return -1;
}

void ZephraDownmixProcessor::setUpPresetLibrary()
{
    declareInstalledPresetFolder ("Installed", true);
}

juce::String ZephraDownmixProcessor::getLayoutSuffix (const juce::String& text)
{
    const int width = getRoutingChannelCount();
    // A width of 6 or below 3 gets the 5.1 suffix, a width of 8 gets 7.1, and any other width,
    // such as 4, gets no suffix.
    if (width < 3 || width == 6)
        return text + "5.1";
    if (width == 8)
        return text + "7.1";
    return text;
}


//==============================================================================
void ZephraDownmixProcessor::write (int index, float value)
{
    // Every internal write goes through the same flags; the last one is the undoable flag that
    // applyBassFoldCutoff varies.
    setParameterInternal (index, value, true, false, false, true);
}

void ZephraDownmixProcessor::handleParameterChange (int index)
{
    const auto& record = getParamRecord (index);
    // An unchanged value stops here, so a write that only echoes the current value does not re-run
    // the links or the engine.
    if (record.getPrevious() == record.getValue())
        return;

    // Bass-fold parameters never reach applyToEngine here; applyAllParametersToEngine hands them
    // over in bulk instead.
    if (isBassFoldParameter (index))
    {
        bassFold.parameterChanged (index);
        return;
    }

    switch (index)
    {
        case Idx::delayLs: case Idx::delayRs: case Idx::delayLsr: case Idx::delayRsr:
        {
            // A value within the limit goes straight to the engine. An over-limit value not set by
            // the host is written back at the limit, and that change re-enters here and applies.
            // Example: at 192 kHz the limit is 0.16, so a host's 0.2 is flagged for the timer, and
            // meanwhile SurroundDelays holds the line at its longest delay.
            const float maximum = getDelayLimit();
            linkPartner (index, partnerOf (index, Idx::delayLs), Idx::msLink, 0.0f, maximum);
            if (getParameterValue (index) <= maximum)
                applyToEngine (index);
            else if (! record.wasSetByHost())
                write (index, maximum);
            else
            {
                // A wrapper drops what the plug-in says about a parameter while the host sets it: the
                // timer writes the limit back, and the engine holds the delay there meanwhile.
                delaysToLimit[static_cast<size_t> (index - Idx::delayLs)].store (true, std::memory_order_relaxed);
                applyToEngine (index);
            }
            return;
        }
        case Idx::panLeft: case Idx::panRight:
            // The two pans move together under the haze link, kept within 0..1.
            linkPartner (index, partnerOf (index, Idx::panLeft), Idx::hazeLink, 0.0f, 1.0f);
            applyToEngine (index);
            return;
        case Idx::soloMuteL: case Idx::soloMuteR: case Idx::soloMuteLs:
        case Idx::soloMuteRs: case Idx::soloMuteLsr: case Idx::soloMuteRsr:
            // A side member syncs its partner and updates the pair's node switch.
            updatePairSoloMute (index, partnerOf (index, Idx::soloMuteL), pairNodeOf (index));
            return;
        case Idx::soloMuteLR: case Idx::soloMuteLRs: case Idx::soloMuteLRsr:
            // Only a node moved in the editor sets both members, so node writes made on behalf of
            // the members do not set them again.
            if (record.isTouchedByGui())
                writePairMembersFromNode (index);
            return;
        case Idx::trimC: case Idx::trimLfe:
            // When a value is clamped, the write-back re-enters this method and applies the
            // limited value; only a value already in range is applied here.
            if (! clampWritesBack (index, trimRange.low, trimRange.high))
                applyToEngine (index);
            return;
        case Idx::trimLRMid: case Idx::trimLRSide: case Idx::trimLRsMid:
        case Idx::trimLRsSide: case Idx::trimLRsrMid: case Idx::trimLRsrSide:
            linkPartner (index, partnerOf (index, Idx::trimLRMid), Idx::msLink, trimRange.low, trimRange.high);
            if (! clampWritesBack (index, trimRange.low, trimRange.high))
                applyToEngine (index);
            return;
        case Idx::trimOutputL: case Idx::trimOutputR:
            linkPartner (index, partnerOf (index, Idx::trimOutputL), Idx::opLink, outputTrimRange.low, outputTrimRange.high);
            if (! clampWritesBack (index, outputTrimRange.low, outputTrimRange.high))
                applyToEngine (index);
            return;
        case Idx::monitorInOut:
            applyToEngine (index);
            // The engine switches first, and the crossfade then blends from the previous feed in
            // selectMonitorFeed.
            monitorCrossfade.arm (MonitorCrossfade::inOut);
            return;
        case Idx::monitorSurroundDownmix:
            applyToEngine (index);
            monitorCrossfade.arm (MonitorCrossfade::surroundDownmix);
            return;
        case Idx::msLink: case Idx::opLink: case Idx::hazeLink:
            // Switching a link (either way) records the current differences between the partners
            // it ties, and linkPartner keeps those differences while it drags.
            captureLinkOffsets (index);
            return;
        case Idx::bassFoldCutoff:
            // A user's change of cutoff is undoable, unlike the bulk push made by applyToEngine.
            applyBassFoldCutoff (true);
            return;
        case Idx::seekDelay:
            if (isOn (index))
                beginSeek();
            else
                finishSeek();
            return;
        default:
            applyToEngine (index);
            return;
    }
}

void ZephraDownmixProcessor::applyAllParametersToEngine()
{
    // Only host parameters are pushed one by one; the bass-fold stage then takes all of its own
    // parameters at once.
    for (int index = 0; index < getNumHostParameters(); ++index)
        applyToEngine (index);
    bassFold.takeParameters();
}

bool ZephraDownmixProcessor::isBassFoldParameter (int index) noexcept
{
    return (index >= Idx::hpfFreq && index <= Idx::algorithm)
           || (index >= Idx::algorithmChangeSafety && index <= Idx::analysisThirds) || index == Idx::busMode;
}

void ZephraDownmixProcessor::applyToEngine (int index)
{
    const float value = getParameterValue (index);
    switch (index)
    {
        case Idx::shelfLRsCutoff: case Idx::shelfLRsGain:   applyShelf (shelfLRs); break;
        case Idx::shelfLRsOn:                                setShelfEnabled (shelfLRs, value != 0.0f); break;
        case Idx::shelfLRsrCutoff: case Idx::shelfLRsrGain: applyShelf (shelfLRsr); break;
        case Idx::shelfLRsrOn:                               setShelfEnabled (shelfLRsr, value != 0.0f); break;
        case Idx::highPassCutoff:                            setHighPass (value); break;
        case Idx::highPassOn:                                setHighPassEnabled (value != 0.0f); break;
        case Idx::bassFoldCutoff:                            applyBassFoldCutoff (false); break;
        case Idx::bassFoldOn:                                setBassFoldEnabled (value != 0.0f); break;
        case Idx::monitorInOut: case Idx::monitorSurroundDownmix:
            // Either switch re-sends both, since the engine takes the pair together.
            setMonitorSwitches (isOn (Idx::monitorSurroundDownmix), isOn (Idx::monitorInOut));
            break;
        case Idx::delayEnable:                               setDelayEnabled (value != 0.0f); break;
        case Idx::delayLs: case Idx::delayRs: case Idx::delayLsr: case Idx::delayRsr:
            setDelay (index - Idx::delayLs, value);
            break;
        case Idx::panLeft: case Idx::panRight:               setPan (index - Idx::panLeft, value); break;
        case Idx::lfeEnable:                                 setLfeEnabled (value != 0.0f); break;
        case Idx::trimC: case Idx::trimLRMid: case Idx::trimLRSide: case Idx::trimLRsMid:
        case Idx::trimLRsSide: case Idx::trimLRsrMid: case Idx::trimLRsrSide: case Idx::trimLfe:
            // Trims are numbered from trimC and converted from level to dB before they reach the
            // engine.
            setNodeTrim (index - Idx::trimC, DownmixScales::levelToDb (value));
            break;
        case Idx::trimOutputL: case Idx::trimOutputR:
            setOutputTrim (index - Idx::trimOutputL, DownmixScales::levelToDb (value));
            break;
        case Idx::coefficientC:    setCoefficient (coefficientC, coefficientDb (TsSelector::fromValue (value))); break;
        case Idx::coefficientLRs:  setCoefficient (coefficientLRs, coefficientDb (TsSelector::fromValue (value))); break;
        case Idx::coefficientLfe:  setCoefficient (coefficientLfe, coefficientDb (TsSelector::fromValue (value))); break;
        case Idx::coefficientLRsr: setCoefficient (coefficientLRsr, coefficientDb (TsSelector::fromValue (value))); break;
        // 88..103, 9022..9025 and 9115 belong to the bass-fold stage (applyAllParametersToEngine).
        default: break;
    }
}

void ZephraDownmixProcessor::applyShelf (int pair)
{
    const int cutoff = pair == shelfLRs ? Idx::shelfLRsCutoff : Idx::shelfLRsrCutoff;
    // Each shelf's gain parameter sits directly after its cutoff parameter.
    setShelf (pair, getParameterValue (cutoff), getParameterValue (cutoff + 1));
}

void ZephraDownmixProcessor::applyBassFoldCutoff (bool undoable)
{
    // The transition's upper edge stays at 170/90 of the cutoff. Pushing all parameters (construction,
    // presets) must not leave entries of its own in the undo history.
    const float cutoff = getParameterValue (Idx::bassFoldCutoff);
    const auto edgeDistance = static_cast<float> (DownmixScales::hzToFrequency (bassFoldHighEdgeHz)
                                                  - DownmixScales::hzToFrequency (bassFoldLowEdgeHz));
    // The last argument decides whether these two writes enter the undo history.
    setParameterInternal (Idx::maxFreq, cutoff + edgeDistance, true, false, false, undoable);
    setParameterInternal (Idx::minFreq, cutoff, true, false, false, undoable);
    setBassFoldFrequency (static_cast<float> (DownmixScales::frequencyToHz (cutoff)));
}

void ZephraDownmixProcessor::linkPartner (int self, int partner, int linkIndex, float low, float high)
{
    // Only the user's own movement in the editor drags the partner: host automation and the
    // partner's echo never propagate.
    if (! isOn (linkIndex) || ! getParamRecord (self).isTouchedByGui())
        return;

    // Example: with msLink on, delayLs at 0.1 and delayRs at 0.15 when the link was switched, Ls
    // holds an offset of 0.05; moving Ls to 0.2 writes 0.25 to Rs, clamped to the range.
    const float offset = linkOffsets[static_cast<size_t> (self)].load (std::memory_order_relaxed);
    write (partner, juce::jlimit (low, juce::jmax (low, high), getParameterValue (self) + offset));
}

bool ZephraDownmixProcessor::clampWritesBack (int index, float low, float high)
{
    const float value = getParameterValue (index);
    // jmax keeps the bounds ordered if a range arrives with its high end below its low end.
    const float limited = juce::jlimit (low, juce::jmax (low, high), value);
    if (limited == value)
        return false;

    write (index, limited);
    return true;
}

void ZephraDownmixProcessor::updatePairSoloMute (int self, int partner, int node)
{
    // A differing partner takes this member's state whenever hazeLink is on, whoever changed it.
    if (isOn (Idx::hazeLink) && isOn (self) != isOn (partner))
        write (partner, getParameterValue (self));

    // The node is on only while both members are on.
    if (getParamRecord (self).isTouchedByGui())
        write (node, isOn (self) && isOn (partner) ? 1.0f : 0.0f);
}

void ZephraDownmixProcessor::writePairMembersFromNode (int node)
{
    const int first = node == Idx::soloMuteLR ? Idx::soloMuteL : (node == Idx::soloMuteLRs ? Idx::soloMuteLs : Idx::soloMuteLsr);
    const float state = isOn (node) ? 1.0f : 0.0f;
    write (first, state);
    write (first + 1, state);
}

void ZephraDownmixProcessor::captureOffsets (int first, int second)
{
    // Example: first at 0.3 and second at 0.5 store offsets of +0.2 and −0.2, so each partner
    // follows at the same distance.
    const float difference = getParameterValue (second) - getParameterValue (first);
    linkOffsets[static_cast<size_t> (first)].store (difference, std::memory_order_relaxed);
    linkOffsets[static_cast<size_t> (second)].store (-difference, std::memory_order_relaxed);
}

void ZephraDownmixProcessor::captureLinkOffsets (int linkIndex)
{
    switch (linkIndex)
    {
        case Idx::msLink:
            // Each mid trim is followed by its side trim, so stepping by two visits every mid/side
            // pair from trimLRMid to trimLRsrMid.
            for (int mid = Idx::trimLRMid; mid <= Idx::trimLRsrMid; mid += 2)
                captureOffsets (mid, mid + 1);
            captureOffsets (Idx::delayLs, Idx::delayRs);
            captureOffsets (Idx::delayLsr, Idx::delayRsr);
            break;
        case Idx::opLink:   captureOffsets (Idx::trimOutputL, Idx::trimOutputR); break;
        case Idx::hazeLink: captureOffsets (Idx::panLeft, Idx::panRight); break;
        default: break;
    }
}

float ZephraDownmixProcessor::getDelayLimit() const noexcept
{
    // The limit is the smaller of the product's maximum (1.0 as initialised) and the rate's own
    // limit: 0.25 at 48 kHz, 0.16 at 192 kHz.
    return std::min (delayMaximum.load (std::memory_order_relaxed), SurroundDelays::maximumPosition (getEngineSampleRate()));
}

void ZephraDownmixProcessor::setTrimRange (float low, float high) noexcept
{
    trimRange.low.store (low, std::memory_order_relaxed);
    trimRange.high.store (high, std::memory_order_relaxed);
}

void ZephraDownmixProcessor::setOutputTrimRange (float low, float high) noexcept
{
    outputTrimRange.low.store (low, std::memory_order_relaxed);
    outputTrimRange.high.store (high, std::memory_order_relaxed);
}

//==============================================================================
void ZephraDownmixProcessor::beginSeek()
{
    // Only finished and valid are reset; lag and votes stay until a new result replaces them.
    for (auto& result : seekResults)
    {
        result.finished.store (false, std::memory_order_relaxed);
        result.valid.store (false, std::memory_order_relaxed);
    }
    // The thread is set up for the seek before the engine marks itself seeking and collection
    // starts.
    getDelayCalculationThread().beginSeek();
    setSeeking (true);
    getDelayCalculationThread().setCollecting (true);
}

void ZephraDownmixProcessor::finishSeek()
{
    setSeeking (false);
    getDelayCalculationThread().setCollecting (false);

    // A lag beyond the longest delay cannot be applied: it counts as not found within that.
    const double rate = getEngineSampleRate();
    const int measurable = DelaySeekOutcome::measurableLag (rate);
    for (int surround = 0; surround < static_cast<int> (seekResults.size()); ++surround)
    {
        auto& result = seekResults[static_cast<size_t> (surround)];
        auto& applied = seekAppliedLags[static_cast<size_t> (surround)];
        const int lag = result.lag.load (std::memory_order_relaxed);
        applied.store (noLag, std::memory_order_relaxed);
        // An unfinished, invalid or too-long result leaves the surround at noLag and its delay
        // parameter untouched.
        if (! result.finished.load (std::memory_order_relaxed) || ! result.valid.load (std::memory_order_relaxed) || lag > measurable)
            continue;

        // Example: a lag of 480 samples at 48 kHz is 10 ms, which is written as position 0.1.
        const double ms = lag * 1000.0 / rate;
        write (Idx::delayLs + surround, juce::jlimit (0.0f, 1.0f, static_cast<float> (ms / 100.0)));
        applied.store (lag, std::memory_order_relaxed);
        // Clearing finished stops the same result from being applied again by a later finishSeek.
        result.finished.store (false, std::memory_order_relaxed);
    }
    seekRate.store (rate, std::memory_order_relaxed);
    // Outcomes cover four surrounds with more than six channels, and only Ls and Rs otherwise.
    seekSurrounds.store (getEngineChannelCount() > 6 ? 4 : 2, std::memory_order_relaxed);
}

juce::Array<DelaySeekOutcome> ZephraDownmixProcessor::getSeekOutcomes() const
{
    juce::Array<DelaySeekOutcome> outcomes;
    // Milliseconds are derived from the rate saved at finishSeek, the rate the lags were measured
    // at.
    const double rate = seekRate.load (std::memory_order_relaxed);
    for (int surround = 0; surround < seekSurrounds.load (std::memory_order_relaxed); ++surround)
    {
        const int lag = seekAppliedLags[static_cast<size_t> (surround)].load (std::memory_order_relaxed);
        DelaySeekOutcome outcome;
        outcome.channel = DelaySeekOutcome::channelName (surround);
        outcome.found = lag != noLag;
        outcome.milliseconds = outcome.found ? lag * 1000.0 / rate : 0.0;
        outcome.withinMilliseconds = DelaySeekOutcome::measurableMs (rate);
        outcomes.add (outcome);
    }
    return outcomes;
}

void ZephraDownmixProcessor::delayFound (int channel, int lag, int votes, int result)
{
    if (channel < 0 || channel >= static_cast<int> (seekResults.size()))
        return;

    auto& slot = seekResults[static_cast<size_t> (channel)];
    // Not-found results keep the last lag and votes but mark the slot invalid, so finishSeek skips
    // it.
    slot.valid.store (result == NotifyDelayListener::found, std::memory_order_relaxed);
    if (result == NotifyDelayListener::found)
    {
        slot.lag.store (lag, std::memory_order_relaxed);
        slot.votes.store (votes, std::memory_order_relaxed);
    }
    slot.finished.store (true, std::memory_order_relaxed);

    // The lock keeps setDelayListener from swapping the listener while it is being told.
    const juce::SpinLock::ScopedLockType telling (delayListenerLock);
    if (delayListener != nullptr)
        delayListener->delayFound (channel, lag, votes, result);
}

void ZephraDownmixProcessor::setDelayListener (NotifyDelayListener* listener) noexcept
{
    const juce::SpinLock::ScopedLockType replacing (delayListenerLock);
    delayListener = listener;
}

//==============================================================================
bool ZephraDownmixProcessor::isSilenced (bool soloFunctionOn, bool anyOn, bool switchOn) noexcept
{
    // With no switch on, nothing is silenced. In solo mode every channel whose switch is off is
    // silenced; in mute mode every channel whose switch is on is.
    return anyOn && (soloFunctionOn ? ! switchOn : switchOn);
}

void ZephraDownmixProcessor::applyNodeSoloMute (juce::AudioBuffer<float>& buffer)
{
    bool anyOn = false;
    // Every switch from soloMuteC to soloMuteLRs counts, the pair nodes included.
    for (int index = Idx::soloMuteC; index <= Idx::soloMuteLRs; ++index)
        anyOn = anyOn || isOn (index);
    if (! anyOn)
        return;

    const bool solo = TsSelector::fromValue (getParameterValue (Idx::nodeFunction)) == soloFunction;
    // Channels the buffer lacks are skipped.
    for (const auto& node : nodeSwitches)
        if (node.channel < buffer.getNumChannels() && isSilenced (solo, anyOn, isOn (node.index)))
            buffer.clear (node.channel, 0, buffer.getNumSamples());
}

ZephraDownmixProcessor::AnalysisConsumer ZephraDownmixProcessor::attachAnalysisConsumer()
{
    // Only the first consumer clears the meters and the haze, so a second consumer does not wipe
    // readings the first is showing.
    if (! analysisConsumers.anyAttached())
    {
        meters.clearAll();
        haze.getObserver().clear();
    }
    liveLoudness.start();
    return analysisConsumers.attach();
}

void ZephraDownmixProcessor::followAnalysisConsumers() noexcept
{
    const auto consumers = analysisConsumers.read();
    // analysisRunning gates the meters, the haze and the loudness for the whole block.
    analysisRunning = consumers.attached;
    // A frame begun for an earlier consumer must not leak old audio into the new one's haze.
    if (analysisRunning && consumers.period != analysedPeriod)
    {
        haze.restart();
        liveLoudness.restart();
        analysedPeriod = consumers.period;
    }
}

void ZephraDownmixProcessor::processAudio (juce::AudioBuffer<float>& buffer)
{
    followAnalysisConsumers();
    noteLinkAudioBlock();

    // The base hands over blocks of at most the prepared size; this only guards direct callers.
    const int numSamples = buffer.getNumSamples();
    for (int start = 0; start < numSamples; start += getBlockCapacity())
    {
        const int length = juce::jmin (getBlockCapacity(), numSamples - start);
        // With enough channels, the piece refers to the host's channels at offset start, with no
        // copy.
        if (buffer.getNumChannels() >= missingChannels.getNumChannels())
        {
            juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            processPiece (piece);
        }
        else
        {
            processWithMissingChannels (buffer, start, length);
        }
    }
}

void ZephraDownmixProcessor::processWithMissingChannels (juce::AudioBuffer<float>& buffer, int start, int length)
{
    // The delays and the latency would slip against the host if the channels a block lacks stood
    // still: they run as silence.
    const int given = buffer.getNumChannels();
    const int width = missingChannels.getNumChannels();
    std::array<float*, maxChannels> channels {};
    for (int channel = 0; channel < width; ++channel)
    {
        if (channel < given)
        {
            channels[static_cast<size_t> (channel)] = buffer.getWritePointer (channel, start);
        }
        else
        {
            // Each missing channel is cleared per piece, so the engine's writes into it from the
            // previous piece are not fed back.
            missingChannels.clear (channel, 0, length);
            channels[static_cast<size_t> (channel)] = missingChannels.getWritePointer (channel);
        }
    }
    juce::AudioBuffer<float> piece (channels.data(), width, length);
    processPiece (piece);
}

void ZephraDownmixProcessor::processPiece (juce::AudioBuffer<float>& buffer)
{
    // Input switches are limited to the routed channels that the buffer actually has.
    const int numInputs = juce::jmin (getRoutingChannelCount(), maxChannels, buffer.getNumChannels());
    applyInputSoloMuteAndPolarity (buffer, getChannelOrder(), numInputs);

    process (buffer);
    if (getResultLength() != buffer.getNumSamples())
        return; // the engine cannot run on this bus; the input passes

    selectMonitorFeed (buffer);

    const bool downmix = isMonitoringDownmix();
    const bool processed = isMonitoringProcessed();
    // Surround monitoring on a stereo bus is heard elsewhere (the instance link), not here.
    if (! downmix && getTotalNumOutputChannels() <= 2)
    {
        // The end sample position lets the receiver place this surround block in time.
        sendSurround (buffer, numInputs, getBlockStartSample() + buffer.getNumSamples());
        buffer.clear();
    }

    if (downmix && processed)
        applyOutputSoloMute (buffer);

    // Meters show the processed downmix only; any other monitor feed reads as silence.
    if (analysisRunning)
    {
        const int outputs = std::min (2, buffer.getNumChannels());
        // A feed other than the processed downmix is metered as silence, and loudness receives no
        // output channels at all.
        const bool shown = downmix && processed;
        meters.observeOutputs (buffer.getArrayOfReadPointers(), outputs, buffer.getNumSamples(), shown);
        liveLoudness.pushOutput (buffer.getArrayOfReadPointers(), shown ? outputs : 0, buffer.getNumSamples());
    }
}

void ZephraDownmixProcessor::observeNodes (juce::AudioBuffer<float>& nodes)
{
    if (analysisRunning)
        meters.observeNodes (nodes.getArrayOfReadPointers(), nodes.getNumChannels(), nodes.getNumSamples());
}

void ZephraDownmixProcessor::tapHaze (int point, juce::AudioBuffer<float>& block)
{
    if (analysisRunning)
        haze.tap (point, block.getArrayOfReadPointers(), block.getNumChannels(), block.getNumSamples(), isOn (Idx::hazeDisplay));
}

void ZephraDownmixProcessor::applyInputSoloMuteAndPolarity (juce::AudioBuffer<float>& buffer, int order, int numInputs)
{
    bool anyOn = false;
    for (int input = 0; input < numInputs; ++input)
        anyOn = anyOn || isOn (Idx::soloMuteInput1 + input);

    const bool solo = TsSelector::fromValue (getParameterValue (Idx::meterFunction)) == soloFunction;
    const int numSamples = buffer.getNumSamples();
    for (int input = 0; input < numInputs; ++input)
    {
        // Input numbers are host order; the channel order maps each to the internal channel it
        // occupies.
        const int target = getChannelType (order, input);
        if (target < buffer.getNumChannels() && isSilenced (solo, anyOn, isOn (Idx::soloMuteInput1 + input)))
            buffer.clear (target, 0, numSamples);
    }

    if (analysisRunning)
    {
        const int observed = std::min (numInputs, buffer.getNumChannels());
        meters.observeInputs (buffer.getArrayOfReadPointers(), observed, buffer.getNumSamples());
        liveLoudness.pushInput (buffer.getArrayOfReadPointers(), observed, buffer.getNumSamples());
    }

    // The plain surround input is heard as it comes, without polarity changes.
    if (! isMonitoringDownmix() && ! isMonitoringProcessed())
        return;
    for (int input = 0; input < numInputs; ++input)
    {
        const int target = getChannelType (order, input);
        if (target < buffer.getNumChannels() && isOn (Idx::phaseInvertInput1 + input))
            buffer.applyGain (target, 0, numSamples, -1.0f);
    }
}

void ZephraDownmixProcessor::selectMonitorFeed (juce::AudioBuffer<float>& buffer)
{
    // The block must begin before isPending is asked, so each pending fade is advanced once per
    // block.
    monitorCrossfade.beginBlock();

    const bool downmix = isMonitoringDownmix();
    const bool processed = isMonitoringProcessed();
    const int numChannels = juce::jmin (getResultChannels(), buffer.getNumChannels());
    const int numSamples = getResultLength();

    // The downmix switch picks the downmix or surround form, and the processed switch picks out or
    // in within that form: the shown feed is what is heard, and the hidden one is the other side
    // of the in/out switch.
    auto& sameIn = getResult (downmix ? Feed::downmixIn : Feed::surroundIn);
    auto& sameOut = getResult (downmix ? Feed::downmixOut : Feed::surroundOut);
    auto& shown = processed ? sameOut : sameIn;
    auto& hidden = processed ? sameIn : sameOut;

    // A form switch fades from the other form at the same processed state; an in/out switch fades
    // from the hidden feed. When both are pending in one block, both run, the form switch first.
    if (monitorCrossfade.isPending (MonitorCrossfade::surroundDownmix))
    {
        const auto& otherForm = getResult (downmix ? (processed ? Feed::surroundOut : Feed::surroundIn)
                                                   : (processed ? Feed::downmixOut : Feed::downmixIn));
        monitorCrossfade.apply (shown.getArrayOfWritePointers(), otherForm.getArrayOfReadPointers(), numChannels, numSamples);
    }
    if (monitorCrossfade.isPending (MonitorCrossfade::inOut))
        monitorCrossfade.apply (shown.getArrayOfWritePointers(), hidden.getArrayOfReadPointers(), numChannels, numSamples);

    // Only the engine's result channels are copied; any further buffer channels keep what they
    // held.
    for (int channel = 0; channel < numChannels; ++channel)
        buffer.copyFrom (channel, 0, shown, channel, 0, numSamples);
}

void ZephraDownmixProcessor::applyOutputSoloMute (juce::AudioBuffer<float>& buffer)
{
    const bool anyOn = isOn (Idx::soloMuteOutput1) || isOn (Idx::soloMuteOutput2);
    const bool solo = TsSelector::fromValue (getParameterValue (Idx::meterFunction)) == soloFunction;
    // Output 1 and output 2 map to buffer channels 0 and 1.
    for (int side = 0; side < 2; ++side)
        if (isSilenced (solo, anyOn, isOn (Idx::soloMuteOutput1 + side)))
            buffer.clear (side, 0, buffer.getNumSamples());
}
