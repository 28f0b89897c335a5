#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class TsSharedLibrary;

// The instance-link interfaces shared by the plug-ins and the instance-link library: the callback
// interface every instance implements, the library's manager and the information record. Both sides
// are built by the same compiler; the order of the virtual operations is the contract.
namespace hivecom
{
constexpr std::int32_t fourCharCode (char a, char b, char c, char d) noexcept
{
    return static_cast<std::int32_t> ((static_cast<std::uint32_t> (static_cast<unsigned char> (a)) << 24)
                                      | (static_cast<std::uint32_t> (static_cast<unsigned char> (b)) << 16)
                                      | (static_cast<std::uint32_t> (static_cast<unsigned char> (c)) << 8)
                                      | static_cast<std::uint32_t> (static_cast<unsigned char> (d)));
}

constexpr std::int32_t receiverKind = fourCharCode ('R', 'E', 'C', 'V');
constexpr std::int32_t anyKind = 0;
// Id arrays handed to the manager hold this many entries.
constexpr int maxInstances = 64;
constexpr int maxChannels = 8;
constexpr int noInstance = -1;

// What the manager tells about one instance. Valid flag, kind and name are where older readers
// expect them; the fields between are this library's own.
struct InstanceInfo
{
    std::uint8_t valid = 0;
    std::uint8_t padding[3] {};
    std::int32_t kind = 0;
    std::int32_t uniqueId = noInstance;
    std::int32_t channelCount = 0;
    std::int32_t transportStops = 0; // times the instance reported its host's transport stopping
    char name[132] {};
};
static_assert (sizeof (InstanceInfo) == 152, "the record's size is fixed");
static_assert (offsetof (InstanceInfo, kind) == 4 && offsetof (InstanceInfo, name) == 20, "the record's layout is fixed");

class IHive;

class IHiveComManager
{
public:
    virtual ~IHiveComManager() = default;
    // Fills at most maxInstances ids of the given kind (anyKind: all) and answers how many.
    virtual int listInstances (int* ids, std::int32_t kind) = 0;
    // An invalid record when the id is unknown.
    virtual InstanceInfo* getInstanceInfo (InstanceInfo* record, int id) = 0;
    // Gives the instance its id and links of a saved session back, where nothing else holds that id.
    virtual void restoreInstance (IHive* hive, int savedId, const char* savedName, int savedConnections,
                                  int savedLinkedCount, const int* savedLinkedIds) = 0;
    virtual void linkInstances (int ownId, int otherId) = 0;
    virtual void unlinkInstances (int ownId, int otherId) = 0;
    // Fills at most maxInstances ids.
    virtual int getLinkedInstances (int* ids, int id) = 0;
    virtual void setInstanceChannelCount (int ownId, int channelCount) = 0;
    virtual void setInstanceBlockSize (int ownId, int blockSize) = 0;
    virtual void transportStopped (int ownId) = 0;
    // The instance leaves: no callback reaches it once this returns.
    virtual void removeInstance (int ownId) = 0;
    // [audio thread of a receiver] Takes up to numSamples samples handed to it into numChannels
    // channels, silence where none arrived; answers how many samples arrived. Never blocks.
    virtual int receiveInstanceAudio (int ownId, float* const* channels, int numChannels, int numSamples) = 0;
    // [audio thread of a sender] Hands a block to the linked receivers. Never blocks or allocates.
    virtual void sendInstanceAudio (int ownId, const float* const* channels, int numSamples, std::int64_t endPosition) = 0;
};

// Entry point exported by the library under the name "HiveComManagerConnect2": registers the instance
// (or finds it registered) and sets its manager and unique id.
using ConnectFunction = void (*) (IHive* hive, int argument);
constexpr const char* connectFunctionName = "HiveComManagerConnect2";

// Every instance that takes part implements this. Callbacks arrive on any thread, never while the
// manager holds a lock of its own.
class IHive
{
public:
    IHive();
    virtual ~IHive();

    // The instance list changed; answers whether the manager answered.
    virtual bool instancesChanged() { return false; }
    // Loads the library and connects when this instance is not connected yet.
    virtual void ensureHiveComManagerConnected (int argument);
    virtual std::string getHiveName() { return "Hive"; }
    virtual void reserved() {}
    // The instance with this id left.
    virtual void instanceRemoved (int, int) {}
    virtual std::int32_t getHiveKind() = 0;
    virtual int getHiveVersion() { return 2; }
    virtual bool isRemoteHive() { return false; }
    // A session restored ids or links.
    virtual void instanceListUpdated() {}

    // For programs that run instances without hosts to link (an offline render): no instance of the
    // process loads the library or connects from then on.
    static void stayUnlinked() noexcept;

    IHiveComManager* getManager() const noexcept { return manager.load (std::memory_order_acquire); }
    int getUniqueId() const noexcept { return uniqueId.load (std::memory_order_relaxed); }

    // Set by the library.
    std::atomic<IHiveComManager*> manager { nullptr };
    std::atomic<int> uniqueId { noInstance };

protected:
    // Leaves the manager; the product calls it first thing in its destructor, while its callbacks
    // still find everything they use.
    void disconnectFromHive();

private:
    void loadHiveComLibraryAndConnect (int argument);
    bool loadHiveComLibrary (const std::string& path);

    std::unique_ptr<TsSharedLibrary> library;

    IHive (const IHive&) = delete;
    IHive& operator= (const IHive&) = delete;
};
} // namespace hivecom
