// Runs inside WebKit's web process. The main window asks it, by user
// message, to fill the loaded page; it answers every message it gets, and
// tells the main window of the fills of controls that arrive later.
//
// Messages (name: parameters -> reply parameters), fill_message.h:
//   "quillorn.ping": none -> "(s)" the page's address
//   "quillorn.fill": the fill values -> the fill report
//   "quillorn.fill-again": the fill values -> the fill report, every control
//                          of the page written again
//   "quillorn.undo-fill": "(b)" outside text boxes only -> "(btt)" the undo
// and to the main window, unasked:
//   "quillorn.late-fill": the report of a fill of controls that arrived later
//   "quillorn.submitted": "(s)" the page's address, when the user submits a
//                         form that the fill wrote into
//
// The page is read and written by two scripts (page_scripts.h) run in the
// program's own script world, which page scripts can neither see nor change.
#include <webkit/webkit-web-process-extension.h>

#include "automation/extension/late_fill.h"
#include "automation/extension/page_fill.h"
#include "automation/extension/page_registry.h"
#include "automation/extension/submission_watch.h"
#include "automation/fill_message.h"

namespace quillorn {
namespace {

// The main frame of each page. The default world's window object is made
// anew for every document whose scripts may run, and its signal hands the
// frame over. A document whose own scripts are off (a sandbox policy) gets no
// window object there, yet the program's world can still fill it: for such a
// document the frame comes from the form manager, when form controls join it.
void OnWindowObjectCleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  RememberMainFrame(page, frame);
  if (PageEntry* entry = FindPage(webkit_web_page_get_id(page))) ForgetDocument(*entry);
}

// Form controls joined a form of the page: the controls of a document whose
// scripts are off, or controls that arrived after the load.
void OnFormControlsAssociated(WebKitWebFormManager*, WebKitFrame* frame, GPtrArray*,
                              gpointer page) {
  RememberMainFrame(WEBKIT_WEB_PAGE(page), frame);
  if (PageEntry* entry = FindPage(webkit_web_page_get_id(WEBKIT_WEB_PAGE(page)))) {
    ScheduleLateFill(*entry);
  }
}

// The main frame's document has loaded: a new document, unless a script of
// the filled one reopened it (document.open() and close() keep the document,
// yet WebKit tells of its load again), whose controls are then filled late.
void OnDocumentLoaded(WebKitWebPage* page, gpointer) {
  PageEntry* entry = FindPage(webkit_web_page_get_id(page));
  if (entry != nullptr && !ShowsFilledDocument(*entry)) ForgetDocument(*entry);
}

gboolean OnUserMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  if (g_strcmp0(name, kPingMessage) == 0) {
    const char* uri = webkit_web_page_get_uri(page);
    webkit_user_message_send_reply(
        message,
        webkit_user_message_new(kPingMessage, g_variant_new("(s)", uri != nullptr ? uri : "")));
    return TRUE;
  }
  const bool again = g_strcmp0(name, kFillAgainMessage) == 0;
  if (again || g_strcmp0(name, kFillMessage) == 0) {
    FillReport report;
    PageEntry* entry = FindPage(webkit_web_page_get_id(page));
    auto values = FillValuesFromVariant(webkit_user_message_get_parameters(message));
    if (entry != nullptr && values) {
      // Controls that arrive later are filled with the values of this fill.
      entry->values = *values;
      entry->document_filled = true;
      report = again ? FillPageAgain(*entry, *values) : FillPage(*entry, *values);
      // A fill that wrote nothing has not looked at what the page needs.
      if (report.values_written + report.options_selected == 0) AfterFill(*entry, report);
    } else {
      report.ended_early = true;
      report.failure = "the fill request could not be read";
    }
    webkit_user_message_send_reply(message,
                                   webkit_user_message_new(name, FillReportToVariant(report)));
    return TRUE;
  }
  if (g_strcmp0(name, kUndoFillMessage) == 0) {
    GVariant* parameters = webkit_user_message_get_parameters(message);
    gboolean outside_text_boxes = FALSE;
    if (parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
      g_variant_get(parameters, "(b)", &outside_text_boxes);
    }
    PageEntry* entry = FindPage(webkit_web_page_get_id(page));
    const UndoReport report =
        entry != nullptr ? UndoLastFill(*entry, outside_text_boxes != FALSE) : UndoReport{};
    webkit_user_message_send_reply(
        message, webkit_user_message_new(kUndoFillMessage, UndoReportToVariant(report)));
    return TRUE;
  }
  return FALSE;  // not ours: WebKit answers it with an error
}

void OnPageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) {
  KeepPage(page);
  g_signal_connect(page, "user-message-received", G_CALLBACK(OnUserMessage), nullptr);
  g_signal_connect(page, "document-loaded", G_CALLBACK(OnDocumentLoaded), nullptr);
  WebKitWebFormManager* forms = webkit_web_page_get_form_manager(page, FillWorld());
  g_signal_connect(forms, "form-controls-associated", G_CALLBACK(OnFormControlsAssociated), page);
  g_signal_connect(forms, "will-submit-form", G_CALLBACK(OnWillSubmitForm), page);
}

}  // namespace
}  // namespace quillorn

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize(
    WebKitWebProcessExtension* extension) {
  using namespace quillorn;
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(OnWindowObjectCleared), nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
}
