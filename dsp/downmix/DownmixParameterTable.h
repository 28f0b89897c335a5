#pragma once

#include <juce_core/juce_core.h>

// The vocabulary of the downmix processor's parameters: keys, display names, defaults, text forms,
// step counts and flags, by index.
namespace DownmixParameters
{
enum class TextForm
{
    OnOff, Frequency, DbWithUnit, Db1, Db2, Milliseconds, Pan, MuteSolo, Coefficient, LfeCoefficient,
    PrePost, RoutingName, FrameRateName, MapVersion, Value2, ValueGeneral, NotShown
};

enum Flag
{
    FlagA = 1, // automatable
    FlagM = 2, // meta: a change may change others
    FlagX = 4, // kept out of presets, A/B and the modified check
    FlagN = 8  // no editor readout
};

struct Definition
{
    int index;
    const char* key;
    const char* name;
    float defaultValue;
    TextForm text;
    int steps; // 0: continuous
    int flags;

    bool has (Flag flag) const noexcept { return (flags & flag) != 0; }
};

constexpr int numHost = 104;
constexpr int numPersistent = 26;
constexpr int numTransient = 16;
constexpr int persistentBase = 9000;
constexpr int transientBase = 9100;

// Every defined parameter in index order: host, then persistent, then transient.
const juce::Array<Definition>& all();

// nullptr for an index that carries no parameter.
const Definition* find (int index) noexcept;
} // namespace DownmixParameters
