/*
 * Maps routing and frame-rate codes to names by array position. Any code outside the tables,
 * autoRouting and unchosenRouting included, gives an empty string.
 */
#include "DownmixVocabulary.h"

namespace DownmixVocabulary
{
namespace
{
const char* const routingNames[] = { "Film", "ITU", "DTS", "DTS1", "DTS2", "Dolby1", "Dolby2", "SDDS1", "SDDS2", "NM" };
// Kept in the same order as routingNames, so entry i lists the channel order that routingNames[i]
// names.
const char* const routingChannels[] = {
    "L,C,R,Ls,Rs,LFE", "L,R,C,LFE,Ls,Rs", "L,R,Ls,Rs,C,LFE", "L,C,R,Ls,Rs,Lsr,Rsr,LFE", "L,R,C,LFE,Ls,Rs,Lsr,Rsr",
    "L,C,R,Ls,Rs,Lsr,Rsr,LFE", "L,R,C,LFE,Ls,Rs,Lsr,Rsr", "L,Lsr,C,Rsr,R,Ls,Rs,LFE", "L,R,C,LFE,Ls,Rs,Lsr,Rsr",
    "L,R,C,LFE,Lsr,Rsr,Ls,Rs"
};
const char* const frameRateNames[] = { "23.976 fps", "24 fps", "25 fps", "29.97 fps DF", "29.97 fps", "30 fps DF", "30 fps",
                                       "48 fps", "50 fps", "59.94 fps DF", "59.94 fps", "60 fps DF", "60 fps" };
constexpr int numRoutings = static_cast<int> (std::size (routingNames));
} // namespace

juce::String routingName (int order)
{
    return order >= 0 && order < numRoutings ? routingNames[order] : "";
}

juce::String routingDescription (int order)
{
    return order >= 0 && order < numRoutings ? juce::String (routingNames[order]) + ": " + routingChannels[order] : "";
}

// The bound is numFrameRates (13), not the array size, so frameRateNames must keep exactly 13
// entries.
juce::String frameRateName (int code)
{
    return code >= 0 && code < numFrameRates ? frameRateNames[code] : "";
}
} // namespace DownmixVocabulary
