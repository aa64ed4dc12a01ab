// The window manager's process-wide instance, the threads' queues and how
// work reaches the thread that owns a window.
#include "platform/posix/window/window_manager.h"

#include <utility>

#include "platform/posix/thread_last_error.h"
#include "platform/posix/window/thread_id.h"
#include "platform/posix/window/window_constants.h"

namespace doz::platform::posix {

// Gives the thread its queue and hands it back when the thread ends.
class ThreadQueueOwner {
public:
    explicit ThreadQueueOwner(WindowManager& manager)
        : manager_(manager),
          queue_(std::make_shared<ThreadQueue>(CurrentThreadId(), manager.mutex_)) {
        std::lock_guard lock(manager_.mutex_);
        manager_.threads_[queue_->id] = queue_;
    }
    ThreadQueueOwner(const ThreadQueueOwner&) = delete;
    ThreadQueueOwner& operator=(const ThreadQueueOwner&) = delete;
    ~ThreadQueueOwner() { manager_.ThreadEnded(queue_); }

    const std::shared_ptr<ThreadQueue>& Queue() const { return queue_; }

private:
    WindowManager& manager_;
    std::shared_ptr<ThreadQueue> queue_;
};

// Thread-local objects are destroyed before static ones, so the instance
// outlives every thread's queue.
WindowManager& WindowManager::Instance() {
    static WindowManager instance;
    return instance;
}

std::shared_ptr<ThreadQueue> WindowManager::CurrentQueue() {
    thread_local ThreadQueueOwner owner(*this);
    return owner.Queue();
}

void WindowManager::ThreadEnded(const std::shared_ptr<ThreadQueue>& queue) {
    std::vector<WindowHandle> destroyed;
    std::shared_ptr<WindowObserver> observer;
    {
        std::lock_guard lock(mutex_);
        queue->ended = true;
        threads_.erase(queue->id);
        for (WindowHandle handle : queue->windows) {
            auto it = windows_.find(handle);
            if (it == windows_.end()) continue;
            if (WindowRecord* parent = Find(it->second->parent)) {
                std::erase(parent->children, handle);
            }
            windows_.erase(it);
            destroyed.push_back(handle);
        }
        queue->windows.clear();
        queue->posted.clear();
        for (const auto& item : queue->sent) {
            item->done = true;
            item->sender->Wake();
        }
        queue->sent.clear();
        observer = observer_;
    }
    if (observer) {
        for (WindowHandle handle : destroyed) observer->WindowDestroyed(handle);
    }
}

void WindowManager::SetObserver(std::shared_ptr<WindowObserver> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

std::shared_ptr<WindowObserver> WindowManager::Observer() const {
    std::lock_guard lock(mutex_);
    return observer_;
}

WindowRecord* WindowManager::Find(WindowHandle window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second.get();
}

WindowRecord* WindowManager::FindOrRefuse(WindowHandle window) const {
    WindowRecord* record = Find(window);
    if (!record) SetThreadLastError(error::kInvalidWindowHandle);
    return record;
}

std::intptr_t WindowManager::CallProcedure(WindowHandle window, std::uint32_t message,
                                           std::uintptr_t wParam, std::intptr_t lParam) {
    WindowProcedure procedure = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (const WindowRecord* record = Find(window)) procedure = record->procedure;
    }
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

std::intptr_t WindowManager::RunOnOwner(WindowHandle window, std::function<std::intptr_t()> work) {
    auto self = CurrentQueue();
    Lock lock(mutex_);
    const WindowRecord* record = FindOrRefuse(window);
    if (!record) return 0;
    if (record->owner == self) {
        lock.unlock();
        return work();
    }
    auto target = record->owner;
    auto item = std::make_shared<SentWork>();
    item->work = std::move(work);
    item->sender = self;
    target->sent.push_back(item);
    target->Wake();
    while (!item->done) {
        if (RunOneSent(lock, *self)) continue;
        self->wakeUp.wait(lock);
    }
    return item->result;
}

bool WindowManager::RunOneSent(Lock& lock, ThreadQueue& queue) {
    if (queue.sent.empty()) return false;
    auto item = std::move(queue.sent.front());
    queue.sent.pop_front();
    lock.unlock();
    const std::intptr_t result = item->work();
    lock.lock();
    item->result = result;
    item->done = true;
    item->sender->Wake();
    return true;
}

}  // namespace doz::platform::posix
