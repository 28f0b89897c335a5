#pragma once

#include "framework/editor/TsJuceMenu.h"
#include "framework/processor/TsJuceEnvironment.h"

#include <memory>

// The menu's screens. Screens that only act hand over to their follow-up screen as they build.
std::unique_ptr<TsJuceMenuScreen> makeMainMenuScreen();

struct TsJuceMenuScreenMainMenu : TsJuceMenuScreen { void build (TsJuceMenu& menu) override; };
struct TsJuceMenuScreenCreditsAndOptions : TsJuceMenuScreen
{
    void build (TsJuceMenu& menu) override;
    // The line naming the technology of a plug-in format; empty for formats without one.
    static juce::String technologyLine (const juce::String& formatName);
    // Credits in random order, `perLine` names a line.
    static juce::StringArray creditLines (juce::StringArray names, int perLine, juce::Random& random);
};
struct TsJuceMenuScreenPluginGui : TsJuceMenuScreen { void build (TsJuceMenu& menu) override; };
struct TsJuceMenuScreenOpenManual : TsJuceMenuScreen { void build (TsJuceMenu& menu) override; };
struct TsJuceMenuScreenOpenManualError : TsJuceMenuScreen { void build (TsJuceMenu& menu) override; };
struct TsJuceMenuScreenOpenCompanyWebSite : TsJuceMenuScreen { void build (TsJuceMenu& menu) override; };
struct TsJuceMenuScreenOpenMyDownloads : TsJuceMenuScreen { void build (TsJuceMenu& menu) override; };
// Asks the version server without blocking the editor: the screen shows that it is asking until
// the answer switches to a result screen.
struct TsJuceMenuScreenCheckForUpdates : TsJuceMenuScreen
{
    void build (TsJuceMenu& menu) override;
    // The result screen for a versions answer, against the installed version.
    static std::unique_ptr<TsJuceMenuScreen> screenForAnswer (const juce::String& answer, const TsJuceEnvironment& environment);
};
struct TsJuceMenuScreenNewerVersionAvailable : TsJuceMenuScreen { void build (TsJuceMenu& menu) override; };
struct TsJuceMenuScreenHaveCurrentVersion : TsJuceMenuScreen { void build (TsJuceMenu& menu) override; };
struct TsJuceMenuScreenHavePreReleaseVersion : TsJuceMenuScreen { void build (TsJuceMenu& menu) override; };
struct TsJuceMenuScreenErrorContactingVersionServer : TsJuceMenuScreen { void build (TsJuceMenu& menu) override; };
