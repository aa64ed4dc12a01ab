#include "source_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "archive/archive_format.h"
#include "archive/source_factory.h"
#include "file_names.h"
#include "frame/error.h"
#include "platform/native_path.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool StartsWithByteOrderMark(const InputFile& file) {
    return file.head.size() >= kUtf8ByteOrderMark.size() &&
           std::memcmp(file.head.data(), kUtf8ByteOrderMark.data(), kUtf8ByteOrderMark.size()) == 0;
}

// Runs `open`; when the library refuses a startup file that begins with a
// UTF-8 byte order mark, says so before the library's message.
template <class Open>
auto WithByteOrderMarkNote(const std::string& path, const InputFile& file, Open&& open) {
    try {
        return open();
    } catch (const doz::frame::Error&) {
        if (StartsWithByteOrderMark(file)) {
            std::cerr << "vuv2: note: " << ShowUtf8(path)
                      << " starts with a UTF-8 byte order mark, which a startup file must not "
                         "have; save it without one\n";
        }
        throw;
    }
}

}  // namespace

void ChangeDirectory(const std::string& directory) {
    if (directory.empty()) return;
    if (::chdir(directory.c_str()) != 0) {
        throw ToolError(ShowUtf8(directory) + ": cannot change to this directory: " +
                        std::strerror(errno));
    }
}

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) throw ToolError(ShowUtf8(path) + ": " + error.message());
    return absolute.string();
}

OpenedSource OpenSource(doz::platform::Services platform, const std::string& path) {
    OpenedSource opened;
    opened.file = InspectInput(path, doz::archive::kHeaderSize);
    opened.source = WithByteOrderMarkNote(path, opened.file, [&] {
        return doz::archive::OpenElementSource(platform, LibraryPath(AbsolutePath(path)));
    });
    return opened;
}

OpenedDirectorySource OpenDirectorySource(doz::platform::Services platform,
                                          const std::string& path) {
    OpenedDirectorySource opened;
    opened.file = InspectInput(path, doz::archive::kHeaderSize);
    opened.source = WithByteOrderMarkNote(path, opened.file, [&] {
        return std::make_unique<doz::archive::DirectorySource>(platform.files, platform.system,
                                                               LibraryPath(AbsolutePath(path)));
    });
    return opened;
}

OpenedArchive OpenArchive(doz::platform::Services platform, const std::string& path) {
    OpenedArchive opened;
    opened.file = InspectInput(path, doz::archive::kHeaderSize);
    const auto& head = opened.file.head;
    if (head.size() < 4 || doz::archive::LoadLe32(head.data()) != doz::archive::kArchiveMagic) {
        throw ToolError(ShowUtf8(path) +
                        ": not a packed archive (it does not start with \"vuv2\")");
    }
    if (head.size() < doz::archive::kHeaderSize) {
        throw ToolError(ShowUtf8(path) + ": the header is cut short");
    }
    opened.tableOffset = doz::archive::ParseHeader(head.data()).tableOffset;
    std::unique_ptr<doz::archive::ElementSource> source =
        doz::archive::OpenElementSource(platform, LibraryPath(AbsolutePath(path)));
    auto* archive = dynamic_cast<doz::archive::PackedArchive*>(source.get());
    if (archive == nullptr) throw ToolError(ShowUtf8(path) + ": not a packed archive");
    source.release();
    opened.archive.reset(archive);
    return opened;
}

std::string AddressLimitNote(std::uint64_t fileSize) {
    if (fileSize <= kAddressableBytes) return "";
    return "the file has " + std::to_string(fileSize) +
           " bytes, more than the 4 GiB (" + std::to_string(kAddressableBytes) +
           " bytes) that an archive's 32-bit offsets can address; the bytes beyond are never read";
}

std::optional<FileIdentity> ElementFileIdentity(const doz::archive::DirectorySource& source,
                                                std::uint8_t type, const std::string& name) {
    return IdentityOf(doz::platform::NativePath(source.ElementPath(type, name)));
}

std::uint64_t ReadFileSize(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        throw ToolError(path + ": cannot read its size: " + std::strerror(errno));
    }
    return std::uint64_t(status.st_size);
}

std::vector<NamedInput> InputsOf(const OpenedSource& opened, const std::string& sourcePath,
                                 std::uint8_t type, const std::string& name) {
    std::vector<NamedInput> inputs{{sourcePath, opened.file.identity}};
    const auto* directory = dynamic_cast<const doz::archive::DirectorySource*>(opened.source.get());
    if (directory != nullptr) {
        if (auto identity = ElementFileIdentity(*directory, type, name)) {
            inputs.push_back({doz::platform::NativePath(directory->ElementPath(type, name)), *identity});
        }
    }
    return inputs;
}

}  // namespace vuv2
