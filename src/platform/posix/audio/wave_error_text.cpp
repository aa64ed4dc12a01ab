#include "platform/posix/audio/wave_error_text.h"

#include "platform/mm_result.h"

namespace doz::platform::posix::audio {

std::string_view WaveErrorText(std::uint32_t code) {
    switch (code) {
    case kMmNoError: return "The specified command was carried out.";
    case kMmError: return "Undefined external error.";
    case kMmBadDeviceId: return "A device ID has been used that is out of range for your system.";
    case kMmNotEnabled: return "The driver was not enabled.";
    case kMmAllocated:
        return "The specified device is already in use. Wait until it is free, and then try again.";
    case kMmInvalidHandle: return "The specified device handle is invalid.";
    case kMmNoDriver: return "There is no driver installed on your system.";
    case kMmNoMemory:
        return "Not enough memory available for this task. Quit one or more applications to "
               "increase available memory, and then try again.";
    case kMmNotSupported:
        return "This function is not supported. Use the Capabilities function to determine which "
               "functions and messages the driver supports.";
    case kMmBadErrorNumber: return "An error number was specified that is not defined in the system.";
    case kMmInvalidFlag: return "An invalid flag was passed to a system function.";
    case kMmInvalidParameter: return "An invalid parameter was passed to a system function.";
    case kWaveBadFormat:
        return "The specified format is not supported or cannot be translated. Use the Capabilities "
               "function to determine the supported formats.";
    case kWaveStillPlaying:
        return "Cannot perform this operation while media data is still playing. Reset the device, "
               "or wait until the data is finished playing.";
    case kWaveUnprepared:
        return "The wave header was not prepared. Use the Prepare function to prepare the header, "
               "and then try again.";
    case 35:  // WAVERR_SYNC
        return "Cannot open the device without using the WAVE_ALLOWSYNC flag. Use the flag, and "
               "then try again.";
    default: return {};
    }
}

}  // namespace doz::platform::posix::audio
