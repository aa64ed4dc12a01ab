#include "temporary_files.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

#include "terminal_text.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

constexpr std::size_t kSlots = 16;

struct Slot {
    std::atomic<bool> live{false};
    std::atomic<bool> taken{false};
    char path[PATH_MAX] = {};
};

std::array<Slot, kSlots>& Slots() {
    static std::array<Slot, kSlots> slots;
    return slots;
}

extern "C" void RemoveAndReraise(int signalNumber) {
    for (Slot& slot : Slots()) {
        if (slot.live.load(std::memory_order_acquire)) ::unlink(slot.path);
    }
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

}  // namespace

void RemoveTemporaryFilesOnSignal() {
    Slots();  // built before any handler can run
    struct sigaction action{};
    action.sa_handler = RemoveAndReraise;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&action.sa_mask, signalNumber);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::sigaction(signalNumber, &action, nullptr);
}

RegisteredTemporary::RegisteredTemporary(const std::string& path) : slot_(kSlots) {
    if (path.size() >= PATH_MAX) throw ToolError(ShowUtf8(path) + ": the path is too long");
    for (std::size_t i = 0; i < kSlots; ++i) {
        Slot& slot = Slots()[i];
        bool expected = false;
        if (!slot.taken.compare_exchange_strong(expected, true)) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.live.store(true, std::memory_order_release);
        slot_ = i;
        return;
    }
    throw ToolError("too many temporary files at once");
}

RegisteredTemporary::~RegisteredTemporary() {
    Slot& slot = Slots()[slot_];
    slot.live.store(false, std::memory_order_release);
    slot.taken.store(false, std::memory_order_release);
}

}  // namespace vuv2
