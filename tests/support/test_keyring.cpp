/*
 * Gives a test process its own session bus and keyring daemon, and checks how a password store
 * behaves against them. TestKeyring writes a bus configuration into a temporary folder, starts the
 * bus, points the process at it, and then starts the daemon if the state asks for one; the bus
 * must come first, as the daemon is ready once it owns its name there. RunTool runs secret-tool as
 * a separate client of the same bus. AnsweredCalls makes asynchronous store calls look synchronous
 * by running the main loop, and records how each was answered.
 */
#include "support/test_keyring.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace quillorn::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kStartDeadline = std::chrono::seconds(20);
constexpr auto kStopDeadline = std::chrono::seconds(5);
constexpr auto kToolDeadline = std::chrono::seconds(20);
constexpr char kSecrets[] = "org.freedesktop.secrets";

// Not reset by the destructor, so a second TestKeyring fails even after the first is gone.
std::atomic<bool> made_in_this_process{false};

// Children end with the test process, even when it is killed.
void DieWithParent(gpointer) { prctl(PR_SET_PDEATHSIG, SIGKILL); }

GSubprocessLauncher* NewLauncher(GSubprocessFlags flags) {
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(flags);
  // The setup runs in the child before its program starts. Linux ties the death signal to the
  // thread that forked, so start these processes from a thread that outlives them.
  g_subprocess_launcher_set_child_setup(launcher, DieWithParent, nullptr, nullptr);
  return launcher;
}

// The caller keeps the launcher and owns the returned process; a failed start throws, so the
// result is not null.
GSubprocess* Spawn(GSubprocessLauncher* launcher, const std::vector<std::string>& command) {
  std::vector<const char*> argv;
  for (const std::string& word : command) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
  if (process == nullptr) {
    const std::string message = command[0] + ": " + error->message;
    g_error_free(error);
    throw std::runtime_error(message);
  }
  return process;
}

// GLib reaps its children on its worker thread: the identifier goes when the
// process has ended, without a main loop here.
bool Ended(GSubprocess* process) { return g_subprocess_get_identifier(process) == nullptr; }

// Sleeps between checks and runs no main loop, so it suits conditions that another thread or
// process changes. The condition is tested before the deadline.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Asks with SIGTERM, then kills after five seconds and waits up to five more. The caller's pointer
// is cleared, so ending the same process twice does nothing.
void End(GSubprocess*& process) {
  if (process == nullptr) return;
  g_subprocess_send_signal(process, SIGTERM);
  if (!WaitUntil([&] { return Ended(process); }, kStopDeadline)) {
    g_subprocess_force_exit(process);
    WaitUntil([&] { return Ended(process); }, kStopDeadline);
  }
  g_clear_object(&process);
}

// The first line `fd` gives, within `timeout`; empty when it gives none.
std::string ReadLine(int fd, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::string line;
  while (line.find('\n') == std::string::npos) {
    // Worked out anew in each round, so output that comes in small pieces cannot stretch the
    // timeout.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd ready{fd, POLLIN, 0};
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return {};
    char buffer[256];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    // End of input before a newline counts as no line, so a program that dies early is noticed
    // without waiting for the timeout.
    if (got <= 0) return {};
    line.append(buffer, static_cast<size_t>(got));
  }
  return line.substr(0, line.find('\n'));
}

std::string Text(GBytes* bytes) {
  if (bytes == nullptr) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  return std::string(data, size);
}

}  // namespace

namespace {
TestKeyring* current = nullptr;
}  // namespace

TestKeyring& TestKeyring::Current() {
  if (current == nullptr) throw std::logic_error("no TestKeyring in this process");
  return *current;
}

// The folders must exist before the bus and the daemon are pointed at them. With a state other
// than the two tested here no daemon starts, and the secrets name has no owner.
TestKeyring::TestKeyring(KeyringState state) {
  if (made_in_this_process.exchange(true)) {
    throw std::logic_error("one TestKeyring per process: GDBus keeps its first session bus");
  }
  current = this;
  std::filesystem::create_directory(folder_ / "services");
  std::filesystem::create_directory(folder_ / "data");
  std::filesystem::create_directory(folder_ / "runtime");
  chmod((folder_ / "runtime").c_str(), 0700);
  StartBus();
  if (state == KeyringState::kUnlocked) StartDaemon(true);
  if (state == KeyringState::kUncreated) StartDaemon(false);
}

// StopDaemon asks the bus whether the name is free, so the bus and the connection must last until
// it returns.
TestKeyring::~TestKeyring() {
  current = nullptr;
  StopDaemon();
  End(bus_);
  g_clear_object(&connection_);
}

