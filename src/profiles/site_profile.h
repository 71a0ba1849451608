// A site profile: what the form filler types into a directory's form.
#pragma once

#include <array>
#include <string>

namespace quillorn {

struct SiteProfile {
  std::string Title;
  std::string Url;
  std::string Description;  // may hold CR LF line breaks
  std::string Keywords;     // may hold CR LF line breaks
  std::string OwnerName;
  std::string OwnerEmail;
  std::string ReciprocalUrl;

  static constexpr int kFieldCount = 7;
  // Field k (0-based) in file order: Title, Url, Description, Keywords,
  // OwnerName, OwnerEmail, ReciprocalUrl.
  std::string& Field(int k);
  const std::string& Field(int k) const;

  bool operator==(const SiteProfile&) const = default;
};

inline std::string& SiteProfile::Field(int k) {
  std::array<std::string*, kFieldCount> fields{&Title,     &Url,        &Description,  &Keywords,
                                               &OwnerName, &OwnerEmail, &ReciprocalUrl};
  return *fields.at(k);
}

inline const std::string& SiteProfile::Field(int k) const {
  return const_cast<SiteProfile*>(this)->Field(k);
}

}  // namespace quillorn
