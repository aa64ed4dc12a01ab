// The Vuv2 family: element sources for the host.
#include "doz2orar.h"

#include <memory>

#include "archive/element_source.h"
#include "archive/extract_element.h"
#include "archive/source_factory.h"
#include "frame/cp932.h"
#include "frame/error.h"
#include "frame/export_frame.h"
#include "platform/services.h"

namespace {

using doz::archive::ElementSource;
using doz::frame::RunExport;

// The host's handle is the address of the source object.
ElementSource& SourceOf(HVUV2 handle, const char* function) {
    if (handle == nullptr) DOZ_RAISE("%s: ハンドルが NULL です", function);
    return *reinterpret_cast<ElementSource*>(handle);
}

const char* Required(const char* argument, const char* function) {
    if (argument == nullptr) DOZ_RAISE("%s: 引数が NULL です", function);
    return argument;
}

}  // namespace

extern "C" {

DOZ2ORAR_API HVUV2 DOZ2ORAR_CALL Vuv2Open(const char* path) {
    return RunExport<HVUV2>(nullptr, [&] {
        auto source = doz::archive::OpenElementSource(doz::platform::DefaultServices(),
                                                      Required(path, "Vuv2Open"));
        return reinterpret_cast<HVUV2>(source.release());
    });
}

DOZ2ORAR_API int DOZ2ORAR_CALL Vuv2Close(HVUV2 source) {
    return RunExport(0, [&] {
        std::unique_ptr<ElementSource> owned(reinterpret_cast<ElementSource*>(source));
        return 1;
    });
}

DOZ2ORAR_API const void* DOZ2ORAR_CALL Vuv2GetElement(HVUV2 source, int type, const char* name) {
    return RunExport<const void*>(nullptr, [&] {
        return SourceOf(source, "Vuv2GetElement")
            .GetElement(static_cast<std::uint8_t>(type & 0xFF), Required(name, "Vuv2GetElement"));
    });
}

DOZ2ORAR_API int DOZ2ORAR_CALL Vuv2FreeElement(HVUV2 source, const void* element) {
    return RunExport(0, [&] {
        SourceOf(source, "Vuv2FreeElement").FreeElement(element);
        return 1;
    });
}

DOZ2ORAR_API unsigned int DOZ2ORAR_CALL Vuv2GetSize(HVUV2 source, const void* element) {
    return RunExport(0u, [&] { return unsigned(SourceOf(source, "Vuv2GetSize").GetSize(element)); });
}

DOZ2ORAR_API int DOZ2ORAR_CALL Vuv2Extract(HVUV2 source, int type, const char* name,
                                           const char* fileName) {
    return RunExport(0, [&] {
        doz::archive::ExtractElement(doz::platform::DefaultServices().files, SourceOf(source, "Vuv2Extract"),
                                     static_cast<std::uint8_t>(type & 0xFF),
                                     Required(name, "Vuv2Extract"), Required(fileName, "Vuv2Extract"));
        return 1;
    });
}

DOZ2ORAR_API int DOZ2ORAR_CALL Vuv2GetErrorText(char* buffer, int length) {
    return doz::frame::CopyLastErrorText(buffer, length);
}

}  // extern "C"
