/*
 * Connects a search entry and its buttons to the WebKit find controller of one web view. A change
 * of the text goes through Find, which starts a search for the highlight and a separate count; the
 * answers arrive later in the two static callbacks, which turn them into the status text. The
 * buttons, Enter and the entry's own next and previous signals step through the search last
 * started. Closing ends that search but keeps the typed text, so that opening the bar can search
 * for it again.
 */
#include "automation/find_bar.h"

#include <glib/gi18n.h>
#include <gtkmm/eventcontrollerkey.h>

#include "widgets/accessible_label.h"

namespace quillorn {

namespace {

// More matches than this are shown as "more than".
constexpr guint kMaxMatches = 1000;

// Find passes the same options to the search and to the count, so the number shown belongs to the
// matches that stepping visits.
constexpr auto kFindOptions =
    static_cast<guint32>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND);

void SetUpIconButton(Gtk::Button& button, const char* icon, const char* tip) {
  button.set_icon_name(icon);
  button.set_tooltip_text(tip);
  // A click leaves the focus where it was, so the user can go on typing in the entry after a step.
  button.set_focus_on_click(false);
  SetAccessibleLabel(button, tip);
}

}  // namespace

FindBar::FindBar(WebKitWebView* view)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 6),
      view_(view),
      finder_(webkit_web_view_get_find_controller(view)) {
  set_name("find-bar");
  add_css_class("toolbar");
  add_css_class("osd");
  set_halign(Gtk::Align::END);
  set_valign(Gtk::Align::START);
  set_margin(6);

  entry_.set_name("find-entry");
  // Without this the entry would wait for a pause in the typing before it reports a change.
  entry_.set_search_delay(0);
  SetAccessibleLabel(entry_, _("Find in page"));
  status_.set_name("find-status");
  status_.set_width_chars(12);
  SetUpIconButton(previous_, "go-up-symbolic", _("Previous match"));
  SetUpIconButton(next_, "go-down-symbolic", _("Next match"));
  SetUpIconButton(close_, "window-close-symbolic", _("Close the find bar"));
  append(entry_);
  append(status_);
  append(previous_);
  append(next_);
  append(close_);
  set_visible(false);

  entry_.signal_search_changed().connect([this] { Find(); });
  entry_.signal_stop_search().connect([this] { Close(); });
  entry_.signal_next_match().connect([this] { webkit_find_controller_search_next(finder_); });
  entry_.signal_previous_match().connect(
      [this] { webkit_find_controller_search_previous(finder_); });
  previous_.signal_clicked().connect([this] { webkit_find_controller_search_previous(finder_); });
  next_.signal_clicked().connect([this] { webkit_find_controller_search_next(finder_); });
  close_.signal_clicked().connect([this] { Close(); });
  // Enter and Shift+Enter, before the entry's own activation.
  auto keys = Gtk::EventControllerKey::create();
  keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  keys->signal_key_pressed().connect(
      [this](guint keyval, guint, Gdk::ModifierType state) {
        if (keyval != GDK_KEY_Return && keyval != GDK_KEY_KP_Enter && keyval != GDK_KEY_ISO_Enter) {
          return false;
        }
        // The key is swallowed even with nothing to find, so the entry's own activation does not
        // run.
        if (entry_.get_text().empty()) return true;
        if ((state & Gdk::ModifierType::SHIFT_MASK) == Gdk::ModifierType::SHIFT_MASK) {
          webkit_find_controller_search_previous(finder_);
        } else {
          webkit_find_controller_search_next(finder_);
        }
        return true;
      },
      false);
  entry_.add_controller(keys);

  // The count comes from counting, not from finding: a step to the next
  // match tells of that match alone.
  g_signal_connect(finder_, "counted-matches", G_CALLBACK(OnCounted), this);
  g_signal_connect(finder_, "failed-to-find-text", G_CALLBACK(OnNotFound), this);
}

// The handlers carry a bare pointer to the bar, and the controller belongs to the web view, which
// may live longer. The bar holds no reference to either, so the view must still exist when this
// runs.
FindBar::~FindBar() { g_signal_handlers_disconnect_by_data(finder_, this); }

void FindBar::Open() {
  set_visible(true);
  entry_.grab_focus();
  entry_.select_region(0, -1);
  // Showing the bar changes no text and so sends no change signal; the search that Close ended has
  // to be started by hand.
  Find();
}

void FindBar::Close() {
  webkit_find_controller_search_finish(finder_);
  set_visible(false);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void FindBar::Find() {
  const Glib::ustring text = entry_.get_text();
  if (text.empty()) {
    // No search is started for an empty text, so no callback will come to clear the old highlight
    // and status.
    webkit_find_controller_search_finish(finder_);
    ShowStatus("");
    return;
  }
  webkit_find_controller_search(finder_, text.c_str(), kFindOptions, kMaxMatches);
  webkit_find_controller_count_matches(finder_, text.c_str(), kFindOptions, kMaxMatches);
}

void FindBar::ShowStatus(const Glib::ustring& text) {
  status_.set_text(text);
  SetAccessibleDescription(entry_, text);
}

void FindBar::OnCounted(WebKitFindController*, guint count, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  if (bar->entry_.get_text().empty()) return;  // an answer for text since removed
  if (count == 0) {
    bar->ShowStatus(_("Not found"));
  } else if (count > kMaxMatches) {
    // Shows the limit, not the count: exactly 1000 matches still read "1000 matches", and anything
    // above reads "More than 1000 matches".
    bar->ShowStatus(Glib::ustring::compose(_("More than %1 matches"), kMaxMatches));
  } else {
    bar->ShowStatus(Glib::ustring::compose(ngettext("%1 match", "%1 matches", count), count));
  }
}

// For a text that is not on the page both the search and the count may answer; they set the same
// status, so their order does not matter.
void FindBar::OnNotFound(WebKitFindController*, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  if (!bar->entry_.get_text().empty()) bar->ShowStatus(_("Not found"));
}

}  // namespace quillorn
