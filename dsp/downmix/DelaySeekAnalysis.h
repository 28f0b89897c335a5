#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// The voting behind the delay seek: each analysed window correlates every surround channel with the
// front channel of its side and votes for the lag of the correlation peak; a lag that wins a clear
// majority becomes the channel's delay. No threads here: DelayCalculationThread runs it.
namespace DelaySeek
{
constexpr int windowLength = 3072;
constexpr int numLags = windowLength / 2;
constexpr int numSurrounds = 4; // Ls, Rs, Lsr, Rsr
constexpr int earlyDecisionWindow = 20;
constexpr int finalWindow = 50;
constexpr float voteThreshold = 0.000001f;

// r[k] = sum over m < numLags of front[m] * surround[m + k], for k < numLags. Both hold windowLength samples.
void correlate (const float* front, const float* surround, float* r) noexcept;

struct Decision
{
    int channel, lag, votes, result;
};

struct CorrelationResult
{
    std::array<float, numLags> values {};
    int maxLag = 0, minLag = 0;
    float maxValue = 0.0f, minValue = 0.0f;

    // The largest and smallest values (both starting from 0) and the first lag reaching each.
    void findExtremes() noexcept;
};

// One surround channel's vote list, in the order the lags were first seen.
class ChannelVotes
{
public:
    struct Entry
    {
        int lag, votes;
    };

    ChannelVotes (const char* channelName, int channelIndex);

    void reset();
    void addVote (int lag);

    // The leading lag once it holds more than half of all votes; marks the channel decided.
    bool tryEarlyDecision (Decision& decision);
    Decision makeFinalDecision();

    bool isDecided() const noexcept { return decided; }
    int getTotalVotes() const noexcept { return totalVotes; }
    const char* getName() const noexcept { return name; }

private:
    void sortByVotes();

    const char* name;
    int index;
    std::vector<Entry> entries;
    int totalVotes = 0;
    bool decided = false;
};

class Analysis
{
public:
    Analysis();

    void reset();

    // Correlates Ls/Rs (and Lsr/Rsr when the window has more than six channels and the bus has eight)
    // with L/R, votes, and passes every decision that window `windowsAnalysed` brings to `report`.
    template <typename Report>
    void analyse (const juce::AudioBuffer<float>& window, int numChannels, bool eightChannels, Report&& report)
    {
        const int pairs = numChannels > 6 && eightChannels ? numSurrounds : 2;
        for (int s = 0; s < pairs; ++s)
            correlatePair (window, s);

        ++windowsAnalysed;
        Decision decision {};
        for (int s = 0; s < pairs; ++s)
        {
            auto& votes = channels[static_cast<size_t> (s)];
            if (votes.isDecided())
                continue;
            if (windowsAnalysed >= earlyDecisionWindow && windowsAnalysed < finalWindow && votes.tryEarlyDecision (decision))
                report (decision);
            else if (windowsAnalysed == finalWindow)
                report (votes.makeFinalDecision());
        }
    }

    int getWindowsAnalysed() const noexcept { return windowsAnalysed; }
    const CorrelationResult& getCorrelation (int surround) const { return correlations[static_cast<size_t> (surround)]; }
    const ChannelVotes& getVotes (int surround) const { return channels[static_cast<size_t> (surround)]; }

private:
    void correlatePair (const juce::AudioBuffer<float>& window, int surround) noexcept;

    std::array<ChannelVotes, numSurrounds> channels;
    std::array<CorrelationResult, numSurrounds> correlations;
    int windowsAnalysed = 0;
};
} // namespace DelaySeek
