#pragma once

#include <juce_graphics/juce_graphics.h>

// Font makers for every drawing component, the process-wide text size factor and the
// mapping from a font's style to one of the three embedded monospace typefaces.
namespace Typography
{
// Text size factor of the whole interface, 1.0 to 1.3. Setting it notifies nobody.
extern float textScale;

constexpr float kMinTextScale = 1.0f;
constexpr float kMaxTextScale = 1.3f;

// A stored "textScale" value as the editor applies it: clamped into 1.0..1.3, and 1.0 for a
// non-finite, zero or negative value.
float textScaleFromStoredValue (float storedValue) noexcept;

// A plain font of exactly `height` pixels in the resolved monospace family (not scaled).
juce::Font makeFixedFont (float height);
// Bold and light fonts, scaled by textScale.
juce::Font makeBoldFont (float height);
juce::Font makeLightFont (float height);

// The installed monospace family, chosen once per process.
juce::String resolveMonospaceTypefaceName();

// The first preferred family present among the installed ones (case ignored, returned in
// our own spelling), or an empty string when none is.
juce::String choosePreferredMonospaceFamily (const juce::StringArray& installedFamilies);

// The embedded typeface for a font's style, or null when neither that weight nor Regular
// could be created.
juce::Typeface::Ptr getEmbeddedTypefaceForFont (const juce::Font& font);

// The choice behind getEmbeddedTypefaceForFont: whole word "Bold" takes bold, else "light"
// anywhere takes light; a missing weight falls back to regular.
juce::Typeface::Ptr chooseTypefaceForStyle (const juce::String& style,
                                            juce::Typeface::Ptr regular,
                                            juce::Typeface::Ptr bold,
                                            juce::Typeface::Ptr light);

juce::Typeface::Ptr getEmbeddedJetBrainsMonoTypeface();
juce::Typeface::Ptr getEmbeddedJetBrainsMonoBoldTypeface();
juce::Typeface::Ptr getEmbeddedJetBrainsMonoLightTypeface();
}
