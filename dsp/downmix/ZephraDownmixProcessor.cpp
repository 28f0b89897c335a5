#include "ZephraDownmixProcessor.h"
#include "DownmixParameterTable.h"
#include "DownmixParameterText.h"
#include "../../framework/processor/TsSelector.h"

namespace
{
constexpr float productUndoThreshold = 0.00001f;
constexpr int largestFrameRateCode = 12;
constexpr int fallbackFrameRateCode = 6;
} // namespace

juce::AudioProcessor::BusesProperties ZephraDownmixProcessor::downmixBuses()
{
    return BusesProperties()
        .withInput ("Input1", juce::AudioChannelSet::create7point1(), true)
        .withOutput ("Output1", juce::AudioChannelSet::stereo(), true);
}

ZephraDownmixProcessor::ZephraDownmixProcessor()
    : TsJuceProcessorBase (downmixBuses())
{
    createParameters();
    initialiseProductState();
    setUpPresetLibrary();
    initialiseProduct();

    getBStore().copyFrom (getCurrentProgramSlot());
    copyParameterValues (getResetSnapshot());
    copyParameterValues (getModifiedBaseline());
    notifyAllParametersChanged();

    startTimer (timerPeriodMs);
}

ZephraDownmixProcessor::~ZephraDownmixProcessor() = default;

void ZephraDownmixProcessor::createParameters()
{
    using namespace DownmixParameters;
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

void ZephraDownmixProcessor::initialiseProduct()
{
    setUndoThreshold (productUndoThreshold);
    setLatencySamples (reportedLatency);
}

//==============================================================================
juce::AudioProcessorEditor* ZephraDownmixProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool ZephraDownmixProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    using Set = juce::AudioChannelSet;
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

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
    return definition != nullptr ? definition->name : "";
}

int ZephraDownmixProcessor::resolveFrameRateCode (float value)
{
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

    const int routingOrder = definition->text == DownmixParameters::TextForm::RoutingName
                                 ? resolveChannelOrder (TsSelector::fromValue (value)) : 0;
    const int frameRateCode = definition->text == DownmixParameters::TextForm::FrameRateName ? resolveFrameRateCode (value) : 0;
    return DownmixParameters::formatText (*definition, value, routingOrder, frameRateCode);
}

int ZephraDownmixProcessor::getParameterNumSteps (int index)
{
    const auto* definition = DownmixParameters::find (index);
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

juce::String ZephraDownmixProcessor::getLayoutSuffix (const juce::String& text)
{
    const int width = getRoutingChannelCount();
    if (width < 3 || width == 6)
        return text + "5.1";
    if (width == 8)
        return text + "7.1";
    return text;
}

//==============================================================================
void ZephraDownmixProcessor::handleParameterChange (int) {}

void ZephraDownmixProcessor::processAudio (juce::AudioBuffer<float>&)
{
    // Internal order keeps L and R in channels 0 and 1: the stereo result is the front pair for now.
}
