#include "interrupt_watch.h"

#include <fcntl.h>
#include <poll.h>

#include <atomic>
#include <cerrno>

#include "tool_error.h"

namespace vuv2 {
namespace {

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};

// The pipe the handler writes to: a handler reaches nothing but
// process-wide state. -1 while no watch is installed.
std::atomic<int> gWriteEnd{-1};

void NoteSignal(int signalNumber) {
    const int saved = errno;
    const int fd = gWriteEnd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

InterruptWatch::InterruptWatch() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw ToolError("cannot make a pipe to watch for Ctrl-C");
    readEnd_.Reset(ends[0]);
    writeEnd_.Reset(ends[1]);
    gWriteEnd.store(writeEnd_.Get());
    struct sigaction action{};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &previous_[i]);
}

InterruptWatch::~InterruptWatch() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &previous_[i], nullptr);
    gWriteEnd.store(-1);
}

int InterruptWatch::Wait(std::chrono::milliseconds timeout) {
    if (caught_ != 0) return caught_;
    pollfd watched{readEnd_.Get(), POLLIN, 0};
    if (::poll(&watched, 1, int(timeout.count())) > 0) {
        unsigned char byte = 0;
        if (::read(readEnd_.Get(), &byte, 1) == 1) caught_ = byte;
    }
    return caught_;
}

void InterruptWatch::EndBy(int signalNumber) {
    ::signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signalNumber);
    ::_exit(128 + signalNumber);
}

}  // namespace vuv2
