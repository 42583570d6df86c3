// CallbackViewScript: the ViewScript of the client. It makes an SV value of
// every item it is told about (sv_bindings.h) and hands it to the script's
// ProductView and VersionView callbacks of the application's callback set;
// each value lives for the one call (the callbacks give the script copies).
#pragma once

#include "client/views/view_script.h"

class ViewCallbackSet;

class CallbackViewScript final : public ViewScript {
 public:
  // The set is the application's and outlives the coordinator.
  explicit CallbackViewScript(ViewCallbackSet* set) : set_(set) {}

  void ProductSelectionChanged() override;
  void VersionSelectionChanged() override;
  void ProductFootMessage(std::string_view text) override;
  void VersionFootMessage(std::string_view text) override;
  void VersionProductChanged(std::string_view product) override;
  int ValidateProductDrag() override;
  int ValidateVersionDrag() override;
  void DisplayVersionWindow() override;
  std::string LastError() const override;
  int ValidateDropOnDocument(int data, TreeItem* document) override;
  int ValidateDropOnProduct(int data, TreeItem* product) override;
  int ValidateDropOnVersion(int data, TreeItem* version) override;
  int ValidateDropOnDocVers(int data, TreeItem* docvers) override;
  void DropDocumentOnDocument(TreeItem* source, TreeItem* target) override;
  void DropDocumentOnProduct(TreeItem* source, TreeItem* target) override;
  void DropProductOnProduct(TreeItem* source, TreeItem* target) override;
  void DropAliasOnVersion(TreeItem* alias, TreeItem* version) override;
  void DropDocVersOnDocVers(TreeItem* source, TreeItem* target) override;
  void DropDocVersOnVersion(TreeItem* source, TreeItem* version) override;
  int DropFileOnDocument(std::string_view file, std::string_view label, TreeItem* document) override;
  int DropFileOnProduct(std::string_view file, std::string_view label, TreeItem* product) override;
  int DropExternalProductOnProduct(std::string_view product, std::string_view version, std::string_view root_path,
                                    TreeItem* target) override;
  int DropFileOnDocVers(std::string_view file, std::string_view label, TreeItem* docvers) override;
  int DropAliasOnVersion(std::string_view product, std::string_view alias, TreeItem* version) override;
  void ProductDragEnded() override;
  void VersionDragEnded() override;
  void DocumentAction(TreeItem* document) override;
  void VersionAction(TreeItem* version) override;
  void DocVersAction(TreeItem* docvers) override;
  void AliasAction(TreeItem* alias) override;
  void ProductBackgroundMenu(TreeItem* item) override;
  void VersionBackgroundMenu(TreeItem* item) override;
  int ProductIcon(std::string_view product, std::string_view version, std::string& out) override;
  int ProductLabel(std::string_view product, std::string_view version, std::string& out) override;

 private:
  ViewCallbackSet* set_;
};
