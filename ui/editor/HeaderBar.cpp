/*
 * Builds the top strip: a logo, a preset pill, a divider and three icon buttons in one flex row,
 * with the preset and help popup menus and a green dot over Help when an update is known. Both
 * menus and the delete prompt open asynchronously, and their callbacks hold a SafePointer, so a
 * result that arrives after the bar is gone is dropped. Preset menu results are matched against
 * the list captured when the menu opened. Hover hints start only after setHintManager makes the
 * bar a mouse listener of the four buttons, and the destructor undoes that. Preset actions do
 * nothing while presetManager is null.
 */
#include "ui/editor/HeaderBar.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/Icons.h"
#include "ui/look/VelmoLookAndFeel.h"

namespace
{
constexpr int kHelpMenuMinimumWidth = 160;

// Title and body handed to the hint manager for one hovered button.
struct HoverText
{
    const char* title;
    const char* text;
};

// An empty std::function throws when called, so each optional callback goes through this check.
void callIfSet (const std::function<void()>& callback)
{
    if (callback)
        callback();
}
}

HeaderBar::HeaderBar (std::function<void()> settingsAction)
    : presetPill (PresetManager::initPresetName, ColorPalette::textDimmed),
      snapshotButton ("SNAPSHOT", ColorPalette::textDimmed),
      settingsButton ("SETTINGS", ColorPalette::textDimmed),
      helpButton ("Help", ColorPalette::textDimmed)
{
    // paint fills the whole bar, so the window is not drawn under it.
    setOpaque (true);
    snapshotButton.setIcon (Icons::camera);
    settingsButton.setIcon (Icons::gear);
    helpButton.setIcon (Icons::questionMark);

    // All four act as plain clicks, so none can stay latched in the on state.
    for (auto* button : { &presetPill, &snapshotButton, &settingsButton, &helpButton })
    {
        button->setClickingTogglesState (false);
        button->setToggleState (false, juce::dontSendNotification);
    }

    presetPill.onClick = [this] { showPresetMenu(); };
    snapshotButton.onClick = [this] { callIfSet (onSnapshot); };
    settingsButton.onClick = std::move (settingsAction);
    helpButton.onClick = [this] { showHelpMenu(); };

    logo.onHotspotClicked = [this] { callIfSet (onLogoHotspotClicked); };
    logo.onAnimationToggled = [this] (bool on)
    {
        if (onLogoToggled)
            onLogoToggled (on);
    };

    // The initializer_list is typed explicitly because the logo, the divider and the buttons have
    // different types.
    for (auto* child : std::initializer_list<juce::Component*> { &logo, &presetPill, &presetDivider,
                                                                  &snapshotButton, &settingsButton, &helpButton })
        addAndMakeVisible (*child);
}

HeaderBar::~HeaderBar()
{
    // Replacing the handle with an empty one releases any hover hint this bar still holds before
    // the bar is destroyed.
    hoverHint = HintManager::HintHandle();

    for (auto* button : { &presetPill, &snapshotButton, &settingsButton, &helpButton })
        button->removeMouseListener (this);
}

void HeaderBar::setHintManager (HintManager& manager)
{
    hintManager = &manager;

    // false limits events to each button itself, not its nested children; JUCE ignores a listener
    // that is already registered, so a second call adds no duplicates.
    for (auto* button : { &presetPill, &snapshotButton, &settingsButton, &helpButton })
        button->addMouseListener (this, false);
}

// Returns whether anything changed, so the caller can tell a new state from a repeat; a repeat
// causes no repaint.
bool HeaderBar::setUpdateAvailable (bool available, const juce::String& version)
{
    if (available == updateAvailable && version == latestVersion)
        return false;

    updateAvailable = available;
    latestVersion = version;
    repaint();
    return true;
}

void HeaderBar::updatePresetButton()
{
    if (presetManager == nullptr)
        return;

    // A preset "Warm" with unsaved edits reads "Warm*"; resized follows because the pill is laid
    // out at its content width.
    presetPill.setButtonText (presetManager->getCurrentName() + (presetManager->isDirty() ? "*" : ""));
    resized();
}

juce::PopupMenu HeaderBar::createHelpMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (kAboutItem, "About Velmo");
    menu.addItem (kUpdateItem, updateAvailable ? "Update available: " + latestVersion : juce::String ("Check for Updates"));
    menu.addSeparator();
    menu.addItem (kManualItem, "Manual");
    return menu;
}

