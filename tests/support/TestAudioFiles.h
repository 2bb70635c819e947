#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

namespace velmo::test
{
// A fresh folder for the life of the object, in which audio files are written with the
// framework's own writers. The folder and everything in it are deleted afterwards.
class TestAudioFiles
{
public:
    enum class Format
    {
        Wav,
        Aiff,
        Flac,
        Ogg
    };

    TestAudioFiles()
    {
        const char* base = std::getenv ("VELMO_TEST_TMP");
        const auto root = base != nullptr ? juce::File (juce::String::fromUTF8 (base))
                                          : juce::File::getSpecialLocation (juce::File::tempDirectory);
        folder = root.getChildFile ("audio-" + juce::Uuid().toString());
        folder.createDirectory();
    }

    ~TestAudioFiles() { folder.deleteRecursively(); }

    const juce::File& path() const noexcept { return folder; }

    static const char* extension (Format format)
    {
        switch (format)
        {
            case Format::Wav:  return ".wav";
            case Format::Aiff: return ".aiff";
            case Format::Flac: return ".flac";
            case Format::Ogg:  return ".ogg";
        }
        return ".wav";
    }

    // Writes `audio`, `repeats` times over, as <name><extension>; 16-bit except for Ogg (lossy,
    // best quality) and floatWav (32-bit float WAV, for exact sample values). `metadata` takes the
    // framework writers' keys (cue points, loops, text chunks).
    juce::File write (const juce::String& name, Format format, const juce::AudioBuffer<float>& audio,
                      double sampleRate, bool floatWav = false, int repeats = 1,
                      const juce::StringPairArray& metadata = {}) const
    {
        auto file = folder.getChildFile (name + extension (format));
        file.deleteFile();

        std::unique_ptr<juce::AudioFormat> writerFormat;
        switch (format)
        {
            case Format::Wav:  writerFormat = std::make_unique<juce::WavAudioFormat>(); break;
            case Format::Aiff: writerFormat = std::make_unique<juce::AiffAudioFormat>(); break;
            case Format::Flac: writerFormat = std::make_unique<juce::FlacAudioFormat>(); break;
            case Format::Ogg:  writerFormat = std::make_unique<juce::OggVorbisAudioFormat>(); break;
        }

        const auto bits = format == Format::Ogg || (floatWav && format == Format::Wav) ? 32 : 16;
        const auto quality = format == Format::Ogg ? writerFormat->getQualityOptions().size() - 1 : 0;
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (writerFormat->createWriterFor (
            stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), bits, metadata, quality));
        if (writer == nullptr)
            return {};
        stream.release(); // the writer owns it now

        for (int i = 0; i < repeats && audio.getNumSamples() > 0; ++i)
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return file;
    }

    // A file holding exactly these bytes.
    juce::File writeBytes (const juce::String& fileName, const void* data, size_t size) const
    {
        auto file = folder.getChildFile (fileName);
        file.replaceWithData (data, size);
        return file;
    }

    // `numChannels` channels of frames from fn(channel, frame).
    static juce::AudioBuffer<float> generate (int numChannels, int numFrames,
                                              const std::function<float (int, int)>& fn)
    {
        juce::AudioBuffer<float> audio (numChannels, numFrames);
        for (int channel = 0; channel < numChannels; ++channel)
            for (int frame = 0; frame < numFrames; ++frame)
                audio.setSample (channel, frame, fn (channel, frame));
        return audio;
    }

    static juce::AudioBuffer<float> sine (int numChannels, int numFrames, double sampleRate, double frequencyHz,
                                          double peakDbfs)
    {
        const auto amplitude = std::pow (10.0, peakDbfs / 20.0);
        return generate (numChannels, numFrames, [=] (int, int frame)
        {
            return static_cast<float> (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequencyHz
                                                             * frame / sampleRate));
        });
    }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TestAudioFiles)
};
}
