#pragma once

#include <array>
#include <cstddef>

// Channel orders: each order lists, by position, the channel-type code found there
// (0 L, 1 R, 2 C, 3 LFE, 4 Ls, 5 Rs, 6 Lsr, 7 Rsr; 8 and 9 are spare positions).
// Order 1 is the internal order in which all processing addresses channels.
class TsJuceChannelUser
{
public:
    static constexpr int numOrders = 10;
    static constexpr int numPositions = 10;
    static constexpr int internalOrder = 1;

    // [any thread] The position in `toOrder` of the channel type found at `position` of `fromOrder`.
    static int mapChannel (int position, int fromOrder, int toOrder) noexcept;

    // [any thread] "L", "R", ... for the type at `position` of `order`; "X" for anything unknown.
    static const char* getChannelName (int order, int position) noexcept;

    // [any thread] The type code at `position` of `order`; 0 outside the table.
    static int getChannelType (int order, int position) noexcept;

    static bool isSixChannelOrder (int order) noexcept { return order >= 0 && order <= 2; }
    static bool isEightChannelOrder (int order) noexcept { return order >= 3 && order <= 9; }

private:
    static const std::array<std::array<int, numPositions>, numOrders> orders;
};