std::function<void (int)> HeaderBar::makeHelpMenuCallback()
{
    return [safeThis = juce::Component::SafePointer<HeaderBar> (this)] (int result)
    {
        if (safeThis == nullptr)
            return;

        // JUCE reserves 0 for a dismissed menu, so dismissal falls to default along with any
        // unknown ID.
        switch (result)
        {
            case kAboutItem:  callIfSet (safeThis->onAbout); break;
            case kUpdateItem: callIfSet (safeThis->onCheckForUpdates); break;
            case kManualItem: callIfSet (safeThis->onOpenManual); break;
            default: break;
        }
    };
}

void HeaderBar::showHelpMenu()
{
    createHelpMenu().showMenuAsync (juce::PopupMenu::Options()
                                        .withTargetComponent (&helpButton)
                                        .withMinimumWidth (kHelpMenuMinimumWidth),
                                    makeHelpMenuCallback());
}

juce::PopupMenu HeaderBar::createPresetMenu (const juce::Array<PresetManager::Preset>& presets, bool dirty) const
{
    // Without a manager the menu behaves as if the init preset were loaded.
    const auto current = presetManager != nullptr ? presetManager->getCurrentName() : PresetManager::initPresetName;

    juce::PopupMenu menu;
    menu.addItem (kInitItem, PresetManager::initPresetName, true, false);
    menu.addSeparator();

    // Item IDs are the list index offset by kFirstPresetItem; the tick appears only on an unedited
    // current preset, so a dirty "Warm" shows no tick.
    for (int i = 0; i < presets.size(); ++i)
        menu.addItem (kFirstPresetItem + i, presets.getReference (i).name, true,
                      presets.getReference (i).name == current && ! dirty);

    if (! presets.isEmpty())
        menu.addSeparator();

    menu.addItem (kSaveItem, "Save Preset...");
    // The init preset cannot be deleted, so its entry stays greyed out.
    menu.addItem (kDeleteItem, "Delete \"" + current + "\"", current != PresetManager::initPresetName, false);
    return menu;
}

std::function<void (int)> HeaderBar::makePresetMenuCallback (juce::Array<PresetManager::Preset> listed)
{
    // The list is captured by value so an ID still maps to the preset that was shown, even if the
    // folder changes while the menu is open.
    return [safeThis = juce::Component::SafePointer<HeaderBar> (this), listed] (int result)
    {
        if (safeThis != nullptr)
            safeThis->presetMenuFinished (result, listed);
    };
}

void HeaderBar::showPresetMenu()
{
    if (presetManager == nullptr)
        return;

    auto presets = presetManager->getPresets();
    // The menu is at least as wide as the pill it drops from.
    createPresetMenu (presets, presetManager->isDirty())
        .showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (&presetPill)
                            .withMinimumWidth (presetPill.getWidth()),
                        makePresetMenuCallback (std::move (presets)));
}

void HeaderBar::presetMenuFinished (int result, const juce::Array<PresetManager::Preset>& listed)
{
    if (presetManager == nullptr)
        return;

    if (result == kInitItem)
    {
        presetManager->resetToInit();
        updatePresetButton();
        if (onPresetLoaded)
            onPresetLoaded (PresetManager::initPresetName);
    }
    else if (result == kSaveItem)
    {
        callIfSet (onSavePreset);
    }
    else if (result == kDeleteItem)
    {
        confirmDeleteOfCurrentPreset();
    }
    else if (result >= kFirstPresetItem && result - kFirstPresetItem < listed.size())
    {
        const auto entry = listed[result - kFirstPresetItem];
        // An unreadable file changes nothing, but its name is still reported.
        presetManager->loadPreset (entry);
        updatePresetButton();
        if (onPresetLoaded)
            onPresetLoaded (entry.name);
    }
}

juce::String HeaderBar::deleteQuestion (const juce::String& presetName)
{
    return "Delete \"" + presetName + "\"? This cannot be undone.";
}

void HeaderBar::confirmDeleteOfCurrentPreset()
{
    if (presetManager == nullptr)
        return;

    const auto name = presetManager->getCurrentName();
    // The delete prompt needs the Preset entry, not just its name; when no listed entry has the
    // current name, no question is asked.
    for (const auto& entry : presetManager->getPresets())
    {
        if (entry.name != name)
            continue;

        const auto options = juce::MessageBoxOptions()
                                 .withIconType (juce::MessageBoxIconType::WarningIcon)
                                 .withTitle ("Delete Preset")
                                 .withMessage (deleteQuestion (name))
                                 .withButton ("Delete")
                                 .withButton ("Cancel")
                                 .withAssociatedComponent (this);
        juce::AlertWindow::showAsync (options, makeDeleteCallback (entry));
        return;
    }
}

