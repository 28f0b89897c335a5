// Arbitrary bytes as the user's and the machine's hive file. What decodes encodes to a hive that
// decodes the same; the store reads what a hive holds, and a corrupt hive as empty; a write and a
// delete change only their own value, and never touch a hive that does not decode.
#include "framework/processor/TsMachineStore.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
namespace fs = std::filesystem;

const std::string productKey = "Tessaly Audio\\Fuzz_1";
const std::string productPath = "SOFTWARE\\" + productKey;

// On a memory file system where there is one: every write syncs.
struct HiveFolder
{
    HiveFolder()
    {
        const fs::path base = fs::is_directory ("/dev/shm") ? fs::path ("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "zephra-hive-fuzz-XXXXXX").string();
        if (::mkdtemp (pattern.data()) == nullptr)
            std::abort();
        path = pattern;
    }
    ~HiveFolder() { fs::remove_all (path); }

    fs::path path;
};

std::string fileBytes (const fs::path& file)
{
    std::ifstream in (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

void setFileBytes (const fs::path& file, const std::string& bytes)
{
    std::ofstream (file, std::ios::binary | std::ios::trunc) << bytes;
}

void check (bool condition)
{
    if (! condition)
        std::abort();
}

std::string floatBytes (float value)
{
    std::string bytes (sizeof value, '\0');
    std::memcpy (bytes.data(), &value, sizeof value); // little-endian like the hive
    return bytes;
}

// The first value under SOFTWARE\..., which the store can address, with its sub-key.
struct Addressable
{
    std::string subKey, name;
    const TsHiveValue* value = nullptr;
};

Addressable firstAddressable (const TsHive& hive)
{
    const std::string prefix = "software\\";
    for (const auto& [keyPath, values] : hive.keys())
    {
        const bool below = keyPath.size() > prefix.size()
                           && ! TsCaseInsensitiveLess() (keyPath.substr (0, prefix.size()), prefix)
                           && ! TsCaseInsensitiveLess() (prefix, keyPath.substr (0, prefix.size()));
        if (below && ! values.empty())
            return { keyPath.substr (prefix.size()), values.begin()->first, &values.begin()->second };
    }
    return {};
}

void checkReads (TsHiveFileStore& store, const std::optional<TsHive>& hive)
{
    if (! hive)
    {
        check (store.readString (productKey, "Level").empty() && store.readFloat (productKey, "Level", -7.0f) == -7.0f);
        return;
    }

    const auto found = firstAddressable (*hive);
    if (found.value == nullptr)
        return;
    const std::string& data = found.value->data;
    const std::string text = data.substr (0, std::min<size_t> (data.size(), 20480));
    check (store.readString (found.subKey, found.name) == text.substr (0, text.find ('\0')));
    const float number = store.readFloat (found.subKey, found.name, -7.0f);
    check (data.size() == sizeof (float) ? floatBytes (number) == data : number == -7.0f);
}

void checkReadModifyWrite (TsHiveFileStore& store, const fs::path& user, const std::string& bytes, const std::optional<TsHive>& hive)
{
    const bool wrote = store.writeFloat (productKey, "Level", 0.25f);
    const int deleted = store.deleteValue (productKey, "Absent");
    if (! hive)
    {
        check (! wrote && deleted == TsMachineStore::kUserKeyUnavailable && fileBytes (user) == bytes);
        return;
    }

    TsHive expected = *hive;
    expected.set (productPath, "Level", { static_cast<std::uint32_t> (TsValueType::Binary), floatBytes (0.25f) });
    expected.erase (productPath, "Absent");
    const auto written = TsHiveFile (user).load();
    check (wrote && deleted == TsMachineStore::kDeleted && written.status == TsHiveFile::LoadStatus::Loaded);
    check (written.hive.keys() == expected.keys());

    // Deleting a value the file held keeps every other one.
    const auto found = firstAddressable (*hive);
    if (found.value == nullptr)
        return;
    check (store.deleteValue (found.subKey, found.name) == TsMachineStore::kDeleted);
    expected.erase ("SOFTWARE\\" + found.subKey, found.name);
    check (TsHiveFile (user).load().hive.keys() == expected.keys());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    static HiveFolder folder;
    const std::string bytes (reinterpret_cast<const char*> (data), size);

    const std::optional<TsHive> hive = decodeHive (bytes);
    if (hive)
    {
        const auto again = decodeHive (encodeHive (*hive));
        check (again && again->keys() == hive->keys());
    }

    const fs::path user = folder.path / "user.hive", machine = folder.path / "machine.hive";
    setFileBytes (user, bytes);
    setFileBytes (machine, bytes);
    const auto loaded = TsHiveFile (user).load();
    check (hive ? loaded.status == TsHiveFile::LoadStatus::Loaded && loaded.hive.keys() == hive->keys()
                : loaded.status == TsHiveFile::LoadStatus::Unusable && loaded.hive.keys().empty());

    TsHiveFileStore store ({ user, machine });
    checkReads (store, hive);
    checkReadModifyWrite (store, user, bytes, hive);
    // The machine hive is written after the user's: a corrupt one is left alone as well.
    check (hive || fileBytes (machine) == bytes);
    return 0;
}

juce::MemoryBlock makeOwnFuzzSeed()
{
    TsHive hive;
    hive.set (productPath, "Level", { static_cast<std::uint32_t> (TsValueType::Binary), floatBytes (0.5f) });
    hive.set (productPath, "Install Folder", { static_cast<std::uint32_t> (TsValueType::String), std::string ("/opt/zephra\0", 12) });
    hive.set ("SOFTWARE\\Other", "Name", { static_cast<std::uint32_t> (TsValueType::String), std::string ("x\0", 2) });
    const std::string bytes = encodeHive (hive);
    return { bytes.data(), bytes.size() };
}
