#include "platform/posix/audio/process_sound_output.h"

#include <mutex>
#include <utility>

#include "platform/posix/audio/device_output.h"

namespace doz::platform::posix::audio {
namespace {

struct ProcessChoice {
    std::mutex mutex;
    std::shared_ptr<SoundOutputBase> output;
    std::string soundFont = kDefaultSoundFontPath;
    bool inUse = false;

    // Call with the lock held.
    SoundOutputBase& Current() {
        if (!output) {
            output = std::make_shared<DeviceOutput>();
            output->SetSoundFontPath(soundFont);
        }
        return *output;
    }
};

ProcessChoice& Choice() {
    static ProcessChoice choice;
    return choice;
}

}  // namespace

SoundOutput& ProcessSoundOutput() {
    ProcessChoice& choice = Choice();
    std::lock_guard lock(choice.mutex);
    choice.inUse = true;
    // Never replaced from now on, so the reference stays good.
    return choice.Current();
}

std::shared_ptr<SoundOutputBase> ProcessSoundOutputObject() {
    ProcessChoice& choice = Choice();
    std::lock_guard lock(choice.mutex);
    choice.Current();
    return choice.output;
}

bool ChooseProcessSoundOutput(std::shared_ptr<SoundOutputBase> output) {
    if (!output) return false;
    ProcessChoice& choice = Choice();
    std::shared_ptr<SoundOutputBase> replaced;  // finished after the lock
    {
        std::lock_guard lock(choice.mutex);
        if (choice.inUse) return false;
        output->SetSoundFontPath(choice.soundFont);
        replaced = std::exchange(choice.output, std::move(output));
    }
    if (replaced) replaced->Abandon();
    return true;
}

bool ChooseProcessSoundFont(std::string path) {
    ProcessChoice& choice = Choice();
    std::lock_guard lock(choice.mutex);
    if (choice.inUse || path.empty()) return false;
    choice.soundFont = path;
    if (choice.output) choice.output->SetSoundFontPath(std::move(path));
    return true;
}

bool FinishProcessSoundOutput() {
    ProcessChoice& choice = Choice();
    std::shared_ptr<SoundOutputBase> output;
    {
        std::lock_guard lock(choice.mutex);
        choice.inUse = true;
        output = choice.output;
    }
    return output ? output->Finish() : true;
}

}  // namespace doz::platform::posix::audio
