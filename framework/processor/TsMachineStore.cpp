/*
 * Stores registry-style settings in two binary hive files, one per user and one per machine, each
 * read whole, decoded and checked before use. Reads go through TsHiveFileStore, which loads the
 * user hive and then the machine hive and takes the first match. Writes and deletes go to the user
 * hive first and reach the machine hive only after that succeeded. Every change runs through
 * TsHiveFile::update: it edits a freshly loaded TsHive, then under an exclusive flock reloads,
 * re-applies the edit, encodes the result and swaps the file in by rename. One process-wide mutex
 * serialises all store calls, and each store call turns any exception it catches into a fixed
 * result.
 */
#include "framework/processor/TsMachineStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Header layout: these four bytes, then version, payload length and payload CRC as little-endian
// u32 values, 4 + 3 × 4 = 16 bytes, which is kHeaderSize.
constexpr char kMagic[4] = { 'T', 'S', 'H', 'V' };
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::size_t kHeaderSize = 16;
// Far above anything we store; keeps a foreign multi-gigabyte file from being read in.
constexpr std::uint32_t kMaxPayloadBytes = 64u << 20;
// Strings read back are capped like the registry's read buffer.
constexpr std::size_t kMaxStringBytes = 20480;

// Appends the lowest byte first, so 0x01020304 appends the bytes 04 03 02 01.
void appendLe32(std::string& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFFu));
}

// Inverse of appendLe32; the caller must guarantee four readable bytes at p. Each char is widened
// through unsigned char so bytes at or above 0x80 do not sign-extend into the higher bits.
std::uint32_t readLe32(const char* p)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

