// Writing archives to temporary files and opening them over a recording backend.
#pragma once

#include <memory>
#include <string>

#include "archive_writer/archive_image.h"
#include "archive/packed_archive.h"
#include "platform/owned.h"
#include "support/recording/recording_platform.h"
#include "support/temp_dir.h"

namespace doz::test {

// A recording backend over the build's own, with the system check passed and
// the media lock refused unless a test says otherwise.
struct RecordedPlatform {
    platform::RecordingPlatform platform{platform::DefaultServices()};
    RecordedPlatform() {
        platform.system.systemQualifies = true;
        platform.system.lockGranted = false;
    }
};

inline std::string WriteArchive(const TempDir& dir, const archive::ArchiveLayout& layout,
                                const std::string& name = "test.arc") {
    return dir.Write(name, archive::BuildArchiveImage(layout));
}

inline std::unique_ptr<archive::PackedArchive> OpenArchive(platform::Services platform,
                                                           const std::string& path,
                                                           char driveLetter = 0) {
    platform::OwnedHandle file(platform.files, platform.files.OpenForReading(path));
    return std::make_unique<archive::PackedArchive>(platform.files, platform.system, std::move(file),
                                                    driveLetter);
}

inline std::string BlockText(const std::byte* block, std::uint32_t size) {
    return std::string(reinterpret_cast<const char*>(block), size);
}

}  // namespace doz::test
