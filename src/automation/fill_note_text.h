// What the note over the page says after a fill: how many boxes it changed
// from which profile, what it left alone and what the page still needs.
#pragma once

#include <optional>
#include <string>

#include "automation/fill_report.h"

namespace quillorn {

// Whether a fill is worth a note. A fill of a loaded page (or one asked for
// again) is, when the page has anything the fill concerns: a control a rule
// wrote or chose options in (empty values too, as before a profile is
// chosen), a password left out, or a required control still empty; a page
// with no form, the help page, gets none. A fill of controls that arrived
// later is, only when a rule wrote into one of them, so that a page that
// keeps changing does not bring the note back on its own.
bool FillDeservesNote(const FillReport& report, bool late);

// The note's text, valid UTF-8 in the user's language. `profile_title` is the
// active profile's title; none when no profile is chosen, when the note
// says where one is chosen instead.
//   Filled 7 boxes from “My Shop”; password not given: another site;
//   2 required boxes are empty
std::string FillNoteText(const FillReport& report, const std::optional<std::string>& profile_title);

}  // namespace quillorn
