// The Win32 MIDI stream backend over the real WINMM calls. Wine here has no
// MIDI device: these tests hold what it answers then, which the MIDI player
// takes for a missing device.
#include "platform/win32/win32_api.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/midi_stream_output.h"
#include "platform/mm_result.h"

namespace doz::platform {
namespace {

// MIDIERR_INVALIDSETUP: what Wine answers for the MIDI mapper without a
// device (MIDIERR_NODEVICE, 68, is what the mapper answers on Windows when
// its setup names a missing device).
constexpr std::uint32_t kMidiInvalidSetup = 69;

void DOZ_PLATFORM_CALLBACK IgnoreNotice(MidiStreamHandle, std::uint32_t, std::uintptr_t,
                                        std::uintptr_t, std::uintptr_t) {}

std::string ErrorText(std::uint32_t code, std::uint32_t& result, std::uint32_t size = 256) {
    char text[256];
    std::memset(text, '#', sizeof text);
    result = DefaultMidiStreamOutput().GetErrorText(code, text, size);
    return result == kMmNoError ? std::string(text) : std::string();
}

TEST(Win32MidiStreamOutput, WineHasNoMidiDevice) {
    EXPECT_EQ(midiOutGetNumDevs(), 0u);
}

TEST(Win32MidiStreamOutput, OpeningWithoutADeviceFailsAndLeavesNoStream) {
    const struct {
        std::uint32_t deviceId;
        std::uint32_t expected;
    } cases[] = {
        {kMidiMapper, kMidiInvalidSetup},
        {0, kMmBadDeviceId},
        {1, kMmBadDeviceId},
    };
    for (const auto& c : cases) {
        MidiStreamHandle stream{0x1234};
        std::uint32_t deviceId = c.deviceId;
        EXPECT_EQ(DefaultMidiStreamOutput().Open(stream, deviceId, &IgnoreNotice, 0), c.expected)
            << c.deviceId;
        EXPECT_EQ(stream, kNoMidiStream) << c.deviceId;
        EXPECT_EQ(deviceId, c.deviceId);
    }
}

TEST(Win32MidiStreamOutput, StreamCallsOnNoStreamAnswerInvalidHandleOrUnprepared) {
    MidiStreamOutput& output = DefaultMidiStreamOutput();
    MidiHeader header;
    std::byte data[12] = {};
    header.data = data;
    header.bufferLength = sizeof data;
    header.bytesRecorded = sizeof data;
    EXPECT_EQ(output.SetProperty(kNoMidiStream, kMidiPropertyTempo, 500000), kMmInvalidHandle);
    EXPECT_EQ(output.PrepareHeader(kNoMidiStream, &header, sizeof header), kMmInvalidHandle);
    // The header is checked before the stream.
    EXPECT_EQ(output.Out(kNoMidiStream, &header, sizeof header), kMidiUnprepared);
    EXPECT_EQ(output.Restart(kNoMidiStream), kMmInvalidHandle);
    EXPECT_EQ(output.Pause(kNoMidiStream), kMmInvalidHandle);
    EXPECT_EQ(output.Stop(kNoMidiStream), kMmInvalidHandle);
    EXPECT_EQ(output.Close(kNoMidiStream), kMmInvalidHandle);
}

TEST(Win32MidiStreamOutput, ErrorTextsAreWines) {
    const struct {
        std::uint32_t code;
        const char* text;
    } cases[] = {
        {kMmBadDeviceId, "A device ID has been used that is out of range for your system."},
        {kMmInvalidHandle, "The specified device handle is invalid."},
        {kMmNoDriver, "There is no driver installed on your system!"},
        {kMidiNoDevice,
         "The current MIDI Mapper setup refers to a MIDI device that is not installed on the "
         "system."},
        {kMidiInvalidSetup,
         "The current MIDI setup is damaged. Copy the original MIDIMAP.CFG file to the Windows "
         "SYSTEM directory, and then try again."},
    };
    for (const auto& c : cases) {
        std::uint32_t result = 0;
        EXPECT_EQ(ErrorText(c.code, result), c.text) << c.code;
        EXPECT_EQ(result, kMmNoError);
    }
    // Codes without a text: MMSYSERR_BADERRNUM, and nothing written.
    for (const std::uint32_t code : {12u, 32u, 63u, 70u, 1000u}) {
        std::uint32_t result = 0;
        ErrorText(code, result);
        EXPECT_EQ(result, kMmBadErrorNumber) << code;
    }
}

TEST(Win32MidiStreamOutput, ErrorTextIsCutToTheBufferAndEnded) {
    char text[8];
    std::memset(text, '#', sizeof text);
    ASSERT_EQ(DefaultMidiStreamOutput().GetErrorText(kMmNoDriver, text, 5), kMmNoError);
    EXPECT_STREQ(text, "Ther");
    EXPECT_EQ(text[5], '#');
}

}  // namespace
}  // namespace doz::platform
