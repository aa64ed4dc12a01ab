// Writing packed archives: where every copy of every element goes, and the
// streaming writer that produces the file. The library itself only reads
// archives; the vuv2 tool packs them with this.
//
// Layout: the 12-byte header, then the copies in rounds (round r holds copy
// r of every element, in input order, each copy starting at a multiple of 4),
// then zero fill up to the next multiple of 65,536, where the table starts.
// The table lists the copies element by element, the copies of each element
// in ascending offset order, which is what the reader's choice of the nearest
// copy relies on. Same inputs and options give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/archive_format.h"

namespace doz::archive {

// A packing failure; the text is plain ASCII apart from element names.
class PackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One element to pack. Its bytes are asked for only when the writer reaches
// one of its copies.
struct PackInput {
    std::uint8_t type = 0;
    std::string name;  // 1 to 15 bytes, no NUL
    std::uint32_t size = 0;
};

struct PackOptions {
    unsigned copies = 1;       // copies of every element, 1 to kMaxCopies
    bool scramble = false;     // store every copy scrambled
    std::uint64_t seed = 1;    // the seeds of the scrambled copies derive from it
};

inline constexpr unsigned kMaxCopies = 64;

// One table entry: which input, and where and how its copy is stored.
struct PackedEntry {
    std::size_t input = 0;
    ElementCopy copy;
};

struct PackLayout {
    std::vector<PackedEntry> entries;  // table order
    std::uint32_t tableOffset = 0;
    std::uint64_t fileSize = 0;        // the table's end
};

// Computes where every copy goes and its seeds. Raises PackError for an
// empty input list, a type of 0, an empty name, a name longer than 15 bytes
// or holding a NUL, two inputs with the same key, a copy count out of range,
// or an archive that would outgrow the format's 2^31 offsets.
PackLayout LayOutArchive(std::span<const PackInput> inputs, const PackOptions& options);

// The seeds of table entry `entryNumber` for `seed`: never both zero.
void DeriveSeeds(std::uint64_t seed, std::size_t entryNumber, std::uint32_t& seedA,
                 std::uint32_t& seedB);

// Supplies the bytes of input `index` (exactly its `size` bytes).
using ElementLoader = std::function<std::vector<std::byte>(std::size_t index)>;
// Told after each copy written: copies written so far, copies in all.
using PackProgress = std::function<void(std::size_t written, std::size_t total)>;

// Streams the archive to `out`: header, copies in offset order, table.
// Raises PackError when a loaded element has another size than its input
// says or when `out` fails. Holds at most one element's bytes at a time.
void WriteArchive(std::ostream& out, std::span<const PackInput> inputs, const PackLayout& layout,
                  const ElementLoader& load, const PackProgress& progress = {});

}  // namespace doz::archive
