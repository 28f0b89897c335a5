#pragma once

#include "DownmixParameterTable.h"

#include <optional>

// The parameters that hold one of a few named settings: each setting's index, its name and the
// value it is stored as. Readouts, command lines and listings take their names from here.
namespace DownmixChoices
{
struct Choice
{
    int index;
    juce::String name;
    float value;
};

// In index order; empty for a parameter that takes a continuous value.
juce::Array<Choice> of (const DownmixParameters::Definition& definition);

// The setting a stored value selects, the way the engine reads it (a code above the last choice
// counts as the last one); none for a parameter without choices or a routing code without a name.
std::optional<Choice> selectedBy (const DownmixParameters::Definition& definition, float value);
} // namespace DownmixChoices
