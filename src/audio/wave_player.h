// CWavePlayer: plays one sound element (a RIFF WAVE file) at a time through
// wave output, in blocks of blockSize bytes with at most blockLimit of them
// queued. The device reports returned blocks as messages to the player's
// hidden window, so a sound advances while the thread that made the player
// dispatches its messages.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "archive/element_source.h"
#include "audio/audio_services.h"
#include "audio/element_hold.h"
#include "platform/threading.h"
#include "platform/wave_output.h"
#include "wnd/wnd_x.h"

namespace doz::audio {

class CWavePlayer : public wnd::CWndX {
public:
    // Raises when blockSize is 0 (no block could hold a byte) or the event
    // cannot be made.
    CWavePlayer(archive::ElementSource& source, std::uint32_t blockSize, std::uint32_t blockLimit,
                const WaveServices& services);
    // Ends a sound still playing without waiting for notices, destroys the
    // window and closes the event; raises nothing.
    ~CWavePlayer() override;

    // Makes the hidden notification window. Returns false, as the player's
    // window is made for its side effect; Handle() tells whether it exists.
    bool Create() override;

    // Stop, then StartPlayback.
    virtual void Play(const char* name);
    // Starts the sound `name`; nothing while switched off.
    virtual void StartPlayback(const char* name);
    // Ends the current sound and waits until it has ended.
    virtual void Stop();
    // Returns when no sound plays (or, on a thread that serves the player's
    // messages, when the quit message came).
    void Wait();
    void Enable(std::uint32_t flag);
    bool IsPlaying();
    std::uint32_t IsEnabled() const { return enabled_; }

    std::uint32_t BlockSize() const { return blockSize_; }
    std::uint32_t BlockLimit() const { return blockLimit_; }

protected:
    virtual std::intptr_t OnWomOpen(std::uintptr_t wParam, std::intptr_t lParam);
    virtual std::intptr_t OnWomDone(std::uintptr_t wParam, std::intptr_t lParam);
    virtual std::intptr_t OnWomClose(std::uintptr_t wParam, std::intptr_t lParam);

    std::intptr_t WindowProc(std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) override;
    // The player is owned by its handle, not by its window.
    void PostNcDestroy() override {}

private:
    struct Block {
        platform::WaveHeader header;
        std::unique_ptr<std::byte[]> data;
        bool prepared = false;
    };

    Block* FindBlock(const platform::WaveHeader* header);
    void FillBlock(Block& block);
    // Prepares and writes one filled block.
    void WriteBlock(Block& block);
    // Refills a returned block or retires it; raises on a failed platform call.
    void RefillOrRetire(Block& block);
    void Retire(Block& block);
    // The last block retired: closes the device, gives the element back and
    // signals the end. A failed close is stored as the last-error text.
    void EndSound() noexcept;
    // Ends a sound at once, without waiting for the device's notices: used
    // after a failed start and when the player goes while a sound is still
    // out. Results are ignored; notices that still come find no block.
    void Abandon() noexcept;
    // Whether the calling thread serves the player's messages while it waits.
    bool PumpsMessages();

    archive::ElementSource& source_;
    const std::uint32_t blockSize_;
    const std::uint32_t blockLimit_;
    WaveServices services_;
    std::uint32_t enabled_ = 1;
    platform::EventHandle finished_ = platform::kNoEvent;
    std::uint32_t stopRequested_ = 0;
    std::uint32_t outstanding_ = 0;
    ElementHold element_;
    std::span<const std::byte> format_;
    std::span<const std::byte> remaining_;  // dataCursor and remainingBytes
    platform::WaveOutHandle device_ = platform::kNoWaveOut;
    std::vector<std::unique_ptr<Block>> blocks_;  // made for the current sound, not yet retired
    std::uint32_t ownerThread_ = 0;  // the thread that made the window
};

}  // namespace doz::audio
