/*
 * Puts a form that is about to be sent to a script test and, on a yes, messages the page's address
 * to the view without waiting for a reply.
 */
#include "automation/extension/submission_watch.h"

#include <string>

#include "automation/extension/script_question.h"
#include "automation/fill_message.h"
#include "automation/page_scripts.h"

namespace quillorn {

namespace {

constexpr const char* kFormName = "__quillornSubmittedForm";

bool IsFilledFormTheUserSubmits(JSCValue* form) {
  return ScriptSaysTrue(jsc_value_get_context(form), kFormName, form, FilledFormScript(kFormName));
}

}  // namespace

void OnWillSubmitForm(WebKitWebFormManager*, JSCValue* form, WebKitFrame*, WebKitFrame*,
                      gpointer page) {
  if (!IsFilledFormTheUserSubmits(form)) return;
  // The address can be null, which the "(s)" format does not accept, so an empty string goes
  // instead.
  const char* uri = webkit_web_page_get_uri(WEBKIT_WEB_PAGE(page));
  webkit_web_page_send_message_to_view(
      WEBKIT_WEB_PAGE(page),
      webkit_user_message_new(kSubmittedMessage, g_variant_new("(s)", uri != nullptr ? uri : "")),
      nullptr, nullptr, nullptr);
}

}  // namespace quillorn
