// What the native wave output's tests share: PCM format records, blocks with
// their headers, and a window on the test's thread that takes the notices.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/window/window_constants.h"
#include "platform/posix/window/window_manager.h"
#include "platform/wave_output.h"

namespace doz::test {

inline std::array<std::byte, 16> PcmFormatRecord(std::uint16_t channels, std::uint32_t rate,
                                                std::uint16_t bits, std::uint16_t tag = 1) {
    const std::uint16_t align = std::uint16_t(channels * bits / 8);
    const std::uint32_t perSecond = rate * align;
    std::array<std::byte, 16> record{};
    const auto put = [&](std::size_t at, std::uint32_t value, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) record[at + i] = std::byte(value >> (8 * i));
    };
    put(0, tag, 2);
    put(2, channels, 2);
    put(4, rate, 4);
    put(8, perSecond, 4);
    put(12, align, 2);
    put(14, bits, 2);
    return record;
}

// A block of data and its header, as a player keeps them.
struct Block {
    explicit Block(std::vector<std::byte> bytes) : data(std::move(bytes)) {
        header.data = data.data();
        header.bufferLength = std::uint32_t(data.size());
        header.bytesRecorded = header.bufferLength;
    }
    std::vector<std::byte> data;
    platform::WaveHeader header;
};

struct Notice {
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    bool operator==(const Notice&) const = default;
};

inline void PrintTo(const Notice& notice, std::ostream* os) {
    *os << "{0x" << std::hex << notice.message << ", " << notice.wParam << ", " << notice.lParam
        << std::dec << "}";
}

// A hidden window of the calling thread whose posted messages the test reads.
class NoticeWindow {
public:
    NoticeWindow() {
        static int serial = 0;
        className_ = "DozWaveNotice" + std::to_string(++serial);
        platform::posix::WindowClass windowClass;
        windowClass.name = className_;
        windowClass.procedure = [](std::uintptr_t hwnd, std::uint32_t message, std::uintptr_t wParam,
                                   std::intptr_t lParam) -> std::intptr_t {
            return platform::posix::WindowManager::Instance().DefWindowProc(hwnd, message, wParam, lParam);
        };
        platform::posix::WindowManager::Instance().RegisterClass(windowClass);
        hwnd_ = platform::posix::WindowManager::Instance().CreateWindowEx(
            0, className_, "", platform::posix::ws::kPopup, 0, 0, 0, 0, 0, 0, 0, nullptr);
    }
    ~NoticeWindow() {
        auto& manager = platform::posix::WindowManager::Instance();
        manager.DestroyWindow(hwnd_);
        manager.UnregisterClass(className_);
        platform::posix::Message message;
        while (manager.PeekMessage(message, 0, 0, 0, platform::posix::kPmRemove)) {
        }
    }
    NoticeWindow(const NoticeWindow&) = delete;
    NoticeWindow& operator=(const NoticeWindow&) = delete;

    platform::WindowHandle Handle() const { return platform::WindowHandle{hwnd_}; }
    // Every notice posted to the window since the last call, in order.
    std::vector<Notice> Take() {
        std::vector<Notice> notices;
        platform::posix::Message message;
        while (platform::posix::WindowManager::Instance().PeekMessage(message, hwnd_, 0, 0,
                                                                       platform::posix::kPmRemove)) {
            notices.push_back({message.message, message.wParam, message.lParam});
        }
        return notices;
    }

private:
    std::string className_;
    std::uintptr_t hwnd_ = 0;
};

inline Notice Open(platform::WaveOutHandle device) {
    return {platform::kWaveOutOpenMessage, std::uintptr_t(device), 0};
}
inline Notice Done(platform::WaveOutHandle device, const Block& block) {
    return {platform::kWaveOutDoneMessage, std::uintptr_t(device),
            std::intptr_t(reinterpret_cast<std::uintptr_t>(&block.header))};
}
inline Notice Closed(platform::WaveOutHandle device) {
    return {platform::kWaveOutCloseMessage, std::uintptr_t(device), 0};
}

}  // namespace doz::test
