#include "support/midi_stream_buffers.h"

#include <stdexcept>

namespace doz::test {
namespace {

std::uint32_t WordAt(std::span<const std::byte> bytes, std::size_t offset) {
    if (offset + 4 > bytes.size()) throw std::runtime_error("MDS test file cut short");
    return std::uint32_t(bytes[offset]) | std::uint32_t(bytes[offset + 1]) << 8 |
           std::uint32_t(bytes[offset + 2]) << 16 | std::uint32_t(bytes[offset + 3]) << 24;
}

}  // namespace

StreamBufferBuilder& StreamBufferBuilder::Word(std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(std::byte(word >> shift));
    return *this;
}

StreamBufferBuilder& StreamBufferBuilder::Event(std::uint32_t delta, std::uint32_t word) {
    return Word(delta).Word(0).Word(word);
}

StreamBufferBuilder& StreamBufferBuilder::Short(std::uint32_t delta, std::uint8_t status,
                                                std::uint8_t data1, std::uint8_t data2,
                                                bool callback) {
    return Event(delta, (callback ? 0x40000000u : 0u) | std::uint32_t(data2) << 16 |
                            std::uint32_t(data1) << 8 | status);
}

StreamBufferBuilder& StreamBufferBuilder::Tempo(std::uint32_t delta, std::uint32_t tempo) {
    return Event(delta, 0x01000000u | tempo);
}

StreamBufferBuilder& StreamBufferBuilder::Nop(std::uint32_t delta, bool callback) {
    return Event(delta, 0x02000000u | (callback ? 0x40000000u : 0u));
}

StreamBufferBuilder& StreamBufferBuilder::Long(std::uint32_t delta, std::uint8_t type,
                                               std::initializer_list<std::uint8_t> bytes,
                                               bool callback) {
    Event(delta, std::uint32_t(type | (callback ? 0x40 : 0)) << 24 | std::uint32_t(bytes.size()));
    for (const std::uint8_t byte : bytes) bytes_.push_back(std::byte(byte));
    while (bytes_.size() % 4 != 0) bytes_.push_back(std::byte{0});
    return *this;
}

MdsRecords SplitMds(std::span<const std::byte> file) {
    MdsRecords mds;
    const std::uint32_t formatLength = WordAt(file, 16);
    mds.timeFormat = WordAt(file, 20);
    mds.bufferSize = WordAt(file, 24);
    std::size_t offset = 20 + std::size_t(formatLength) + 8;
    const std::uint32_t count = WordAt(file, offset);
    offset += 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t size = WordAt(file, offset + 4);
        offset += 8;
        if (size > file.size() - offset) throw std::runtime_error("MDS test record cut short");
        mds.records.emplace_back(file.begin() + std::ptrdiff_t(offset),
                                 file.begin() + std::ptrdiff_t(offset + size));
        offset += size;
    }
    return mds;
}

OwnedHeader::OwnedHeader(std::vector<std::byte> bytes, std::size_t bufferLength)
    : data(std::move(bytes)) {
    const std::size_t recorded = data.size();
    if (bufferLength > data.size()) data.resize(bufferLength);
    if (data.empty()) data.resize(4);
    header.data = data.data();
    header.bufferLength = std::uint32_t(data.size());
    header.bytesRecorded = std::uint32_t(recorded);
}

std::vector<std::unique_ptr<OwnedHeader>> MakeHeaders(const std::vector<std::vector<std::byte>>& buffers) {
    std::vector<std::unique_ptr<OwnedHeader>> headers;
    for (const auto& buffer : buffers) headers.push_back(std::make_unique<OwnedHeader>(buffer));
    return headers;
}

}  // namespace doz::test
