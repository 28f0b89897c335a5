/*
 * Cross-correlates each surround channel with its side's front channel and turns the correlation
 * peaks into per-channel lag votes. correlatePair fills a CorrelationResult and findExtremes finds
 * its peak. A peak above voteThreshold adds a vote to that channel's ChannelVotes.
 * tryEarlyDecision and makeFinalDecision then rank the votes with a stable sort and mark the
 * channel decided.
 */
#include "DelaySeekAnalysis.h"

#include <algorithm>

namespace DelaySeek
{
void correlate (const float* front, const float* surround, float* r) noexcept
{
    // Eight lags at a time: the inner loop has no reduction, so it vectorises without reassociating sums.
    constexpr int lanes = 8;
    static_assert (numLags % lanes == 0, "lags come in whole groups");

    // The furthest sample read is m + k + j = 1535 + 1528 + 7 = 3070, inside the 3072-sample
    // window.
    for (int k = 0; k < numLags; k += lanes)
    {
        float sums[lanes] = {};
        for (int m = 0; m < numLags; ++m)
        {
            const float f = front[m];
            const float* s = surround + m + k;
            for (int j = 0; j < lanes; ++j)
                sums[j] += f * s[j];
        }
        std::copy (sums, sums + lanes, r + k);
    }
}

void CorrelationResult::findExtremes() noexcept
{
    // Both extremes start at 0, so a correlation with no positive value leaves maxValue at 0 and
    // lag 0, which never exceeds voteThreshold. The strict comparisons keep the first lag that
    // reaches each extreme.
    maxValue = minValue = 0.0f;
    maxLag = minLag = 0;
    for (int k = 0; k < numLags; ++k)
    {
        const float value = values[static_cast<size_t> (k)];
        if (value > maxValue)
        {
            maxValue = value;
            maxLag = k;
        }
        if (value < minValue)
        {
            minValue = value;
            minLag = k;
        }
    }
}

//==============================================================================
ChannelVotes::ChannelVotes (const char* channelName, int channelIndex)
    : name (channelName), index (channelIndex)
{
    entries.reserve (finalWindow * 2);
}

void ChannelVotes::reset()
{
    entries.clear();
    totalVotes = 0;
    decided = false;
}

void ChannelVotes::addVote (int lag)
{
    // A lag already in the list gains a vote; a new lag is appended, which keeps first-seen order
    // for the stable sort.
    auto known = std::find_if (entries.begin(), entries.end(), [lag] (const Entry& e) { return e.lag == lag; });
    if (known != entries.end())
        ++known->votes;
    else
        entries.push_back ({ lag, 1 });
    ++totalVotes;
}

void ChannelVotes::sortByVotes()
{
    // Stable: among equal counts the lag seen first leads.
    std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.votes > b.votes; });
}

bool ChannelVotes::tryEarlyDecision (Decision& decision)
{
    sortByVotes();
    // A majority means strictly more than half: with 21 votes, totalVotes / 2 is 10, so the leader
    // needs 11. A channel already decided reports nothing again.
    if (entries.empty() || decided || entries.front().votes <= totalVotes / 2)
        return false;

    decided = true;
    decision = { index, entries.front().lag, entries.front().votes, 0 };
    return true;
}

Decision ChannelVotes::makeFinalDecision()
{
    // A channel that never got a vote reports lag 0 with result 2 and stays undecided.
    if (entries.empty())
        return { index, 0, 0, 2 };

    // The final window's vote may have changed the order since the last early attempt.
    sortByVotes();
    const float first = 100.0f * static_cast<float> (entries[0].votes) / static_cast<float> (totalVotes);
    const float second = entries.size() > 1 ? 100.0f * static_cast<float> (entries[1].votes) / static_cast<float> (totalVotes) : 0.0f;

    // The leader must beat the runner-up by more than ten percentage points. 30 of 50 (60%)
    // against 12 (24%) decides. 26 against 22 (52% against 44%) gives the leader with result 1 and
    // leaves the channel undecided.
    if (first > second + 10.0f)
    {
        decided = true;
        return { index, entries[0].lag, entries[0].votes, 0 };
    }
    return { index, entries[0].lag, entries[0].votes, 1 };
}

//==============================================================================
Analysis::Analysis()
    : channels { ChannelVotes ("Ls", 0), ChannelVotes ("Rs", 1), ChannelVotes ("Lsr", 2), ChannelVotes ("Rsr", 3) }
{
}

void Analysis::reset()
{
    for (auto& votes : channels)
        votes.reset();
    windowsAnalysed = 0;
}

void Analysis::correlatePair (const juce::AudioBuffer<float>& window, int surround) noexcept
{
    // Surround s reads window channel 4 + s, so Ls is channel 4 and Rsr is channel 7.
    constexpr int firstSurroundChannel = 4;
    const int front = surround % 2; // L for Ls and Lsr, R for Rs and Rsr
    auto& result = correlations[static_cast<size_t> (surround)];

    correlate (window.getReadPointer (front), window.getReadPointer (firstSurroundChannel + surround), result.values.data());
    result.findExtremes();

    // A window whose peak does not exceed the threshold, silence included, casts no vote, so
    // totalVotes can fall below the window count.
    if (result.maxValue > voteThreshold)
        channels[static_cast<size_t> (surround)].addVote (result.maxLag);
}
} // namespace DelaySeek
