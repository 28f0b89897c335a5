#include "framework/processor/TsMachineStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

const std::string kProduct = "Tessaly Audio\\ZephraDownmix_1";
const std::string kProductKey = "SOFTWARE\\Tessaly Audio\\ZephraDownmix_1";
constexpr float kDefault = -7.0f;

TsHiveValue binary(const std::string& bytes)
{
    return { static_cast<std::uint32_t>(TsValueType::Binary), bytes };
}

// 0.25f and 0.5f spelled out little-endian, independent of the code under test.
const TsHiveValue kQuarter = binary(std::string("\x00\x00\x80\x3E", 4));
const TsHiveValue kHalf = binary(std::string("\x00\x00\x00\x3F", 4));

std::string fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void setFileBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

void put(const fs::path& hive, const std::string& name, const TsHiveValue& value)
{
    ASSERT_EQ(TsHiveFile(hive).update([&](TsHive& h) { return h.set(kProductKey, name, value); }),
              TsHiveFile::UpdateResult::Written);
}

std::optional<TsHiveValue> stored(const fs::path& hive, const std::string& name)
{
    const TsHiveFile::Snapshot snapshot = TsHiveFile(hive).load();
    const TsHiveValue* value = snapshot.hive.find(kProductKey, name);
    return value ? std::optional<TsHiveValue>(*value) : std::nullopt;
}

// Anything besides hives and their lock files would be a leaked temp file.
std::vector<std::string> strayFiles(const fs::path& folder)
{
    std::vector<std::string> stray;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        const std::string ext = entry.path().extension().string();
        if (ext != ".hive" && ext != ".lock")
            stray.push_back(entry.path().filename().string());
    }
    return stray;
}

// Runs `body` in a forked child and returns its result (-128..127).
int inChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body() & 0xFF);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : std::numeric_limits<int>::min();
}

// Files may not grow past a few hundred bytes, so rewriting a large hive fails mid-write.
void limitFileSize()
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit { 300, 300 };
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class MachineStoreTest : public ::testing::Test
{
protected:
    MachineStoreTest()
    {
        char pattern[] = "/tmp/ms_tests.XXXXXX";
        root_ = ::mkdtemp(pattern);
    }
    ~MachineStoreTest() override { fs::remove_all(root_); }

    // A fresh folder per table row.
    TsHivePaths freshHives(const std::string& name) const
    {
        const fs::path folder = root_ / name;
        fs::create_directories(folder);
        return { folder / "user.hive", folder / "machine.hive" };
    }

    fs::path root_;
};

TEST_F(MachineStoreTest, RoundTripsThroughBothHivesInRegistryFormat)
{
    const TsHivePaths hives = freshHives("roundtrip");
    TsHiveFileStore store(hives);

    for (float value : { 0.0f, 0.25f, -123.5f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity() })
    {
        ASSERT_TRUE(store.writeFloat(kProduct, "Gain", value));
        EXPECT_EQ(store.readFloat(kProduct, "Gain", kDefault), value);
    }
    ASSERT_TRUE(store.writeFloat(kProduct, "Gain", 0.25f));
    EXPECT_EQ(stored(hives.user, "Gain"), kQuarter);
    EXPECT_EQ(stored(hives.machine, "Gain"), kQuarter);

    const std::string longText(30000, 'x');
    const struct
    {
        std::string written, read;
    } texts[] = {
        { "", "" },
        { "C:\\Presets", "C:\\Presets" },
        { "Z\xC3\xBCrich", "Z\xC3\xBCrich" },
        { longText, longText.substr(0, 20480) },
    };
    for (const auto& text : texts)
    {
        ASSERT_TRUE(store.writeString(kProduct, "Folder", text.written));
        EXPECT_EQ(store.readString(kProduct, "Folder"), text.read);
    }
    ASSERT_TRUE(store.writeString(kProduct, "Folder", "abc"));
    const TsHiveValue terminated { static_cast<std::uint32_t>(TsValueType::String), std::string("abc\0", 4) };
    EXPECT_EQ(stored(hives.user, "Folder"), terminated);
    EXPECT_EQ(stored(hives.machine, "Folder"), terminated);
}

