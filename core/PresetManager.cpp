#include "core/PresetManager.h"

#include "core/GuardedXml.h"
#include "core/PluginState.h"
#include "core/RegularFileInputStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
using Keys = PresetManager::DisplayKeys;

// Preset files come from other people. Ours hold sixteen elements and a few kilobytes.
constexpr int kMaxPresetElements = 256;
constexpr int kMaxPresetAttributes = 256;
constexpr juce::int64 kMaxPresetBytes = 1024 * 1024;

const juce::Identifier presetTag { "Preset" };

// A preset without these keeps the analyser's current settings rather than the defaults.
const juce::Identifier analyserKeys[] { Keys::fftOrder, Keys::overlapFactor, Keys::curveDecay, Keys::slope, Keys::smoothing };

// Every display property but the file path is a number or a flag.
bool holdsNumber (const juce::Identifier& key)
{
    static const auto defaults = PresetManager::makeInitDisplayState();
    return defaults.hasProperty (key) && ! defaults[key].isString();
}

bool isFiniteNumber (const juce::var& value)
{
    return std::isfinite (static_cast<double> (value));
}

bool isControlCharacter (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterTree)
    : parameters (parameterTree),
      folder (defaultPresetsFolder()),
      baseline (makeInitDisplayState())
{
    folder.createDirectory();

    for (auto* parameter : parameters.processor.getParameters())
        parameter->addListener (this);
}

PresetManager::~PresetManager()
{
    for (auto* parameter : parameters.processor.getParameters())
        parameter->removeListener (this);
}

juce::File PresetManager::defaultPresetsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("QuarrowAudio/Velmo/Presets");
}

juce::Array<PresetManager::Preset> PresetManager::getPresets() const
{
    juce::Array<Preset> presets;
    if (! folder.isDirectory())
        return presets;

    // The framework matches the pattern ignoring case; an upper-case extension is no preset.
    // Nor is a FIFO or a device: reading one could block the message thread for good.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.xml"))
        if (file.getFileName().endsWith (".xml") && RegularFile::isRegularFile (file))
            presets.add ({ file.getFileNameWithoutExtension(), file });

    std::sort (presets.begin(), presets.end(), [] (const Preset& a, const Preset& b)
    {
        const auto order = a.name.toUpperCase().compare (b.name.toUpperCase());
        return order != 0 ? order < 0 : a.name.compare (b.name) < 0;
    });
    return presets;
}

void PresetManager::setCurrentName (const juce::String& name)
{
    currentName = name.isEmpty() ? initPresetName : name;
    if (captureDisplayState)
        baseline = captureDisplayState();
    dirty = false;
}

bool PresetManager::isDirty() const
{
    if (dirty)
        return true;
    if (! captureDisplayState || ! baseline.isValid())
        return false;
    return ! captureDisplayState().isEquivalentTo (baseline);
}

juce::ValueTree PresetManager::makeInitDisplayState()
{
    juce::ValueTree tree (Keys::root);
    const auto set = [&tree] (const juce::Identifier& key, const juce::var& value) { tree.setProperty (key, value, nullptr); };

    set (Keys::channelMode, 0);
    set (Keys::viewMode, 0);
    set (Keys::vScale, 1);
    set (Keys::timeDivision, 2);
    set (Keys::timeOffset, 0.0);
    set (Keys::spectralColoring, false);
    set (Keys::primaryVisible, true);
    set (Keys::secondaryVisible, true);
    set (Keys::ghostVisible, true);
    set (Keys::infinitePeak, false);
    set (Keys::wtfFftIndex, 1);
    set (Keys::wtfScrollSpeed, 2);
    set (Keys::wtfReassign, true);
    set (Keys::wtfColorScheme, 0);
    set (Keys::fftOrder, 13);
    set (Keys::overlapFactor, 4);
    set (Keys::curveDecay, (double) 0.95f);
    set (Keys::slope, 0.0);
    set (Keys::smoothing, 0);
    set (Keys::refPanelVisible, false);
    set (Keys::refFilePath, juce::String());
    set (Keys::refLoopStart, 0.0);
    set (Keys::refLoopEnd, 20.0);
    set (Keys::refMatchLoudness, true);
    set (Keys::refTrimDb, 0.0);
    set (Keys::refPlaying, false);
    set (Keys::refSource, 0);
    return tree;
}

juce::String PresetManager::checkName (const juce::String& trimmedName)
{
    if (trimmedName.isEmpty())
        return "Enter a name for the preset";
    if (trimmedName.length() > kMaxNameLength)
        return "Preset names can have at most " + juce::String (kMaxNameLength) + " characters";
    if (trimmedName.containsAnyOf ("/\\"))
        return "Preset names cannot contain / or \\";
    if (trimmedName.startsWithChar ('.'))
        return "Preset names cannot start with a dot";
    for (auto p = trimmedName.getCharPointer(); ! p.isEmpty(); ++p)
        if (isControlCharacter (*p))
            return "Preset names cannot contain control characters";
    return {};
}

