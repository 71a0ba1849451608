/*
 * Lends one JavaScript value to a script under a global name and reduces the outcome to a plain
 * bool.
 */
#include "automation/extension/script_question.h"

namespace quillorn {

bool ScriptSaysTrue(JSCContext* context, const char* name, JSCValue* value,
                    const std::string& script) {
  jsc_context_set_value(context, name, value);
  JSCValue* result =
      jsc_context_evaluate(context, script.c_str(), static_cast<gssize>(script.size()));
  const bool yes = jsc_context_get_exception(context) == nullptr && result != nullptr &&
                   jsc_value_is_boolean(result) && jsc_value_to_boolean(result);
  // An exception left on the context would still be there at the next question and turn its answer
  // into false.
  jsc_context_clear_exception(context);
  if (result != nullptr) g_object_unref(result);
  JSCValue* nothing = jsc_value_new_undefined(context);
  jsc_context_set_value(context, name, nothing);
  g_object_unref(nothing);
  return yes;
}

}  // namespace quillorn
