/*
 * Connects a downmixer instance to the hivecom manager, keeps the list of receiver instances it
 * may send to, links to one of them and hands its input audio over on each block. linkLock guards
 * the selected receiver, the receiver a session asked for and the receiver lists;
 * noteLinkAudioBlock and sendSurround, called from the audio thread, do not take it. Automatic
 * linking runs through autoLinkState: a list change sets listChanged, an audio block advances it
 * to audioRan, and the next pollLink consumes it for one attempt. A receiver named in saved state
 * waits in restoredReceiverId until instanceListUpdated sees it listed.
 */
#include "DownmixLinkClient.h"
#include "framework/processor/TsJuceProcessorBase.h"

#include <array>
#include <cstring>

namespace
{
// Passed when connecting before prepareLink knows the real input channel count.
constexpr int constructionArgument = 8;
// Below this many outputs the downmixer cannot play surround itself and links on its own.
constexpr int surroundOutputChannels = 6;

// Shared by all instances in the process; the first one constructed is numbered 1 and shows as
// "Downmixer 1".
std::atomic<int> instanceCounter { 0 };

using IdArray = std::array<int, hivecom::maxInstances>;

const juce::Identifier hiveNameAttribute ("HIVENAME"), uniqueIdAttribute ("UNIQUEID"),
    connectionsAttribute ("NUMOFCONNECTIONS"), linkedCountAttribute ("NUMOFLINKEDCONNECTIONS"),
    sendSelectorAttribute ("SENDSELECTOR");
const juce::String linkedIdPrefix ("LINKEDID");
} // namespace

DownmixLinkClient::DownmixLinkClient (TsJuceProcessorBase& owner)
    : processor (owner), instanceNumber (++instanceCounter)
{
}

//==============================================================================
bool DownmixLinkClient::instancesChanged()
{
    rebuildReceiverList();
    // Marks the list as changed, so autoLink tries once more after the next audio block.
    autoLinkState.store (listChanged, std::memory_order_relaxed);
    return getManager() != nullptr;
}

std::string DownmixLinkClient::getHiveName()
{
    return "Downmixer " + std::to_string (instanceNumber);
}

void DownmixLinkClient::instanceRemoved (int id, int)
{
    const juce::ScopedLock lock (linkLock);
    // Only the removal of the selected receiver clears the selection; noInstance is never matched.
    if (id != hivecom::noInstance && id == sendSelector)
    {
        sendSelector = hivecom::noInstance;
        markChanged();
    }
}

void DownmixLinkClient::instanceListUpdated()
{
    const juce::ScopedLock lock (linkLock);
    rebuildReceiverListLocked();
    auto* manager = getManager();
    if (manager == nullptr || restoredReceiverId == hivecom::noInstance)
        return;

    // The session's receiver is linked once it is listed; the comparison with sendSelector stops
    // later list updates from linking it again.
    for (const int id : receiverIds)
        if (id == restoredReceiverId && id != sendSelector)
        {
            manager->linkInstances (getUniqueId(), id);
            sendSelector = id;
            markChanged();
        }
}

//==============================================================================
juce::StringArray DownmixLinkClient::getReceiverNames() const
{
    const juce::ScopedLock lock (linkLock);
    return receiverNames;
}

int DownmixLinkClient::getSelectedReceiverPosition() const
{
    const juce::ScopedLock lock (linkLock);
    // Position 0 is the "not connected" entry, so a selector missing from the list also shows as
    // not connected.
    return juce::jmax (0, receiverIds.indexOf (sendSelector));
}

int DownmixLinkClient::getSendSelector() const
{
    const juce::ScopedLock lock (linkLock);
    return sendSelector;
}

