#include "ControlTestSupport.h"
#include "GlTestSupport.h"
#include "LoopbackHttpServer.h"

#include "dsp/downmix/ZephraDownmixProcessor.h"
#include "framework/editor/TsHotlink.h"
#include "framework/editor/TsJuceMenuScreens.h"
#include "framework/processor/TsMachineStore.h"
#include "tools/zephra-gallery/GalleryEditor.h"

#include <gtest/gtest.h>

namespace
{
const char* const newerText = "A newer version of this plug-in is available.";
const char* const currentText = "You have the latest release version of this plug-in installed.";
const char* const preReleaseStart = "You have a pre-release";
const char* const errorStart = "There was an error contacting";

// Machine settings for one test, taken back afterwards.
struct StoreValue
{
    StoreValue (const char* name, const juce::String& value) : valueName (name)
    {
        getMachineStore().writeString (TsJuceEnvironment::makerName, valueName, value.toStdString());
    }
    ~StoreValue() { getMachineStore().deleteValue (TsJuceEnvironment::makerName, valueName); }
    const char* valueName;
};

// The gallery editor with its menu, built and taken down on the message thread.
struct MenuFixture
{
    MenuFixture()
    {
        onMessageThread ([this] {
            processor = std::make_unique<ZephraDownmixProcessor>();
            editor = std::make_unique<GalleryEditor> (*processor);
        });
    }
    ~MenuFixture()
    {
        onMessageThread ([this] {
            editor.reset();
            processor.reset();
        });
    }

    TsJuceMenu& menu() { return editor->getMenu(); }

    juce::StringArray texts()
    {
        juce::StringArray shown;
        onMessageThread ([&] {
            for (int i = 0; i < menu().getItemsInUse(); ++i)
                shown.add (menu().getItem (i).getText (0));
        });
        return shown;
    }

    bool showsLineStartingWith (const juce::String& start)
    {
        for (const auto& text : texts())
            if (text.startsWith (start))
                return true;
        return false;
    }

    // Waits until a line starts with the text; messages keep flowing meanwhile.
    bool waitForLine (const juce::String& start, int timeoutMs = 3000)
    {
        return waitFor ([&] { return showsLineStartingWith (start); }, timeoutMs);
    }

    // A click on the item showing the text, as the mouse delivers it.
    void click (const juce::String& text)
    {
        onMessageThread ([&] {
            for (int i = 0; i < menu().getItemsInUse(); ++i)
            {
                if (auto& item = menu().getItem (i); item.getText (0) == text)
                {
                    item.mouseDown (mouseEventAt (item, { 2, 2 }));
                    item.mouseUp (mouseEventAt (item, { 2, 2 }));
                    return;
                }
            }
            ADD_FAILURE() << "no item '" << text << "'";
        });
    }

    std::unique_ptr<ZephraDownmixProcessor> processor;
    std::unique_ptr<GalleryEditor> editor;
};
} // namespace

TEST (Menu, PanelFillsALowEditorAndIsCentredInATallOne)
{
    EXPECT_EQ (TsJuceModalBackground::panelFor ({ 0, 0, 1061, 400 }), juce::Rectangle<int> (320, 0, 420, 400));
    EXPECT_EQ (TsJuceModalBackground::panelFor ({ 0, 0, 1061, 600 }), juce::Rectangle<int> (320, 25, 420, 550));
}

TEST (Menu, VersionNumbersFillMissingPartsWithZero)
{
    EXPECT_EQ (TsHotlink::versionNumber ("1.0.2.0"), 1000002000);
    EXPECT_EQ (TsHotlink::versionNumber ("\"1.0.2\""), 1000002000);
    EXPECT_EQ (TsHotlink::versionNumber ("1.x.3beta"), 1000003000) << "non-numeric text reads 0";
}

// The installed version is 1.0.2.0.
TEST (Menu, TheVersionServersAnswerChoosesTheScreen)
{
    const struct { const char* answer; const char* expected; } cases[] {
        { "VERSION_ZephraDownmix,1.0.3.0", newerText },
        { "\"VERSION_Other\",\"9.0\",\"VERSION_ZephraDownmix\",\"1.0.2\"", currentText },
        { "VERSION_ZephraDownmix,1.0.1.9", preReleaseStart },
        { "VERSION_ZephraDownmix,", preReleaseStart },
        { "", errorStart },
        { "<html>not found</html>", errorStart },
    };
    MenuFixture fixture;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        LoopbackHttpServer server (c.answer);
        const StoreValue address (TsHotlink::serverValueName, server.getAddress());
        onMessageThread ([&] { fixture.menu().setMenuShown (true); });
        fixture.click ("Check for updates");
        EXPECT_TRUE (fixture.waitForLine (c.expected));
        EXPECT_TRUE (server.getLastRequest().startsWith (
            "GET /hotlink.php?id=ZephraDownmix&version=1.0.2.0&hotlink=GET_VERSIONS&format=LIN_"))
            << server.getLastRequest();
        onMessageThread ([&] { fixture.menu().setMenuShown (false); });
    }
}

