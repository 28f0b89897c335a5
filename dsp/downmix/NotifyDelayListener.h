#pragma once

// Receives the results of the delay seek. Called on the seek thread.
class NotifyDelayListener
{
public:
    enum Result
    {
        found = 0,     // one lag won clearly
        undecided = 1, // no lag won clearly by the final window
        noVotes = 2    // the channel never correlated with its front
    };

    virtual ~NotifyDelayListener() = default;

    // [seek thread] channel 0 Ls, 1 Rs, 2 Lsr, 3 Rsr; lag in samples by which the surround trails its front.
    virtual void delayFound (int channel, int lag, int votes, int result) = 0;
};
