// Which directory a submission belongs to, and which site may have the
// password. A form the user sends counts for
// the directory that the current list entry's label names, and is recorded
// only when a profile is chosen and the page is on that directory's site; the
// list's check marks go by the same directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "directories/directory_table.h"
#include "profiles/profile_state.h"
#include "records/submission_log.h"

namespace quillorn {

// The address of the directory that the list label `label` names, once a
// profile is chosen; empty when none is chosen or the label names no
// directory.
std::string SubmissionDirectory(const DirectoryTable& table, const ProfileState& profile,
                                std::string_view label);

// The record of a form the user sent from the page at `page_address` while
// the entry labelled `label` was current: dated `date`, under the active
// profile's title, for SubmissionDirectory. Nothing when that is empty, or when
// the page is on another site (a form on some site the user wandered to is no
// directory's).
std::optional<SubmissionRecord> SubmissionRecordFor(const DirectoryTable& table,
                                                    const ProfileState& profile,
                                                    std::string_view label,
                                                    std::string_view page_address,
                                                    std::string date);

// The address of the directory that the list label `label` names, when the
// page at `page_address` is on that directory's site: the site the profile's
// password may be given to. Empty when the label names no directory or the
// page is elsewhere (a site the user reached from the directory's page).
std::string PasswordSiteFor(const DirectoryTable& table, std::string_view label,
                            std::string_view page_address);

}  // namespace quillorn
