// --loops for music: the element's stream buffers N times over, as one
// element. Playing it once queues the same buffers, in the same order and
// with the same timing, as the MIDI player's own looping does pass after
// pass (the tempo of one pass carries into the next); the stream ends where
// the Nth pass ends, at its end-of-track time, with no gap between passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/element_source.h"

namespace vuv2 {

// The most passes --loops takes, and the largest element they may make.
inline constexpr std::uint32_t kMaxLoops = 1000;
inline constexpr std::uint64_t kMaxLoopedMusicBytes = std::uint64_t{256} << 20;

// The MDS element `element` (checked as the player checks it; `label` names
// it in messages) with its records repeated `passes` times: the record
// count, the chunk lengths and every record's start tick follow.
// ToolError when the result would pass kMaxLoopedMusicBytes or the ticks an
// MDS record can name.
std::vector<std::byte> LoopMusicElement(std::span<const std::byte> element, std::uint32_t passes,
                                        const std::string& label);

// A source that hands out `element` for every music element asked for and
// passes every other request to `inner`.
class SubstitutedMusicSource final : public doz::archive::ElementSource {
public:
    SubstitutedMusicSource(doz::archive::ElementSource& inner, std::vector<std::byte> element)
        : inner_(inner), element_(std::move(element)) {}

    const std::byte* GetElement(std::uint8_t type, const char* name) override;
    void FreeElement(const void* block) override;
    std::uint32_t GetSize(const void* block) override;

private:
    doz::archive::ElementSource& inner_;
    const std::vector<std::byte> element_;
};

}  // namespace vuv2
