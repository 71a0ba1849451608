// Verifying listings over HTTP (libsoup), with the same network rules as the
// check (site_check.h): GET (POST only to a form that says it searches),
// redirects followed by hand to web addresses only, a time limit and a read
// limit per page, the check's pace (eight directories at once, two per
// server), no cookies kept, nothing of a profile sent but its site address
// or title as a search query; pages are read by page readers.
//
// For a target with a listing page, that page is fetched and read for a link
// to the site. Without one, the directory's search is looked up on its
// front page (or one link away), asked for the site's address and then its
// title, and the result pages read: a link to the site there; or on the
// directory's page of a result that names the site; or a link of the
// directory (on the results or on such a page) whose one redirect, read
// without following it, points to the site; five such links are asked in
// all for a directory. Each directory's requests run one after another.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checks/listing_state.h"
#include "checks/site_check.h"

namespace quillorn {

struct ListingTarget {
  std::string directory;   // the directory's address, as in "submitted.txt"
  std::string given_page;  // the listing page the user gave, or empty
  std::string site_address;
  std::string site_title;
};

struct ListingFound {
  // kListed, kNotFound, kNoSearch, kBlocked or kNoAnswer (lost is the
  // caller's: AfterVerification).
  ListingState state;
  std::string found_page;  // for kListed: the page that holds the link
  std::string detail;      // for kNoAnswer and kBlocked: why
};

class ListingVerification {
 public:
  using ResultHandler = std::function<void(std::size_t index, const ListingFound& found)>;
  using DoneHandler = std::function<void()>;

  ListingVerification(std::vector<ListingTarget> targets, SiteCheckOptions options,
                      ResultHandler on_result, DoneHandler on_done);
  // Stops the verification (without calling the done handler).
  ~ListingVerification();
  ListingVerification(const ListingVerification&) = delete;
  ListingVerification& operator=(const ListingVerification&) = delete;

  void Start();
  // Ends every request at once; calls the done handler when it was running.
  void Stop();
  bool Running() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillorn
