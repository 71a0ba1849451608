// The listing mark of the directory list: beside an entry whose directory was
// found listing the active profile's site at its latest verification, a
// filled round badge holding a tick; where a listing found before was not
// found again ("lost"), a red ring crossed through, which stands out. Either
// replaces the plain tick of a sent form, and its words ("Listed on
// 2026-12-17", "Listing lost on 2026-12-17") replace "Submitted on …".
#pragma once

#include <string>

#include <cairomm/context.h>
#include <gdkmm/rgba.h>

namespace quillorn {

enum class ListingMarkKind { kNone, kListed, kLost };

struct ListingMark {
  ListingMarkKind kind = ListingMarkKind::kNone;
  std::string date;  // the date of the verification that found it so

  bool operator==(const ListingMark&) const = default;
};

// "Listed on `date`", "Listing lost on `date`"; empty for none.
std::string ListingMarkText(const ListingMark& mark);

// Draws the mark of `kind` in `color`: for a lost listing, the colour the
// style sheet gives the CSS class "lost-listing".
void DrawListingMark(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height,
                     const Gdk::RGBA& color, ListingMarkKind kind);

}  // namespace quillorn
