#include "platform/posix/midi/notice_thread.h"

namespace doz::platform::posix::midi {

NoticeThread::NoticeThread() : thread_([this] { Run(); }) {}

NoticeThread::~NoticeThread() {
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void NoticeThread::Post(const StreamNotice& notice) {
    if (notice.callback == nullptr) return;
    {
        std::lock_guard lock(mutex_);
        notices_.push_back(notice);
        ++posted_;
    }
    changed_.notify_all();
}

void NoticeThread::Drain() {
    if (std::this_thread::get_id() == thread_.get_id()) return;
    std::unique_lock lock(mutex_);
    const std::uint64_t target = posted_;
    changed_.wait(lock, [&] { return delivered_ >= target; });
}

void NoticeThread::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return quitting_ || !notices_.empty(); });
        if (notices_.empty()) return;
        const StreamNotice notice = notices_.front();
        notices_.pop_front();
        lock.unlock();
        notice.callback(notice.stream, notice.message, notice.instance, notice.param1, notice.param2);
        lock.lock();
        ++delivered_;
        changed_.notify_all();
    }
}

}  // namespace doz::platform::posix::midi
