#include "support/midi_notice_log.h"

#include <algorithm>

namespace doz::test {

void DOZ_PLATFORM_CALLBACK MidiNoticeLog::Routine(platform::MidiStreamHandle stream, std::uint32_t message,
                                                  std::uintptr_t instance, std::uintptr_t param1,
                                                  std::uintptr_t) {
    auto* log = reinterpret_cast<MidiNoticeLog*>(instance);
    {
        std::lock_guard lock(log->mutex_);
        log->notices_.push_back({message, param1, std::this_thread::get_id()});
    }
    if (log->onNotice) log->onNotice(stream, message, param1);
    log->changed_.notify_all();
}

std::vector<MidiNotice> MidiNoticeLog::Notices() {
    std::lock_guard lock(mutex_);
    return notices_;
}

bool MidiNoticeLog::WaitFor(std::uint32_t message, std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        return std::size_t(std::count_if(notices_.begin(), notices_.end(),
                                         [&](const MidiNotice& n) { return n.message == message; })) >= count;
    });
}

}  // namespace doz::test
