#pragma once

#include "framework/editor/TsJuceButton.h"

// A button drawn as a filled circle inside its bounds.
class TsJuceCircleButton : public TsJuceButton
{
public:
    static constexpr int segments = 32;

    using TsJuceButton::TsJuceButton;

    const char* getTypeName() const override { return "TsJuceCircleButton"; }

    void render (double elapsedMs) override;
};