void DownmixLinkClient::selectReceiver (int position)
{
    auto* manager = getManager();
    const int ownId = getUniqueId();
    const juce::ScopedLock lock (linkLock);

    if (manager != nullptr && sendSelector != hivecom::noInstance)
        manager->unlinkInstances (ownId, sendSelector);

    // Position 0, or any position outside the list, selects no receiver.
    sendSelector = juce::isPositiveAndBelow (position, receiverIds.size()) ? receiverIds[position] : hivecom::noInstance;
    // The user's choice wins over what a session asked for.
    restoredReceiverId = hivecom::noInstance;

    if (manager != nullptr && sendSelector != hivecom::noInstance)
        manager->linkInstances (ownId, sendSelector);
    markChanged();
}

//==============================================================================
void DownmixLinkClient::connectLink()
{
    ensureHiveComManagerConnected (constructionArgument);
}

void DownmixLinkClient::prepareLink (int largestBlock)
{
    const int numInputs = processor.getTotalNumInputChannels();
    // At least one channel and one sample, and no more channels than hivecom carries: with no
    // inputs the buffer is one channel wide.
    handOff.setSize (juce::jlimit (1, hivecom::maxChannels, numInputs), juce::jmax (1, largestBlock));

    ensureHiveComManagerConnected (numInputs);
    if (auto* manager = getManager())
    {
        manager->setInstanceChannelCount (getUniqueId(), numInputs);
        manager->setInstanceBlockSize (getUniqueId(), largestBlock);
        instancesChanged();
    }
}

void DownmixLinkClient::pollLink()
{
    rebuildReceiverList();
    autoLink();
    notifyTransport();
}

void DownmixLinkClient::writeLinkAttributes (juce::XmlElement& root)
{
    const juce::ScopedLock lock (linkLock);
    if (auto* manager = getManager())
    {
        const int ownId = getUniqueId();
        hivecom::InstanceInfo info;
        manager->getInstanceInfo (&info, ownId);
        IdArray ids {};
        // ids first receives every instance, only to count connections; getLinkedInstances then
        // overwrites it with this instance's linked ids.
        const int connections = manager->listInstances (ids.data(), hivecom::anyKind);
        const int linked = juce::jlimit (0, hivecom::maxInstances, manager->getLinkedInstances (ids.data(), ownId));

        root.setAttribute (hiveNameAttribute, juce::String::fromUTF8 (info.name, static_cast<int> (strnlen (info.name, sizeof (info.name)))));
        root.setAttribute (uniqueIdAttribute, ownId);
        root.setAttribute (connectionsAttribute, connections);
        root.setAttribute (linkedCountAttribute, linked);
        for (int i = 0; i < linked; ++i)
            root.setAttribute (linkedIdPrefix + juce::String (i), ids[static_cast<size_t> (i)]);
    }
    // A session's receiver that has not come back yet stays asked for.
    root.setAttribute (sendSelectorAttribute, sendSelector != hivecom::noInstance ? sendSelector : restoredReceiverId);
}

void DownmixLinkClient::readLinkAttributes (const juce::XmlElement& root)
{
    {
        const juce::ScopedLock lock (linkLock);
        restoredReceiverId = root.getIntAttribute (sendSelectorAttribute, hivecom::noInstance);
    }
    const int savedId = root.getIntAttribute (uniqueIdAttribute, hivecom::noInstance);
    const int connections = root.getIntAttribute (connectionsAttribute, 0);
    const auto savedName = root.getStringAttribute (hiveNameAttribute);
    // A damaged block may claim any count: no more links than the library can hold.
    const int linked = juce::jlimit (0, hivecom::maxInstances, root.getIntAttribute (linkedCountAttribute, 0));
    IdArray linkedIds {};
    for (int i = 0; i < linked; ++i)
        linkedIds[static_cast<size_t> (i)] = root.getIntAttribute (linkedIdPrefix + juce::String (i), 0);

    // Without a saved id nothing is restored, but the requested receiver read above is still kept.
    if (savedId == hivecom::noInstance)
        return;

    ensureHiveComManagerConnected (constructionArgument);
    if (auto* manager = getManager())
        manager->restoreInstance (this, savedId, savedName.toRawUTF8(), connections, linked, linkedIds.data());
}

