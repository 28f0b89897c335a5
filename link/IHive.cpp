#include "HiveCom.h"
#include "HiveComLocation.h"
#include "TsSharedLibrary.h"
#include "framework/processor/TsJuceLogger.h"

namespace hivecom
{
namespace
{
void log (const juce::String& line)
{
    TsJuceLogger::write (line);
}

std::atomic<bool> unlinkedProcess { false };

juce::String hex (const void* pointer)
{
    return "0x" + juce::String::toHexString (static_cast<juce::pointer_sized_int> (reinterpret_cast<std::uintptr_t> (pointer)));
}
} // namespace

IHive::IHive() = default;

IHive::~IHive()
{
    // Normally done by the product already; the manager must never call a destroyed instance.
    disconnectFromHive();
}

void IHive::stayUnlinked() noexcept
{
    unlinkedProcess.store (true, std::memory_order_relaxed);
}

void IHive::ensureHiveComManagerConnected (int argument)
{
    if (getUniqueId() != noInstance || unlinkedProcess.load (std::memory_order_relaxed))
        return;

    log ("IHive::ensureHiveComManagerConnected");
    loadHiveComLibraryAndConnect (argument);
}

void IHive::loadHiveComLibraryAndConnect (int argument)
{
    log ("IHive::loadHiveComLibraryAndConnect");
    log ("Want hivecom library '" + juce::String (HiveComLocation::libraryName) + "'");
    const auto path = HiveComLocation::getLibraryPath();
    log ("Search for '" + juce::String (path) + "'");

    if (! loadHiveComLibrary (path))
        return;

    const auto connect = reinterpret_cast<ConnectFunction> (library->findFunction (connectFunctionName));
    if (connect == nullptr)
    {
        log ("HiveComConnectCall NULL");
        return;
    }

    log ("m_HiveComLibrary valid");
    log ("pIHive = " + hex (this));
    log ("HiveComConnectCall = " + hex (reinterpret_cast<const void*> (connect)));
    connect (this, argument);
    log ("HiveComConnectCall called");
}

bool IHive::loadHiveComLibrary (const std::string& path)
{
    if (library != nullptr)
    {
        log ("WARNING: loadHiveComLibrary: hivecom already loaded");
        return true;
    }

    log ("loadHiveComLibrary: load '" + juce::String (path) + "'");
    library = TsSharedLibrary::open (path);
    if (library == nullptr)
    {
        log ("ERROR: loadHiveComLibrary failed");
        return false;
    }
    return true;
}

void IHive::disconnectFromHive()
{
    if (auto* hiveManager = getManager())
        hiveManager->removeInstance (getUniqueId());
    manager.store (nullptr, std::memory_order_release);
    uniqueId.store (noInstance, std::memory_order_relaxed);
}
} // namespace hivecom
