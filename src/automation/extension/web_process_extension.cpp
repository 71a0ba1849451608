// Runs inside WebKit's web process. The main window asks it, by user
// message, to fill the loaded page; it answers every message it gets.
//
// Messages (name: parameters -> reply parameters):
//   "quillorn.ping": none -> "(s)" the page's address
#include <webkit/webkit-web-process-extension.h>

#include <string>

namespace {

constexpr const char* kPing = "quillorn.ping";

gboolean OnUserMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  if (g_strcmp0(name, kPing) == 0) {
    const char* uri = webkit_web_page_get_uri(page);
    webkit_user_message_send_reply(
        message, webkit_user_message_new(kPing, g_variant_new("(s)", uri != nullptr ? uri : "")));
    return TRUE;
  }
  return FALSE;  // not ours: WebKit answers it with an error
}

void OnPageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(OnUserMessage), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize(
    WebKitWebProcessExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
}
