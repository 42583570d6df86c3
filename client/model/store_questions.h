// StoreQuestions: what the items of the views ask of the product database
// and the lock files (whether a version works, who locks a document, which
// names a version holds, the labels of the base file, where a product's
// files lie), in names and texts, so that the items never read the store
// themselves. The items ask model_Questions(): the database of this
// process (DatabaseQuestions, database_questions.h) unless a test put
// questions of its own in place with a StoreQuestionsScope.
//
// Every answer is quiet: what the lower layers would report on the way is
// swallowed. A question that cannot be established (an unknown product, a
// failed read) answers as the comment of its function says, never with a
// message.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class DocHandle;

class StoreQuestions {
 public:
  virtual ~StoreQuestions() = default;

  // 1 when the product's version is a work version; 0 when it is not or
  // cannot be read.
  virtual int IsWorkingVersion(std::string_view product, std::string_view version) = 0;
  // 1 when the file holds a document lock, with its owner in owner
  // (untouched otherwise); else 0.
  virtual int DocumentLock(const std::string& file, std::string& owner) = 0;
  // 1 when the database knows the document in the product's version and
  // records no lock on it; 0 when it is locked or cannot be established.
  virtual int DocumentUnlocked(std::string_view product, std::string_view version, std::string_view document) = 0;
  // 1 when the product's version holds no document of the name; 0 when it
  // does or the look-up fails.
  virtual int NameIsFree(std::string_view product, std::string_view version, std::string_view document) = 0;
  // 1 when the product is known and has no named version; else 0.
  virtual int ProductWithoutNamedVersion(std::string_view product) = 0;
  // The names of the documents of the product's version (its current
  // version when version is ""), as the records hold them: 0, or -1 when
  // the product or the version is unknown.
  virtual int DocumentNames(std::string_view product, std::string_view version, std::set<std::string>& names) = 0;
  // The labels of the base file: one text "label path" per value record.
  virtual void ProductLabels(std::vector<std::string>& labels) = 0;
  // A product's location as a record gives it, converted through the
  // convert table.
  virtual std::string ConvertPath(std::string_view location) = 0;
  // 1 when the product's records lie at the (converted) location; 0 when
  // they do not or the name cannot be a path component.
  virtual int ProductPresent(std::string_view product, std::string_view location) = 0;
  // The document an identity names when its source is present; else none.
  virtual std::unique_ptr<DocHandle> OpenDocument(std::string_view identity) = 0;
};

// The questions the items ask now.
StoreQuestions& model_Questions();

// Puts other questions in place of the database's while the scope lives
// (a test's fake); the questions in place before come back at its end.
class StoreQuestionsScope {
 public:
  explicit StoreQuestionsScope(StoreQuestions& questions);
  ~StoreQuestionsScope();
  StoreQuestionsScope(const StoreQuestionsScope&) = delete;
  StoreQuestionsScope& operator=(const StoreQuestionsScope&) = delete;

 private:
  StoreQuestions* previous_;
};