std::function<void (int)> HeaderBar::makeDeleteCallback (PresetManager::Preset entry)
{
    // The shared look-and-feel stays alive while the box that uses it is open.
    return [safeThis = juce::Component::SafePointer<HeaderBar> (this), entry,
            lookAndFeel = juce::SharedResourcePointer<VelmoLnfHolder>()] (int result)
    {
        if (safeThis != nullptr)
            safeThis->deleteConfirmed (result, entry);
    };
}

void HeaderBar::deleteConfirmed (int result, const PresetManager::Preset& entry)
{
    // Only the first button, Delete, reports 1; Cancel and closing the box do nothing.
    if (result != 1 || presetManager == nullptr)
        return;

    presetManager->deletePreset (entry);
    updatePresetButton();
}

void HeaderBar::mouseEnter (const juce::MouseEvent& e)
{
    // The bar's own enter and exit events are skipped; only those forwarded from the listened-to
    // buttons set hints.
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    HoverText hover {};
    if (e.eventComponent == &presetPill)
        hover = { "CLICK", "Preset menu" };
    else if (e.eventComponent == &snapshotButton)
        hover = { "CLICK | KEY E", "Save a PNG of this view" };
    else if (e.eventComponent == &settingsButton)
        hover = { "CLICK", "Analyzer settings" };
    else if (e.eventComponent == &helpButton)
        hover = { "CLICK", "Help menu" };
    else
        return;

    // Assigning the new handle replaces the one from the previous hover.
    hoverHint = hintManager->setHint (hover.title, hover.text, HintManager::Priority::Hover);
}

void HeaderBar::mouseExit (const juce::MouseEvent& e)
{
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    hoverHint = HintManager::HintHandle();
}

void HeaderBar::paint (juce::Graphics& g)
{
    // A theme chosen while the window is open: the buttons, drawn after this, take its colour.
    for (auto* button : { &presetPill, &snapshotButton, &settingsButton, &helpButton })
        button->accentColour = ColorPalette::textDimmed;

    // This fill covers the whole bar, which setOpaque in the constructor relies on.
    g.fillAll (ColorPalette::background);

    // The one-pixel line along the bottom edge is drawn only when the bar has a width.
    if (getWidth() > 0)
    {
        g.setColour (ColorPalette::border.withAlpha (0.3f));
        g.fillRect (0, getHeight() - 1, getWidth(), 1);
    }
}

juce::Rectangle<float> HeaderBar::getUpdateDotBounds() const
{
    const auto button = helpButton.getBounds().toFloat();
    // The dot sits in the help button's top-right corner: for a button ending at x = 300, its left
    // edge is 300 minus the dot size minus the inset, and its top is the inset below the button's
    // top.
    return { button.getRight() - (float) (kUpdateDotSize + kUpdateDotInset), button.getY() + (float) kUpdateDotInset,
             (float) kUpdateDotSize, (float) kUpdateDotSize };
}

// Drawn over the children, so the help button cannot paint over the dot.
void HeaderBar::paintOverChildren (juce::Graphics& g)
{
    if (! updateAvailable)
        return;

    g.setColour (ColorPalette::primaryGreen);
    g.fillEllipse (getUpdateDotBounds());
}

void HeaderBar::resized()
{
    const auto item = [] (juce::Component& component, float width)
    {
        return juce::FlexItem (component).withWidth (width).withHeight ((float) kItemHeight);
    };
    // One fixed-size gap, added twice to separate the three icon buttons.
    const auto spacer = juce::FlexItem ((float) kButtonGap, (float) kItemHeight);

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.flexWrap = juce::FlexBox::Wrap::noWrap;
    row.alignItems = juce::FlexBox::AlignItems::center;
    row.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    // With flex 1 the logo takes all width the fixed items leave, which pushes the pill and
    // buttons to the right edge.
    row.items.add (juce::FlexItem (logo).withHeight ((float) kItemHeight).withFlex (1.0f));
    // The pill width follows its text, which is why updatePresetButton calls resized after
    // renaming it.
    row.items.add (item (presetPill, (float) presetPill.getContentWidth()));
    row.items.add (item (presetDivider, (float) kDividerWidth));
    row.items.add (item (snapshotButton, (float) kIconButtonWidth));
    row.items.add (spacer);
    row.items.add (item (settingsButton, (float) kIconButtonWidth));
    row.items.add (spacer);
    row.items.add (item (helpButton, (float) kIconButtonWidth));

    row.performLayout (getLocalBounds().toFloat());
}
