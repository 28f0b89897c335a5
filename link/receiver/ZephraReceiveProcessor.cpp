#include "ZephraReceiveProcessor.h"

namespace
{
std::atomic<int> receiverCounter { 0 };
const juce::Identifier stateTag ("ZEPHRARECEIVE"), uniqueIdAttribute ("UNIQUEID"), hiveNameAttribute ("HIVENAME");
} // namespace

ZephraReceiveProcessor::ZephraReceiveProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::create7point1(), true)
                                .withOutput ("Output", juce::AudioChannelSet::create7point1(), true)),
      instanceNumber (++receiverCounter)
{
    ensureHiveComManagerConnected (getTotalNumOutputChannels());
}

ZephraReceiveProcessor::~ZephraReceiveProcessor()
{
    disconnectFromHive();
}

std::string ZephraReceiveProcessor::getHiveName()
{
    return "Zephra Receive " + std::to_string (instanceNumber);
}

bool ZephraReceiveProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    using Set = juce::AudioChannelSet;
    const auto output = layouts.getMainOutputChannelSet();
    const bool surround = output == Set::create5point1() || output == Set::create7point1() || output == Set::create7point1SDDS();
    return surround && (layouts.getMainInputChannelSet().isDisabled() || layouts.getMainInputChannelSet() == output);
}

void ZephraReceiveProcessor::prepareToPlay (double, int maximumExpectedSamplesPerBlock)
{
    ensureHiveComManagerConnected (getTotalNumOutputChannels());
    if (auto* hiveManager = getManager())
    {
        hiveManager->setInstanceChannelCount (getUniqueId(), getTotalNumOutputChannels());
        hiveManager->setInstanceBlockSize (getUniqueId(), maximumExpectedSamplesPerBlock);
    }
}

void ZephraReceiveProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    auto* hiveManager = getManager();
    if (hiveManager == nullptr)
    {
        buffer.clear();
        return;
    }
    const int numChannels = juce::jmin (buffer.getNumChannels(), getTotalNumOutputChannels());
    hiveManager->receiveInstanceAudio (getUniqueId(), buffer.getArrayOfWritePointers(), numChannels, buffer.getNumSamples());
    for (int channel = numChannels; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

void ZephraReceiveProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement state (stateTag);
    if (auto* hiveManager = getManager())
    {
        hivecom::InstanceInfo info;
        hiveManager->getInstanceInfo (&info, getUniqueId());
        state.setAttribute (uniqueIdAttribute, getUniqueId());
        state.setAttribute (hiveNameAttribute, juce::String::fromUTF8 (info.name, static_cast<int> (strnlen (info.name, sizeof (info.name)))));
    }
    copyXmlToBinary (state, destData);
}

void ZephraReceiveProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = getXmlFromBinary (data, sizeInBytes);
    if (state == nullptr || ! state->hasTagName (stateTag))
        return;
    const int savedId = state->getIntAttribute (uniqueIdAttribute, hivecom::noInstance);
    if (savedId == hivecom::noInstance)
        return;

    ensureHiveComManagerConnected (getTotalNumOutputChannels());
    if (auto* hiveManager = getManager())
        hiveManager->restoreInstance (this, savedId, state->getStringAttribute (hiveNameAttribute).toRawUTF8(), 0, 0, nullptr);
}
