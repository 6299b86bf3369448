#include "platform/web/page_dialogs.h"

#include <emscripten/emscripten.h>

// The program's stack stays as it is while the browser runs and the user answers (Asyncify).
EM_ASYNC_JS(void, AwaitPageDialogClosed, (), {
    await PageDialogs.closed;
});

namespace platform::web {

void WaitForPageDialog() { AwaitPageDialogClosed(); }

} // namespace platform::web
