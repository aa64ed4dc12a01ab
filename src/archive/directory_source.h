// The element source over loose files laid out as a startup file describes.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "archive/element_source.h"
#include "archive/startup_file.h"
#include "frame/mutex.h"
#include "platform/files.h"
#include "platform/system.h"

namespace doz::archive {

class DirectorySource final : public ElementSource {
public:
    // Reads the startup file at `startupFilePath` through `system`, then
    // reads elements through `files`; raises through ThrowError.
    DirectorySource(platform::Files& files, platform::System& system,
                    const std::string& startupFilePath);
    // Elements still handed out stay mapped, with their files open, until the
    // process ends.
    ~DirectorySource() override = default;

    const std::byte* GetElement(std::uint8_t type, const char* name) override;
    void FreeElement(const void* block) override;
    std::uint32_t GetSize(const void* block) override;

    // The file path of element (type, name): directory, "\" unless the
    // directory's last byte is one, name, ".", extension.
    std::string ElementPath(std::uint8_t type, const std::string& name) const;
    const StartupFile& Layout() const { return layout_; }

private:
    struct IssuedFile {
        platform::Handle fileHandle{};
        platform::Handle mappingHandle{};
        std::uint32_t size = 0;
    };

    platform::Files& files_;
    StartupFile layout_;
    frame::Mutex mutex_;  // guards issued_ against FreeElement from the MIDI completion thread
    std::unordered_map<const void*, IssuedFile> issued_;
};

}  // namespace doz::archive
