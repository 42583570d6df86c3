// The source of a "javascript:" link. Its only document is
// "javascript:document.location", whose text is one line: the link target
// given at opening. Its local file is a temporary file made on first use and
// deleted with the source; any other link reads as an empty document.
#pragma once

#include <memory>
#include <string>

#include "base/doc/doc_source.h"
#include "base/names/temp_file.h"

class LinkSource : public DocSource {
 public:
  LinkSource(std::string name, std::string base_name, std::string target)
      : DocSource(std::move(name), std::move(base_name), DOCSRC_READ_ONLY | DOCSRC_DIR_READ_ONLY),
        target_(std::move(target)) {}

  LinkSource* AsLink() override { return this; }
  int DocumentExists() override { return 1; }
  int ResolvePath(std::string& out) override;
  int ResolveUrl(std::string& out) override {
    out = name();
    return 0;
  }
  int ReadState() override {
    AddFlags(DOCSRC_READ_ONLY | DOCSRC_DIR_READ_ONLY);
    return 0;
  }
  const std::string& target() const { return target_; }

 private:
  std::string target_;
  std::unique_ptr<TempFile> file_;
};
