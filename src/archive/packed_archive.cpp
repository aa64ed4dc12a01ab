#include "archive/packed_archive.h"

#include <algorithm>
#include <limits>

#include "archive/descramble.h"
#include "archive/media_lock.h"
#include "archive/orphaned_block.h"
#include "frame/cp932.h"
#include "frame/error.h"

namespace doz::archive {
namespace {

// Windows' ERROR_ARITHMETIC_OVERFLOW: a table or view whose length does not
// fit in 32 bits.
constexpr std::int32_t kArithmeticOverflow = 534;

constexpr std::uint64_t RoundUpTo4(std::uint64_t n) { return (n + 3) & ~std::uint64_t{3}; }

}  // namespace

PackedArchive::MediaLock::~MediaLock() {
    if (!locked) return;
    try {
        LockRemovableMedia(*system, driveLetter, false);  // the result is of no use here
    } catch (...) {
        // A failed system check at unlock changes nothing for the caller.
    }
}

PackedArchive::PackedArchive(platform::Files& files, platform::System& system,
                             platform::OwnedHandle file, char driveLetter)
    : files_(files), file_(std::move(file)) {
    mediaLock_.system = &system;
    mediaLock_.driveLetter = driveLetter;
    mediaLock_.locked = LockRemovableMedia(system, driveLetter, true);

    std::byte headerBytes[kHeaderSize];
    std::uint32_t bytesRead = 0;
    const bool seeked = files_.Seek(file_.Get(), 0, platform::SeekOrigin::kBegin);
    if (!seeked || !files_.Read(file_.Get(), headerBytes, kHeaderSize, bytesRead)) {
        DOZ_RAISE("vuv2: ヘッダが読み込めません (%d)", int(files_.LastError()));
    }
    if (bytesRead < kHeaderSize) {
        // A short read is no system failure; report it as the end of the file.
        DOZ_RAISE("vuv2: ヘッダが読み込めません (%d)", int(platform::error::kHandleEof));
    }
    const ArchiveHeader header = ParseHeader(headerBytes);
    entryCount_ = header.entryCount;
    // The views of copies near the end of the file are cut at its end.
    fileSize_ = files_.FileSize(file_.Get());

    mapping_ = platform::OwnedHandle(files_, files_.CreateReadOnlyMapping(file_.Get()));
    if (!mapping_.Valid()) {
        DOZ_RAISE("vuv2: ファイルマッピングが作成できません (%d)", int(files_.LastError()));
    }

    // An empty table needs no view (a view of length 0 would reach to the end
    // of the file). Its offset is still checked as such a view would check
    // it: a multiple of the view alignment, and not past the end of the file.
    // The 64 KiB that end at the offset exist exactly when the file reaches
    // it, so a view of them tells that without mapping the rest of the file.
    if (entryCount_ == 0) {
        if (header.tableOffset % kViewAlignment != 0) {
            DOZ_RAISE("vuv2: テーブルがマップできません (%d)", int(platform::error::kMappedAlignment));
        }
        if (header.tableOffset == 0) return;
        const platform::OwnedView lastBlock(
            files_, files_.MapReadOnlyView(mapping_.Get(), header.tableOffset - kViewAlignment,
                                           kViewAlignment));
        if (lastBlock.Get() == nullptr) {
            DOZ_RAISE("vuv2: テーブルがマップできません (%d)", int(files_.LastError()));
        }
        return;
    }
    const std::uint64_t tableLength = std::uint64_t(entryCount_) * kEntrySize;
    if (tableLength > std::numeric_limits<std::uint32_t>::max()) {
        DOZ_RAISE("vuv2: テーブルがマップできません (%d)", int(kArithmeticOverflow));
    }
    const platform::OwnedView table(
        files_,
        files_.MapReadOnlyView(mapping_.Get(), header.tableOffset, std::uint32_t(tableLength)));
    if (table.Get() == nullptr) {
        DOZ_RAISE("vuv2: テーブルがマップできません (%d)", int(files_.LastError()));
    }
    index_ = ArchiveIndex(table.Get(), entryCount_);
}

PackedArchive::~PackedArchive() {
    // Blocks still handed out stay readable until the process ends: their
    // views stay mapped and their buffers allocated.
    for (auto& [block, issued] : issued_) {
        KeepForProcessLifetime(issued.buffer.release());
        static_cast<void>(issued.view.Release());
    }
}

const ElementCopy& PackedArchive::ChooseCopy(std::span<const ElementCopy> copies) const {
    const auto distance = [this](const ElementCopy& copy) {
        const auto difference = std::int32_t(copy.offset - std::uint32_t(currentPosition_));
        return difference < 0 ? 0u - std::uint32_t(difference) : std::uint32_t(difference);
    };
    const ElementCopy* choice = &copies.front();
    std::uint32_t best = distance(*choice);
    for (const ElementCopy& copy : copies.subspan(1)) {
        const std::uint32_t d = distance(copy);
        if (d > best) break;  // copies are expected in ascending offset order
        if (d < best) {
            choice = &copy;
            best = d;
        }
    }
    return *choice;
}

PackedArchive::MappedCopy PackedArchive::MapCopy(const ElementCopy& copy, const char* name) {
    const std::uint32_t viewStart = copy.offset & ~(kViewAlignment - 1);
    const std::uint32_t delta = copy.offset - viewStart;
    // A scrambled copy is read as whole words from its start: the view covers
    // its last word even when the copy does not start on a multiple of 4. The
    // rounding past the copy's end stops at the end of the file, which need
    // not be a multiple of 4 (the low 32 bits of a larger file's size only
    // make the view shorter, never shorter than the copy).
    const std::uint64_t copyEnd = std::uint64_t(delta) + copy.size;
    const std::uint64_t wordsEnd = copy.Scrambled()
                                       ? std::uint64_t(delta) + 4 * std::uint64_t(copy.WordCount())
                                       : RoundUpTo4(copyEnd);
    const std::uint64_t fileEnd = fileSize_ > viewStart ? fileSize_ - viewStart : 0;
    const std::uint64_t viewLength = std::max(copyEnd, std::min(wordsEnd, fileEnd));
    if (viewLength > std::numeric_limits<std::uint32_t>::max()) {
        DOZ_RAISE("%s: マップできません (%d)", name, int(kArithmeticOverflow));
    }
    platform::OwnedView view(
        files_, files_.MapReadOnlyView(mapping_.Get(), viewStart, std::uint32_t(viewLength)));
    if (view.Get() == nullptr) {
        DOZ_RAISE("%s: マップできません (%d)", name, int(files_.LastError()));
    }

    MappedCopy mapped;
    IssuedElement& issued = mapped.issued;
    issued.size = copy.size;
    mapped.block = view.Get() + delta;
    if (copy.Scrambled()) {
        const std::size_t bufferSize = std::size_t(copy.WordCount()) * 4;
        issued.buffer = std::make_unique_for_overwrite<std::byte[]>(bufferSize);
        if (viewLength - delta >= bufferSize) {
            Descramble(mapped.block, issued.buffer.get(), copy.WordCount(), copy.seedA, copy.seedB);
        } else {
            // The last word is cut by the end of the file: it is taken as if
            // padded with zeros, which leaves the copy's own bytes as they are.
            std::copy_n(mapped.block, copy.size, issued.buffer.get());
            std::fill(issued.buffer.get() + copy.size, issued.buffer.get() + bufferSize, std::byte{0});
            Descramble(issued.buffer.get(), issued.buffer.get(), copy.WordCount(), copy.seedA,
                       copy.seedB);
        }
        mapped.block = issued.buffer.get();
        view.Reset();  // the view is of no further use
    } else {
        issued.view = std::move(view);
    }
    return mapped;
}

const std::byte* PackedArchive::HandOut(MappedCopy mapped) {
    issued_.insert_or_assign(mapped.block, std::move(mapped.issued));
    return mapped.block;
}

const std::byte* PackedArchive::GetElement(std::uint8_t type, const char* name) {
    const std::span<const ElementCopy> copies = index_.Find(ElementKey::FromRequest(type, name));
    if (copies.empty()) {
        // A control character (which for 0 would also end the text) is shown
        // as a number.
        if (type < 0x20 || type == 0x7F) {
            DOZ_RAISE("%s: type=%d(0x%02X): アーカイブにありません", name, int(type), unsigned(type));
        }
        DOZ_RAISE("%s: type=%d(%c): アーカイブにありません", name, int(type), int(type));
    }
    ElementCopy chosen;
    {
        std::lock_guard lock(mutex_);
        chosen = ChooseCopy(copies);
    }
    MappedCopy mapped = MapCopy(chosen, name);
    std::lock_guard lock(mutex_);
    // A plain read leaves the position at the middle of the copy, a
    // scrambled one at its end.
    const std::uint32_t advance = chosen.Scrambled() ? chosen.size : chosen.size / 2;
    currentPosition_ = std::int32_t(chosen.offset + advance);
    return HandOut(std::move(mapped));
}

const std::byte* PackedArchive::ReadCopy(const ElementCopy& copy, const char* name) {
    MappedCopy mapped = MapCopy(copy, name);
    std::lock_guard lock(mutex_);
    return HandOut(std::move(mapped));
}

void PackedArchive::FreeElement(const void* block) {
    std::unique_lock lock(mutex_);
    auto node = issued_.extract(block);
    lock.unlock();
    // The node's buffer or view is released here, outside the lock.
}

std::uint32_t PackedArchive::GetSize(const void* block) {
    std::lock_guard lock(mutex_);
    const auto it = issued_.find(block);
    return it == issued_.end() ? 0 : it->second.size;
}

std::int32_t PackedArchive::CurrentPosition() const {
    std::lock_guard lock(mutex_);
    return currentPosition_;
}

}  // namespace doz::archive