TEST_F(MachineStoreTest, FloatComesFromTheFirstHiveHoldingTheValue)
{
    const struct
    {
        const char* name;
        std::optional<TsHiveValue> user, machine;
        float expected;
    } cases[] = {
        { "only in machine hive", std::nullopt, kHalf, 0.5f },
        { "user overrides machine", kQuarter, kHalf, 0.25f },
        { "8-byte user value is not a float and hides machine", binary(std::string(8, '\x01')), kHalf, kDefault },
        { "3-byte value", binary("abc"), std::nullopt, kDefault },
        { "in neither hive", std::nullopt, std::nullopt, kDefault },
    };
    const TsHivePaths hives = freshHives("reads");
    TsHiveFileStore store(hives);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.user)
            put(hives.user, c.name, *c.user);
        if (c.machine)
            put(hives.machine, c.name, *c.machine);
        EXPECT_EQ(store.readFloat(kProduct, c.name, kDefault), c.expected);
    }
}

TEST_F(MachineStoreTest, StringFallsBackToMachineHiveAndIsEmptyWhenAbsent)
{
    const TsHivePaths hives = freshHives("strings");
    put(hives.machine, "Install Folder", { static_cast<std::uint32_t>(TsValueType::String), std::string("/opt/zephra\0", 12) });
    TsHiveFileStore store(hives);
    EXPECT_EQ(store.readString(kProduct, "Install Folder"), "/opt/zephra");
    EXPECT_EQ(store.readString(kProduct, "Nowhere"), "");
}

TEST_F(MachineStoreTest, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    const TsHivePaths hives = freshHives("case");
    TsHiveFileStore store(hives);
    ASSERT_TRUE(store.writeFloat("tessaly audio\\zephradownmix_1", "GAIN", 0.5f));
    ASSERT_TRUE(store.writeFloat(kProduct, "Gain", 0.25f));
    EXPECT_EQ(store.readFloat(kProduct, "gain", kDefault), 0.25f);

    const TsHive hive = TsHiveFile(hives.user).load().hive;
    ASSERT_EQ(hive.keys().size(), 1u);
    EXPECT_EQ(hive.keys().begin()->first, "SOFTWARE\\tessaly audio\\zephradownmix_1");
    EXPECT_EQ(hive.keys().begin()->second.begin()->first, "GAIN");
}

TEST_F(MachineStoreTest, WriteKeepsEverythingElseInTheHive)
{
    const TsHivePaths hives = freshHives("keep");
    const TsHiveValue dword { 4, std::string("\x01\x00\x00\x00", 4) };
    ASSERT_EQ(TsHiveFile(hives.user).update([&](TsHive& h) { return h.set("SOFTWARE\\Other\\Tool", "Count", dword); }),
              TsHiveFile::UpdateResult::Written);
    put(hives.user, "Width", kHalf);

    ASSERT_TRUE(TsHiveFileStore(hives).writeFloat(kProduct, "Gain", 0.25f));

    const TsHive hive = TsHiveFile(hives.user).load().hive;
    EXPECT_EQ(*hive.find("SOFTWARE\\Other\\Tool", "Count"), dword);
    EXPECT_EQ(*hive.find(kProductKey, "Width"), kHalf);
    EXPECT_EQ(*hive.find(kProductKey, "Gain"), kQuarter);
}

