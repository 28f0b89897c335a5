#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Per-user and per-machine key/value settings, laid out like the Windows registry:
// values live under "SOFTWARE\<subKey>" and are looked up in the user hive first,
// then the machine hive.
class TsMachineStore
{
public:
    // deleteValue results.
    static constexpr int kNothingDone = 0;
    static constexpr int kDeleted = 1;
    static constexpr int kUserKeyUnavailable = -1;
    static constexpr int kUserDeleteFailed = -2;
    static constexpr int kMachineKeyUnavailable = -3;
    static constexpr int kMachineDeleteFailed = -4;
    static constexpr int kUserException = -5;
    static constexpr int kMachineException = -6;

    virtual ~TsMachineStore() = default;

    // The first hive holding the value decides; it counts only when exactly 4 bytes long.
    virtual float readFloat(const std::string& subKey, const std::string& valueName, float defaultValue) = 0;
    // Empty when neither hive holds the value.
    virtual std::string readString(const std::string& subKey, const std::string& valueName) = 0;
    // The machine hive is written only after the user hive was; returns the user hive's result.
    virtual bool writeFloat(const std::string& subKey, const std::string& valueName, float value) = 0;
    virtual bool writeString(const std::string& subKey, const std::string& valueName, const std::string& text) = 0;
    // Removes the value from both hives; a missing value counts as deleted.
    virtual int deleteValue(const std::string& subKey, const std::string& valueName) = 0;
};

// Registry type codes, kept numerically identical so hives translate one-to-one.
enum class TsValueType : std::uint32_t
{
    String = 1, // REG_SZ, stored with its terminating zero
    Binary = 3  // REG_BINARY
};

struct TsHiveValue
{
    std::uint32_t type = static_cast<std::uint32_t>(TsValueType::Binary);
    std::string data; // raw bytes

    bool operator==(const TsHiveValue& other) const { return type == other.type && data == other.data; }
};

// Like the registry, key paths and value names compare ASCII-case-insensitively and keep
// the spelling they were created with.
struct TsCaseInsensitiveLess
{
    bool operator()(const std::string& a, const std::string& b) const;
};

// The content of one hive: full key paths ("SOFTWARE\Maker\Product") to named values.
class TsHive
{
public:
    using Values = std::map<std::string, TsHiveValue, TsCaseInsensitiveLess>;
    using Keys = std::map<std::string, Values, TsCaseInsensitiveLess>;

    const TsHiveValue* find(const std::string& keyPath, const std::string& valueName) const;
    // Both return whether the content changed.
    bool set(const std::string& keyPath, const std::string& valueName, const TsHiveValue& value);
    bool erase(const std::string& keyPath, const std::string& valueName);

    const Keys& keys() const { return keys_; }

private:
    Keys keys_;
};

// On-disk form, all integers little-endian:
//   "TSHV" | u32 version (1) | u32 payload length | u32 CRC-32 of payload | payload
//   payload = u32 key count, then per key:   str path, u32 value count,
//                                per value:  str name, u32 type, str data
//   str = u32 byte count + bytes
std::string encodeHive(const TsHive& hive);
// Empty when the bytes are not an intact hive of a version we understand.
std::optional<TsHive> decodeHive(std::string_view bytes);

// One hive file. Updates hold an exclusive flock on "<file>.lock" and replace the file by
// rename, so concurrent writers in other processes lose nothing and readers never see a
// half-written file.
class TsHiveFile
{
public:
    enum class LoadStatus { Loaded, Missing, Unusable };
    enum class UpdateResult { Unchanged, Written, CannotOpen, WriteFailed };

    struct Snapshot
    {
        LoadStatus status = LoadStatus::Missing;
        TsHive hive;
    };

    explicit TsHiveFile(std::filesystem::path path);

    // A missing file loads as an empty hive; a corrupt or foreign one as Unusable.
    Snapshot load() const;

    // `change` edits the hive and returns whether it changed anything. An Unusable file is
    // never replaced, so whatever it holds survives for whoever can read it.
    UpdateResult update(const std::function<bool(TsHive&)>& change);

private:
    bool replaceContent(const std::string& bytes) const;

    std::filesystem::path path_;
};

struct TsHivePaths
{
    std::filesystem::path user;
    std::filesystem::path machine;
};

// $TESSALY_STORE_DIR/{user,machine}.hive when set; otherwise
// ${XDG_CONFIG_HOME:-~/.config}/Tessaly Audio/user.hive and /etc/tessaly-audio/machine.hive.
TsHivePaths defaultHivePaths();

class TsHiveFileStore : public TsMachineStore
{
public:
    explicit TsHiveFileStore(const TsHivePaths& paths);

    float readFloat(const std::string& subKey, const std::string& valueName, float defaultValue) override;
    std::string readString(const std::string& subKey, const std::string& valueName) override;
    bool writeFloat(const std::string& subKey, const std::string& valueName, float value) override;
    bool writeString(const std::string& subKey, const std::string& valueName, const std::string& text) override;
    int deleteValue(const std::string& subKey, const std::string& valueName) override;

private:
    std::optional<TsHiveValue> findValue(const std::string& keyPath, const std::string& valueName) const;
    bool writeValue(const std::string& subKey, const std::string& valueName, const TsHiveValue& value);

    TsHiveFile user_;
    TsHiveFile machine_;
};

// The process-wide store on default paths, created on first use.
TsMachineStore& getMachineStore();
