// The selection converters of the two views: what a drag of a view's
// items offers (its targets) and gives (each target's value), as the
// toolkit's drag and drop asks for them (tk_dnd.h). Items are counted from
// 0 here and handed to the view counted from 1.
//
// Life of a converter: made and bound to its view by the coordinator's
// Build, the selection owner of the view's canvas until the coordinator
// goes. The copies made for "FILE_NAME" lie in the process's private
// directory (sys_PrivateDir) under the document's own name; the converter
// deletes them when it goes, and the directory goes with the process.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/names/temp_file.h"
#include "toolkit/windows/tk_dnd.h"

class ProductViewController;
class ViewBase;

class SelectionConverter : public DndSelectionOwner {
 public:
  explicit SelectionConverter(ViewBase* view) : view_(view) {}

  void ListTargets(int item, std::vector<std::string>* targets) override;
  // 0, or -1 when the item cannot be given as the target; "DELETE" always
  // fails (a drag never deletes).
  int Convert(int item, std::string_view selection, std::string_view target, DndValue* value) override;
  void DragEnded() override;
  // Answers -1 here; the product view's converter acts on its selection.
  virtual int Delete() { return -1; }

  // The text target of the item's file type ("" when the type is not
  // known).
  std::string TypeTarget(int index);
  // A copy of the working file in the private directory under the
  // document's name (the file's own name without one; in a subdirectory
  // when another file of that name was copied before): its path, or "" when
  // it could not be made (reported).
  std::string TemporaryCopy(const std::string& working_file, const std::string& document);

 protected:
  // The identity targets of the view's kinds, appended in order.
  virtual void ListIdentities(int index, std::vector<std::string>* targets) = 0;
  // The text of an identity target; "" when it names nothing of the item.
  virtual std::string Identity(int index, std::string_view target) = 0;

  ViewBase* view_;

 private:
  FileCollector copies_;
  // Copy path -> the working file it was made of.
  std::map<std::string, std::string> made_;
};

class ProductSelectionConverter final : public SelectionConverter {
 public:
  explicit ProductSelectionConverter(ProductViewController* view);
  // Each selected document goes to the view's default document action;
  // the selection change is told. 0. Not part of a drag.
  int Delete() override;

 protected:
  void ListIdentities(int index, std::vector<std::string>* targets) override;
  std::string Identity(int index, std::string_view target) override;

 private:
  ProductViewController* product_;
};

class VersionSelectionConverter final : public SelectionConverter {
 public:
  using SelectionConverter::SelectionConverter;

 protected:
  void ListIdentities(int index, std::vector<std::string>* targets) override;
  std::string Identity(int index, std::string_view target) override;
};
