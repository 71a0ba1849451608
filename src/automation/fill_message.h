// The messages between the main window and the web-process extension: the
// values to fill with, and the report of the fill. Profile values are bytes
// that need not be valid UTF-8, so they travel as byte arrays, unchanged.
#pragma once

#include <optional>

#include <glib.h>

#include "automation/fill_report.h"
#include "automation/fill_values.h"

namespace quillorn {

// The messages' names.
inline constexpr const char* kPingMessage = "quillorn.ping";
inline constexpr const char* kFillMessage = "quillorn.fill";
inline constexpr const char* kLateFillMessage = "quillorn.late-fill";
inline constexpr const char* kSubmittedMessage = "quillorn.submitted";
inline constexpr const char* kFillAgainMessage = "quillorn.fill-again";
inline constexpr const char* kUndoFillMessage = "quillorn.undo-fill";

// Type "aay": Title, Url, Description, Keywords, OwnerName, OwnerEmail,
// ReciprocalUrl, Password, CategoryOption, AffOption, PasswordSite. A
// floating reference. The main window sends the password only to a page on
// PasswordSite's site; the extension gives it only to documents there.
GVariant* FillValuesToVariant(const FillValues& values);
// Empty when `variant` is not of that form.
std::optional<FillValues> FillValuesFromVariant(GVariant* variant);

// Type "(ttttbsttt)": documents, elements_visited, values_written,
// options_selected, ended_early, failure, boxes_changed, passwords_withheld,
// required_empty. A floating reference.
GVariant* FillReportToVariant(const FillReport& report);
std::optional<FillReport> FillReportFromVariant(GVariant* variant);

// What an undo of the last fill did: type "(btt)", whether it was left
// undone because the focus is in a text box of the page (asked with
// `(b)` true: outside text boxes only), the controls put back, and those
// kept because the user changed them since.
struct UndoReport {
  bool in_text_box = false;
  std::size_t restored = 0;
  std::size_t kept = 0;

  bool operator==(const UndoReport&) const = default;
};
GVariant* UndoReportToVariant(const UndoReport& report);
std::optional<UndoReport> UndoReportFromVariant(GVariant* variant);

}  // namespace quillorn
