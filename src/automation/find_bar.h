// The find bar over the page: what is typed is found as it is typed, with
// letter case ignored and wrapping around the page; Enter goes to the next
// match, Shift+Enter to the previous; the count of matches (or that there is
// none) is shown beside the entry and is its description for screen readers.
// Escape closes the bar, takes the highlight off and gives the page the focus.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/searchentry.h>
#include <webkit/webkit.h>

namespace quillorn {

class FindBar : public Gtk::Box {
 public:
  // Finds in the page of `view`, which is given the focus on closing.
  explicit FindBar(WebKitWebView* view);
  ~FindBar() override;
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  // Shows the bar with its entry focused and its text selected, and finds
  // that text again.
  void Open();
  // Hides the bar, takes the highlight off and focuses the page.
  void Close();
  bool is_open() const { return get_visible(); }

  Gtk::SearchEntry& entry() { return entry_; }
  // What the bar shows of the matches ("" before anything is typed).
  Glib::ustring status() const { return status_.get_text(); }

 private:
  void Find();
  void ShowStatus(const Glib::ustring& text);
  static void OnCounted(WebKitFindController*, guint count, gpointer self);
  static void OnNotFound(WebKitFindController*, gpointer self);

  WebKitWebView* view_;
  WebKitFindController* finder_;
  Gtk::SearchEntry entry_;
  Gtk::Label status_;
  Gtk::Button previous_;
  Gtk::Button next_;
  Gtk::Button close_;
};

}  // namespace quillorn
