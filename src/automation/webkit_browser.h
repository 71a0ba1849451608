// The embedded browser of the main window: a WebKit view with the program's
// web-process extension loaded and WebKit's sandbox on. It shows pages and
// nothing else: no page opens a window, prints or saves a file, and none
// keeps the user from going to another (a script that never returns, a
// dialog opened over and over).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtkmm/widget.h>
#include <sigc++/signal.h>
#include <webkit/webkit.h>

#include "automation/embedded_browser.h"
#include "automation/page_menu.h"
#include "base/program_folder.h"

namespace quillorn {

class WebKitBrowser : public EmbeddedBrowser {
 public:
  explicit WebKitBrowser(const ProgramFiles& files);
  ~WebKitBrowser() override;
  WebKitBrowser(const WebKitBrowser&) = delete;
  WebKitBrowser& operator=(const WebKitBrowser&) = delete;

  void Navigate(const std::string& address) override;
  void Stop() override;
  // The page before and after the shown one in the view's history, and the
  // shown page loaded again; each does nothing where there is no such page.
  void GoBack();
  void GoForward();
  void Reload();
  // Whether a load is asked for or in progress.
  bool IsLoading() const;
  // The page's zoom one step up or down the browser's usual steps, or back
  // to 100%; it stays for every page shown after it.
  void ZoomIn();
  void ZoomOut();
  void ResetZoom();
  // The zoom the pages are shown at (1 for 100%).
  double zoom_level() const { return zoom_level_; }

  Gtk::Widget& widget() { return *widget_; }
  WebKitWebView* view() const { return view_; }

  // ProgressChange(Progress, ProgressMax): the load's progress in percent.
  sigc::signal<void(int32_t, int32_t)>& signal_progress_change() { return progress_change_; }
  // The top-level page has finished loading.
  sigc::signal<void()>& signal_document_complete() { return document_complete_; }
  // A message the page's web-process extension sent unasked: its name and
  // parameters (which may be nullptr).
  sigc::signal<void(const std::string&, GVariant*)>& signal_page_message() { return page_message_; }

  // Sends a message to the page's web-process extension. `on_reply` gets the
  // reply's parameters, or nullptr when the page gave no reply (it was
  // replaced, crashed or closed). Once this browser is being destroyed,
  // `on_reply` is not called at all.
  void SendToPage(const std::string& name, GVariant* parameters,
                  std::function<void(GVariant* reply)> on_reply);

  // Offers the fill's items (Fill Again, Undo Fill) on the page's context
  // menu: `run` is called with the item chosen; `can_undo` tells whether
  // Undo Fill can act when the menu opens.
  void set_fill_items(std::function<void(PageMenuItem)> run, std::function<bool()> can_undo) {
    run_fill_item_ = std::move(run);
    can_undo_fill_ = std::move(can_undo);
  }

  // The address the view shows now ("" before the first load).
  std::string CurrentUri() const;

 private:
  static gboolean LoadPending(gpointer self);
  // Leaves the page for `uri`: a dialog the page shows is closed, and its web
  // process is ended first when `end_web_process` is set or the process no
  // longer answers (a script that never returns).
  void Load(const std::string& uri, bool end_web_process);
  void CloseDialog();
  // Ends the page that holds up the load asked last, from the main loop.
  void EndHeldPageSoon();
  static gboolean EndHeldPage(gpointer self);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void OnProgress(GObject*, GParamSpec*, gpointer self);
  static void OnResponsiveness(GObject*, GParamSpec*, gpointer self);
  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
  static gboolean OnPageMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self);
  // The page's context menu: the engine's proposal replaced by the items of
  // PageMenuFor (page_menu.h).
  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult* hit,
                                gpointer self);
  void RunPageMenuItem(PageMenuItem item);

  WebKitWebView* view_ = nullptr;
  Gtk::Widget* widget_ = nullptr;
  GCancellable* cancellable_ = nullptr;
  std::optional<std::string> pending_uri_;  // the last request not yet handed to the engine
  guint pending_source_ = 0;
  std::optional<std::string> starting_uri_;  // handed to the engine, its load not yet started
  WebKitScriptDialog* dialog_ = nullptr;     // the page's dialog shown last
  guint end_held_source_ = 0;
  WebKitNetworkSession* session_ = nullptr;
  double zoom_level_ = 1.0;
  // What the context menu's items reach this browser through; gone with it.
  std::shared_ptr<WebKitBrowser*> menu_target_ = std::make_shared<WebKitBrowser*>(this);
  std::function<void(PageMenuItem)> run_fill_item_;
  std::function<bool()> can_undo_fill_;
  sigc::signal<void(int32_t, int32_t)> progress_change_;
  sigc::signal<void()> document_complete_;
  sigc::signal<void(const std::string&, GVariant*)> page_message_;
};

// The zoom one step above or below `level` on the browser's usual steps
// (50% to 300%); a level between steps goes to the next step that way, and
// a level at the end stays.
double ZoomStepAbove(double level);
double ZoomStepBelow(double level);

// What the browser sends Navigate's address to: a file path becomes a file
// URI, an empty address the blank page, anything else stays as it is.
std::string BrowserUriFor(const std::string& address);

}  // namespace quillorn
