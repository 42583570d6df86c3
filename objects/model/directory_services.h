// The command engine's directory services for the script layer's Directory
// values: the check of a directory name and the listing of the products a
// directory holds.
#pragma once

#include "script/values/script_directory.h"

class EngineDirectoryServices final : public DirectoryServices {
 public:
  int CheckDirectoryName(const char* context, std::string& name) override;
  void ListProductDirectories(std::string_view root, std::vector<std::string>& names) override;
};

// Installs the provider for the time of its scope.
class DirectoryServicesScope {
 public:
  explicit DirectoryServicesScope(DirectoryServices* services) : previous_(SetDirectoryServices(services)) {}
  ~DirectoryServicesScope() { SetDirectoryServices(previous_); }
  DirectoryServicesScope(const DirectoryServicesScope&) = delete;
  DirectoryServicesScope& operator=(const DirectoryServicesScope&) = delete;

 private:
  DirectoryServices* previous_;
};
