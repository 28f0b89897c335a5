#pragma once

#include "HiveCom.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>

class TsJuceProcessorBase;

// The downmixer's side of the instance link: it registers as a sender, keeps the list of receivers
// for the "Surround Receive" selector, links to the one chosen (or, with a stereo output, to the
// first free one), remembers the link with the session and hands the surround feed over.
class DownmixLinkClient : public virtual hivecom::IHive
{
public:
    static constexpr std::int32_t downmixerKind = hivecom::fourCharCode ('D', 'N', 'M', 'X');
    static constexpr const char* notConnectedName = "Not Connected";

    explicit DownmixLinkClient (TsJuceProcessorBase& processor);

    // hivecom::IHive [any thread]
    bool instancesChanged() override;
    std::string getHiveName() override;
    void instanceRemoved (int id, int reason) override;
    std::int32_t getHiveKind() override { return downmixerKind; }
    void instanceListUpdated() override;

    // [message thread] What the receiver selector shows and does: the names, "Not Connected" first;
    // the position of the linked receiver (0 when none); choosing a position links that receiver.
    juce::StringArray getReceiverNames() const;
    int getSelectedReceiverPosition() const;
    void selectReceiver (int position);
    // Whether the names or the selection changed since the last call.
    bool takeLinkStateChanged() noexcept { return linkStateChanged.exchange (false, std::memory_order_relaxed); }
    bool isLinkConnected() const noexcept { return getManager() != nullptr; }
    int getSendSelector() const;
    int getInstanceNumber() const noexcept { return instanceNumber; }

protected:
    // Product hooks: construction, preparation (no audio runs), the 50 ms timer and the state block.
    void connectLink();
    void prepareLink (int largestBlock);
    void pollLink();
    void writeLinkAttributes (juce::XmlElement& root);
    void readLinkAttributes (const juce::XmlElement& root);

    // [audio thread] Marks that audio ran since the list last changed.
    void noteLinkAudioBlock() noexcept;
    // [audio thread] Hands the block's channels over in the internal order, as a surround output bus
    // would carry them: a receiver plays channel j where its own bus keeps that channel, whatever the
    // routing or the formats of the two. Neither allocates nor blocks.
    void sendSurround (const juce::AudioBuffer<float>& block, int numChannels, juce::int64 endPosition) noexcept;

private:
    enum AutoLinkState { listChanged = 0, audioRan = 1, idle = 2 };

    void rebuildReceiverList();
    void rebuildReceiverListLocked();
    void autoLink();
    void notifyTransport();
    void markChanged() noexcept;

    TsJuceProcessorBase& processor;
    const int instanceNumber;

    // Guards the receiver list and the send selector; never taken on the audio thread.
    juce::CriticalSection linkLock;
    juce::StringArray receiverNames { notConnectedName };
    juce::Array<int> receiverIds { hivecom::noInstance };
    int sendSelector = hivecom::noInstance;
    int restoredReceiverId = hivecom::noInstance;

    std::atomic<int> autoLinkState { idle };
    std::atomic<bool> linkStateChanged { true };
    bool stoppedNotified = false; // [message thread]
    juce::AudioBuffer<float> handOff; // [audio thread, sized while preparing]
};