TEST_F(MachineStoreTest, DeleteValueReportsRegistryResultCodes)
{
    enum class Hive { Missing, WithValue, WithValueAndBulk, Damaged };
    const struct
    {
        const char* name;
        std::string subKey;
        Hive user, machine;
        bool limitFileSize;
        int expected;
        bool userKeeps, machineKeeps;
    } cases[] = {
        { "in both hives", kProduct, Hive::WithValue, Hive::WithValue, false, TsMachineStore::kDeleted, false, false },
        { "no hive files", kProduct, Hive::Missing, Hive::Missing, false, TsMachineStore::kDeleted, false, false },
        { "only in machine hive", kProduct, Hive::Missing, Hive::WithValue, false, TsMachineStore::kDeleted, false, false },
        { "empty sub-key", "", Hive::WithValue, Hive::WithValue, false, TsMachineStore::kNothingDone, true, true },
        { "user hive unreadable", kProduct, Hive::Damaged, Hive::WithValue, false, TsMachineStore::kUserKeyUnavailable, false, true },
        { "user rewrite fails", kProduct, Hive::WithValueAndBulk, Hive::WithValue, true, TsMachineStore::kUserDeleteFailed, true, true },
        { "machine hive unreadable", kProduct, Hive::WithValue, Hive::Damaged, false, TsMachineStore::kMachineKeyUnavailable, false, false },
        { "machine rewrite fails", kProduct, Hive::WithValue, Hive::WithValueAndBulk, true, TsMachineStore::kMachineDeleteFailed, false, true },
    };
    const auto seed = [](const fs::path& path, Hive state) {
        if (state == Hive::Damaged)
            setFileBytes(path, "not a hive");
        if (state == Hive::WithValue || state == Hive::WithValueAndBulk)
            put(path, "TJDEFAULT Gain", kHalf);
        if (state == Hive::WithValueAndBulk)
            put(path, "Bulk", binary(std::string(1000, 'b')));
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TsHivePaths hives = freshHives(c.name);
        seed(hives.user, c.user);
        seed(hives.machine, c.machine);
        TsHiveFileStore store(hives);

        const auto erase = [&] { return store.deleteValue(c.subKey, "TJDEFAULT Gain"); };
        const int result = c.limitFileSize ? inChild([&] { limitFileSize(); return erase(); }) : erase();

        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(stored(hives.user, "TJDEFAULT Gain").has_value(), c.userKeeps);
        EXPECT_EQ(stored(hives.machine, "TJDEFAULT Gain").has_value(), c.machineKeeps);
        EXPECT_TRUE(strayFiles(hives.user.parent_path()).empty());
    }
}

// Standard CRC-32 (reflected, 0xEDB88320), for forging files whose checksum holds.
void resealChecksum(std::string& file)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 16; i < file.size(); ++i)
    {
        crc ^= static_cast<unsigned char>(file[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    crc = ~crc;
    for (int i = 0; i < 4; ++i)
        file[12 + i] = static_cast<char>(crc >> (8 * i));
}

TEST_F(MachineStoreTest, DamagedHiveReadsAsEmptyAndIsNeverReplaced)
{
    TsHive sample;
    sample.set(kProductKey, "Gain", kQuarter);
    sample.set(kProductKey, "Hain", kQuarter);
    const std::string good = encodeHive(sample);
    std::string flipped = good;
    flipped.back() ^= 0x01;
    std::string newerVersion = good;
    newerVersion[4] = 2;
    // Names differing only in case would merge on our next save, dropping one value.
    std::string duplicateName = good;
    duplicateName.replace(duplicateName.find("Hain"), 4, "GAIN");
    resealChecksum(duplicateName);
    std::string resealed = good;
    resealChecksum(resealed);
    ASSERT_EQ(resealed, good); // the forger agrees with the writer
    ASSERT_TRUE(decodeHive(good)); // so only the damage makes rows fail

    const struct
    {
        const char* name;
        std::string bytes;
    } damages[] = {
        { "empty file", "" },
        { "header only", good.substr(0, 16) },
        { "truncated", good.substr(0, good.size() - 3) },
        { "flipped payload bit", flipped },
        { "newer format version", newerVersion },
        { "trailing bytes", good + "x" },
        { "foreign file", "[Settings]\nGain=1\n" },
        { "duplicate value name", duplicateName },
    };

    for (const auto& damage : damages)
    {
        SCOPED_TRACE(damage.name);
        for (const bool userDamaged : { true, false })
        {
            SCOPED_TRACE(userDamaged ? "user hive damaged" : "machine hive damaged");
            const TsHivePaths hives = freshHives(std::string(damage.name) + (userDamaged ? "-user" : "-machine"));
            const fs::path& damaged = userDamaged ? hives.user : hives.machine;
            const fs::path& healthy = userDamaged ? hives.machine : hives.user;
            setFileBytes(damaged, damage.bytes);
            put(healthy, "Gain", kHalf);
            TsHiveFileStore store(hives);

            EXPECT_EQ(store.readFloat(kProduct, "Gain", kDefault), 0.5f);
            EXPECT_EQ(store.writeFloat(kProduct, "Width", 0.25f), !userDamaged);
            EXPECT_EQ(store.deleteValue(kProduct, "Gain"),
                      userDamaged ? TsMachineStore::kUserKeyUnavailable : TsMachineStore::kMachineKeyUnavailable);
            EXPECT_EQ(fileBytes(damaged), damage.bytes);
        }
    }
}

TEST_F(MachineStoreTest, ConcurrentWritersInThreadsAndProcessesLoseNothing)
{
    constexpr int kProcesses = 3; // this one and two children
    constexpr int kThreads = 3;
    constexpr int kWrites = 15;
    const TsHivePaths hives = freshHives("concurrent");
    const auto nameOf = [](int p, int t, int i) { return "w" + std::to_string(p) + "_" + std::to_string(t) + "_" + std::to_string(i); };
    const auto valueOf = [](int p, int t, int i) { return static_cast<float>(p * 10000 + t * 100 + i); };

    // Returns how many writes failed.
    const auto writeShare = [&](int p) {
        std::atomic<int> failures { 0 };
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                TsHiveFileStore store(hives);
                for (int i = 0; i < kWrites; ++i)
                    failures += store.writeFloat(kProduct, nameOf(p, t, i), valueOf(p, t, i)) ? 0 : 1;
            });
        for (auto& thread : threads)
            thread.join();
        return failures.load();
    };

    std::vector<pid_t> children;
    for (int p = 1; p < kProcesses; ++p)
    {
        const pid_t pid = ::fork();
        if (pid == 0)
            ::_exit(writeShare(p) == 0 ? 0 : 1);
        children.push_back(pid);
    }
    EXPECT_EQ(writeShare(0), 0);
    for (const pid_t pid : children)
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    for (const fs::path& hive : { hives.user, hives.machine })
    {
        SCOPED_TRACE(hive.filename().string());
        TsHiveFileStore reader({ hive, hive });
        for (int p = 0; p < kProcesses; ++p)
            for (int t = 0; t < kThreads; ++t)
                for (int i = 0; i < kWrites; ++i)
                    EXPECT_EQ(reader.readFloat(kProduct, nameOf(p, t, i), kDefault), valueOf(p, t, i)) << nameOf(p, t, i);
    }
    EXPECT_TRUE(strayFiles(hives.user.parent_path()).empty());
}

