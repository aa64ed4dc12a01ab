#include "frame/last_error_text.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "frame/mutex.h"

namespace doz::frame {
namespace {

// A lock keeps concurrent failures on several host threads from tearing the
// string; the text is still simply that of the latest failure.
struct LastError {
    Mutex mutex;
    std::string text;
};

LastError& Instance() {
    static LastError instance;
    return instance;
}

}  // namespace

void SetLastErrorText(const std::string& text) {
    LastError& last = Instance();
    std::lock_guard lock(last.mutex);
    last.text = text;
}

std::string LastErrorText() {
    LastError& last = Instance();
    std::lock_guard lock(last.mutex);
    return last.text;
}

int CopyLastErrorText(char* buffer, int length) {
    if (buffer == nullptr || length < 1) return 0;
    const std::string text = LastErrorText();
    const std::size_t capacity = std::size_t(length);
    const std::size_t copied = std::min(text.size(), capacity);
    std::memcpy(buffer, text.data(), copied);
    std::memset(buffer + copied, 0, capacity - copied);
    buffer[capacity - 1] = '\0';
    return int(std::min(text.size(), capacity - 1));
}

}  // namespace doz::frame
