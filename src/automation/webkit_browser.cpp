#include "automation/webkit_browser.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>

#include <glib.h>
#include <libsoup/soup.h>

#include "automation/response_rule.h"
#include "automation/webkit_page_menu.h"

namespace quillorn {

namespace {

// One web context for the process: the extension folder must be known to
// WebKit's sandbox before the first web process starts.
WebKitWebContext* SharedWebContext(const ProgramFiles& files) {
  static WebKitWebContext* context = [&files] {
    WebKitWebContext* c = webkit_web_context_new();
    const std::string folder = files.WebExtensionFolder().string();
    webkit_web_context_set_web_process_extensions_directory(c, folder.c_str());
    webkit_web_context_add_path_to_sandbox(c, folder.c_str(), TRUE);
    return c;
  }();
  return context;
}

// One network session for the process, keeping what the sites store (local
// storage, media keys, the caches) in the program folder rather than the
// user's home: each program folder keeps its own, as it keeps its profiles.
WebKitNetworkSession* SharedNetworkSession(const ProgramFiles& files) {
  static WebKitNetworkSession* session = [&files] {
    const std::string data = files.BrowserData().string();
    const std::string cache = files.BrowserCache().string();
    return webkit_network_session_new(data.c_str(), cache.c_str());
  }();
  return session;
}

// A page never opens a window: the request is dropped, nothing is opened.
GtkWidget* RefuseNewView(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean RefuseNewWindowPolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                               WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// No page saves a file: a response the view would not show is dropped, not
// downloaded (a hidden frame or a navigation to an attachment, a type the
// view cannot show), and any download that starts all the same (a link with
// a download attribute) is cancelled before it has a file.
gboolean RefuseUnshownResponse(WebKitWebView*, WebKitPolicyDecision* decision,
                               WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* disposition =
      headers != nullptr ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
  if (ViewShowsResponse(webkit_response_policy_decision_is_mime_type_supported(response_decision),
                        disposition != nullptr ? disposition : "")) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void CancelDownload(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
  webkit_download_cancel(download);
}

// WebKit's own script dialog is a child of the view that only its buttons
// take down; when the browser closes the dialog, the child goes as its Close
// button takes it.
void RemoveScriptDialogWidgets(WebKitWebView* view) {
  const GType type = g_type_from_name("WebKitScriptDialogImpl");
  if (type == 0) return;
  for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(view)); child != nullptr;) {
    GtkWidget* next = gtk_widget_get_next_sibling(child);
    if (G_TYPE_CHECK_INSTANCE_TYPE(child, type)) gtk_widget_unparent(child);
    child = next;
  }
}

// No page prints: the program has no print command, and a page's print()
// would open a dialog (and run a loop of its own) without the user asking.
gboolean RefusePrint(WebKitWebView*, WebKitPrintOperation*, gpointer) { return TRUE; }

struct PendingReply {
  std::function<void(GVariant*)> on_reply;
  GCancellable* browser_going;  // cancelled when the browser is destroyed
};

void OnPageReply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingReply> pending(static_cast<PendingReply*>(data));
  GError* error = nullptr;
  WebKitUserMessage* reply =
      webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (error != nullptr) g_error_free(error);
  // WebKit reports a page that crashed or closed as cancelled too; only our
  // own cancellation means that whoever asked is gone with the browser.
  const bool browser_gone = g_cancellable_is_cancelled(pending->browser_going);
  g_object_unref(pending->browser_going);
  if (!browser_gone && pending->on_reply) {
    pending->on_reply(reply != nullptr ? webkit_user_message_get_parameters(reply) : nullptr);
  }
  if (reply != nullptr) g_object_unref(reply);
}

}  // namespace

namespace {

constexpr double kZoomSteps[] = {0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

}  // namespace

double ZoomStepAbove(double level) {
  for (double step : kZoomSteps) {
    if (step > level + 1e-6) return step;
  }
  return std::max(level, kZoomSteps[std::size(kZoomSteps) - 1]);
}

double ZoomStepBelow(double level) {
  for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
    if (*it < level - 1e-6) return *it;
  }
  return std::min(level, kZoomSteps[0]);
}

std::string BrowserUriFor(const std::string& address) {
  if (address.empty()) return "about:blank";
  if (!g_utf8_validate(address.data(), static_cast<gssize>(address.size()), nullptr)) {
    // Bytes that are not UTF-8 (an address written on another system) go to
    // the engine percent-encoded, as the bytes they are.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : address) {
      if (c >= 0x80 || c < 0x20 || c == 0x7f) {
        escaped += '%';
        escaped += kHex[c >> 4];
        escaped += kHex[c & 15];
      } else {
        escaped += static_cast<char>(c);
      }
    }
    return escaped;
  }
  if (address.front() == '/') {
    gchar* uri = g_filename_to_uri(address.c_str(), nullptr, nullptr);
    if (uri != nullptr) {
      std::string result(uri);
      g_free(uri);
      return result;
    }
  }
  return address;
}

WebKitBrowser::WebKitBrowser(const ProgramFiles& files) {
  cancellable_ = g_cancellable_new();
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", SharedWebContext(files),
                                       "network-session", SharedNetworkSession(files), nullptr));
  g_object_ref_sink(view_);
  widget_ = Glib::wrap(GTK_WIDGET(view_));
  widget_->set_name("browser");

  // A page the user goes back or forward to is loaded again, never restored
  // from the engine's back-forward cache: it is filled as any load is, by the
  // rule of which site gets the password, and shows nothing an earlier fill
  // wrote into it under another directory.
  webkit_settings_set_enable_page_cache(webkit_web_view_get_settings(view_), FALSE);

  g_signal_connect(view_, "create", G_CALLBACK(RefuseNewView), nullptr);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(RefuseNewWindowPolicy), nullptr);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(RefuseUnshownResponse), nullptr);
  g_signal_connect(view_, "print", G_CALLBACK(RefusePrint), nullptr);
  session_ = WEBKIT_NETWORK_SESSION(g_object_ref(webkit_web_view_get_network_session(view_)));
  g_signal_connect(session_, "download-started", G_CALLBACK(CancelDownload), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(OnScriptDialog), this);
  g_signal_connect(view_, "notify::is-web-process-responsive", G_CALLBACK(OnResponsiveness), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "notify::estimated-load-progress", G_CALLBACK(OnProgress), this);
  g_signal_connect(view_, "user-message-received", G_CALLBACK(OnPageMessage), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(OnContextMenu), this);
}

WebKitBrowser::~WebKitBrowser() {
  if (pending_source_ != 0) g_source_remove(pending_source_);
  if (end_held_source_ != 0) g_source_remove(end_held_source_);
  g_cancellable_cancel(cancellable_);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(session_, this);
  g_object_unref(session_);
  if (dialog_ != nullptr) webkit_script_dialog_unref(dialog_);
  g_object_unref(cancellable_);
  g_object_unref(view_);
}

void WebKitBrowser::Navigate(const std::string& address) {
  // Requests made in one go (start-up, "Next") replace each other before the
  // engine sees them: only the last one is loaded.
  pending_uri_ = BrowserUriFor(address);
  if (pending_source_ == 0) {
    pending_source_ =
        g_idle_add_full(G_PRIORITY_HIGH_IDLE, &WebKitBrowser::LoadPending, this, nullptr);
  }
}

void WebKitBrowser::Stop() {
  pending_uri_.reset();
  webkit_web_view_stop_loading(view_);
}

void WebKitBrowser::GoBack() {
  if (!webkit_web_view_can_go_back(view_)) return;
  pending_uri_.reset();
  CloseDialog();
  webkit_web_view_go_back(view_);
}

void WebKitBrowser::GoForward() {
  if (!webkit_web_view_can_go_forward(view_)) return;
  pending_uri_.reset();
  CloseDialog();
  webkit_web_view_go_forward(view_);
}

void WebKitBrowser::Reload() {
  if (webkit_web_view_get_uri(view_) == nullptr) return;
  pending_uri_.reset();
  CloseDialog();
  webkit_web_view_reload(view_);
}

bool WebKitBrowser::IsLoading() const {
  return pending_uri_.has_value() || webkit_web_view_is_loading(view_);
}

void WebKitBrowser::ZoomIn() {
  zoom_level_ = ZoomStepAbove(zoom_level_);
  webkit_web_view_set_zoom_level(view_, zoom_level_);
}

void WebKitBrowser::ZoomOut() {
  zoom_level_ = ZoomStepBelow(zoom_level_);
  webkit_web_view_set_zoom_level(view_, zoom_level_);
}

void WebKitBrowser::ResetZoom() {
  zoom_level_ = 1.0;
  webkit_web_view_set_zoom_level(view_, zoom_level_);
}

gboolean WebKitBrowser::LoadPending(gpointer self) {
  auto* browser = static_cast<WebKitBrowser*>(self);
  browser->pending_source_ = 0;
  if (browser->pending_uri_) {
    const std::string uri = std::move(*browser->pending_uri_);
    browser->pending_uri_.reset();
    browser->Load(uri, false);
  }
  return G_SOURCE_REMOVE;
}

void WebKitBrowser::Load(const std::string& uri, bool end_web_process) {
  CloseDialog();
  if (end_web_process || !webkit_web_view_get_is_web_process_responsive(view_)) {
    webkit_web_view_terminate_web_process(view_);
  }
  starting_uri_ = uri;
  webkit_web_view_load_uri(view_, uri.c_str());
}

void WebKitBrowser::CloseDialog() {
  WebKitScriptDialog* dialog = std::exchange(dialog_, nullptr);
  if (dialog == nullptr) return;
  // The user asked for another page: a page that asks whether to leave it is
  // left. A dialog the user answered already is not closed again.
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
  }
  webkit_script_dialog_close(dialog);
  RemoveScriptDialogWidgets(view_);
  webkit_script_dialog_unref(dialog);
}

