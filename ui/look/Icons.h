#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The widgets' icons as SVG text, authored in black so that a widget can recolour a parsed
// icon in place (replaceColour from the colour it carries to the one it wants).
namespace Icons
{
// Footer view glyphs (12 x 12).
inline constexpr const char* spectrum =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
    R"(<path d="M1.5,11 V7 M4.5,11 V4 M7.5,11 V6 M10.5,11 V9" fill="none" stroke="#000000" stroke-width="1.6" stroke-linecap="round"/></svg>)";

inline constexpr const char* oscilloscope =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
    R"(<path d="M0.8,6 C2.1,0.8 3.4,0.8 4.7,6 C6,11.2 7.3,11.2 8.6,6 C9.4,2.9 10.4,2.4 11.2,4.2" fill="none" stroke="#000000" stroke-width="1.4" stroke-linecap="round" stroke-linejoin="round"/></svg>)";

// Also the waterfall resolution pill's icon.
inline constexpr const char* waterfall =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
    R"(<path d="M1,3 H11 M1,6 H11 M1,9 H11" fill="none" stroke="#000000" stroke-width="1.4" stroke-linecap="round"/></svg>)";

// Output and listen switches (12 x 12).
inline constexpr const char* speaker =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
    R"(<path d="M1,4.3 H3 L5.8,1.8 V10.2 L3,7.7 H1 Z" fill="#000000" stroke="#000000" stroke-width="0.8" stroke-linejoin="round"/>)"
    R"(<path d="M7.6,4.3 C8.4,5.2 8.4,6.8 7.6,7.7 M9.2,2.8 C10.9,4.6 10.9,7.4 9.2,9.2" fill="none" stroke="#000000" stroke-width="1.1" stroke-linecap="round"/></svg>)";

inline constexpr const char* speakerMuted =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
    R"(<path d="M1,4.3 H3 L5.8,1.8 V10.2 L3,7.7 H1 Z" fill="#000000" stroke="#000000" stroke-width="0.8" stroke-linejoin="round"/>)"
    R"(<path d="M7.6,4.3 L10.8,7.7 M10.8,4.3 L7.6,7.7" fill="none" stroke="#000000" stroke-width="1.2" stroke-linecap="round"/></svg>)";

// Freeze: vertical, horizontal and two diagonal rays.
inline constexpr const char* star =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
    R"(<path d="M6,1 V11 M1,6 H11 M2.5,2.5 L9.5,9.5 M9.5,2.5 L2.5,9.5" fill="none" stroke="#000000" stroke-width="1.3" stroke-linecap="round"/></svg>)";

// Hold (10 x 12): a shackle over a filled rounded body.
inline constexpr const char* padlock =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="12" viewBox="0 0 10 12">)"
    R"(<path d="M2.5,5.5 V3.8 C2.5,0.6 7.5,0.6 7.5,3.8 V5.5" fill="none" stroke="#000000" stroke-width="1.3" stroke-linecap="round"/>)"
    R"(<rect x="1" y="5.5" width="8" height="6" rx="1.3" fill="#000000"/></svg>)";

// State dot of the plain footer toggles (10 x 10).
inline constexpr const char* dot =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
    R"(<circle cx="5" cy="5" r="4" fill="#000000"/></svg>)";

// Channel-mode glyphs: mid/side, left/right (14 x 12), tonal/transient, mono sum.
inline constexpr const char* midSide =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
    R"(<circle cx="6" cy="6" r="2" fill="#000000"/>)"
    R"(<path d="M2.6,2.2 C0.8,4.3 0.8,7.7 2.6,9.8 M9.4,2.2 C11.2,4.3 11.2,7.7 9.4,9.8" fill="none" stroke="#000000" stroke-width="1.2" stroke-linecap="round"/></svg>)";

inline constexpr const char* leftRight =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="14" height="12" viewBox="0 0 14 12">)"
    R"(<circle cx="5" cy="6" r="4" fill="none" stroke="#000000" stroke-width="1.2"/>)"
    R"(<circle cx="9" cy="6" r="4" fill="none" stroke="#000000" stroke-width="1.2"/></svg>)";

inline constexpr const char* tonalTransient =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
    R"(<path d="M0.8,9 H3 L4,1.5 L5,9 H6.3 C6.8,7.4 7.4,7.4 7.9,9 C8.4,7.4 9,7.4 9.5,9 H11.2" fill="none" stroke="#000000" stroke-width="1.2" stroke-linecap="round" stroke-linejoin="round"/></svg>)";

inline constexpr const char* monoSum =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
    R"(<circle cx="6" cy="6" r="3" fill="#000000"/></svg>)";