bool PresetManager::liesInFolder (const juce::File& file) const
{
    return file.getParentDirectory() == folder && file.getFileName().endsWith (".xml");
}

void PresetManager::record (const juce::String& name, const juce::ValueTree& displayState)
{
    currentName = name;
    baseline = displayState;
    dirty = false;
}

PresetManager::SaveResult PresetManager::savePreset (const juce::String& name)
{
    SaveResult result;
    result.name = name.trim();
    if (result.name.isEmpty())
        return result;

    // The name becomes a file name: it must not lead anywhere but into the folder.
    result.message = checkName (result.name);
    // Built by hand: the framework would take a leading '~' as a home folder.
    const juce::File target (folder.getFullPathName() + juce::File::getSeparatorString() + result.name + ".xml");
    if (result.message.isEmpty() && ! liesInFolder (target))
        result.message = "This name cannot be used for a preset";
    if (result.message.isNotEmpty())
    {
        result.outcome = SaveResult::Outcome::refused;
        return result;
    }

    const auto parameterState = parameters.copyState();
    // A copy: the capture may share its tree with someone else's.
    auto display = (captureDisplayState ? captureDisplayState() : makeInitDisplayState()).createCopy();
    display.removeProperty (Keys::presetName, nullptr);

    juce::XmlElement preset (presetTag);
    if (parameterState.isValid())
        if (auto xml = parameterState.createXml())
            preset.addChildElement (xml.release());
    if (display.isValid())
        if (auto xml = display.createXml())
            preset.addChildElement (xml.release());

    // Written beside the target under a name that is never listed, then renamed over it, so
    // a failed write leaves an existing preset whole.
    const auto temporary = folder.getNonexistentChildFile (
        ".saving-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()), ".tmp", false);
    bool written = false;
    {
        juce::FileOutputStream out (temporary);
        if (out.openedOk())
        {
            preset.writeTo (out);
            out.flush();
            written = out.getStatus().wasOk();
        }
    }
    written = written && std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    if (! written)
    {
        temporary.deleteFile();
        result.outcome = SaveResult::Outcome::writeFailed;
        return result;
    }

    record (result.name, display);
    result.outcome = SaveResult::Outcome::saved;
    return result;
}

bool PresetManager::loadPreset (const Preset& preset)
{
    const auto root = GuardedXml::parseFile (preset.file, kMaxPresetBytes, kMaxPresetElements);
    if (root == nullptr)
        return false;

    // Both parts are read before either is applied, so a refused file changes nothing.
    const auto readPart = [&root] (const juce::String& name, juce::ValueTree& part)
    {
        if (auto* stored = root->getChildByName (name))
        {
            part = GuardedXml::toValueTree (*stored, kMaxPresetAttributes);
            return part.isValid();
        }
        return true;
    };
    juce::ValueTree storedParameters, fromFile;
    if (! readPart (parameters.state.getType().toString(), storedParameters) || ! readPart (Keys::root.toString(), fromFile))
        return false;

    if (storedParameters.isValid())
    {
        PluginState::restoreParameters (parameters, storedParameters);
        if (onStateRestored)
            onStateRestored();
    }

    auto display = makeInitDisplayState();
    if (fromFile.isValid())
    {
        // A number that is not finite counts as absent, never as a value.
        const auto present = [&fromFile] (const juce::Identifier& key)
        {
            return fromFile.hasProperty (key) && (! holdsNumber (key) || isFiniteNumber (fromFile[key]));
        };

        for (int i = 0; i < fromFile.getNumProperties(); ++i)
        {
            const auto key = fromFile.getPropertyName (i);
            if (present (key))
                display.setProperty (key, fromFile[key], nullptr);
        }

        for (const auto& key : analyserKeys)
            if (! present (key))
                display.removeProperty (key, nullptr);
    }

    if (applyDisplayState)
        applyDisplayState (display);

    // What the display shows now is the clean state: a preset that leaves some settings as they
    // were must not count as changed the moment it is loaded.
    record (preset.name, captureDisplayState ? captureDisplayState() : display);
    return true;
}

void PresetManager::resetToInit()
{
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    const auto display = makeInitDisplayState();
    if (applyDisplayState)
        applyDisplayState (display);

    record (initPresetName, display);
}

bool PresetManager::deletePreset (const Preset& preset)
{
    if (! liesInFolder (preset.file) || ! preset.file.existsAsFile() || ! preset.file.deleteFile())
        return false;

    if (currentName == preset.name)
    {
        currentName = initPresetName;
        baseline = captureDisplayState ? captureDisplayState() : makeInitDisplayState();
    }
    return true;
}

void PresetManager::parameterValueChanged (int, float)
{
    dirty = true;
}

void PresetManager::parameterGestureChanged (int, bool) {}
