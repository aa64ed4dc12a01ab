#include "platform/posix/midi/error_text.h"

namespace doz::platform::posix::midi {

const char* MidiErrorText(std::uint32_t code) {
    switch (code) {
    case 0: return "The specified command was carried out.";
    case 1: return "Undefined external error.";
    case 2: return "A device ID has been used that is out of range for your system.";
    case 3: return "The driver was not enabled.";
    case 4: return "The specified device is already in use. Wait until it is free, and then try again.";
    case 5: return "The specified device handle is invalid.";
    case 6: return "There is no driver installed on your system!";
    case 7:
        return "Not enough memory available for this task. Quit one or more applications to increase "
               "available memory, and then try again.";
    case 8:
        return "This function is not supported. Use the Capabilities function to determine which "
               "functions and messages the driver supports.";
    case 9: return "An error number was specified that is not defined in the system.";
    case 10: return "An invalid flag was passed to a system function.";
    case 11: return "An invalid parameter was passed to a system function.";
    case 64:
        return "The MIDI header was not prepared. Use the Prepare function to prepare the header, and "
               "then try again.";
    case 65:
        return "Cannot perform this operation while media data is still playing. Reset the device, or "
               "wait until the data is finished playing.";
    case 66:
        return "A MIDI map was not found. There may be a problem with the driver, or the MIDIMAP.CFG "
               "file may be corrupt or missing.";
    case 67:
        return "The port is transmitting data to the device. Wait until the data has been transmitted, "
               "and then try again.";
    case 68:
        return "The current MIDI Mapper setup refers to a MIDI device that is not installed on the "
               "system.";
    case 69:
        return "The current MIDI setup is damaged. Copy the original MIDIMAP.CFG file to the Windows "
               "SYSTEM directory, and then try again.";
    default: return nullptr;
    }
}

}  // namespace doz::platform::posix::midi
