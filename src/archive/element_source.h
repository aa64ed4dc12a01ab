// The abstract source of named elements behind a Vuv2 handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace doz::archive {

// Type characters of the element kinds.
inline constexpr std::uint8_t kScenarioType = 's';
inline constexpr std::uint8_t kBitmapType = 'b';
inline constexpr std::uint8_t kWaveType = 'w';
inline constexpr std::uint8_t kMidiType = 'm';
inline constexpr std::uint8_t kSysExType = 'x';

class ElementSource {
public:
    ElementSource() = default;
    ElementSource(const ElementSource&) = delete;
    ElementSource& operator=(const ElementSource&) = delete;
    // Releases the source's own files and tables; blocks still handed out stay
    // readable until the process ends.
    virtual ~ElementSource() = default;

    // A new read-only block with the bytes of element (type, name); raises
    // through ThrowError when the element is missing or cannot be read.
    virtual const std::byte* GetElement(std::uint8_t type, const char* name) = 0;
    // Gives back a block this source handed out; other addresses are ignored.
    virtual void FreeElement(const void* block) = 0;
    // Exact size of a block this source handed out and that is still out; 0 otherwise.
    virtual std::uint32_t GetSize(const void* block) = 0;
};

// A block handed out by a source, given back to it when the holder goes.
class HeldBlock {
public:
    // Takes over `block`, which `source` has just handed out.
    HeldBlock(ElementSource& source, const std::byte* block) : source_(source), block_(block) {}
    HeldBlock(const HeldBlock&) = delete;
    HeldBlock& operator=(const HeldBlock&) = delete;
    ~HeldBlock() { source_.FreeElement(block_); }

    const std::byte* Get() const { return block_; }
    std::uint32_t Size() const { return source_.GetSize(block_); }
    std::span<const std::byte> Bytes() const { return {block_, Size()}; }

private:
    ElementSource& source_;
    const std::byte* block_;
};

}  // namespace doz::archive
