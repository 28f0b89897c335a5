// The instance-link library: instances of one process register here, list and link each other, and
// senders hand audio to the receivers they are linked to.
#include "link/HiveCom.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using namespace hivecom;

// Audio handed to one receiver: any number of senders write (one at a time; a sender that finds
// another writing drops its block), the receiver reads. The memory lives as long as the manager, so a
// sender that still holds it after the receiver left writes where nobody reads.
class ReceiverRing
{
public:
    static constexpr int capacity = 1 << 15; // samples per channel
    static constexpr int largestWrite = capacity / 4;
    // A receiver further behind than this skips ahead: what it plays stays close to what is sent.
    static constexpr int largestBacklog = capacity / 2;

    ReceiverRing() : samples (new float[static_cast<size_t> (capacity * maxChannels)]()) {}

    void restart() noexcept { readPosition.store (writePosition.load (std::memory_order_acquire), std::memory_order_relaxed); }

    void write (const float* const* channels, int numChannels, int numSamples) noexcept
    {
        if (writing.exchange (true, std::memory_order_acquire))
            return;

        const int count = std::min (numSamples, largestWrite);
        const auto start = writePosition.load (std::memory_order_relaxed);
        for (int channel = 0; channel < maxChannels; ++channel)
        {
            float* destination = samples.get() + channel * capacity;
            const float* source = channel < numChannels ? channels[channel] : nullptr;
            for (int i = 0; i < count; ++i)
                destination[(start + static_cast<std::uint64_t> (i)) & mask] = source != nullptr ? source[i] : 0.0f;
        }
        writePosition.store (start + static_cast<std::uint64_t> (count), std::memory_order_release);
        writing.store (false, std::memory_order_release);
    }

    int read (float* const* channels, int numChannels, int numSamples) noexcept
    {
        const auto end = writePosition.load (std::memory_order_acquire);
        auto start = readPosition.load (std::memory_order_relaxed);
        if (end - start > static_cast<std::uint64_t> (largestBacklog))
            start = end - static_cast<std::uint64_t> (std::min (numSamples, largestBacklog));

        const int count = static_cast<int> (std::min<std::uint64_t> (end - start, static_cast<std::uint64_t> (numSamples)));
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const float* source = samples.get() + std::min (channel, maxChannels - 1) * capacity;
            for (int i = 0; i < numSamples; ++i)
                channels[channel][i] = channel < maxChannels && i < count ? source[(start + static_cast<std::uint64_t> (i)) & mask] : 0.0f;
        }
        readPosition.store (start + static_cast<std::uint64_t> (count), std::memory_order_relaxed);
        return count;
    }

private:
    static constexpr std::uint64_t mask = capacity - 1;
    std::unique_ptr<float[]> samples;
    std::atomic<std::uint64_t> writePosition { 0 }, readPosition { 0 };
    std::atomic<bool> writing { false };
};

struct Slot
{
    std::atomic<int> id { noInstance }; // noInstance: free
    IHive* hive = nullptr;              // under the manager's lock
    std::atomic<std::int32_t> kind { 0 };
    std::atomic<std::uint64_t> links { 0 }; // one bit per linked slot, both ways
    std::atomic<int> channelCount { 0 }, blockSize { 0 }, transportStops { 0 };
    std::atomic<int> callbacksInFlight { 0 };
    std::atomic<ReceiverRing*> ring { nullptr }; // receivers only; kept for the slot's next receiver
    char name[sizeof (InstanceInfo::name)] {};
};

void copyName (char (&destination)[sizeof (InstanceInfo::name)], const std::string& name)
{
    const auto length = std::min (name.size(), sizeof (destination) - 1);
    std::memcpy (destination, name.data(), length);
    destination[length] = '\0';
}

class Manager final : public IHiveComManager
{
public:
    ~Manager() override
    {
        for (auto& slot : slots)
            delete slot.ring.load();
    }

