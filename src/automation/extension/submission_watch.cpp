#include "automation/extension/submission_watch.h"

#include <string>

#include "automation/fill_message.h"
#include "automation/page_scripts.h"

namespace quillorn {

namespace {

constexpr const char* kFormName = "__quillornSubmittedForm";

bool IsFilledFormTheUserSubmits(JSCValue* form) {
  JSCContext* context = jsc_value_get_context(form);
  jsc_context_set_value(context, kFormName, form);
  const std::string script = FilledFormScript(kFormName);
  JSCValue* result =
      jsc_context_evaluate(context, script.c_str(), static_cast<gssize>(script.size()));
  const bool filled = jsc_context_get_exception(context) == nullptr && result != nullptr &&
                      jsc_value_is_boolean(result) && jsc_value_to_boolean(result);
  jsc_context_clear_exception(context);
  if (result != nullptr) g_object_unref(result);
  JSCValue* nothing = jsc_value_new_undefined(context);
  jsc_context_set_value(context, kFormName, nothing);
  g_object_unref(nothing);
  return filled;
}

}  // namespace

void OnWillSubmitForm(WebKitWebFormManager*, JSCValue* form, WebKitFrame*, WebKitFrame*,
                      gpointer page) {
  if (!IsFilledFormTheUserSubmits(form)) return;
  const char* uri = webkit_web_page_get_uri(WEBKIT_WEB_PAGE(page));
  webkit_web_page_send_message_to_view(
      WEBKIT_WEB_PAGE(page),
      webkit_user_message_new(kSubmittedMessage, g_variant_new("(s)", uri != nullptr ? uri : "")),
      nullptr, nullptr, nullptr);
}

}  // namespace quillorn