TEST_F(MachineStoreTest, DefaultPathsFollowTheEnvironment)
{
    const fs::path passwdHome = ::getpwuid(::getuid())->pw_dir;
    const struct
    {
        const char *storeDir, *xdg, *home;
        fs::path user, machine;
    } cases[] = {
        { "/s", "/x", "/h", "/s/user.hive", "/s/machine.hive" },
        { nullptr, "/x", "/h", "/x/Tessaly Audio/user.hive", "/etc/tessaly-audio/machine.hive" },
        { "", "relative", "/h", "/h/.config/Tessaly Audio/user.hive", "/etc/tessaly-audio/machine.hive" },
        { nullptr, nullptr, nullptr, passwdHome / ".config/Tessaly Audio/user.hive", "/etc/tessaly-audio/machine.hive" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.user);
        const ScopedEnv storeDir("TESSALY_STORE_DIR", c.storeDir), xdg("XDG_CONFIG_HOME", c.xdg), home("HOME", c.home);
        const TsHivePaths paths = defaultHivePaths();
        EXPECT_EQ(paths.user, c.user);
        EXPECT_EQ(paths.machine, c.machine);
    }
}

// The process-wide store fixes its paths on first use, so the folder depends only on the
// process, which keeps the test repeatable; no other test touches that store.
TEST_F(MachineStoreTest, ProcessStoreHonoursTheOverrideFolder)
{
    const fs::path folder = fs::temp_directory_path() / ("ms_tests_override." + std::to_string(::getpid()));
    const ScopedEnv storeDir("TESSALY_STORE_DIR", folder.c_str());
    ASSERT_TRUE(getMachineStore().writeString(kProduct, "Install Folder", "/opt/zephra"));
    EXPECT_EQ(TsHiveFileStore({ folder / "user.hive", folder / "none.hive" }).readString(kProduct, "Install Folder"), "/opt/zephra");
    fs::remove_all(folder);
}
} // namespace
