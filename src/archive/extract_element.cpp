#include "archive/extract_element.h"

#include "frame/cp932.h"
#include "frame/error.h"
#include "platform/owned.h"

namespace doz::archive {

void ExtractElement(platform::Files& files, ElementSource& source, std::uint8_t type,
                    const char* name, const char* fileName) {
    const HeldBlock element(source, source.GetElement(type, name));

    platform::OwnedHandle file(files, files.CreateForWriting(fileName));
    if (!file.Valid()) {
        DOZ_RAISE("%s: ファイルが作成できません (%d)", fileName,
                          int(files.LastError()));
    }
    const std::uint32_t size = element.Size();
    std::uint32_t written = 0;
    if (!files.Write(file.Get(), element.Get(), size, written) || written < size) {
        DOZ_RAISE("%s: ファイルへ書き込めません (%d)", fileName,
                          int(files.LastError()));
    }
    if (!file.Reset()) {
        DOZ_RAISE("%s: ファイルがクローズできません (%d)", fileName,
                          int(files.LastError()));
    }
}

}  // namespace doz::archive
