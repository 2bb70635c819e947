#include "core/CurveDrawOrder.h"

#include "core/AnalyzerSettings.h"

void CurveDrawOrder::save() const
{
    juce::StringArray parts;
    for (auto type : *this)
        parts.add (juce::String (type));

    AnalyzerSettings::ScopedProperties props;
    if (props)
    {
        props->setValue ("curveDrawOrder", parts.joinIntoString (","));
        props->saveIfNeeded();
    }
}