// Bitwise reflected CRC-32: start from all ones, fold in each byte a bit at a time, and invert at
// the end, so an empty payload yields 0.
std::uint32_t crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes)
    {
        crc ^= byte;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Length-prefixed string: a u32 byte count, then the raw bytes with no terminator.
void appendSized(std::string& out, std::string_view bytes)
{
    appendLe32(out, static_cast<std::uint32_t>(bytes.size()));
    out.append(bytes);
}

// Bounds-checked cursor; after the first overrun every read yields nothing and ok() is false.
class PayloadReader
{
public:
    explicit PayloadReader(std::string_view in) : in_(in) {}

    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ == in_.size(); }

    std::uint32_t u32()
    {
        const std::string_view bytes = take(4);
        return ok_ ? readLe32(bytes.data()) : 0;
    }

    // When the count read fails, ok_ is already false, so take(0) fails too and a truncated length
    // never turns into a read.
    std::string sized() { return std::string(take(u32())); }

private:
    // Compares the remaining size with n instead of adding n to pos_, so a huge n taken from the
    // file cannot overflow, and pos_ never passes in_.size().
    std::string_view take(std::size_t n)
    {
        if (!ok_ || in_.size() - pos_ < n)
        {
            ok_ = false;
            return {};
        }
        const std::string_view bytes = in_.substr(pos_, n);
        pos_ += n;
        return bytes;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// The counts come from the file, but both loops stop as soon as the reader fails, so a huge count
// over a short payload ends once the bytes run out.
std::optional<TsHive> decodePayload(std::string_view payload)
{
    PayloadReader reader(payload);
    TsHive hive;
    const std::uint32_t keyCount = reader.u32();
    for (std::uint32_t k = 0; k < keyCount && reader.ok(); ++k)
    {
        const std::string keyPath = reader.sized();
        const std::uint32_t valueCount = reader.u32();
        for (std::uint32_t v = 0; v < valueCount && reader.ok(); ++v)
        {
            const std::string name = reader.sized();
            TsHiveValue value;
            value.type = reader.u32();
            value.data = reader.sized();
            // A duplicate would be merged away on the next save, losing one of the two.
            if (hive.find(keyPath, name) != nullptr)
                return std::nullopt;
            hive.set(keyPath, name, value);
        }
    }
    // Trailing bytes after the last value also reject the payload, as does any overrun.
    if (!reader.ok() || !reader.atEnd())
        return std::nullopt;
    return hive;
}

// Owns one descriptor and closes it on scope exit. The -1 that a failed open or mkostemp returns
// reads as false, and the constructor leaves errno untouched, so the caller can still inspect it.
class UniqueFd
{
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// Loops because write may accept fewer bytes than asked; EINTR retries, while zero or any other
// error fails.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty())
    {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads to end of file, retrying on EINTR. It fails once the content passes 16 + 64 MiB =
// 67,108,880 bytes, so an oversized file is rejected before it is fully buffered.
bool readAll(int fd, std::string& out)
{
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.size() > kHeaderSize + kMaxPayloadBytes)
            return false;
    }
}

// Blocks until the exclusive lock is granted; only EINTR retries, and any other error gives up.
bool lockExclusive(int fd)
{
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

// A bare file name lives in the current directory, so "." stands in for the absent parent.
std::filesystem::path folderOf(const std::filesystem::path& file)
{
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// Appends to the full name, so "/etc/x/machine.hive" is locked through "/etc/x/machine.hive.lock".
std::filesystem::path lockPathOf(const std::filesystem::path& file)
{
    std::filesystem::path lock = file;
    lock += ".lock";
    return lock;
}

// An unset variable yields an empty path, and so does one set to the empty string.
std::filesystem::path nonEmptyEnvPath(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::filesystem::path(value) : std::filesystem::path();
}

// HOME wins. Without it, the passwd entry for the real user id is looked up with a 16 KiB scratch
// buffer, and an empty path results when that fails too.
std::filesystem::path homeFolder()
{
    if (auto home = nonEmptyEnvPath("HOME"); !home.empty())
        return home;
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return found->pw_dir;
    return {};
}

std::filesystem::path userConfigFolder()
{
    // Relative values are invalid by the XDG rules and ignored.
    if (auto xdg = nonEmptyEnvPath("XDG_CONFIG_HOME"); xdg.is_absolute())
        return xdg;
    return homeFolder() / ".config";
}

// Stores the IEEE bit pattern little-endian whatever the host order, so 1.0f (bits 0x3F800000)
// becomes the bytes 00 00 80 3F. memcpy copies the bits without breaking aliasing rules.
std::string encodeFloat(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::string bytes;
    appendLe32(bytes, bits);
    return bytes;
}

// Needs at least four bytes; readFloat calls it only when the data is exactly sizeof(float) long.
float decodeFloat(const std::string& bytes)
{
    const std::uint32_t bits = readLe32(bytes.data());
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A subKey "Maker\Product" becomes the key path "SOFTWARE\Maker\Product".
std::string keyPathOf(const std::string& subKey)
{
    return "SOFTWARE\\" + subKey;
}

// Serialises every call in the process, as registry access is; other processes are kept
// apart by the hive files' own locks.
std::mutex& storeMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Runs fn under the store mutex and returns onException if fn throws. The guard releases the lock
// on both paths.
template <typename Result, typename Fn>
Result serialised(Result onException, Fn&& fn)
{
    std::lock_guard<std::mutex> lock(storeMutex());
    try
    {
        return fn();
    }
    catch (...)
    {
        return onException;
    }
}

// Unchanged counts as success because the hive already holds what was asked.
bool succeeded(TsHiveFile::UpdateResult result)
{
    return result == TsHiveFile::UpdateResult::Written || result == TsHiveFile::UpdateResult::Unchanged;
}

// How delete outcomes on a hive file map to registry result codes: a hive that exists but
// cannot be read, decoded or locked is a key that cannot be opened; a failed replacement of
// the file is a failed delete; a missing file or key holds no value, which counts as deleted.
struct DeleteCodes
{
    int keyUnavailable;
    int deleteFailed;
    int exception;
};

// The switch covers all four UpdateResult values; the trailing return is reached only for a value
// outside them. An exception thrown by update maps to the caller's exception code.
int deleteFrom(TsHiveFile& file, const std::string& keyPath, const std::string& valueName, const DeleteCodes& codes)
{
    try
    {
        switch (file.update([&](TsHive& hive) { return hive.erase(keyPath, valueName); }))
        {
            case TsHiveFile::UpdateResult::Unchanged:
            case TsHiveFile::UpdateResult::Written: return TsMachineStore::kDeleted;
            case TsHiveFile::UpdateResult::CannotOpen: return codes.keyUnavailable;
            case TsHiveFile::UpdateResult::WriteFailed: return codes.deleteFailed;
        }
        return codes.deleteFailed;
    }
    catch (...)
    {
        return codes.exception;
    }
}
} // namespace

// Folds only ASCII A to Z before comparing, so "Gain" and "gAIN" are equivalent, while bytes at or
// above 0x80 compare by raw unsigned value. A string that is a prefix of the other sorts first.
bool TsCaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    const auto fold = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
    };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return fold(x) < fold(y); });
}

