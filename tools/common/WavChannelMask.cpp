#include "WavChannelMask.h"

namespace WavChannelMask
{
namespace
{
constexpr const char* speakerNames[] = { "FL", "FR", "FC", "LFE", "BL", "BR", "FLC", "FRC", "BC", "SL", "SR", "TC",
                                         "TFL", "TFC", "TFR", "TBL", "TBC", "TBR" };
constexpr int numSpeakers = static_cast<int> (std::size (speakerNames));

enum Speaker { frontLeft, frontRight, frontCentre, lowFrequency, backLeft, backRight, sideLeft = 9, sideRight = 10 };

struct NamedLayout
{
    std::uint32_t mask;
    const char* name;
};
constexpr NamedLayout namedLayouts[] = { { 0x3, "stereo" },        { 0x7, "3.0" },           { 0x33, "quad" },
                                         { 0x107, "4.0" },         { 0x37, "5.0 (back)" },   { 0x607, "5.0 (side)" },
                                         { 0x3F, "5.1 (back)" },   { 0x60F, "5.1 (side)" },  { 0x137, "6.0" },
                                         { 0x707, "6.0 (side)" },  { 0x13F, "6.1 (back)" },  { 0x70F, "6.1" },
                                         { 0x637, "7.0" },         { 0x63F, "7.1" },         { 0xFF, "7.1 wide" },
                                         { 0x6CF, "7.1 wide side" } };

int typeOf (int speaker, int channels)
{
    switch (speaker)
    {
        case frontLeft: return 0;
        case frontRight: return 1;
        case frontCentre: return 2;
        case lowFrequency: return 3;
        case backLeft: return channels == 6 ? 4 : 6;
        case backRight: return channels == 6 ? 5 : 7;
        case sideLeft: return 4;
        case sideRight: return 5;
        default: return -1;
    }
}
} // namespace

juce::String describe (std::uint32_t mask)
{
    juce::StringArray speakers;
    for (int bit = 0; bit < 32; ++bit)
        if ((mask >> bit) & 1u)
            speakers.add (bit < numSpeakers ? juce::String (speakerNames[bit]) : "bit" + juce::String (bit));
    const auto list = speakers.isEmpty() ? juce::String ("no speakers") : speakers.joinIntoString (" ");
    for (const auto& layout : namedLayouts)
        if (layout.mask == mask)
            return juce::String (layout.name) + ": " + list;
    return list;
}

std::optional<juce::Array<int>> surroundTypes (std::uint32_t mask, int channels)
{
    juce::Array<int> types;
    for (int bit = 0; bit < 32; ++bit)
        if ((mask >> bit) & 1u)
            types.add (typeOf (bit, channels));
    if (types.size() != channels || types.contains (-1))
        return std::nullopt;
    for (int type = 0; type < channels; ++type) // each of the layout's channels exactly once
        if (! types.contains (type))
            return std::nullopt;
    return types;
}

std::uint32_t forChannels (int channels)
{
    switch (channels)
    {
        case 2: return stereo;
        case 6: return fivePointOneSide;
        case 8: return sevenPointOne;
        default: return 0;
    }
}

juce::String hex (std::uint32_t mask)
{
    return "0x" + juce::String::toHexString (static_cast<juce::int64> (mask)).toUpperCase();
}
} // namespace WavChannelMask
