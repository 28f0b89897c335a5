#include "TsJuceGridTrack.h"

#include <algorithm>
#include <optional>

namespace
{
// Proportional tracks whose size is not decided yet, with the sum of their weights and the pixels they share.
struct OpenTracks
{
    std::vector<TsJuceGridTrack*> tracks;
    int64_t weights = 0;
    int64_t length = 0;

    void giveEveryoneNothing()
    {
        for (auto* track : tracks)
            track->computed = 0;
    }

    // Gives each open track its share; a track whose share breaks its limit gets the limit instead and
    // leaves, and the shares are worked out again for the others. False when the length ran out.
    template <typename LimitOf>
    bool settle (LimitOf limitOf)
    {
        for (size_t i = 0; i < tracks.size();)
        {
            auto& track = *tracks[i];
            const auto share = track.size * length / weights;
            if (const std::optional<int32_t> limit = limitOf (track, share))
            {
                track.computed = *limit;
                length -= *limit;
                weights -= track.size;
                tracks.erase (tracks.begin() + static_cast<std::ptrdiff_t> (i));
                if (length < 1)
                    return false;
                i = 0;
                continue;
            }
            track.computed = static_cast<int32_t> (share);
            ++i;
        }
        return true;
    }
};

bool canGrow (const TsJuceGridTrack& track)
{
    return track.isProportional() && (track.maximum <= 0 || track.computed < track.maximum);
}

// Deals `length` (fewer pixels than tracks) out in one sweep, spread evenly over the tracks in order.
void dealLastPixels (const std::vector<TsJuceGridTrack*>& growable, int64_t length)
{
    const auto count = static_cast<int64_t> (growable.size());
    int64_t accumulator = 0;
    for (auto* track : growable)
    {
        accumulator += length;
        if (accumulator >= count)
        {
            accumulator -= count;
            ++track->computed;
        }
    }
}

// Spreads the pixels the shares left (integer division) over the tracks that may still grow; answers
// the pixels left over.
int64_t spreadRest (std::vector<TsJuceGridTrack>& tracks, int64_t length, int mode)
{
    while (length > 0)
    {
        std::vector<TsJuceGridTrack*> growable;
        for (auto& track : tracks)
            if (canGrow (track))
                growable.push_back (&track);
        if (growable.empty())
            break;

        const auto each = length / static_cast<int64_t> (growable.size());
        if (each == 0)
        {
            if (mode == TsJuceGridAxis::fillExactly)
            {
                dealLastPixels (growable, length);
                length = 0;
            }
            break;
        }
        for (auto* track : growable)
        {
            const auto given = track->maximum > 0 ? std::min<int64_t> (each, track->maximum - track->computed) : each;
            track->computed += static_cast<int32_t> (given);
            length -= given;
        }
    }
    return length;
}

int startOffset (int64_t leftover, int mode)
{
    const auto spare = static_cast<int> (std::max<int64_t> (0, leftover));
    switch (mode)
    {
        case 0:
        case 2: return spare;
        case 5: return spare / 2;
        default: return 0;
    }
}

// Sizes the tracks over `length` pixels and answers the offset of the first track.
int sizeTracks (std::vector<TsJuceGridTrack>& tracks, int64_t length, int mode)
{
    OpenTracks open;
    for (auto& track : tracks)
    {
        if (track.collapsed)
            track.computed = 0;
        else if (! track.isProportional())
        {
            track.computed = track.size;
            length -= track.size;
        }
        else
        {
            open.tracks.push_back (&track);
            open.weights += track.size;
        }
    }
    open.length = length;

    const auto belowMinimum = [] (const TsJuceGridTrack& track, int64_t share) -> std::optional<int32_t>
    {
        return track.minimum > 0 && share < track.minimum ? std::optional<int32_t> (track.minimum) : std::nullopt;
    };
    const auto aboveMaximum = [] (const TsJuceGridTrack& track, int64_t share) -> std::optional<int32_t>
    {
        return track.maximum > 0 && share > track.maximum ? std::optional<int32_t> (track.maximum) : std::nullopt;
    };
    if (open.length < 1 || ! open.settle (belowMinimum) || ! open.settle (aboveMaximum))
    {
        open.giveEveryoneNothing();
        return 0;
    }

    for (auto* track : open.tracks)
        open.length -= track->computed;
    return startOffset (spreadRest (tracks, open.length, mode), mode);
}
} // namespace

bool TsJuceGridTrack::requestsSameAs (const TsJuceGridTrack& other) const noexcept
{
    return fixed == other.fixed && size == other.size && minimum == other.minimum && maximum == other.maximum
        && alignment == other.alignment && collapsed == other.collapsed;
}

std::vector<int> TsJuceGridAxis::layOut (int length)
{
    int64_t gaps = 0;
    for (size_t i = 1; i < tracks.size(); ++i)
        if (tracks[i].takesGapBefore())
            gaps += gap;

    std::vector<int> starts (tracks.size());
    int position = sizeTracks (tracks, length - gaps, mode);
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        starts[i] = position;
        position += tracks[i].computed;
        if (i + 1 < tracks.size() && tracks[i + 1].takesGapBefore())
            position += gap;
    }
    return starts;
}

int TsJuceGridAxis::spanLength (const std::vector<int>& starts, int first, int span) const
{
    const auto last = static_cast<size_t> (std::min<int64_t> (int64_t (first) + span, int64_t (tracks.size())) - 1);
    return starts[last] + tracks[last].computed - starts[static_cast<size_t> (first)];
}