    void connect (IHive* hive, int argument)
    {
        // Asked before locking: the manager never holds its lock while an instance runs.
        const auto kind = hive->getHiveKind();
        const auto name = hive->getHiveName();
        {
            const std::lock_guard<std::mutex> lock (mutex);
            Slot* slot = findHive (hive);
            if (slot == nullptr)
            {
                slot = findFree();
                if (slot == nullptr)
                    return; // full: the instance stays unconnected
                slot->hive = hive;
                slot->kind = kind;
                slot->links = 0;
                slot->transportStops = 0;
                slot->blockSize = 0;
                copyName (slot->name, name);
                if (kind == receiverKind)
                    prepareRing (*slot);
                slot->id.store (nextId++);
            }
            slot->channelCount = std::clamp (argument, 0, maxChannels);
            hive->uniqueId.store (slot->id.load());
            hive->manager.store (this, std::memory_order_release);
        }
        announce (hive, &IHive::instancesChanged);
    }

    int listInstances (int* ids, std::int32_t kind) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        int count = 0;
        for (const auto& slot : slots)
            if (slot.id != noInstance && (kind == anyKind || slot.kind == kind))
                ids[count++] = slot.id;
        return count;
    }

    InstanceInfo* getInstanceInfo (InstanceInfo* record, int id) override
    {
        *record = InstanceInfo();
        const std::lock_guard<std::mutex> lock (mutex);
        if (const auto* slot = findId (id))
        {
            record->valid = 1;
            record->kind = slot->kind;
            record->uniqueId = id;
            record->channelCount = slot->channelCount;
            record->transportStops = slot->transportStops;
            std::memcpy (record->name, slot->name, sizeof (record->name));
        }
        return record;
    }

    void restoreInstance (IHive* hive, int savedId, const char* savedName, int, int savedLinkedCount, const int* savedLinkedIds) override
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            Slot* slot = findHive (hive);
            if (slot == nullptr)
                return;
            if (savedId > 0 && findId (savedId) == nullptr)
            {
                slot->id.store (savedId);
                hive->uniqueId.store (savedId);
                nextId = std::max (nextId, savedId + 1);
            }
            if (savedName != nullptr && *savedName != '\0')
                copyName (slot->name, savedName);
            for (int i = 0; savedLinkedIds != nullptr && i < std::clamp (savedLinkedCount, 0, maxInstances); ++i)
                if (Slot* other = findId (savedLinkedIds[i]); other != nullptr && other != slot)
                    setLinked (*slot, *other, true);
        }
        announce (nullptr, &IHive::instanceListUpdated);
    }

    void linkInstances (int ownId, int otherId) override { changeLink (ownId, otherId, true); }
    void unlinkInstances (int ownId, int otherId) override { changeLink (ownId, otherId, false); }

    int getLinkedInstances (int* ids, int id) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto* slot = findId (id);
        int count = 0;
        for (size_t index = 0; slot != nullptr && index < slots.size(); ++index)
            if ((slot->links.load() >> index & 1u) != 0 && slots[index].id != noInstance)
                ids[count++] = slots[index].id;
        return count;
    }

    void setInstanceChannelCount (int ownId, int channelCount) override
    {
        if (auto* slot = findId (ownId))
            slot->channelCount = std::clamp (channelCount, 0, maxChannels);
    }

    void setInstanceBlockSize (int ownId, int blockSize) override
    {
        if (auto* slot = findId (ownId))
            slot->blockSize = blockSize;
    }

    void transportStopped (int ownId) override
    {
        if (auto* slot = findId (ownId))
            ++slot->transportStops;
    }

    void removeInstance (int ownId) override
    {
        std::vector<std::pair<Slot*, IHive*>> linkedHives;
        Slot* leaving = nullptr;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            leaving = findId (ownId);
            if (leaving == nullptr)
                return;
            for (auto& other : slots)
                if (&other != leaving && other.id != noInstance && isLinked (other, *leaving))
                {
                    linkedHives.emplace_back (&other, other.hive);
                    ++other.callbacksInFlight;
                }
            for (auto& other : slots)
                setLinked (*leaving, other, false);
            leaving->hive = nullptr;
            leaving->id.store (noInstance);
        }
        // A callback already on its way to the leaving instance ends before it may go.
        while (leaving->callbacksInFlight.load() > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        for (auto& [slot, hive] : linkedHives)
        {
            hive->instanceRemoved (ownId, 0);
            --slot->callbacksInFlight;
        }
        announce (nullptr, &IHive::instancesChanged);
    }

    int receiveInstanceAudio (int ownId, float* const* channels, int numChannels, int numSamples) override
    {
        auto* slot = findId (ownId);
        auto* ring = slot != nullptr ? slot->ring.load (std::memory_order_acquire) : nullptr;
        if (ring == nullptr)
        {
            for (int channel = 0; channel < numChannels; ++channel)
                std::fill (channels[channel], channels[channel] + numSamples, 0.0f);
            return 0;
        }
        return ring->read (channels, numChannels, numSamples);
    }

    void sendInstanceAudio (int ownId, const float* const* channels, int numSamples, std::int64_t) override
    {
        const auto* sender = findId (ownId);
        if (sender == nullptr)
            return;
        const auto links = sender->links.load (std::memory_order_relaxed);
        for (size_t index = 0; index < slots.size(); ++index)
        {
            const auto& receiver = slots[index];
            if ((links >> index & 1u) == 0 || receiver.kind != receiverKind || receiver.id == noInstance)
                continue;
            if (auto* ring = receiver.ring.load (std::memory_order_acquire))
                ring->write (channels, sender->channelCount, numSamples);
        }
    }

