#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

// The speaker bits of a WAVE_FORMAT_EXTENSIBLE channel mask (also FLAC's
// WAVEFORMATEXTENSIBLE_CHANNEL_MASK tag): channels are stored in the order of their bits.
namespace WavChannelMask
{
constexpr std::uint32_t stereo = 0x3, fivePointOneSide = 0x60F, fivePointOneBack = 0x3F, sevenPointOne = 0x63F;
// What JUCE-based tools (and this project's own tools before they wrote 0x63F) put on 7.1 files whose
// channels run L, R, C, LFE, Ls, Rs, Lsr, Rsr.
constexpr std::uint32_t sevenPointOneWide = 0xFF;

// "FL FR FC LFE BL BR SL SR", with a layout name in front where the mask has a common one.
juce::String describe (std::uint32_t mask);

// The channel-type code (0 L, 1 R, 2 C, 3 LFE, 4 Ls, 5 Rs, 6 Lsr, 7 Rsr) of each stored channel, or
// nothing when the mask is not a 5.1 or 7.1 layout of `channels` channels. In 5.1 the back and the
// side pair both carry the surrounds; in 7.1 the sides are Ls/Rs and the backs Lsr/Rsr.
std::optional<juce::Array<int>> surroundTypes (std::uint32_t mask, int channels);

// The mask of what this project writes for a file of `channels` channels in its canonical order
// (stereo; 5.1 L R C LFE Ls Rs; 7.1 L R C LFE Lsr Rsr Ls Rs); 0 for any other width.
std::uint32_t forChannels (int channels);

// "0x63F".
juce::String hex (std::uint32_t mask);
} // namespace WavChannelMask
