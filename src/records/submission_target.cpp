/*
 * Resolves a list label to a directory address and lets it out only under conditions: a chosen
 * profile for a submission, a page on the directory's site for a record or a password. An empty
 * address means no directory throughout.
 */
#include "records/submission_target.h"

#include "base/same_site.h"
#include "directories/label_lookup.h"

namespace quillorn {

std::string SubmissionDirectory(const DirectoryTable& table, const ProfileState& profile,
                                std::string_view label) {
  if (!profile.ProfileChosen) return {};
  return FindDirectoryAddress(table, label);
}

std::optional<SubmissionRecord> SubmissionRecordFor(const DirectoryTable& table,
                                                    const ProfileState& profile,
                                                    std::string_view label,
                                                    std::string_view page_address,
                                                    std::string date) {
  std::string directory = SubmissionDirectory(table, profile, label);
  // Empty covers both no chosen profile and an unknown label, so neither gets as far as the site
  // comparison.
  if (directory.empty() || !SameSite(page_address, directory)) return std::nullopt;
  return SubmissionRecord{std::move(date), profile.ActiveProfile.Title, std::move(directory)};
}

std::string PasswordSiteFor(const DirectoryTable& table, std::string_view label,
                            std::string_view page_address) {
  // Asks the lookup directly, since this answer does not depend on a profile being chosen.
  std::string directory = FindDirectoryAddress(table, label);
  if (directory.empty() || !SameSite(page_address, directory)) return {};
  return directory;
}

}  // namespace quillorn
