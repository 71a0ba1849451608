/*
 * Decides from a fill report's counts whether to tell the user, and words the message from the
 * same counts. The message is translated parts joined by a separator, and a part whose count is
 * zero is left out.
 */
#include "automation/fill_note_text.h"

#include <glib.h>
#include <glib/gi18n.h>

#include "base/display_text.h"

namespace quillorn {
namespace {

// Takes ownership of a string GLib allocated, copies it and frees it.
std::string Printed(char* text) {
  std::string result = text;
  g_free(text);
  return result;
}

}  // namespace

bool FillDeservesNote(const FillReport& report, bool late) {
  const bool wrote = report.values_written + report.options_selected > 0;
  if (late) return wrote;
  return wrote || report.passwords_withheld > 0 || report.required_empty > 0;
}

std::string FillNoteText(const FillReport& report,
                         const std::optional<std::string>& profile_title) {
  // Without a profile this hint replaces the whole note, counts included.
  if (!profile_title) return _("No profile chosen: Information → Select...");
  const std::string title = DisplayText(*profile_title);
  // The count is passed twice: ngettext picks the plural form by it, and the format prints it.
  std::string text = Printed(g_strdup_printf(
      ngettext("Filled %zu box from “%s”", "Filled %zu boxes from “%s”", report.boxes_changed),
      report.boxes_changed, title.c_str()));
  // TRANSLATORS: between the parts of the note after a fill, as in
  // "Filled 7 boxes from “My Shop”; password not given: another site".
  const char* separator = _("; ");
  // The number of withheld passwords is not printed: one or three give the same words.
  if (report.passwords_withheld > 0) {
    text += separator;
    text += _("password not given: another site");
  }
  if (report.required_empty > 0) {
    text += separator;
    text += Printed(g_strdup_printf(ngettext("%zu required box is empty",
                                             "%zu required boxes are empty", report.required_empty),
                                    report.required_empty));
  }
  return text;
}

}  // namespace quillorn
