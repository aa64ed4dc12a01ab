#include "archive/directory_source.h"

#include "frame/cp932.h"
#include "frame/error.h"
#include "platform/owned.h"

namespace doz::archive {

DirectorySource::DirectorySource(platform::Files& files, platform::System& system,
                                 const std::string& startupFilePath)
    : files_(files), layout_(ReadStartupFile(system, startupFilePath)) {}

std::string DirectorySource::ElementPath(std::uint8_t type, const std::string& name) const {
    const auto directory = layout_.directories.find(type);
    const auto extension = layout_.extensions.find(type);
    std::string path = directory == layout_.directories.end() ? std::string() : directory->second;
    // The test is on the last byte: a double-byte character whose second byte
    // is 0x5C counts as a trailing "\".
    if (path.empty() || path.back() != '\\') path += '\\';
    path += name;
    path += '.';
    if (extension != layout_.extensions.end()) path += extension->second;
    return path;
}

const std::byte* DirectorySource::GetElement(std::uint8_t type, const char* name) {
    const std::string path = ElementPath(type, name);

    platform::OwnedHandle file(files_, files_.OpenForReading(path));
    if (!file.Valid()) {
        DOZ_RAISE("%s: ファイルがオープンできません(%d)", path.c_str(),
                   int(files_.LastError()));
    }
    platform::OwnedHandle mapping(files_, files_.CreateReadOnlyMapping(file.Get()));
    if (!mapping.Valid()) {
        const int code = int(files_.LastError());
        DOZ_RAISE("%s: ファイルマッピングが作成できません(%d)", path.c_str(), code);
    }
    platform::OwnedView view(files_, files_.MapReadOnlyView(mapping.Get(), 0, 0));
    if (view.Get() == nullptr) {
        const int code = int(files_.LastError());
        DOZ_RAISE("%s: ファイルのビューがマップできません(%d)", path.c_str(), code);
    }
    const std::uint32_t size = files_.FileSize(file.Get());

    // The owners let go only once the block is recorded: a failure to record
    // it (out of memory) releases the view, the mapping and the file.
    std::lock_guard lock(mutex_);
    IssuedFile& issued = issued_[view.Get()];
    issued = IssuedFile{file.Release(), mapping.Release(), size};
    return view.Release();
}

void DirectorySource::FreeElement(const void* block) {
    std::unique_lock lock(mutex_);
    auto node = issued_.extract(block);
    lock.unlock();
    if (node.empty()) return;  // not handed out by this source: nothing is released
    files_.UnmapView(block);
    files_.Close(node.mapped().mappingHandle);
    files_.Close(node.mapped().fileHandle);
}

std::uint32_t DirectorySource::GetSize(const void* block) {
    std::lock_guard lock(mutex_);
    const auto it = issued_.find(block);
    return it == issued_.end() ? 0 : it->second.size;
}

}  // namespace doz::archive
