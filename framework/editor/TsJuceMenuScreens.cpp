#include "framework/editor/TsJuceMenuScreens.h"

#include "framework/editor/TsHotlink.h"
#include "framework/editor/TsJuceEditorBase.h"

namespace
{
const char* const creditNames[] { "Ana Bertrand", "Jonas Keller", "Mira Okafor", "Tomasz Wrona", "Leila Haddad",
                                  "Samuel Price", "Ingrid Solberg", "Kenji Morita" };
const juce::String editionSuffix;

const TsJuceEnvironment& environmentOf (TsJuceMenu& menu)
{
    return menu.getEditor().getProcessorBase().getEnvironment();
}

bool isVenue (TsJuceMenu& menu)
{
    return environmentOf (menu).isVenueVersion();
}

void addParagraphs (TsJuceMenu& menu, std::initializer_list<juce::String> paragraphs)
{
    for (const auto& text : paragraphs)
    {
        menu.addParagraph (text);
        menu.skip (TsJuceMenu::sectionGap);
    }
}

void openHotlinkInBrowser (TsJuceMenu& menu, const char* linkId)
{
    TsHotlink::makeUrl (environmentOf (menu), linkId).launchInDefaultBrowser();
    menu.setPendingScreen (makeMainMenuScreen());
}
} // namespace

std::unique_ptr<TsJuceMenuScreen> makeMainMenuScreen()
{
    return std::make_unique<TsJuceMenuScreenMainMenu>();
}

void TsJuceMenuScreenMainMenu::build (TsJuceMenu& menu)
{
    const auto& environment = environmentOf (menu);
    menu.addTextLine ("Version " + environment.getProduct().version + " 64bit" + (environment.isVenueVersion() ? " (VENUE)" : ""));
    menu.skip (TsJuceMenu::sectionGap);
    menu.addScreenButton ("Credits and Options", std::make_unique<TsJuceMenuScreenCreditsAndOptions>());
    if (! environment.isVenueVersion())
    {
        menu.addScreenButton ("Open manual", std::make_unique<TsJuceMenuScreenOpenManual>());
        menu.addScreenButton ("Check for updates", std::make_unique<TsJuceMenuScreenCheckForUpdates>());
    }
    menu.skip (TsJuceMenu::sectionGap);
    menu.addScreenButton (" Close ", std::make_unique<TsJuceMenuScreenPluginGui>());
}

juce::String TsJuceMenuScreenCreditsAndOptions::technologyLine (const juce::String& formatName)
{
    if (formatName == "VST" || formatName == "VST3")
        return formatName + " by Steinberg Media Technologies GmbH";
    if (formatName == "AU")
        return "AU by Apple Computer Inc";
    if (formatName == "AudioSuite" || formatName == "RTAS")
        return "AudioSuite and RTAS technology by Avid";
    if (formatName == "AAX")
        return "AAX technology by Avid";
    return {};
}

juce::StringArray TsJuceMenuScreenCreditsAndOptions::creditLines (juce::StringArray names, int perLine, juce::Random& random)
{
    juce::StringArray lines, line;
    while (! names.isEmpty())
    {
        const int chosen = random.nextInt (names.size());
        line.add (names[chosen]);
        names.remove (chosen);
        if (line.size() == perLine)
        {
            lines.add (line.joinIntoString (", "));
            line.clear();
        }
    }
    if (! line.isEmpty())
        lines.add (line.joinIntoString (", "));
    return lines;
}

void TsJuceMenuScreenCreditsAndOptions::build (TsJuceMenu& menu)
{
    auto& editor = menu.getEditor();
    auto& processor = editor.getProcessorBase();
    menu.setItemWidth (350);
    menu.addSmallTextLine ("Options");
    menu.addOption ("Show profiling", processor.getProfilingParameterIndex(), TsJuceMenu::Placement::ownRow);
    menu.addOption ("Export Support", processor.getExportSupportParameterIndex(), TsJuceMenu::Placement::ownRow);

    menu.skip (TsJuceMenu::sectionGap);
    menu.addSmallTextLine ("Credits");
    const int perLine = editor.getWidth() > 249 ? 3 : 2;
    for (const auto& line : creditLines (juce::StringArray (creditNames, static_cast<int> (std::size (creditNames))), perLine,
                                         juce::Random::getSystemRandom()))
        menu.addTextLine (line);

    menu.skip (TsJuceMenu::sectionGap);
    if (const auto technology = technologyLine (environmentOf (menu).getPluginFormatName()); technology.isNotEmpty())
        menu.addTextLine (technology);
    if (! isVenue (menu))
    {
        menu.skip (TsJuceMenu::sectionGap);
        menu.addScreenButton (TsHotlink::webAddress, std::make_unique<TsJuceMenuScreenOpenCompanyWebSite>());
    }
    menu.skip (TsJuceMenu::sectionGap);
    menu.addScreenButton ("Back", makeMainMenuScreen());
}

