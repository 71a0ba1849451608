/*
 * Shows dialogs that look after their own lifetime. ShowModal takes the window out of its
 * unique_ptr and hangs everything on the hide signal: closing hides the window, and hiding runs
 * the caller's callback and then queues the delete. The message boxes add a response handler that
 * merely hides them, so their buttons end on the same path. OpenDialogs walks the transient-for
 * links that ShowModal sets.
 */
#include "widgets/modal.h"

#include <memory>

#include <glibmm/main.h>
#include <gtkmm/messagedialog.h>

namespace quillorn {

void ShowModal(std::unique_ptr<Gtk::Window> dialog, Gtk::Window& parent,
               std::function<void()> on_closed) {
  Gtk::Window* window = dialog.release();
  window->set_transient_for(parent);
  window->set_modal(true);
  // The close box then hides the window instead of destroying it, and so reaches the handler below
  // just as a button's hide() does.
  window->set_hide_on_close(true);
  window->set_destroy_with_parent(true);
  window->signal_hide().connect([window, on_closed = std::move(on_closed)] {
    if (on_closed) on_closed();
    // The delete waits for the main loop to be idle, because this handler still runs inside the
    // window's own hide signal.
    Glib::signal_idle().connect_once([window] { delete window; });
  });
  window->present();
}

std::vector<Gtk::Window*> OpenDialogs(const Gtk::Window& parent) {
  std::vector<Gtk::Window*> open;
  const Gtk::Window* owner = &parent;
  bool found = true;
  // Each pass looks for a visible window transient for the last one found. With a list over the
  // parent and an editor over the list, the passes find the list, the editor, then nothing, which
  // ends the loop. Of two windows with one owner, the first met is followed.
  while (found) {
    found = false;
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
      if (window->get_visible() && window->get_transient_for() == owner) {
        open.push_back(window);
        owner = window;
        found = true;
        break;
      }
    }
  }
  return open;
}

namespace {

// A message box that screen readers are told is an alert dialog: the role is
// set while the box is made, as for DialogWindow.
class MessageBox : public Gtk::MessageDialog {
 public:
  MessageBox(Gtk::Window& parent, const std::string& message, Gtk::MessageType type,
             Gtk::ButtonsType buttons)
      : Gtk::MessageDialog(GTK_MESSAGE_DIALOG(g_object_new(
            GTK_TYPE_MESSAGE_DIALOG, "accessible-role", GTK_ACCESSIBLE_ROLE_ALERT_DIALOG,
            "message-type", static_cast<GtkMessageType>(type), "buttons",
            static_cast<GtkButtonsType>(buttons), "text", message.c_str(), "use-markup", FALSE,
            nullptr))) {
    set_transient_for(parent);
    set_modal(true);
  }
};

void ShowMessage(Gtk::Window& parent, Gtk::MessageType type, const std::string& message,
                 const std::string& detail, std::function<void()> on_closed = {}) {
  auto dialog = std::make_unique<MessageBox>(parent, message, type, Gtk::ButtonsType::OK);
  dialog->set_secondary_text(detail);
  dialog->set_title("Quillorn");
  // Still valid after the move below, as ShowModal releases the same object and deletes it only
  // after it is hidden.
  Gtk::MessageDialog* raw = dialog.get();
  raw->signal_response().connect([raw](int) { raw->hide(); });
  ShowModal(std::move(dialog), parent, std::move(on_closed));
}

}  // namespace

void ShowError(Gtk::Window& parent, const std::string& message, const std::string& detail,
               std::function<void()> on_closed) {
  ShowMessage(parent, Gtk::MessageType::ERROR, message, detail, std::move(on_closed));
}

void ShowWarning(Gtk::Window& parent, const std::string& message, const std::string& detail) {
  ShowMessage(parent, Gtk::MessageType::WARNING, message, detail);
}

void AskQuestion(Gtk::Window& parent, const std::string& message, const std::string& detail,
                 std::function<void(bool)> on_answer) {
  auto dialog = std::make_unique<MessageBox>(parent, message, Gtk::MessageType::QUESTION,
                                             Gtk::ButtonsType::OK_CANCEL);
  dialog->set_secondary_text(detail);
  dialog->set_title("Quillorn");
  dialog->set_default_response(Gtk::ResponseType::CANCEL);
  if (Gtk::Widget* cancel = dialog->get_widget_for_response(Gtk::ResponseType::CANCEL)) {
    dialog->set_focus(*cancel);
  }
  // Shared by both handlers: the response stores the answer before hide() sets off the closing
  // handler that reads it. It starts false, so anything but "OK" counts as a refusal.
  auto confirmed = std::make_shared<bool>(false);
  Gtk::MessageDialog* raw = dialog.get();
  raw->signal_response().connect([raw, confirmed](int response) {
    *confirmed = response == Gtk::ResponseType::OK;
    raw->hide();
  });
  ShowModal(std::move(dialog), parent, [confirmed, on_answer = std::move(on_answer)] {
    if (on_answer) on_answer(*confirmed);
  });
}

}  // namespace quillorn
