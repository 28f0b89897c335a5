#include "TsJuceChannelUser.h"

const std::array<std::array<int, TsJuceChannelUser::numPositions>, TsJuceChannelUser::numOrders> TsJuceChannelUser::orders { {
    { 0, 2, 1, 4, 5, 3, 6, 7, 8, 9 },
    { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 },
    { 0, 1, 4, 5, 2, 3, 6, 7, 8, 9 },
    { 0, 2, 1, 4, 5, 6, 7, 3, 8, 9 },
    { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 },
    { 0, 2, 1, 4, 5, 6, 7, 3, 8, 9 },
    { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 },
    { 0, 6, 2, 7, 1, 4, 5, 3, 8, 9 },
    { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 },
    { 0, 1, 2, 3, 6, 7, 4, 5, 8, 9 },
} };

namespace
{
bool isInTable (int value) noexcept { return value >= 0 && value < TsJuceChannelUser::numPositions; }
}

int TsJuceChannelUser::getChannelType (int order, int position) noexcept
{
    if (! isInTable (order) || ! isInTable (position))
        return 0;

    return orders[static_cast<std::size_t> (order)][static_cast<std::size_t> (position)];
}

int TsJuceChannelUser::mapChannel (int position, int fromOrder, int toOrder) noexcept
{
    const int type = getChannelType (fromOrder, position);

    for (int candidate = 0; candidate < numPositions; ++candidate)
        if (getChannelType (toOrder, candidate) == type)
            return candidate;

    return 0;
}

const char* TsJuceChannelUser::getChannelName (int order, int position) noexcept
{
    static constexpr const char* names[] = { "L", "R", "C", "LFE", "Ls", "Rs", "Lsr", "Rsr", "Ltm", "Rtm" };

    // A position outside the table is passed on as the type code itself.
    const int type = isInTable (position) ? getChannelType (order, position) : position;
    return isInTable (type) ? names[type] : "X";
}