const TsHiveValue* TsHive::find(const std::string& keyPath, const std::string& valueName) const
{
    const auto key = keys_.find(keyPath);
    if (key == keys_.end())
        return nullptr;
    const auto value = key->second.find(valueName);
    return value == key->second.end() ? nullptr : &value->second;
}

// Returning false for an identical value lets update skip the lock and the write. Assigning
// through an existing entry keeps the spelling that the key and value name were first stored with,
// since map keys are not replaced.
bool TsHive::set(const std::string& keyPath, const std::string& valueName, const TsHiveValue& value)
{
    const TsHiveValue* existing = find(keyPath, valueName);
    if (existing != nullptr && *existing == value)
        return false;
    keys_[keyPath][valueName] = value;
    return true;
}

// Drops a key once its last value is gone, so encodeHive never writes empty keys.
bool TsHive::erase(const std::string& keyPath, const std::string& valueName)
{
    const auto key = keys_.find(keyPath);
    if (key == keys_.end() || key->second.erase(valueName) == 0)
        return false;
    if (key->second.empty())
        keys_.erase(key);
    return true;
}

// The maps iterate in case-insensitive order, so the same content always encodes to the same
// bytes. The payload is built first because its length and CRC go into the header ahead of it.
std::string encodeHive(const TsHive& hive)
{
    std::string payload;
    appendLe32(payload, static_cast<std::uint32_t>(hive.keys().size()));
    for (const auto& [keyPath, values] : hive.keys())
    {
        appendSized(payload, keyPath);
        appendLe32(payload, static_cast<std::uint32_t>(values.size()));
        for (const auto& [name, value] : values)
        {
            appendSized(payload, name);
            appendLe32(payload, value.type);
            appendSized(payload, value.data);
        }
    }

    std::string file(kMagic, sizeof kMagic);
    appendLe32(file, kFormatVersion);
    appendLe32(file, static_cast<std::uint32_t>(payload.size()));
    appendLe32(file, crc32(payload));
    return file + payload;
}

// Rejects anything shorter than the 16-byte header or lacking the magic. It then requires the
// stated length to equal every byte after the header, and the CRC to match, before decoding.
std::optional<TsHive> decodeHive(std::string_view bytes)
{
    if (bytes.size() < kHeaderSize || bytes.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic))
        return std::nullopt;
    const std::uint32_t version = readLe32(bytes.data() + 4);
    const std::uint32_t payloadSize = readLe32(bytes.data() + 8);
    const std::uint32_t checksum = readLe32(bytes.data() + 12);
    const std::string_view payload = bytes.substr(kHeaderSize);
    if (version != kFormatVersion || payloadSize != payload.size() || checksum != crc32(payload))
        return std::nullopt;
    return decodePayload(payload);
}

