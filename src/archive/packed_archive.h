// The element source over a packed archive file.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "archive/archive_index.h"
#include "archive/element_source.h"
#include "frame/mutex.h"
#include "platform/owned.h"
#include "platform/system.h"

namespace doz::archive {

class PackedArchive final : public ElementSource {
public:
    // Takes over `file` (open for reading through `files`; its position may
    // be anywhere) and indexes the archive; `driveLetter` is the drive whose
    // medium is locked through `system` while the archive is open (0 for
    // none). Raises through ThrowError. A failed open releases everything it
    // took: the lock, the mapping, the file.
    PackedArchive(platform::Files& files, platform::System& system, platform::OwnedHandle file,
                  char driveLetter);
    // Unlocks the medium when it was locked, then closes the mapping and the
    // file. Blocks still handed out stay readable until the process ends.
    ~PackedArchive() override;

    const std::byte* GetElement(std::uint8_t type, const char* name) override;
    void FreeElement(const void* block) override;
    std::uint32_t GetSize(const void* block) override;

    // For inspection (tools and tests).
    const ArchiveIndex& Index() const { return index_; }
    std::int32_t CurrentPosition() const;
    bool MediaLocked() const { return mediaLock_.locked; }
    std::uint32_t EntryCount() const { return entryCount_; }
    // Reads one particular copy (as GetElement would after choosing it); the
    // block is given back with FreeElement. Does not move the current position.
    const std::byte* ReadCopy(const ElementCopy& copy, const char* name);

private:
    // A block handed out: either a buffer of the archive's own (scrambled
    // copies) or a view of the file that contains the element (plain copies).
    struct IssuedElement {
        std::uint32_t size = 0;
        std::unique_ptr<std::byte[]> buffer;
        platform::OwnedView view;
    };
    // Unlocks at destruction (also when the open fails after locking).
    struct MediaLock {
        platform::System* system = nullptr;
        char driveLetter = 0;
        bool locked = false;
        ~MediaLock();
    };

    // A copy mapped (and descrambled), not yet handed out.
    struct MappedCopy {
        const std::byte* block = nullptr;
        IssuedElement issued;
    };

    // The copy nearest the current position (the caller holds mutex_).
    const ElementCopy& ChooseCopy(std::span<const ElementCopy> copies) const;
    // Maps (and descrambles) one copy; raises through ThrowError.
    MappedCopy MapCopy(const ElementCopy& copy, const char* name);
    // Records the block as handed out and returns it (the caller holds mutex_).
    const std::byte* HandOut(MappedCopy mapped);

    platform::Files& files_;
    platform::OwnedHandle file_;
    platform::OwnedHandle mapping_;
    MediaLock mediaLock_;
    std::uint32_t entryCount_ = 0;
    std::uint32_t fileSize_ = 0;  // the low 32 bits of the file's size at open
    ArchiveIndex index_;

    // Guards currentPosition_ and issued_: FreeElement also comes from the
    // MIDI completion thread.
    mutable frame::Mutex mutex_;
    std::int32_t currentPosition_ = 0;
    std::unordered_map<const void*, IssuedElement> issued_;
};

}  // namespace doz::archive