void TsJuceMenuScreenPluginGui::build (TsJuceMenu& menu)
{
    auto& processor = menu.getEditor().getProcessorBase();
    processor.setParameterInternal (processor.getShowMenuParameterIndex(), 0.0f, true, false, false, false);
}

void TsJuceMenuScreenOpenManual::build (TsJuceMenu& menu)
{
    const auto manual = environmentOf (menu).getManualPath();
    if (manual.existsAsFile() && manual.startAsProcess())
        menu.setPendingScreen (makeMainMenuScreen());
    else
        menu.setPendingScreen (std::make_unique<TsJuceMenuScreenOpenManualError>());
}

void TsJuceMenuScreenOpenManualError::build (TsJuceMenu& menu)
{
    menu.addParagraph ("I'm sorry, I wasn't able to find the manual at " + environmentOf (menu).getManualPath().getFullPathName()
                       + ". You may need to re-run the installer for this plug-in. If that doesn't help please email "
                       + TsHotlink::supportAddress);
    menu.skip (TsJuceMenu::sectionGap);
    menu.addScreenButton ("Ok", makeMainMenuScreen());
}

void TsJuceMenuScreenOpenCompanyWebSite::build (TsJuceMenu& menu)
{
    openHotlinkInBrowser (menu, TsHotlink::webSiteLink);
}

void TsJuceMenuScreenOpenMyDownloads::build (TsJuceMenu& menu)
{
    openHotlinkInBrowser (menu, TsHotlink::downloadsLink);
}

std::unique_ptr<TsJuceMenuScreen> TsJuceMenuScreenCheckForUpdates::screenForAnswer (const juce::String& answer,
                                                                                   const TsJuceEnvironment& environment)
{
    const auto& product = environment.getProduct();
    const auto serverVersion = TsHotlink::findServerVersion (answer, product.shortName, editionSuffix);
    if (! serverVersion.has_value())
        return std::make_unique<TsJuceMenuScreenErrorContactingVersionServer>();
    const auto own = TsHotlink::versionNumber (product.version), server = TsHotlink::versionNumber (*serverVersion);
    if (own < server)
        return std::make_unique<TsJuceMenuScreenNewerVersionAvailable>();
    if (own == server)
        return std::make_unique<TsJuceMenuScreenHaveCurrentVersion>();
    return std::make_unique<TsJuceMenuScreenHavePreReleaseVersion>();
}

void TsJuceMenuScreenCheckForUpdates::build (TsJuceMenu& menu)
{
    menu.addParagraph ("Contacting the version server...");
    menu.skip (TsJuceMenu::sectionGap);
    menu.addScreenButton ("Back", makeMainMenuScreen());
    menu.askVersionServer ([&menu] (const juce::String& answer) {
        menu.showScreenSoon (screenForAnswer (answer, environmentOf (menu)));
    });
}

void TsJuceMenuScreenNewerVersionAvailable::build (TsJuceMenu& menu)
{
    addParagraphs (menu, { "A newer version of this plug-in is available.",
                           "To download the latest version, visit your account page by clicking on the link below." });
    menu.addScreenButton ("Visit 'My Downloads'", std::make_unique<TsJuceMenuScreenOpenMyDownloads>());
    menu.addScreenButton ("Back", makeMainMenuScreen());
}

void TsJuceMenuScreenHaveCurrentVersion::build (TsJuceMenu& menu)
{
    addParagraphs (menu, { "You have the latest release version of this plug-in installed." });
    menu.addScreenButton ("Ok", makeMainMenuScreen());
}

void TsJuceMenuScreenHavePreReleaseVersion::build (TsJuceMenu& menu)
{
    addParagraphs (menu, { juce::String ("You have a pre-release or beta version of this plug-in installed. If you discover any issues, please email ")
                               + TsHotlink::supportAddress,
                           "As this software has not been officially released, it is recommended that you do not use it in a production environment." });
    menu.addScreenButton ("Ok", makeMainMenuScreen());
}

void TsJuceMenuScreenErrorContactingVersionServer::build (TsJuceMenu& menu)
{
    addParagraphs (menu, { "There was an error contacting the version server. Please make sure you are connected to the internet and then try again." });
    menu.addScreenButton ("Retry", std::make_unique<TsJuceMenuScreenCheckForUpdates>());
    menu.addScreenButton ("Back", makeMainMenuScreen());
}