void WebKitBrowser::EndHeldPageSoon() {
  if (end_held_source_ == 0) end_held_source_ = g_idle_add(&WebKitBrowser::EndHeldPage, this);
}

gboolean WebKitBrowser::EndHeldPage(gpointer self) {
  auto* browser = static_cast<WebKitBrowser*>(self);
  browser->end_held_source_ = 0;
  if (browser->starting_uri_) {
    const std::string uri = *browser->starting_uri_;
    browser->Load(uri, true);
  }
  return G_SOURCE_REMOVE;
}

void WebKitBrowser::OnResponsiveness(GObject*, GParamSpec*, gpointer self) {
  // The engine marks the web process unresponsive a few seconds after it
  // stopped answering: a load asked before that is still held up by it.
  auto* browser = static_cast<WebKitBrowser*>(self);
  if (browser->starting_uri_ && !webkit_web_view_get_is_web_process_responsive(browser->view_)) {
    browser->EndHeldPageSoon();
  }
}

gboolean WebKitBrowser::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
  auto* browser = static_cast<WebKitBrowser*>(self);
  if (browser->dialog_ != nullptr) webkit_script_dialog_unref(browser->dialog_);
  browser->dialog_ = webkit_script_dialog_ref(dialog);
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    // The load waits for the user's answer, which the page cannot repeat.
    browser->starting_uri_.reset();
    return FALSE;
  }
  if (browser->starting_uri_) {
    // The page's script went on to a new dialog once the load was asked for
    // (and the dialog it had closed): it would hold the web process for ever.
    // The dialog is not shown; the page is ended and the load asked again.
    browser->EndHeldPageSoon();
    return TRUE;
  }
  return FALSE;  // WebKit shows its own dialog in the view
}

std::string WebKitBrowser::CurrentUri() const {
  const gchar* uri = webkit_web_view_get_uri(view_);
  return uri != nullptr ? uri : "";
}

void WebKitBrowser::SendToPage(const std::string& name, GVariant* parameters,
                               std::function<void(GVariant*)> on_reply) {
  WebKitUserMessage* message = webkit_user_message_new(name.c_str(), parameters);
  webkit_web_view_send_message_to_page(
      view_, message, cancellable_, OnPageReply,
      new PendingReply{std::move(on_reply), G_CANCELLABLE(g_object_ref(cancellable_))});
}

void WebKitBrowser::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* browser = static_cast<WebKitBrowser*>(self);
  browser->starting_uri_.reset();  // the engine has taken the load on
  if (event == WEBKIT_LOAD_COMMITTED &&
      webkit_web_view_get_zoom_level(browser->view_) != browser->zoom_level_) {
    webkit_web_view_set_zoom_level(browser->view_, browser->zoom_level_);
  }
  if (event == WEBKIT_LOAD_FINISHED) browser->document_complete_.emit();
}

gboolean WebKitBrowser::OnPageMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self) {
  const char* name = webkit_user_message_get_name(message);
  static_cast<WebKitBrowser*>(self)->page_message_.emit(
      name != nullptr ? name : "", webkit_user_message_get_parameters(message));
  return TRUE;
}

gboolean WebKitBrowser::OnContextMenu(WebKitWebView*, WebKitContextMenu* menu,
                                      WebKitHitTestResult* hit, gpointer self) {
  auto* browser = static_cast<WebKitBrowser*>(self);
  const BrowsingState state{
      .can_go_back = webkit_web_view_can_go_back(browser->view_) != FALSE,
      .can_go_forward = webkit_web_view_can_go_forward(browser->view_) != FALSE,
      .has_page = webkit_web_view_get_uri(browser->view_) != nullptr,
      .loading = browser->IsLoading(),
      .offers_fill = static_cast<bool>(browser->run_fill_item_),
      .can_undo_fill = browser->can_undo_fill_ && browser->can_undo_fill_()};
  ReplacePageMenu(
      menu, PageMenuFor(PageHitOf(hit), state),
      [target = std::weak_ptr<WebKitBrowser*>(browser->menu_target_)](PageMenuItem item) {
        if (auto browser = target.lock()) (*browser)->RunPageMenuItem(item);
      });
  return FALSE;  // the menu is shown
}

void WebKitBrowser::RunPageMenuItem(PageMenuItem item) {
  switch (item) {
    case PageMenuItem::kBack:
      GoBack();
      break;
    case PageMenuItem::kForward:
      GoForward();
      break;
    case PageMenuItem::kReload:
      Reload();
      break;
    case PageMenuItem::kStop:
      Stop();
      break;
    case PageMenuItem::kFillAgain:
    case PageMenuItem::kUndoFill:
      if (run_fill_item_) run_fill_item_(item);
      break;
    default:
      break;  // the engine's own
  }
}

void WebKitBrowser::OnProgress(GObject*, GParamSpec*, gpointer self) {
  auto* browser = static_cast<WebKitBrowser*>(self);
  const double fraction = webkit_web_view_get_estimated_load_progress(browser->view_);
  browser->progress_change_.emit(static_cast<int32_t>(std::lround(fraction * 100.0)), 100);
}

}  // namespace quillorn
