// ViewScript: what the view coordinator says to the client's script about
// tree items. The coordinator decides when something is worth telling
// (which item, which rule, which callback); an implementation of this
// interface turns the items into SV values and calls the script's
// ProductView and VersionView functions (callback_script.h).
//
// Every operation takes items that belong to a view's tree and outlive the
// call; none keeps them. Questions answer what the script answered, 0 when
// it was not asked.
#pragma once

#include <string>
#include <string_view>

class TreeItem;

class ViewScript {
 public:
  virtual ~ViewScript() = default;

  virtual void ProductSelectionChanged() = 0;
  virtual void VersionSelectionChanged() = 0;
  virtual void ProductFootMessage(std::string_view text) = 0;
  virtual void VersionFootMessage(std::string_view text) = 0;
  virtual void VersionProductChanged(std::string_view product) = 0;
  virtual int ValidateProductDrag() = 0;
  virtual int ValidateVersionDrag() = 0;
  virtual void DisplayVersionWindow() = 0;
  // The error reported last while the script ran ("" when none): the
  // reason of a drop the script failed (DROP_FAILED).
  virtual std::string LastError() const { return {}; }

  // The item is a document, product, version or document version item as
  // the name says.
  virtual int ValidateDropOnDocument(int data, TreeItem* document) = 0;
  virtual int ValidateDropOnProduct(int data, TreeItem* product) = 0;
  virtual int ValidateDropOnVersion(int data, TreeItem* version) = 0;
  virtual int ValidateDropOnDocVers(int data, TreeItem* docvers) = 0;
  virtual void DropDocumentOnDocument(TreeItem* source, TreeItem* target) = 0;
  virtual void DropDocumentOnProduct(TreeItem* source, TreeItem* target) = 0;
  virtual void DropProductOnProduct(TreeItem* source, TreeItem* target) = 0;
  virtual void DropAliasOnVersion(TreeItem* alias, TreeItem* version) = 0;
  virtual void DropDocVersOnDocVers(TreeItem* source, TreeItem* target) = 0;
  virtual void DropDocVersOnVersion(TreeItem* source, TreeItem* version) = 0;
  // Drops from elsewhere: what was dropped as texts (a file and the name it
  // is to have; a product's name, version and root path; an alias of a
  // product), and the item it was dropped on. Each answers what the script
  // made of it, a DropOutcome (view_callbacks.h).
  virtual int DropFileOnDocument(std::string_view file, std::string_view label, TreeItem* document) = 0;
  virtual int DropFileOnProduct(std::string_view file, std::string_view label, TreeItem* product) = 0;
  virtual int DropExternalProductOnProduct(std::string_view product, std::string_view version,
                                            std::string_view root_path, TreeItem* target) = 0;
  virtual int DropFileOnDocVers(std::string_view file, std::string_view label, TreeItem* docvers) = 0;
  virtual int DropAliasOnVersion(std::string_view product, std::string_view alias, TreeItem* version) = 0;
  virtual void ProductDragEnded() = 0;
  virtual void VersionDragEnded() = 0;

  virtual void DocumentAction(TreeItem* document) = 0;
  virtual void VersionAction(TreeItem* version) = 0;
  virtual void DocVersAction(TreeItem* docvers) = 0;
  virtual void AliasAction(TreeItem* alias) = 0;
  // item: a product, a document, or none for the background.
  virtual void ProductBackgroundMenu(TreeItem* item) = 0;
  // item: a version, a document version, an alias, or none.
  virtual void VersionBackgroundMenu(TreeItem* item) = 0;

  // The script's icon file or label of a product: 0 with the answer (the
  // painter keeps it), -1 when the script was not asked (not kept).
  virtual int ProductIcon(std::string_view product, std::string_view version, std::string& out) = 0;
  virtual int ProductLabel(std::string_view product, std::string_view version, std::string& out) = 0;
};