//==============================================================================
void DownmixLinkClient::noteLinkAudioBlock() noexcept
{
    int expected = listChanged;
    // Moves only listChanged to audioRan and takes no lock, so the audio thread can call it; in
    // any other state it does nothing.
    autoLinkState.compare_exchange_strong (expected, audioRan, std::memory_order_relaxed);
}

void DownmixLinkClient::sendSurround (const juce::AudioBuffer<float>& block, int numChannels, juce::int64 endPosition) noexcept
{
    auto* manager = getManager();
    const int numSamples = juce::jmin (block.getNumSamples(), handOff.getNumSamples());
    if (manager == nullptr || numSamples <= 0)
        return;

    // Clearing first leaves channels beyond numChannels silent: a 2-channel block sent through a
    // 6-channel handOff carries 4 silent channels.
    handOff.clear (0, numSamples);
    for (int channel = 0; channel < juce::jmin (numChannels, block.getNumChannels(), handOff.getNumChannels()); ++channel)
        handOff.copyFrom (channel, 0, block, channel, 0, numSamples);
    manager->sendInstanceAudio (getUniqueId(), handOff.getArrayOfReadPointers(), numSamples, endPosition);
}

//==============================================================================
void DownmixLinkClient::rebuildReceiverList()
{
    const juce::ScopedLock lock (linkLock);
    rebuildReceiverListLocked();
}

void DownmixLinkClient::rebuildReceiverListLocked()
{
    auto* manager = getManager();
    if (manager == nullptr)
        return;

    IdArray ids {};
    const int count = juce::jlimit (0, hivecom::maxInstances, manager->listInstances (ids.data(), hivecom::receiverKind));
    // Entry 0 is always the "not connected" choice, so list positions match those selectReceiver
    // takes.
    juce::StringArray names { notConnectedName };
    juce::Array<int> listed { hivecom::noInstance };
    for (int i = 0; i < count; ++i)
    {
        hivecom::InstanceInfo info;
        manager->getInstanceInfo (&info, ids[static_cast<size_t> (i)]);
        if (info.valid != 0 && info.kind == hivecom::receiverKind)
        {
            names.add (juce::String::fromUTF8 (info.name, static_cast<int> (strnlen (info.name, sizeof (info.name)))));
            listed.add (ids[static_cast<size_t> (i)]);
        }
    }

    // linkStateChanged is raised only when names or ids actually differ.
    if (names != receiverNames || listed != receiverIds)
    {
        receiverNames.swapWith (names);
        receiverIds.swapWith (listed);
        linkStateChanged.store (true, std::memory_order_relaxed);
    }
}

void DownmixLinkClient::autoLink()
{
    auto* manager = getManager();
    int expected = audioRan;
    // The audioRan state is consumed even when no link follows, so each list change gets one
    // attempt.
    if (manager == nullptr || ! autoLinkState.compare_exchange_strong (expected, idle, std::memory_order_relaxed))
        return;

    const juce::ScopedLock lock (linkLock);
    if (processor.getTotalNumOutputChannels() >= surroundOutputChannels || sendSelector != hivecom::noInstance)
        return;

    const int ownId = getUniqueId();
    for (const int id : receiverIds)
    {
        IdArray linked {};
        // The first listed receiver that is not this instance and has no links of its own is
        // taken.
        if (id == hivecom::noInstance || id == ownId || manager->getLinkedInstances (linked.data(), id) != 0)
            continue;
        sendSelector = id;
        manager->linkInstances (ownId, id);
        markChanged();
        return;
    }
}

void DownmixLinkClient::notifyTransport()
{
    auto* manager = getManager();
    // A missing manager or a running host rearms the notice, so transportStopped is sent once per
    // stop rather than on every poll.
    if (manager == nullptr || ! processor.isHostStopped())
    {
        stoppedNotified = false;
        return;
    }
    if (! stoppedNotified)
    {
        manager->transportStopped (getUniqueId());
        stoppedNotified = true;
    }
}

void DownmixLinkClient::markChanged() noexcept
{
    processor.setGuiStale (true);
    linkStateChanged.store (true, std::memory_order_relaxed);
}