TEST (Menu, ASilentServerLeadsToTheErrorScreenAndNeverHoldsTheEditor)
{
    LoopbackHttpServer server ({}, LoopbackHttpServer::Behaviour::neverAnswer);
    const StoreValue address (TsHotlink::serverValueName, server.getAddress());
    MenuFixture fixture;
    onMessageThread ([&] { fixture.menu().setMenuShown (true); });
    fixture.click ("Check for updates");

    EXPECT_TRUE (fixture.waitForLine ("Contacting the version server"));
    const auto asked = juce::Time::getMillisecondCounter();
    onMessageThread ([] {});
    EXPECT_LT (juce::Time::getMillisecondCounter() - asked, 500u) << "the message thread waited for the server";
    EXPECT_TRUE (fixture.waitForLine (errorStart, TsVersionQuery::connectionTimeoutMs + TsVersionQuery::answerTimeoutMs + 2000));
    fixture.click ("Retry");
    EXPECT_TRUE (fixture.waitForLine ("Contacting the version server"));
}

TEST (Menu, ParagraphsWrapAtWordsAndALongWordStandsAlone)
{
    MenuFixture fixture;
    const juce::String longWord = juce::String::repeatedString ("W", 60);
    onMessageThread ([&] {
        auto& menu = fixture.menu();
        menu.setMenuShown (true);
        const int before = menu.getItemsInUse();
        menu.addParagraph ("one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
                           + longWord + " end");
        const auto* font = fixture.editor->getOglSurface()->getFont (TsJuceMenu::normalFontSize);
        juce::StringArray lines;
        for (int i = before; i < menu.getItemsInUse(); ++i)
            lines.add (menu.getItem (i).getText (0));
        ASSERT_GE (lines.size(), 3);
        EXPECT_TRUE (lines.contains (longWord));
        EXPECT_EQ (lines[lines.size() - 1], "end");
        for (const auto& line : lines)
        {
            if (line != longWord)
            {
                EXPECT_LE (font->getTextWidth (line), menu.getParagraphWidth()) << line;
            }
        }
        EXPECT_EQ (lines.joinIntoString (" ").upToFirstOccurrenceOf (" WWW", false, false),
                   "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen");
    });
}

TEST (Menu, CloseReturnsShowMenuToZeroAndTheMenuGoes)
{
    MenuFixture fixture;
    auto& processor = *fixture.processor;
    const int showMenu = processor.getShowMenuParameterIndex();
    const auto refresh = [&] { onMessageThread ([&] { fixture.editor->timerCallback(); }); };
    processor.setParameterInternal (showMenu, 1.0f, true, false, false, false);
    refresh();
    ASSERT_TRUE (waitFor ([&] { return fixture.menu().isShown(); }));
    EXPECT_TRUE (fixture.showsLineStartingWith ("Version 1.0.2.0 64bit"));

    fixture.click (" Close ");
    ASSERT_TRUE (waitFor ([&] { return processor.getParameterValue (showMenu) == 0.0f; }));
    refresh();
    EXPECT_TRUE (waitFor ([&] { return ! fixture.menu().isShown(); }));
    onMessageThread ([&] { EXPECT_EQ (fixture.menu().getItemsInUse(), 0); });
}

TEST (Menu, TheVenueEditionOffersNoManualUpdatesOrWebSite)
{
    const StoreValue venue ("ISVENUEVERSION", "1");
    MenuFixture fixture;
    onMessageThread ([&] { fixture.menu().setMenuShown (true); });
    EXPECT_TRUE (fixture.showsLineStartingWith ("Version 1.0.2.0 64bit (VENUE)"));
    EXPECT_FALSE (fixture.showsLineStartingWith ("Open manual"));
    EXPECT_FALSE (fixture.showsLineStartingWith ("Check for updates"));
    fixture.click ("Credits and Options");
    ASSERT_TRUE (fixture.waitForLine ("Show profiling"));
    EXPECT_FALSE (fixture.showsLineStartingWith (TsHotlink::webAddress));
    EXPECT_TRUE (fixture.showsLineStartingWith ("Back"));
}

TEST (Menu, CreditsComeInRandomOrderWithALastShortLine)
{
    juce::Random random (4);
    const auto lines = TsJuceMenuScreenCreditsAndOptions::creditLines ({ "A", "B", "C", "D", "E", "F", "G" }, 3, random);
    ASSERT_EQ (lines.size(), 3);
    EXPECT_EQ (juce::StringArray::fromTokens (lines[2], ", ", {}).size(), 1);
    auto names = juce::StringArray::fromTokens (lines.joinIntoString (", "), ", ", {});
    names.removeEmptyStrings();
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (""), "ABCDEFG");
}
