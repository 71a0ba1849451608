// Modal dialogs: created anew at each opening, shown over their parent, and
// discarded when they close. GTK 4 has no blocking run, so what the caller
// does after the dialog has closed goes in `on_closed`.
#pragma once

#include <functional>
#include <memory>

#include <gtkmm/window.h>

namespace quillorn {

// Shows `dialog` modally over `parent`. When it closes (by its buttons or
// its close box) `on_closed` runs, then the dialog is deleted.
void ShowModal(std::unique_ptr<Gtk::Window> dialog, Gtk::Window& parent,
               std::function<void()> on_closed = {});

// The modal dialogs open now over `parent`, innermost last (for tests).
std::vector<Gtk::Window*> OpenDialogs(const Gtk::Window& parent);

// Shows a modal message over `parent` with an "OK" button: something failed.
// When it closes `on_closed` runs.
void ShowError(Gtk::Window& parent, const std::string& message, const std::string& detail,
               std::function<void()> on_closed = {});
// The same for something the user should know that is not a failure.
void ShowWarning(Gtk::Window& parent, const std::string& message, const std::string& detail);
// Asks a question in a modal message over `parent` with "OK" and "Cancel",
// where "Cancel" is the default and has the focus. When the message has
// closed, `on_answer` runs with true only when "OK" was pressed.
void AskQuestion(Gtk::Window& parent, const std::string& message, const std::string& detail,
                 std::function<void(bool)> on_answer);

}  // namespace quillorn
