#include "archive_writer/archive_packer.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <ostream>
#include <set>
#include <utility>

#include "archive/descramble.h"

namespace doz::archive {
namespace {

// Offsets and sizes stay below 2^31: the reader measures distances between
// offsets as signed 32-bit numbers.
constexpr std::uint64_t kOffsetLimit = std::uint64_t{1} << 31;

std::uint64_t RoundUp(std::uint64_t value, std::uint64_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

std::uint64_t StoredLength(std::uint32_t size) { return RoundUp(size, 4); }

std::uint64_t SplitMix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::string Describe(const PackInput& input) {
    std::string text = "type ";
    if (input.type >= 0x21 && input.type < 0x7F) {
        text += char(input.type);
    } else {
        text += std::to_string(input.type);
    }
    return text + " name \"" + input.name + "\"";
}

void CheckInput(const PackInput& input) {
    if (input.type == 0) {
        throw PackError(Describe(input) + ": a type of 0 cannot be looked up in an archive");
    }
    if (input.name.empty()) throw PackError(Describe(input) + ": the name is empty");
    if (input.name.size() > kNameFieldSize) {
        throw PackError(Describe(input) + ": the name has " + std::to_string(input.name.size()) +
                        " bytes; an archive stores at most 15");
    }
    if (input.name.find('\0') != std::string::npos) {
        throw PackError(Describe(input) + ": the name holds a NUL byte");
    }
}

void CheckInputs(std::span<const PackInput> inputs, const PackOptions& options) {
    if (inputs.empty()) throw PackError("nothing to pack: no elements");
    if (options.copies < 1 || options.copies > kMaxCopies) {
        throw PackError("the number of copies must be 1 to " + std::to_string(kMaxCopies));
    }
    std::set<std::pair<std::uint8_t, std::string>> keys;
    for (const PackInput& input : inputs) {
        CheckInput(input);
        if (!keys.emplace(input.type, input.name).second) {
            throw PackError(Describe(input) + ": the element is given twice");
        }
    }
}

void WriteBytes(std::ostream& out, const std::byte* bytes, std::uint64_t length) {
    out.write(reinterpret_cast<const char*>(bytes), std::streamsize(length));
    if (!out) throw PackError("cannot write the archive");
}

void WriteZeros(std::ostream& out, std::uint64_t length) {
    static constexpr std::array<std::byte, 4096> kZeros{};
    while (length > 0) {
        const std::uint64_t chunk = std::min<std::uint64_t>(length, kZeros.size());
        WriteBytes(out, kZeros.data(), chunk);
        length -= chunk;
    }
}

// The stored form of one copy: the plain bytes, or the scrambled words.
std::vector<std::byte> StoredForm(std::vector<std::byte> plain, const ElementCopy& copy) {
    if (!copy.Scrambled()) return plain;
    plain.resize(std::size_t(copy.WordCount()) * 4);
    std::vector<std::byte> stored(plain.size());
    Scramble(plain.data(), stored.data(), copy.WordCount(), copy.seedA, copy.seedB);
    return stored;
}

}  // namespace

void DeriveSeeds(std::uint64_t seed, std::size_t entryNumber, std::uint32_t& seedA,
                 std::uint32_t& seedB) {
    const std::uint64_t mixed = SplitMix64(SplitMix64(seed) ^ SplitMix64(~std::uint64_t(entryNumber)));
    seedA = std::uint32_t(mixed);
    seedB = std::uint32_t(mixed >> 32);
    if (seedA == 0 && seedB == 0) seedA = 1;
}

PackLayout LayOutArchive(std::span<const PackInput> inputs, const PackOptions& options) {
    CheckInputs(inputs, options);

    // Copy r of input i at offsets[r][i]: round by round through the file.
    std::vector<std::vector<std::uint32_t>> offsets(options.copies,
                                                    std::vector<std::uint32_t>(inputs.size()));
    std::uint64_t end = kHeaderSize;
    for (unsigned round = 0; round < options.copies; ++round) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            end = RoundUp(end, 4);
            const std::uint64_t stored = StoredLength(inputs[i].size);
            if (end + stored >= kOffsetLimit) {
                throw PackError("the archive would pass 2 GiB, beyond what its offsets can address");
            }
            offsets[round][i] = std::uint32_t(end);
            end += stored;
        }
    }

    PackLayout layout;
    const std::uint64_t tableOffset = RoundUp(std::max<std::uint64_t>(end, 1), kViewAlignment);
    const std::uint64_t entryCount = std::uint64_t(inputs.size()) * options.copies;
    layout.fileSize = tableOffset + entryCount * kEntrySize;
    if (tableOffset >= kOffsetLimit || layout.fileSize > 0xFFFFFFFFull) {
        throw PackError("the archive would pass 2 GiB, beyond what its offsets can address");
    }
    layout.tableOffset = std::uint32_t(tableOffset);

    layout.entries.reserve(std::size_t(entryCount));
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        for (unsigned round = 0; round < options.copies; ++round) {
            PackedEntry entry;
            entry.input = i;
            entry.copy.offset = offsets[round][i];
            entry.copy.size = inputs[i].size;
            if (options.scramble) {
                DeriveSeeds(options.seed, layout.entries.size(), entry.copy.seedA, entry.copy.seedB);
            }
            layout.entries.push_back(entry);
        }
    }
    return layout;
}

void WriteArchive(std::ostream& out, std::span<const PackInput> inputs, const PackLayout& layout,
                  const ElementLoader& load, const PackProgress& progress) {
    std::array<std::byte, kHeaderSize> header{};
    SerializeHeader(ArchiveHeader{kArchiveMagic, std::uint32_t(layout.entries.size()),
                                  layout.tableOffset},
                    header.data());
    WriteBytes(out, header.data(), header.size());
    std::uint64_t position = header.size();

    std::vector<std::size_t> byOffset(layout.entries.size());
    std::iota(byOffset.begin(), byOffset.end(), std::size_t{0});
    std::stable_sort(byOffset.begin(), byOffset.end(), [&](std::size_t a, std::size_t b) {
        return layout.entries[a].copy.offset < layout.entries[b].copy.offset;
    });

    std::size_t written = 0;
    for (std::size_t number : byOffset) {
        const PackedEntry& entry = layout.entries[number];
        const PackInput& input = inputs[entry.input];
        if (entry.copy.offset < position) throw PackError("copies overlap in the layout");
        WriteZeros(out, entry.copy.offset - position);
        std::vector<std::byte> plain = load(entry.input);
        if (plain.size() != input.size) {
            throw PackError(Describe(input) + ": expected " + std::to_string(input.size) +
                            " bytes, got " + std::to_string(plain.size()) +
                            " (did the file change while packing?)");
        }
        const std::vector<std::byte> stored = StoredForm(std::move(plain), entry.copy);
        WriteBytes(out, stored.data(), stored.size());
        // A plain copy whose size is not a multiple of 4 still reaches a whole word.
        WriteZeros(out, StoredLength(input.size) - stored.size());
        position = entry.copy.offset + StoredLength(input.size);
        if (progress) progress(++written, layout.entries.size());
    }

    if (layout.tableOffset < position) throw PackError("the table overlaps the copies");
    WriteZeros(out, layout.tableOffset - position);
    std::array<std::byte, kEntrySize> record{};
    for (const PackedEntry& entry : layout.entries) {
        const PackInput& input = inputs[entry.input];
        SerializeEntry(input.type, input.name, entry.copy, record.data());
        WriteBytes(out, record.data(), record.size());
    }
    out.flush();
    if (!out) throw PackError("cannot write the archive");
}

}  // namespace doz::archive
