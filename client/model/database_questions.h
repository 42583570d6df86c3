// DatabaseQuestions: the items' questions (store_questions.h) answered
// from the product database of this process (cil_BaseFileName and the
// product files it lists) and its lock files. Every question reads the
// files again; the items keep what they were told in their cache bits.
#pragma once

#include "client/model/store_questions.h"

class DatabaseQuestions final : public StoreQuestions {
 public:
  int IsWorkingVersion(std::string_view product, std::string_view version) override;
  int DocumentLock(const std::string& file, std::string& owner) override;
  int DocumentUnlocked(std::string_view product, std::string_view version, std::string_view document) override;
  int NameIsFree(std::string_view product, std::string_view version, std::string_view document) override;
  int ProductWithoutNamedVersion(std::string_view product) override;
  int DocumentNames(std::string_view product, std::string_view version, std::set<std::string>& names) override;
  void ProductLabels(std::vector<std::string>& labels) override;
  std::string ConvertPath(std::string_view location) override;
  int ProductPresent(std::string_view product, std::string_view location) override;
  std::unique_ptr<DocHandle> OpenDocument(std::string_view identity) override;
};
