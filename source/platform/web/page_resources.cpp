#include "platform/own_resource.h"
#include "platform/resources.h"

#include <emscripten/emscripten.h>

#include <cstdint>

// The page's module carries no archive: the page fetches it as a file of its own beside the module,
// while the code compiles and the dialog is shown (page.js, Module.awaitArchive). Asking for it waits
// until it has arrived (the page shows how far it got, and offers to try again when the download
// fails), then copies it into the module's memory once; it stays there for the life of the program.

// The archive's bytes in the module's memory, their count in `size`; 0 when the page has none to give.
EM_ASYNC_JS(std::uint8_t*, AwaitPageArchive, (std::uint32_t* size), {
    if (typeof Module.awaitArchive !== "function") return 0;
    var bytes = await Module.awaitArchive();
    var at = bytes && bytes.length > 0 ? _malloc(bytes.length) : 0;
    if (!at) return 0;
    HEAPU8.set(bytes, at);
    HEAPU32[size >> 2] = bytes.length;
    return at;
});

namespace platform {

std::optional<std::span<const std::byte>> OwnResource(int id) {
    if (id != kArchiveResourceId) {
        return std::nullopt;
    }
    static const std::optional<std::span<const std::byte>> archive = []() -> std::optional<std::span<const std::byte>> {
        std::uint32_t size = 0;
        const std::uint8_t* bytes = AwaitPageArchive(&size);
        if (bytes == nullptr) {
            return std::nullopt;
        }
        return std::span<const std::byte>(reinterpret_cast<const std::byte*>(bytes), size);
    }();
    return archive;
}

} // namespace platform
