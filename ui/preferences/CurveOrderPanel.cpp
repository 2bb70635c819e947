/*
 * Lets the user reorder the three main spectrum curves by dragging rows. The list shows the shared
 * spectrum order reversed, with the frontmost curve on top, and is rebuilt each time the panel
 * becomes visible. Drags swap rows only in the panel's own list. On release, the list is written
 * back into the spectrum order with the other curve types kept after the main ones, the listener
 * is notified, the order is saved, and the main curves are passed on to the scope view.
 */
#include "ui/preferences/CurveOrderPanel.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr int kTop = 8;
// Rows repeat every 36 pixels but are only 32 high, leaving 4-pixel gaps. rowAt maps a y inside a
// gap to the row above it: y 42 gives row 0.
constexpr int kRowPitch = 36;
constexpr int kRowHeight = 32;
constexpr int kSide = 8;
constexpr int kCaptionInset = 16;
// A row moves only after the pointer has travelled this far since the press or the last move.
constexpr int kDragThreshold = 18;
constexpr float kCorner = 4.0f;
constexpr float kFontHeight = 12.0f;

// Only these three types are listed; every other type in the spectrum order is carried through
// untouched.
bool isMainCurve (int32_t type)
{
    return type == CurveDrawOrder::Ghost || type == CurveDrawOrder::Primary || type == CurveDrawOrder::Secondary;
}
}

CurveOrderPanel::CurveOrderPanel (CurveOrderViews viewsToEdit)
    : views (std::move (viewsToEdit))
{
}

CurveOrderPanel::~CurveOrderPanel() = default;

juce::String CurveOrderPanel::captionFor (int32_t curveType)
{
    switch (curveType)
    {
        case CurveDrawOrder::Ghost:     return "Ghost";
        case CurveDrawOrder::Primary:   return "Primary";
        case CurveDrawOrder::Secondary: return "Secondary";
        default:                        return {};
    }
}

// Reading the order backwards puts the last-drawn curve, which is the frontmost, in the first row.
void CurveOrderPanel::refreshDisplayOrder()
{
    displayOrder.clear();
    if (views.spectrumOrder != nullptr)
        for (auto it = views.spectrumOrder->rbegin(); it != views.spectrumOrder->rend(); ++it)
            if (isMainCurve (*it))
                displayOrder.push_back (*it);
    repaint();
}

void CurveOrderPanel::syncScopeView (const std::vector<int32_t>& order)
{
    // Without a scope setter, the scope view keeps its order.
    if (! views.setScopeOrder)
        return;

    std::vector<int32_t> scopeOrder;
    std::copy_if (order.begin(), order.end(), std::back_inserter (scopeOrder), isMainCurve);
    views.setScopeOrder (scopeOrder);
}

void CurveOrderPanel::visibilityChanged()
{
    if (isVisible())
        refreshDisplayOrder();
}

int CurveOrderPanel::rowAt (int y) const
{
    // The result is clamped to the list: a y below the last row gives the last row, so y 200 with
    // three rows gives 5, clamped to 2. An empty list gives 0, which is why mouseDown checks for
    // emptiness.
    return juce::jlimit (0, juce::jmax (0, (int) displayOrder.size() - 1), (y - kTop) / kRowPitch);
}

void CurveOrderPanel::mouseDown (const juce::MouseEvent& e)
{
    // A press on an empty list sets dragIndex to -1, so the drag and release that follow do
    // nothing.
    dragIndex = displayOrder.empty() ? -1 : rowAt (e.getPosition().y);
    dragAnchorY = e.getPosition().y;
    repaint();
}

void CurveOrderPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (dragIndex == -1)
        return;

    const int y = e.getPosition().y;
    // targetIndex follows the pointer for the highlight even when no swap happens.
    targetIndex = rowAt (y);

    // After a move made above the list, nothing moves again until the release.
    if (dragAnchorY < 0)
        return;

    // A swap needs the pointer more than 18 pixels from the anchor and over a different row. For
    // example, pressing at y 20 and dragging to y 50 swaps rows 0 and 1. Jumping past several rows
    // swaps only the two rows involved; the rows between them do not shift.
    if (std::abs (y - dragAnchorY) > kDragThreshold && targetIndex != dragIndex)
    {
        std::swap (displayOrder[(size_t) dragIndex], displayOrder[(size_t) targetIndex]);
        dragIndex = targetIndex;
        dragAnchorY = y;
    }
    repaint();
}

void CurveOrderPanel::mouseUp (const juce::MouseEvent&)
{
    // A release with no row pressed, or with no spectrum order to edit, only clears the
    // highlights.
    if (dragIndex != -1 && views.spectrumOrder != nullptr)
    {
        auto& current = *views.spectrumOrder;

        // The main curves first, frontmost last; peak hold and guide lines keep their order after them.
        CurveDrawOrder newOrder (displayOrder.rbegin(), displayOrder.rend());
        for (auto type : current)
            if (! isMainCurve (type))
                newOrder.push_back (type);

        // When the counts differ, the spectrum order is left as it is and not saved, but the scope
        // view still receives the new order.
        if (newOrder.size() == current.size())
        {
            // The order is assigned before the callback so the listener sees it, and it is saved
            // afterwards.
            current = newOrder;
            if (views.spectrumOrderChanged)
                views.spectrumOrderChanged();
            newOrder.save();
        }
        syncScopeView (newOrder);
    }

    dragIndex = -1;
    targetIndex = -1;
    repaint();
}

void CurveOrderPanel::paint (juce::Graphics& g)
{
    g.fillAll (ColorPalette::panel);
    // makeBoldFont multiplies the height by textScale, so rows keep their fixed 32-pixel height
    // while the text grows.
    g.setFont (Typography::makeBoldFont (kFontHeight));

    const int width = getWidth();
    for (int i = 0; i < (int) displayOrder.size(); ++i)
    {
        const int top = kTop + kRowPitch * i;
        const juce::Rectangle<float> box ((float) kSide, (float) top,
                                          (float) juce::jmax (0, width - 2 * kSide), (float) kRowHeight);

        // The target tint is drawn first and the dragged tint over it, so when both mark the same
        // row the two tints stack.
        if (i == targetIndex)
        {
            g.setColour (ColorPalette::blueAccent.withAlpha (0.15f));
            g.fillRoundedRectangle (box, kCorner);
        }
        if (i == dragIndex)
        {
            g.setColour (ColorPalette::blueAccent.withAlpha (0.30f));
            g.fillRoundedRectangle (box, kCorner);
        }

        g.setColour (ColorPalette::textMuted.withAlpha ((juce::uint8) 0x4c));
        g.drawRoundedRectangle (box, kCorner, 1.0f);

        g.setColour (ColorPalette::textMuted);
        g.drawText (captionFor (displayOrder[(size_t) i]),
                    juce::Rectangle<int> (kCaptionInset, top, juce::jmax (0, width - 2 * kCaptionInset), kRowHeight),
                    juce::Justification::centredLeft, false);

        g.setColour (ColorPalette::textMuted.withAlpha ((juce::uint8) 0x80));
        // Two columns of three dots at the right edge form the grip. They are drawn only; a press
        // anywhere in a row starts a drag.
        for (int column : { width - 28, width - 24 })
            for (int dy : { 8, 12, 16 })
                g.fillEllipse ((float) column, (float) (top + dy), 2.0f, 2.0f);
    }
}
