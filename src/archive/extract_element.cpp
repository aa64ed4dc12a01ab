#include "archive/extract_element.h"

#include "frame/cp932.h"
#include "frame/error.h"
#include "platform/owned.h"

namespace doz::archive {
namespace {

// Gives an element back when it goes out of scope.
class HeldElement {
public:
    HeldElement(ElementSource& source, const std::byte* block) : source_(source), block_(block) {}
    HeldElement(const HeldElement&) = delete;
    HeldElement& operator=(const HeldElement&) = delete;
    ~HeldElement() { source_.FreeElement(block_); }
    const std::byte* Get() const { return block_; }

private:
    ElementSource& source_;
    const std::byte* block_;
};

}  // namespace

void ExtractElement(platform::Files& files, ElementSource& source, std::uint8_t type,
                    const char* name, const char* fileName) {
    const HeldElement element(source, source.GetElement(type, name));

    platform::OwnedHandle file(files, files.CreateForWriting(fileName));
    if (!file.Valid()) {
        frame::ThrowError(CP932("%s: ファイルが作成できません (%d)"), fileName,
                          int(files.LastError()));
    }
    const std::uint32_t size = source.GetSize(element.Get());
    std::uint32_t written = 0;
    if (!files.Write(file.Get(), element.Get(), size, written) || written < size) {
        frame::ThrowError(CP932("%s: ファイルへ書き込めません (%d)"), fileName,
                          int(files.LastError()));
    }
    if (!file.Reset()) {
        frame::ThrowError(CP932("%s: ファイルがクローズできません (%d)"), fileName,
                          int(files.LastError()));
    }
}

}  // namespace doz::archive
