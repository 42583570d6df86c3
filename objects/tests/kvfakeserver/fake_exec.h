// What kvfakeserver does itself when started with --exec-root: command
// lines run through the command engine on the product store of that root
// ("cilbase.cil" in it), and Import and CGetFile copy from the site
// directory (--site-dir, default the root). A rule naming the request
// still comes first, so a test can make any of them fail.
#pragma once

#include <string>

class ProtocolRequest;

struct FakeReply {
  bool ok = true;
  std::string text;  // the engine's messages of a failure
};

class FakeExecutor {
 public:
  FakeExecutor(std::string root, std::string site_dir);
  // True when the executor serves the request; the reply is then set.
  bool Serve(const ProtocolRequest& request, FakeReply& reply) const;

 private:
  FakeReply RunLine(const std::string& line) const;
  FakeReply Import(const std::string& product, const std::string& directory) const;
  FakeReply GetFile(const std::string& remote, const std::string& local) const;

  std::string root_;
  std::string site_dir_;
};