TsHiveFile::TsHiveFile(std::filesystem::path path) : path_(std::move(path)) {}

// An open that fails with ENOENT means Missing and loads an empty hive. Any other open error, a
// read error, an oversized file or a failed decode means Unusable, also with an empty hive.
TsHiveFile::Snapshot TsHiveFile::load() const
{
    // Writers replace the file by rename, so an unlocked read always sees one whole version.
    const UniqueFd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return { errno == ENOENT ? LoadStatus::Missing : LoadStatus::Unusable, {} };
    std::string bytes;
    if (!readAll(fd.get(), bytes))
        return { LoadStatus::Unusable, {} };
    std::optional<TsHive> hive = decodeHive(bytes);
    if (!hive)
        return { LoadStatus::Unusable, {} };
    return { LoadStatus::Loaded, std::move(*hive) };
}

// Unusable content before or after locking gives CannotOpen, as does failing to open or lock the
// lock file. A change that edits nothing gives Unchanged; otherwise the re-applied change is
// written, giving Written or WriteFailed. When a write happens, change runs twice on separate
// snapshots, so it must depend only on the hive it is given.
TsHiveFile::UpdateResult TsHiveFile::update(const std::function<bool(TsHive&)>& change)
{
    // A change that would not alter the current content needs neither the lock nor a write;
    // this also keeps deletes of absent values working on hives we may not write.
    Snapshot snapshot = load();
    if (snapshot.status == LoadStatus::Unusable)
        return UpdateResult::CannotOpen;
    if (!change(snapshot.hive))
        return UpdateResult::Unchanged;

    std::error_code ignored;
    // Creating the folder first lets the first write of a user hive succeed when its folder does
    // not exist yet. An error here shows up as the lock file failing to open.
    std::filesystem::create_directories(folderOf(path_), ignored);
    const UniqueFd lock(::open(lockPathOf(path_).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!lock || !lockExclusive(lock.get()))
        return UpdateResult::CannotOpen;

    // Another process may have written between the first look and taking the lock.
    snapshot = load();
    if (snapshot.status == LoadStatus::Unusable)
        return UpdateResult::CannotOpen;
    if (!change(snapshot.hive))
        return UpdateResult::Unchanged;
    return replaceContent(encodeHive(snapshot.hive)) ? UpdateResult::Written : UpdateResult::WriteFailed;
}

// The temporary file sits beside the target, so the rename stays on one file system and replaces
// the target in one step.
bool TsHiveFile::replaceContent(const std::string& bytes) const
{
    std::string tempPath = path_.string() + ".XXXXXX";
    const UniqueFd temp(::mkostemp(tempPath.data(), O_CLOEXEC));
    if (!temp)
        return false;

    // The machine hive must stay readable by every user, so keep the mode of the file we replace.
    struct stat existing {};
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits; a target that does
    // not exist yet gets 0644.
    const mode_t mode = ::stat(path_.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;

    // The order matters: mode and content are set and flushed to disk before the rename exposes
    // the file, and if any step fails the temporary file is removed.
    if (::fchmod(temp.get(), mode) != 0 || !writeAll(temp.get(), bytes) || ::fsync(temp.get()) != 0
        || ::rename(tempPath.c_str(), path_.c_str()) != 0)
    {
        ::unlink(tempPath.c_str());
        return false;
    }

    // Makes the rename itself durable; the new content is in place either way.
    const UniqueFd folder(::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder)
        ::fsync(folder.get());
    return true;
}

// A non-empty TESSALY_STORE_DIR moves both hives into that one folder.
TsHivePaths defaultHivePaths()
{
    if (auto dir = nonEmptyEnvPath("TESSALY_STORE_DIR"); !dir.empty())
        return { dir / "user.hive", dir / "machine.hive" };
    return { userConfigFolder() / "Tessaly Audio" / "user.hive", "/etc/tessaly-audio/machine.hive" };
}

TsHiveFileStore::TsHiveFileStore(const TsHivePaths& paths) : user_(paths.user), machine_(paths.machine) {}

// Each call loads the files again, so changes made by other processes are seen. A Missing or
// Unusable user hive loads empty and the search falls through to the machine hive.
std::optional<TsHiveValue> TsHiveFileStore::findValue(const std::string& keyPath, const std::string& valueName) const
{
    for (const TsHiveFile* file : { &user_, &machine_ })
    {
        const TsHiveFile::Snapshot snapshot = file->load();
        if (const TsHiveValue* value = snapshot.hive.find(keyPath, valueName))
            return *value;
    }
    return std::nullopt;
}

// Only the length decides, not the type. Data of any other length gives defaultValue, and so does
// an exception.
float TsHiveFileStore::readFloat(const std::string& subKey, const std::string& valueName, float defaultValue)
{
    return serialised(defaultValue, [&] {
        const std::optional<TsHiveValue> value = findValue(keyPathOf(subKey), valueName);
        return value && value->data.size() == sizeof(float) ? decodeFloat(value->data) : defaultValue;
    });
}

// Caps the data at 20480 bytes, then cuts at the first zero byte. For example, "abc\0" gives
// "abc", while data without a zero comes back as it stands, up to the cap.
std::string TsHiveFileStore::readString(const std::string& subKey, const std::string& valueName)
{
    return serialised(std::string(), [&] {
        const std::optional<TsHiveValue> value = findValue(keyPathOf(subKey), valueName);
        if (!value)
            return std::string();
        const std::string_view data = std::string_view(value->data).substr(0, kMaxStringBytes);
        return std::string(data.substr(0, data.find('\0')));
    });
}

bool TsHiveFileStore::writeFloat(const std::string& subKey, const std::string& valueName, float value)
{
    return writeValue(subKey, valueName, { static_cast<std::uint32_t>(TsValueType::Binary), encodeFloat(value) });
}

// The appended zero matches the registry's string form, and readString strips it again.
bool TsHiveFileStore::writeString(const std::string& subKey, const std::string& valueName, const std::string& text)
{
    return writeValue(subKey, valueName, { static_cast<std::uint32_t>(TsValueType::String), text + '\0' });
}

// Only the user hive's result counts; the machine hive's result and any exception from it are
// ignored.
bool TsHiveFileStore::writeValue(const std::string& subKey, const std::string& valueName, const TsHiveValue& value)
{
    return serialised(false, [&] {
        const std::string keyPath = keyPathOf(subKey);
        const auto set = [&](TsHive& hive) { return hive.set(keyPath, valueName, value); };
        if (!succeeded(user_.update(set)))
            return false;
        try
        {
            machine_.update(set); // best effort: usually not writable without root
        }
        catch (...)
        {
        }
        return true;
    });
}

// An empty subKey returns kNothingDone without touching either file. The machine hive is visited
// only when the user hive reported kDeleted, so the first failure's code is what returns.
// kUserException covers exceptions raised outside deleteFrom's own handler.
int TsHiveFileStore::deleteValue(const std::string& subKey, const std::string& valueName)
{
    if (subKey.empty())
        return kNothingDone;
    return serialised(kUserException, [&] {
        const std::string keyPath = keyPathOf(subKey);
        const int userResult = deleteFrom(user_, keyPath, valueName, { kUserKeyUnavailable, kUserDeleteFailed, kUserException });
        if (userResult != kDeleted)
            return userResult;
        return deleteFrom(machine_, keyPath, valueName, { kMachineKeyUnavailable, kMachineDeleteFailed, kMachineException });
    });
}

// A function-local static, so its construction on the first call is thread-safe and the paths are
// fixed at that moment.
TsMachineStore& getMachineStore()
{
    static TsHiveFileStore store(defaultHivePaths());
    return store;
}
