#include "audio/wave_player.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "audio/device_errors.h"
#include "audio/wave_element.h"
#include "frame/error.h"
#include "frame/export_frame.h"
#include "platform/mm_result.h"

namespace doz::audio {

using platform::kMmNoError;
using platform::WaveHeader;

namespace {

constexpr std::uint32_t kWaveHeaderSize = 32;  // what the platform is told, as on Windows

std::uint32_t HeaderFlags(WaveHeader& header) {
    // Written by the device's side; read afresh on every test.
    return std::atomic_ref<std::uint32_t>(header.flags).load();
}

}  // namespace

CWavePlayer::CWavePlayer(archive::ElementSource& source, std::uint32_t blockSize,
                         std::uint32_t blockLimit, const WaveServices& services)
    : CWndX(services.windowing),
      source_(source),
      blockSize_(blockSize),
      blockLimit_(blockLimit),
      services_(services) {
    // A block size of 0 could never carry a byte, and the block count
    // would divide by it.
    if (blockSize_ == 0) DOZ_RAISE("%s: block size is 0", "WaveOpen");
    finished_ = services_.threading.CreateEvent(true, true);
    if (finished_ == platform::kNoEvent) {
        DOZ_RAISE("%s: CreateEvent failed (%d)", "WaveOpen", int(services_.threading.LastError()));
    }
}

CWavePlayer::~CWavePlayer() {
    Abandon();
    if (Handle() != platform::kNoWindow) windowing_.DestroyWindow(Handle());
    services_.threading.CloseEvent(finished_);
}

bool CWavePlayer::Create() {
    ownerThread_ = services_.threading.GetCurrentThreadId();
    CreateNativeWindow(0, platform::kStylePopup, 0, 0, 0, 0, platform::kNoWindow);
    return false;
}

void CWavePlayer::Play(const char* name) {
    Stop();
    StartPlayback(name);
}

void CWavePlayer::StartPlayback(const char* name) {
    if (enabled_ == 0) return;
    ElementHold element(source_, source_.GetElement(archive::kWaveType, name));
    const WaveElement wave = ParseWaveElement(element.Bytes(), name);
    // min(ceil(D / blockSize), blockLimit), without the 32-bit wrap of D + blockSize - 1.
    const std::uint64_t needed =
        (std::uint64_t(wave.samples.size()) + blockSize_ - 1) / blockSize_;
    const std::uint32_t count = std::uint32_t(std::min<std::uint64_t>(needed, blockLimit_));
    // Nothing to play (no sample bytes, or no block allowed): the sound ends
    // at once, before a device is opened.
    if (count == 0) return;

    device_ = platform::kNoWaveOut;
    const std::uint32_t opened =
        services_.output.Open(device_, platform::kWaveMapper, wave.format, Handle(), 0,
                              platform::kCallbackWindow);
    if (IsNoWaveDevice(opened)) {
        element.GiveBack();
        Enable(0);
        return;
    }
    if (opened != kMmNoError) RaiseWaveError(services_.output, "waveOutOpen", opened);

    element_ = std::move(element);
    format_ = wave.format;
    remaining_ = wave.samples;
    outstanding_ = 0;
    // From here a failure ends the sound at once: the device is closed, the
    // blocks are freed and the element goes back.
    try {
        services_.output.Pause(device_);
        blocks_.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            auto block = std::make_unique<Block>();
            block->data = std::make_unique_for_overwrite<std::byte[]>(blockSize_);
            block->header.data = block->data.get();
            Block& made = *blocks_.emplace_back(std::move(block));
            FillBlock(made);
            ++outstanding_;
            WriteBlock(made);
        }
    } catch (...) {
        Abandon();
        throw;
    }
    stopRequested_ = 0;
    services_.threading.ResetEvent(finished_);
    services_.output.Restart(device_);
}

void CWavePlayer::FillBlock(Block& block) {
    const std::size_t length = std::min<std::size_t>(remaining_.size(), blockSize_);
    block.header.bufferLength = std::uint32_t(length);
    block.header.bytesRecorded = std::uint32_t(length);
    block.header.flags = 0;
    std::memcpy(block.data.get(), remaining_.data(), length);
    remaining_ = remaining_.subspan(length);
}

void CWavePlayer::WriteBlock(Block& block) {
    const std::uint32_t prepared =
        services_.output.PrepareHeader(device_, &block.header, kWaveHeaderSize);
    if (prepared != kMmNoError) RaiseWaveError(services_.output, "waveOutPrepareHeader", prepared);
    block.prepared = true;
    const std::uint32_t written = services_.output.Write(device_, &block.header, kWaveHeaderSize);
    if (written != kMmNoError) RaiseWaveError(services_.output, "waveOutWrite", written);
}

void CWavePlayer::Stop() {
    if (!IsPlaying()) return;
    stopRequested_ = 1;
    services_.output.Reset(device_);
    Wait();
}

bool CWavePlayer::PumpsMessages() {
    // The loading thread serves messages as it waits. So does the thread
    // that owns the window wherever it is, as nothing else could deliver its
    // notices: blocking there would never end.
    const std::uint32_t thread = services_.threading.GetCurrentThreadId();
    return services_.application.OnLoadingThread() || thread == ownerThread_;
}