// Reference sources and transport (12 x 12).
inline constexpr const char* sidechain =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
    R"(<path d="M1,1.6 C4.6,1.6 4.6,6 7.6,6" fill="none" stroke="#000000" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/>)"
    R"(<path d="M1,10.4 C4.6,10.4 4.6,6 7.6,6" fill="none" stroke="#000000" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/>)"
    R"(<path d="M7.6,6 H10.8 M8.6,3.8 L10.8,6 L8.6,8.2" fill="none" stroke="#000000" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)";

inline constexpr const char* file =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
    R"(<path d="M2.5,1.3 H7.2 L9.5,3.6 V10.7 H2.5 Z" fill="none" stroke="#000000" stroke-width="1.2" stroke-linejoin="round"/>)"
    R"(<path d="M7,1.4 V3.8 H9.4" fill="none" stroke="#000000" stroke-width="1.0"/>)"
    R"(<path d="M4.1,7.6 C4.7,5.9 5.3,9.3 5.9,7.6 C6.4,6.4 6.9,8.6 7.5,7.6" fill="none" stroke="#000000" stroke-width="1.1" stroke-linecap="round"/></svg>)";

inline constexpr const char* play =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
    R"(<path d="M2.5,1.5 L10,6 L2.5,10.5 Z" fill="#000000"/></svg>)";

inline constexpr const char* stop =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
    R"(<rect x="2.5" y="2.5" width="7" height="7" rx="1" fill="#000000"/></svg>)";

inline constexpr const char* cross =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
    R"(<path d="M3,3 L9,9 M9,3 L3,9" fill="none" stroke="#000000" stroke-width="1.5" stroke-linecap="round"/></svg>)";

inline constexpr const char* chevron =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
    R"(<path d="M3,4.5 L6,7.5 L9,4.5" fill="none" stroke="#000000" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/></svg>)";

// Spectrum fullscreen button: four corner brackets.
inline constexpr const char* fullscreen =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
    R"(<path d="M0,3.5 L0,0 L3.5,0 M8.5,0 L12,0 L12,3.5 M0,8.5 L0,12 L3.5,12 M12,8.5 L12,12 L8.5,12" fill="none" stroke="#000000" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/></svg>)";

// Header buttons.
inline constexpr const char* camera =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="14" height="12" viewBox="0 0 14 12">)"
    R"(<path fill-rule="evenodd" fill="#000000" d="M2,3 H4.2 L5.2,1.2 H8.8 L9.8,3 H12 Q13.5,3 13.5,4.5 V9.8 Q13.5,11.3 12,11.3 H2 Q0.5,11.3 0.5,9.8 V4.5 Q0.5,3 2,3 Z )"
    R"(M7,4.6 A2.6,2.6 0 1 0 7,9.8 A2.6,2.6 0 1 0 7,4.6 Z"/></svg>)";

inline constexpr const char* gear =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
    R"(<path fill-rule="evenodd" fill="#000000" d="M6.9,0.5 H9.1 L9.5,2.6 L10.9,3.2 L12.7,2 L14,3.3 L12.8,5.1 L13.4,6.5 L15.5,6.9 V9.1 )"
    R"(L13.4,9.5 L12.8,10.9 L14,12.7 L12.7,14 L10.9,12.8 L9.5,13.4 L9.1,15.5 H6.9 L6.5,13.4 L5.1,12.8 L3.3,14 L2,12.7 )"
    R"(L3.2,10.9 L2.6,9.5 L0.5,9.1 V6.9 L2.6,6.5 L3.2,5.1 L2,3.3 L3.3,2 L5.1,3.2 L6.5,2.6 Z )"
    R"(M8,5.4 A2.6,2.6 0 1 0 8,10.6 A2.6,2.6 0 1 0 8,5.4 Z"/></svg>)";

inline constexpr const char* questionMark =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="13" viewBox="0 0 10 13">)"
    R"(<path d="M2,3.6 C2,1.9 3.4,0.9 5,0.9 C6.7,0.9 8,2 8,3.6 C8,5.6 5,5.8 5,8.2" fill="none" stroke="#000000" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>)"
    R"(<circle cx="5" cy="11.4" r="1.1" fill="#000000"/></svg>)";

// Parses SVG text into a drawable, or null when the text is not an SVG document.
std::unique_ptr<juce::Drawable> parse (const juce::String& svgText);

// Replaces the drawable with the parsed text and resets its colour memory to black (what a
// fresh drawable carries); leaves both alone when the text does not parse.
void install (std::unique_ptr<juce::Drawable>& drawable, juce::Colour& colourMemory, const juce::String& svgText);

// Recolours the drawable in place from the colour it carries to `colour`, remembers it, and
// draws it centred and scaled to fit into `area` at full opacity.
void drawRecoloured (juce::Graphics& g, juce::Drawable& drawable, juce::Colour& colourMemory,
                     juce::Colour colour, juce::Rectangle<float> area);
}
