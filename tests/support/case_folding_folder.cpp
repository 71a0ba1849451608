/*
 * Sets up the mount in steps that each need the one before: image, file system, loop device,
 * mount. The first step to fail ends the setup and leaves its reason in why_, and the destructor
 * undoes just the steps that succeeded.
 */
#include "support/case_folding_folder.h"

#include <glib.h>
#include <unistd.h>

#include <vector>

namespace quillorn::testing {

CaseFoldingFolder::CaseFoldingFolder() {
  if (geteuid() != 0) {
    why_ = "mounting needs root";
    return;
  }
  const std::filesystem::path image = work_ / "exfat.img";
  mount_point_ = work_ / "mounted";
  std::filesystem::create_directory(mount_point_);
  if (!Run({"truncate", "-s", "8M", image.string()}) || !Run({"mkfs.exfat", image.string()}) ||
      !Run({"losetup", "-f", "--show", image.string()}, &loop_device_)) {
    return;
  }
  // losetup ends its output with a line break, which would otherwise become part of the device
  // name in later commands.
  while (!loop_device_.empty() && (loop_device_.back() == '\n' || loop_device_.back() == ' ')) {
    loop_device_.pop_back();
  }
  mounted_ = Run({"mount.exfat-fuse", loop_device_, mount_point_.string()});
}

CaseFoldingFolder::~CaseFoldingFolder() {
  // The file system has to go first, as it keeps the loop device in use; work_, which holds the
  // image, is destroyed after this body.
  if (mounted_) Run({"umount", mount_point_.string()});
  if (!loop_device_.empty()) Run({"losetup", "-d", loop_device_});
}

bool CaseFoldingFolder::Run(const std::vector<std::string>& command, std::string* output) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const bool ok =
      g_spawn_sync(nullptr, argv.data(), nullptr, static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH),
                   nullptr, nullptr, &out, &err, &status, &error) &&
      g_spawn_check_wait_status(status, nullptr);
  // Only the first failure is kept, so a failing cleanup cannot hide it.
  if (!ok && why_.empty()) {
    why_ = command[0] + ": " + (error != nullptr ? error->message : (err != nullptr ? err : ""));
  }
  if (ok && output != nullptr && out != nullptr) *output = out;
  g_free(out);
  g_free(err);
  if (error != nullptr) g_error_free(error);
  return ok;
}

}  // namespace quillorn::testing