void CWavePlayer::Wait() {
    if (!PumpsMessages()) {
        services_.threading.WaitForSingleObject(finished_, platform::kInfinite);
        return;
    }
    auto& application = services_.application;
    while (IsPlaying()) {
        platform::WindowMessage message;
        bool pumpFailed = false;
        while (windowing_.PeekMessage(message, platform::kPeekNoRemove)) {
            const std::int32_t pumped = application.PumpMessage();
            if (pumped == 0) {
                // The host's own loop must still see the quit request.
                windowing_.PostQuitMessage(0);
                return;
            }
            if (pumped < 0) {
                pumpFailed = true;
                break;
            }
            if (!IsPlaying()) return;
        }
        if (!pumpFailed) {
            for (std::int32_t count = 0; application.OnIdle(count); ++count) {
            }
        }
        // Sleeps until a message comes or the sound ends, instead of
        // spinning: a long sound costs the waiting thread no processor time.
        if (IsPlaying()) {
            services_.threading.MsgWaitForEvent(finished_, platform::kInfinite,
                                                platform::kQueueAllInput);
        }
    }
}

void CWavePlayer::Enable(std::uint32_t flag) {
    if (flag == enabled_) return;
    enabled_ = flag;
    if (flag == 0 && IsPlaying()) Stop();
}

bool CWavePlayer::IsPlaying() {
    return services_.threading.WaitForSingleObject(finished_, 0) == platform::kWaitTimeout;
}

std::intptr_t CWavePlayer::WindowProc(std::uint32_t message, std::uintptr_t wParam,
                                      std::intptr_t lParam) {
    switch (message) {
    case platform::kWaveOutOpenMessage:
        return OnWomOpen(wParam, lParam);
    case platform::kWaveOutDoneMessage:
        return OnWomDone(wParam, lParam);
    case platform::kWaveOutCloseMessage:
        return OnWomClose(wParam, lParam);
    default:
        return CWndX::WindowProc(message, wParam, lParam);
    }
}

std::intptr_t CWavePlayer::OnWomOpen(std::uintptr_t, std::intptr_t) { return 0; }
std::intptr_t CWavePlayer::OnWomClose(std::uintptr_t, std::intptr_t) { return 0; }

CWavePlayer::Block* CWavePlayer::FindBlock(const WaveHeader* header) {
    for (auto& block : blocks_) {
        if (&block->header == header) return block.get();
    }
    return nullptr;
}

std::intptr_t CWavePlayer::OnWomDone(std::uintptr_t wParam, std::intptr_t lParam) {
    // A notice of a sound that was abandoned, or of another device, finds no
    // block of this sound and is dropped.
    const auto* header = reinterpret_cast<const WaveHeader*>(lParam);
    Block* block = FindBlock(header);
    if (block == nullptr || platform::WaveOutHandle(wParam) != device_) return 0;
    while ((HeaderFlags(block->header) & platform::kWaveHeaderDone) == 0) {
        services_.threading.Sleep(0);
    }
    try {
        RefillOrRetire(*block);
    } catch (...) {
        // Outside any export: the text becomes the last error, the block
        // retires and the sound ends; the blocks still out come back after
        // the reset and retire as in a stop.
        frame::StoreCurrentExceptionText();
        const bool first = stopRequested_ == 0;
        stopRequested_ = 1;
        if (first && outstanding_ > 1) services_.output.Reset(device_);
        if (Block* failed = FindBlock(header)) Retire(*failed);
    }
    return 0;
}

void CWavePlayer::RefillOrRetire(Block& block) {
    const std::uint32_t unprepared =
        services_.output.UnprepareHeader(device_, &block.header, kWaveHeaderSize);
    if (unprepared != kMmNoError) {
        RaiseWaveError(services_.output, "waveOutUnprepareHeader", unprepared);
    }
    block.prepared = false;
    if (stopRequested_ != 0 || remaining_.empty()) {
        Retire(block);
        return;
    }
    FillBlock(block);
    WriteBlock(block);
}

void CWavePlayer::Retire(Block& block) {
    if (block.prepared) {
        services_.output.UnprepareHeader(device_, &block.header, kWaveHeaderSize);
    }
    std::erase_if(blocks_, [&](const std::unique_ptr<Block>& b) { return b.get() == &block; });
    --outstanding_;
    if (outstanding_ > 0) return;
    EndSound();
}

void CWavePlayer::EndSound() noexcept {
    const platform::WaveOutHandle device = std::exchange(device_, platform::kNoWaveOut);
    const std::uint32_t closed = services_.output.Close(device);
    element_.GiveBack();
    format_ = {};
    remaining_ = {};
    services_.threading.SetEvent(finished_);
    if (closed != kMmNoError) {
        // Runs while a notice is handled, outside any export: the text
        // becomes the last error and the sound has ended all the same.
        try {
            RaiseWaveError(services_.output, "waveOutClose", closed);
        } catch (...) {
            frame::StoreCurrentExceptionText();
        }
    }
}

void CWavePlayer::Abandon() noexcept {
    if (device_ != platform::kNoWaveOut) {
        services_.output.Reset(device_);
        for (auto& block : blocks_) {
            if (block->prepared) {
                services_.output.UnprepareHeader(device_, &block->header, kWaveHeaderSize);
            }
        }
        services_.output.Close(std::exchange(device_, platform::kNoWaveOut));
    }
    blocks_.clear();
    outstanding_ = 0;
    element_.GiveBack();
    format_ = {};
    remaining_ = {};
    services_.threading.SetEvent(finished_);
}

}  // namespace doz::audio
