/*
 * Serves three kinds of request on real files: command lines go through the command engine, and
 * two copy requests read from the site directory. Serve picks the handler by request name and
 * hands back its reply, or returns false so that the caller can answer in another way. Failures
 * come back as reply text. The constructor must run before any command line, since it points
 * CILBASE at the root's base file for the whole process.
 */
#include "objects/tests/kvfakeserver/fake_exec.h"

#include <filesystem>
#include <string_view>

#include "base/sys/sys_env.h"
#include "base/text/message.h"
#include "engine/dispatch/execute_command.h"
#include "objects/server/protocol_request.h"

namespace {

// The engine's reports of one line, joined by "; ".
class Collected : public ReportCatcher {
 public:
  void Catch(std::string_view text, int /*level*/) override {
    if (!text.empty()) joined += (joined.empty() ? "" : "; ") + std::string(text);
  }
  std::string joined;
};

// A name under the site directory: no absolute path, no step upwards.
bool IsInsideName(const std::string& name) {
  // An empty name would mean the whole site directory. Parts are compared whole, so "a..b" passes
  // and "a/../b" does not.
  if (name.empty() || name[0] == '/') return false;
  for (const auto& part : std::filesystem::path(name)) {
    if (part == "..") return false;
  }
  return true;
}

FakeReply Failure(std::string text) { return FakeReply{false, std::move(text)}; }

}  // namespace

// The fallback reads root_, not the parameter, which has been moved from by then. This relies on
// root_ being declared before site_dir_.
FakeExecutor::FakeExecutor(std::string root, std::string site_dir)
    : root_(std::move(root)), site_dir_(site_dir.empty() ? root_ : std::move(site_dir)) {
  env_Set("CILBASE", root_ + "/cilbase.cil");
}

bool FakeExecutor::Serve(const ProtocolRequest& request, FakeReply& reply) const {
  const std::string_view name = request.Name();
  if (name == "LocalKVCommand") {
    reply = RunLine(request.FirstText());
  } else if (name == "Import") {
    reply = Import(request.SecondText(), request.ThirdText());
  } else if (name == "CGetFile") {
    reply = GetFile(request.SecondText(), request.ThirdText());
  } else {
    return false;
  }
  return true;
}

FakeReply FakeExecutor::RunLine(const std::string& line) const {
  Collected reports;
  CatcherScope scope(&reports);
  // Only -1 is a failure; other results, such as -2, give an OK reply.
  if (ExecuteCommand(line) == -1) return Failure(reports.joined.empty() ? "command failed" : reports.joined);
  return {};
}

// The product's tree of the site directory lands in the directory named.
FakeReply FakeExecutor::Import(const std::string& product, const std::string& directory) const {
  if (!IsInsideName(product) || directory.empty()) return Failure("bad import: " + product);
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  std::filesystem::copy(site_dir_ + "/" + product, directory,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        error);
  if (error) return Failure("can not import " + product + ": " + error.message());
  return {};
}

FakeReply FakeExecutor::GetFile(const std::string& remote, const std::string& local) const {
  if (!IsInsideName(remote)) return Failure("bad file name: " + remote);
  std::error_code error;
  std::filesystem::copy_file(site_dir_ + "/" + remote, local, std::filesystem::copy_options::overwrite_existing,
                             error);
  if (error) return Failure("can not get " + remote + ": " + error.message());
  return {};
}
