#pragma once

#include "dsp/spectral/SpatialHazeObserver.h"

#include <array>
#include <cmath>
#include <vector>

namespace zephra::test
{
// A steady sound for the haze: every bin on L, a little less on R and less again on Ls, at levels
// that throw all six particles of every bin, from half way out to near the rim.
struct SteadyHazeScene
{
    static constexpr int length = 256, numBins = length / 2 + 1;

    SteadyHazeScene()
    {
        for (auto& spectrum : spectra)
            spectrum.assign (numBins, Complex { 0.0, 0.0 });
        for (int bin = 1; bin < numBins; ++bin)
        {
            const double reach = 0.45 + 0.5 * bin / (numBins - 1);
            const double magnitude = std::sqrt (std::pow (10.0, (100.0 * reach - 50.0) / 20.0));
            spectra[0][static_cast<size_t> (bin)].re = magnitude;
            spectra[1][static_cast<size_t> (bin)].re = 0.8 * magnitude;
            spectra[2][static_cast<size_t> (bin)].re = 0.5 * magnitude;
        }
        for (size_t c = 0; c < spectra.size(); ++c)
            pointers[c] = spectra[c].data();
    }

    void publish (SpatialHazeObserver& observer) const { observer.observeFreqData (pointers.data(), length); }

    std::array<std::vector<Complex>, SpatialHazeObserver::kChannels> spectra;
    std::array<const Complex*, SpatialHazeObserver::kChannels> pointers {};
};
} // namespace zephra::test