void TestKeyring::StartBus() {
  // A session bus of its own, which may start only what is in its own
  // (empty) service folder.
  const std::filesystem::path config = folder_ / "bus.conf";
  std::string text =
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig>\n"
      "  <type>session</type>\n";
  text += "  <listen>unix:path=" + (folder_ / "bus").string() + "</listen>\n";
  text += "  <auth>EXTERNAL</auth>\n";
  text += "  <servicedir>" + (folder_ / "services").string() + "</servicedir>\n";
  text +=
      "  <policy context=\"default\">\n"
      "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
      "    <allow eavesdrop=\"true\"/>\n"
      "    <allow own=\"*\"/>\n"
      "  </policy>\n"
      "</busconfig>\n";
  WriteFile(config, text);
  int address_pipe[2];
  if (pipe2(address_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  GSubprocessLauncher* launcher = NewLauncher(G_SUBPROCESS_FLAGS_STDERR_SILENCE);
  // The launcher now owns the writing end and closes it when released; that is why the error path
  // closes just the reading end.
  g_subprocess_launcher_take_stdout_fd(launcher, address_pipe[1]);
  try {
    bus_ = Spawn(launcher, {"dbus-daemon", "--nofork", "--config-file=" + config.string(),
                            "--print-address"});
  } catch (...) {
    g_object_unref(launcher);
    close(address_pipe[0]);
    throw;
  }
  g_object_unref(launcher);  // closes the writing end here
  address_ = ReadLine(address_pipe[0], kStartDeadline);
  close(address_pipe[0]);
  if (address_.empty()) throw std::runtime_error("dbus-daemon gave no address");

  // Must be set before the first g_bus_get_sync for the session bus, as GDBus takes the address
  // from here and then shares that connection.
  setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  GError* error = nullptr;
  connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (connection_ == nullptr) {
    const std::string message = std::string("cannot connect to the test bus: ") + error->message;
    g_error_free(error);
    throw std::runtime_error(message);
  }
  // The process's bus connection (libsecret's too) ends with the bus; it must
  // not take the process with it.
  g_dbus_connection_set_exit_on_close(connection_, FALSE);
}

// Returns once the daemon owns the secrets name, or throws with its log. Without unlock no
// password is given, so a keyring already in the data folder stays locked.
void TestKeyring::StartDaemon(bool unlock) {
  // Only the keyring gets the private data and runtime folders: the test
  // process reaches it through the bus alone, so its own XDG folders stay.
  GSubprocessLauncher* launcher = NewLauncher(static_cast<GSubprocessFlags>(
      G_SUBPROCESS_FLAGS_STDOUT_SILENCE | (unlock ? G_SUBPROCESS_FLAGS_STDIN_PIPE : 0)));
  g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
  g_subprocess_launcher_setenv(launcher, "XDG_DATA_HOME", (folder_ / "data").c_str(), TRUE);
  g_subprocess_launcher_setenv(launcher, "XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), TRUE);
  // Appending keeps the output of an earlier daemon when Lock starts another.
  const int log =
      open((folder_ / "keyring.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (log >= 0) g_subprocess_launcher_take_stderr_fd(launcher, log);
  std::vector<std::string> command{"gnome-keyring-daemon", "--foreground", "--components=secrets"};
  if (unlock) command.push_back("--unlock");
  try {
    daemon_ = Spawn(launcher, command);
  } catch (...) {
    g_object_unref(launcher);
    throw;
  }
  g_object_unref(launcher);
  if (unlock) {
    // The login keyring's password, read up to the end of input; the keyring
    // is made with it when there is none yet.
    GOutputStream* input = g_subprocess_get_stdin_pipe(daemon_);
    const char password[] = "throwaway";
    // The array counts its closing zero, 10 bytes in all; 9 are sent, or the zero would become
    // part of the password.
    g_output_stream_write_all(input, password, sizeof password - 1, nullptr, nullptr, nullptr);
    g_output_stream_close(input, nullptr, nullptr);
  }
  // The wait also ends when the daemon dies, which saves the full timeout; the second check tells
  // that case from success.
  if (!WaitUntil([&] { return SecretsOwned() || Ended(daemon_); }, kStartDeadline) ||
      !SecretsOwned()) {
    throw std::runtime_error("gnome-keyring-daemon did not take " + std::string(kSecrets) + ": " +
                             DaemonLog());
  }
}

// Waiting for the name matters to a restart: StartDaemon would otherwise take the old owner for
// the new daemon.
void TestKeyring::StopDaemon() {
  End(daemon_);
  // The bus lets the name go once it sees the connection close.
  WaitUntil([&] { return !SecretsOwned(); }, kStopDeadline);
}

// The unlocked state lives in the daemon's memory and the items in the data folder, so a restart
// without the password keeps the items but locks them.
void TestKeyring::Lock() {
  StopDaemon();
  StartDaemon(false);
}

// Makes the name startable by a program that exits at once without taking it. A call that lets the
// bus start services then fails in the start, not because the name is unknown. A daemon that owns
// the name already is not displaced.
void TestKeyring::OfferBrokenService() {
  WriteFile(folder_ / "services" / "org.freedesktop.secrets.service",
            "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/bin/false\n");
  // The bus reads its service folders again before it answers.
  GVariant* reply = g_dbus_connection_call_sync(
      connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "ReloadConfig", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (reply == nullptr) throw std::runtime_error("the test bus did not reload its configuration");
  g_variant_unref(reply);
}

bool TestKeyring::SecretsOwned() const {
  // NameHasOwner starts nothing, unlike a call to the name.
  GVariant* reply = g_dbus_connection_call_sync(
      connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", kSecrets), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, nullptr);
  // A failed call or no reply in five seconds counts as not owned.
  if (reply == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// True when the tool exits with 0 in time. The output is filled in on failure too, and a tool that
// cannot be started throws.
bool TestKeyring::RunTool(const std::vector<std::string>& command, const std::string& input,
                          std::string* output) const {
  GSubprocessLauncher* launcher = NewLauncher(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                    G_SUBPROCESS_FLAGS_STDERR_PIPE));
  g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
  GSubprocess* process = Spawn(launcher, command);
  g_object_unref(launcher);

  // On a main context of its own, so that nothing of the test's runs
  // meanwhile.
  GMainContext* context = g_main_context_new();
  // Pushed before the asynchronous call, because GLib delivers the result to the context that is
  // the thread's default when the call starts.
  g_main_context_push_thread_default(context);
  struct Outcome {
    bool finished = false;
    GBytes* out = nullptr;
    GBytes* err = nullptr;
  } outcome;
  GBytes* stdin_bytes = g_bytes_new(input.data(), input.size());
  // Feeds the input and drains both outputs together, so a tool that fills one pipe does not block
  // for good.
  g_subprocess_communicate_async(
      process, stdin_bytes, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* outcome = static_cast<Outcome*>(data);
        g_subprocess_communicate_finish(G_SUBPROCESS(source), result, &outcome->out, &outcome->err,
                                        nullptr);
        outcome->finished = true;
      },
      &outcome);
  g_bytes_unref(stdin_bytes);
  // A tool that hangs is ended, and the call fails.
  struct Overdue {
    GSubprocess* process;
    bool killed = false;
  } overdue{process};
  GSource* timer = g_timeout_source_new(static_cast<guint>(
      std::chrono::duration_cast<std::chrono::milliseconds>(kToolDeadline).count()));
  g_source_set_callback(
      timer,
      [](gpointer data) {
        auto* overdue = static_cast<Overdue*>(data);
        // Killing the tool closes its pipes, which lets the communication finish and ends the loop
        // below; the timer itself does not end it.
        g_subprocess_force_exit(overdue->process);
        overdue->killed = true;
        return G_SOURCE_REMOVE;
      },
      &overdue, nullptr);
  g_source_attach(timer, context);
  while (!outcome.finished) g_main_context_iteration(context, TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);
  const bool killed = overdue.killed;
  // Reaped on GLib's worker thread: wait for the status.
  WaitUntil([&] { return Ended(process); }, kStopDeadline);
  // The exit status may be asked for only after the process has ended, so Ended comes first.
  const bool ok = !killed && Ended(process) && g_subprocess_get_successful(process);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  if (output != nullptr) *output = Text(outcome.out);
  if (outcome.out != nullptr) g_bytes_unref(outcome.out);
  if (outcome.err != nullptr) g_bytes_unref(outcome.err);
  g_object_unref(process);
  return ok;
}

namespace {

// Name "a" with an empty folder adds "profile a" alone, so the folder plays no part in the match;
// folder "b" adds "folder b" as well.
std::vector<std::string> ToolCommand(std::vector<std::string> command, const std::string& name,
                                     const std::string& folder) {
  command.insert(command.end(), {"profile", name});
  if (!folder.empty()) command.insert(command.end(), {"folder", folder});
  return command;
}

}  // namespace

// No value stands for any failed run of the tool, not just for a missing item.
std::optional<std::string> TestKeyring::LookupFromOutside(const std::string& name,
                                                          const std::string& folder) const {
  std::string secret;
  if (!RunTool(ToolCommand({"secret-tool", "lookup"}, name, folder), "", &secret)) {
    return std::nullopt;
  }
  return secret;
}

std::vector<OutsideItem> TestKeyring::SearchFromOutside(const std::string& name,
                                                        const std::string& folder) const {
  std::string output;
  RunTool(ToolCommand({"secret-tool", "search", "--all"}, name, folder), "", &output);
  // An item is a line "[path]" and then lines "key = value". (The attributes
  // go to the error output, which does not tell the items apart.)
  std::vector<OutsideItem> items;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("[")) {
      items.emplace_back();
      continue;
    }
    // The first " = " splits the line, so a value may contain another: "secret = a = b" splits at
    // 6 into "secret" and "a = b".
    const size_t equals = line.find(" = ");
    if (items.empty() || equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 3);
    if (key == "label") items.back().label = value;
    if (key == "secret") items.back().secret = value;
    if (key == "schema") items.back().schema = value;
  }
  return items;
}

bool TestKeyring::StoreFromOutside(const std::vector<std::string>& attributes,
                                   const std::string& label, const std::string& secret) const {
  // The attributes are a flat list, a key and then its value. The secret goes through standard
  // input and so stays out of the process's arguments.
  std::vector<std::string> command{"secret-tool", "store", "--label=" + label};
  command.insert(command.end(), attributes.begin(), attributes.end());
  return RunTool(command, secret, nullptr);
}

std::string TestKeyring::DaemonLog() const { return ReadFile(folder_ / "keyring.log"); }

// Runs inside the store's callback. calling is true until Await clears it, so an answer given
// before the store's method returned is marked.
void AnsweredCalls::Note(Record& record, bool calling) {
  ++record.answers;
  if (calling) record.inside_call = true;
  // The main loop runs the default context, which it holds while it does.
  if (!g_main_context_is_owner(g_main_context_default())) record.off_main_loop = true;
}

AnsweredCalls::Answer AnsweredCalls::Await(const std::shared_ptr<Record>& record,
                                           const std::shared_ptr<bool>& calling) {
  *calling = false;
  // Kept after the return, so a late or second answer still reaches the record that Faults reads.
  records_.push_back(record);
  const auto start = Clock::now();
  Answer answer;
  answer.answered = RunMainLoopUntil([&] { return record->answers > 0; }, timeout_);
  answer.waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  // After a timeout these are still the record's initial values; check answered first.
  answer.result = record->result;
  answer.password = record->password;
  return answer;
}

AnsweredCalls::Answer AnsweredCalls::Store(PasswordStore& store, const std::string& name,
                                           const std::string& password) {
  auto record = std::make_shared<Record>();
  auto calling = std::make_shared<bool>(true);
  // The callback shares ownership of the record and the flag, so an answer after the timeout still
  // writes to living memory.
  store.Store(name, password, [this, record, calling](const KeyringResult& result) {
    Note(*record, *calling);
    record->result = result;
  });
  return Await(record, calling);
}

AnsweredCalls::Answer AnsweredCalls::Lookup(PasswordStore& store, const std::string& name) {
  auto record = std::make_shared<Record>();
  auto calling = std::make_shared<bool>(true);
  store.Lookup(name, [this, record, calling](const KeyringResult& result,
                                             std::optional<std::string> password) {
    Note(*record, *calling);
    record->result = result;
    record->password = std::move(password);
  });
  return Await(record, calling);
}

AnsweredCalls::Answer AnsweredCalls::Clear(PasswordStore& store, const std::string& name) {
  auto record = std::make_shared<Record>();
  auto calling = std::make_shared<bool>(true);
  store.Clear(name, [this, record, calling](const KeyringResult& result) {
    Note(*record, *calling);
    record->result = result;
  });
  return Await(record, calling);
}

// Empty when each call had exactly one answer, after it returned and on the main loop. A third
// call without an answer gives "call 3: 0 answers". Run the main loop a little longer first if
// second answers are to be caught.
std::string AnsweredCalls::Faults() const {
  std::string faults;
  for (size_t i = 0; i < records_.size(); ++i) {
    const Record& record = *records_[i];
    const std::string call = "call " + std::to_string(i + 1) + ": ";
    if (record.answers != 1) {
      faults += call + std::to_string(record.answers) + " answers\n";
    }
    if (record.inside_call) faults += call + "answered inside the call\n";
    if (record.off_main_loop) faults += call + "answered off the main loop\n";
  }
  return faults;
}

// Blocks between events, and the timer makes sure that one comes. A condition changed by another
// thread is noticed at the next event, at the latest when the timer fires.
bool RunMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  bool late = false;
  const guint timer = g_timeout_add(
      static_cast<guint>(timeout.count()),
      [](gpointer data) {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
      },
      &late);
  while (!done() && !late) g_main_context_iteration(nullptr, TRUE);
  // The timer points at a local variable, so it must not outlive this call; once fired it has
  // removed itself and must not be removed again.
  if (!late) g_source_remove(timer);
  // Asked again, so a condition that came true together with the timeout still counts.
  return done();
}

}  // namespace quillorn::testing
