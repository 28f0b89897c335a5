#pragma once

#include "DownmixParameterTable.h"

namespace DownmixParameters
{
// What the text form prints for a value. Routing and frame-rate names depend on the processor's
// state and come in already resolved.
juce::String formatText (const Definition& definition, float value, int routingOrder, int frameRateCode);
} // namespace DownmixParameters
