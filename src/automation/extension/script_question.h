// Asking a yes-or-no question about one of the page's objects in the
// program's script world.
#pragma once

#include <jsc/jsc.h>

#include <string>

namespace quillorn {

// Whether `script` evaluates to true in `context` while the world's global
// `name` holds `value`. The global is cleared afterwards; a script that
// throws or gives no boolean answers false.
bool ScriptSaysTrue(JSCContext* context, const char* name, JSCValue* value,
                    const std::string& script);

}  // namespace quillorn