private:
    Slot* findHive (const IHive* hive)
    {
        for (auto& slot : slots)
            if (slot.id != noInstance && slot.hive == hive)
                return &slot;
        return nullptr;
    }

    Slot* findFree()
    {
        for (auto& slot : slots)
            if (slot.id == noInstance && slot.callbacksInFlight == 0)
                return &slot;
        return nullptr;
    }

    // [any thread] The slot holding the id now; its fields are atomics.
    Slot* findId (int id) noexcept
    {
        if (id == noInstance)
            return nullptr;
        for (auto& slot : slots)
            if (slot.id.load (std::memory_order_relaxed) == id)
                return &slot;
        return nullptr;
    }

    size_t indexOf (const Slot& slot) const noexcept { return static_cast<size_t> (&slot - slots.data()); }

    bool isLinked (const Slot& a, const Slot& b) const noexcept { return (a.links.load() >> indexOf (b) & 1u) != 0; }

    void setLinked (Slot& a, Slot& b, bool linked) noexcept
    {
        const auto bitOfA = std::uint64_t { 1 } << indexOf (a);
        const auto bitOfB = std::uint64_t { 1 } << indexOf (b);
        if (linked)
        {
            a.links.fetch_or (bitOfB);
            b.links.fetch_or (bitOfA);
        }
        else
        {
            a.links.fetch_and (~bitOfB);
            b.links.fetch_and (~bitOfA);
        }
    }

    void changeLink (int ownId, int otherId, bool linked)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto* own = findId (ownId);
        auto* other = findId (otherId);
        if (own != nullptr && other != nullptr && own != other)
            setLinked (*own, *other, linked);
    }

    void prepareRing (Slot& slot)
    {
        if (slot.ring.load() == nullptr)
            slot.ring.store (new ReceiverRing(), std::memory_order_release);
        slot.ring.load()->restart();
    }

    // Calls every registered instance but `except`, outside the lock; an instance stays registered
    // until the callbacks already on their way to it have returned.
    void announce (const IHive* except, bool (IHive::*callback)())
    {
        announceWith (except, [callback] (IHive& hive) { (hive.*callback)(); });
    }

    void announce (const IHive* except, void (IHive::*callback)())
    {
        announceWith (except, [callback] (IHive& hive) { (hive.*callback)(); });
    }

    template <typename Call>
    void announceWith (const IHive* except, Call&& call)
    {
        std::vector<std::pair<Slot*, IHive*>> targets;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            for (auto& slot : slots)
                if (slot.id != noInstance && slot.hive != except)
                {
                    ++slot.callbacksInFlight;
                    targets.emplace_back (&slot, slot.hive);
                }
        }
        for (auto& [slot, hive] : targets)
        {
            call (*hive);
            --slot->callbacksInFlight;
        }
    }

    std::mutex mutex;
    std::array<Slot, maxInstances> slots;
    int nextId = 1;
};

Manager& theManager()
{
    static Manager manager;
    return manager;
}
} // namespace

extern "C" __attribute__ ((visibility ("default"))) void HiveComManagerConnect2 (hivecom::IHive* hive, int argument)
{
    if (hive != nullptr)
        theManager().connect (hive, argument);
}
