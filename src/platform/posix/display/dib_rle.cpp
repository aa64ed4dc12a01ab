#include "platform/posix/display/dib_rle.h"

#include <algorithm>

namespace doz::platform::posix {
namespace {

// The escape codes that follow a zero count.
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

// Reads the data a byte at a time, knowing how much is left.
class RleReader {
public:
    explicit RleReader(std::span<const std::byte> data) : data_(data) {}

    std::size_t Left() const { return data_.size() - at_; }
    std::uint8_t Next() { return std::to_integer<std::uint8_t>(data_[at_++]); }
    void Skip(std::size_t count) { at_ += std::min(count, Left()); }

private:
    std::span<const std::byte> data_;
    std::size_t at_ = 0;
};

// Where the next pixel goes: column x of stored row y (0 at the bottom).
// x never passes the width, so that no amount of deltas can overflow it.
class RleCanvas {
public:
    RleCanvas(std::int32_t width, std::int32_t height, std::span<std::uint8_t> indices)
        : width_(std::uint32_t(width)), height_(std::uint32_t(height)), indices_(indices) {}

    bool Inside() const { return y_ < height_; }

    // Writes `index` at the position and moves right; cut at the row's end.
    void Put(std::uint8_t index) {
        if (x_ < width_) indices_[RowStart() + x_++] = index;
    }
    // `count` pixels of the given index; for RLE4, `second` goes on every
    // other pixel.
    void Fill(std::uint32_t count, std::uint8_t first, std::uint8_t second) {
        const std::uint32_t drawn = std::min(count, width_ - x_);
        std::uint8_t* row = indices_.data() + RowStart();
        for (std::uint32_t i = 0; i < drawn; ++i) row[x_ + i] = i % 2 == 0 ? first : second;
        x_ += drawn;
    }
    void EndLine() {
        x_ = 0;
        ++y_;
    }
    void Move(std::uint32_t right, std::uint32_t up) {
        x_ = std::min(width_, x_ + right);
        y_ += up;  // both below 2^31 + 255: no overflow
    }

private:
    std::size_t RowStart() const { return std::size_t(height_ - 1 - y_) * width_; }

    std::uint32_t width_;
    std::uint32_t height_;
    std::span<std::uint8_t> indices_;
    std::uint32_t x_ = 0;
    std::uint32_t y_ = 0;
};

// Absolute pixels: `count` indices stored one a byte (RLE8) or two a byte,
// high nibble first (RLE4), padded to an even number of bytes. False when the
// data stops inside them.
bool PutAbsolute(RleReader& reader, RleCanvas& canvas, RleKind kind, std::uint32_t count) {
    const std::size_t bytes = kind == RleKind::kRle8 ? count : (count + 1) / 2;
    const std::size_t present = std::min(bytes, reader.Left());
    for (std::size_t i = 0; i < present; ++i) {
        const std::uint8_t value = reader.Next();
        if (kind == RleKind::kRle8) {
            canvas.Put(value);
        } else {
            canvas.Put(std::uint8_t(value >> 4));
            if (2 * i + 1 < count) canvas.Put(std::uint8_t(value & 0x0F));
        }
    }
    if (present < bytes) return false;
    if (bytes % 2 == 1) {
        if (reader.Left() == 0) return false;
        reader.Skip(1);
    }
    return true;
}

}  // namespace

void DecodeRle(std::span<const std::byte> data, RleKind kind, std::int32_t width, std::int32_t height,
               std::span<std::uint8_t> indices) {
    RleReader reader(data);
    RleCanvas canvas(width, height, indices);
    while (canvas.Inside() && reader.Left() >= 2) {
        const std::uint8_t count = reader.Next();
        const std::uint8_t value = reader.Next();
        if (count > 0) {
            if (kind == RleKind::kRle8) {
                canvas.Fill(count, value, value);
            } else {
                canvas.Fill(count, std::uint8_t(value >> 4), std::uint8_t(value & 0x0F));
            }
            continue;
        }
        switch (value) {
            case kEndOfLine:
                canvas.EndLine();
                break;
            case kEndOfBitmap:
                return;
            case kDelta: {
                if (reader.Left() < 2) return;
                const std::uint8_t right = reader.Next();
                const std::uint8_t up = reader.Next();
                canvas.Move(right, up);
                break;
            }
            default:
                if (!PutAbsolute(reader, canvas, kind, value)) return;
                break;
        }
    }
}

}  // namespace doz::platform::posix
