// The view callbacks: how the product view and the version view hand every
// decision about a user action to the client's script. Each operation calls
// the script function "ProductView.<event>" or "VersionView.<event>" with
// the things involved as fresh SV values (clones of the bindings the view
// passes, which stay the view's), and a few do a default action when the
// script has no such function.
//
// Life: the application embeds one ScriptProductViewCallbacks, one
// ScriptVersionViewCallbacks and one ViewCallbackSet for its whole run;
// start-up attaches the application to them before StartUpInterface, gives
// the version callbacks the version view's refresher once the views exist,
// and hands the set to the view coordinator. Until the application is
// started (ScriptApplication::IsStarted) every callback is inert: actions
// do nothing, questions answer 0, the text questions the empty text with
// the flag "not asked" set.
//
// Kinds of operation:
//   action    the status is not 1: the values the call left are dropped;
//             the function is missing: the default action runs;
//   question  status 2: the answer is the integer the function returned;
//             otherwise 0.
//   drop      a drop from elsewhere (another window or program), an action
//             that answers what came of it (DropOutcome): the source of
//             the drop is told from it whether anything was made.
// A callback never changes the height of the value stack: what it leaves
// is cut back to the height the stack had when the callback began, so a
// callback raised while a script below it has values waiting (a script's
// call into a view member that calls back) keeps those values.
#pragma once

#include <string>
#include <string_view>

#include "client/bridges/sv_bindings.h"

class ScriptApplication;

// What a script made of a drop from elsewhere. Made: its function ran to
// the end and no error was reported meanwhile. Failed: an error was
// reported while it ran (even one the script caught), so the script has
// said why. Ignored: it was not asked, has no such function, or ended
// without a word (stopped, or quit).
enum DropOutcome : int {
  DROP_IGNORED = -1,
  DROP_FAILED = 0,
  DROP_MADE = 1,
};

class ProductViewCallbacks {
 public:
  virtual ~ProductViewCallbacks() = default;
  virtual void SelectionChanged() = 0;
  virtual int ValidateDrag() = 0;
  virtual int ValidateDropOnDocument(int flag, const SvDocumentBinding* target) = 0;
  virtual int ValidateDropOnProduct(int flag, const SvProductBinding* target) = 0;
  virtual int DropFileOnDocument(const SvExternalFileBinding* file, const SvDocumentBinding* target) = 0;
  virtual void DropDocumentOnDocument(const SvDocumentBinding* document, const SvDocumentBinding* target) = 0;
  virtual int DropFileOnProduct(const SvExternalFileBinding* file, const SvProductBinding* target) = 0;
  virtual void DropDocumentOnProduct(const SvDocumentBinding* document, const SvProductBinding* target) = 0;
  virtual void DropProductOnProduct(const SvProductBinding* product, const SvProductBinding* target) = 0;
  virtual int DropExternalProductOnProduct(const SvExternalProductBinding* product,
                                            const SvProductBinding* target) = 0;
  virtual void DragEnded() = 0;
  virtual void DragItemsHandled() = 0;
  virtual void DocumentAction(const SvDocumentBinding* document) = 0;
  virtual void ProductBGMenuAction(const SvProductBinding* product) = 0;
  virtual void DocumentBGMenuAction(const SvDocumentBinding* document) = 0;
  virtual void BGMenuAction() = 0;
  // Text questions: out is the answer ("" when none); not_asked = 1 when
  // the script was not asked (not started, or an empty text), so the
  // painter does not keep the answer.
  virtual void GetProductIcon(std::string_view product, std::string_view version, std::string& out,
                              int& not_asked) = 0;
  virtual void GetProductLabel(std::string_view product, std::string_view version, std::string& out,
                               int& not_asked) = 0;
  virtual void FootMessage(std::string_view text) = 0;
};

class VersionViewCallbacks {
 public:
  virtual ~VersionViewCallbacks() = default;
  virtual void SelectionChanged() = 0;
  virtual void ProductChanged(std::string_view product) = 0;
  virtual int ValidateDrag() = 0;
  virtual int ValidateDropOnVersion(int flag, const SvVersionBinding* target) = 0;
  virtual int ValidateDropOnDocVers(int flag, const SvDocVersBinding* target) = 0;
  virtual int DropAliasOnVersion(const SvAliasBinding* alias, const SvVersionBinding* target) = 0;
  virtual void DropDocVersOnDocVers(const SvDocVersBinding* doc_version, const SvDocVersBinding* target) = 0;
  virtual void DropDocVersOnVersion(const SvDocVersBinding* doc_version, const SvVersionBinding* target) = 0;
  virtual int DropFileOnDocVers(const SvExternalFileBinding* file, const SvDocVersBinding* target) = 0;
  virtual void DragEnded() = 0;
  virtual void DragItemsHandled() = 0;
  virtual void FootMessage(std::string_view text) = 0;
  virtual void VersionAction(const SvVersionBinding* version) = 0;
  virtual void DocVersAction(const SvDocVersBinding* doc_version) = 0;
  virtual void AliasAction(const SvAliasBinding* alias) = 0;
  virtual void VersionBGMenuAction(const SvVersionBinding* version) = 0;
  virtual void DocVersBGMenuAction(const SvDocVersBinding* doc_version) = 0;
  virtual void AliasBGMenuAction(const SvAliasBinding* alias) = 0;
  virtual void BGMenuAction() = 0;
};

// What the version callbacks ask of the version view: read the database
// again and show it (the operation behind SVVersionView.RefreshFromDisk).
// The version view implements it.
class VersionViewRefresher {
 public:
  virtual ~VersionViewRefresher() = default;
  virtual void RefreshFromDisk(int flag) = 0;
};

class ScriptProductViewCallbacks final : public ProductViewCallbacks {
 public:
  void SetApplication(ScriptApplication* application) { app_ = application; }

  void SelectionChanged() override;
  int ValidateDrag() override;
  int ValidateDropOnDocument(int flag, const SvDocumentBinding* target) override;
  int ValidateDropOnProduct(int flag, const SvProductBinding* target) override;
  int DropFileOnDocument(const SvExternalFileBinding* file, const SvDocumentBinding* target) override;
  void DropDocumentOnDocument(const SvDocumentBinding* document, const SvDocumentBinding* target) override;
  int DropFileOnProduct(const SvExternalFileBinding* file, const SvProductBinding* target) override;
  void DropDocumentOnProduct(const SvDocumentBinding* document, const SvProductBinding* target) override;
  void DropProductOnProduct(const SvProductBinding* product, const SvProductBinding* target) override;
  int DropExternalProductOnProduct(const SvExternalProductBinding* product,
                                    const SvProductBinding* target) override;
  // Both views show the database again, then the foot message is cleared.
  void DragEnded() override;
  void DragItemsHandled() override;
  void DocumentAction(const SvDocumentBinding* document) override;
  void ProductBGMenuAction(const SvProductBinding* product) override;
  void DocumentBGMenuAction(const SvDocumentBinding* document) override;
  void BGMenuAction() override;
  void GetProductIcon(std::string_view product, std::string_view version, std::string& out,
                      int& not_asked) override;
  void GetProductLabel(std::string_view product, std::string_view version, std::string& out,
                       int& not_asked) override;
  // Without the script function the text goes to the product window's left
  // footer.
  void FootMessage(std::string_view text) override;

 private:
  ScriptApplication* app_ = nullptr;
};

class ScriptVersionViewCallbacks final : public VersionViewCallbacks {
 public:
  void SetApplication(ScriptApplication* application) { app_ = application; }
  void SetVersionView(VersionViewRefresher* view) { view_ = view; }

  void SelectionChanged() override;
  // Without the script function the product goes to the version window's
  // right footer.
  void ProductChanged(std::string_view product) override;
  int ValidateDrag() override;
  int ValidateDropOnVersion(int flag, const SvVersionBinding* target) override;
  int ValidateDropOnDocVers(int flag, const SvDocVersBinding* target) override;
  int DropAliasOnVersion(const SvAliasBinding* alias, const SvVersionBinding* target) override;
  void DropDocVersOnDocVers(const SvDocVersBinding* doc_version, const SvDocVersBinding* target) override;
  void DropDocVersOnVersion(const SvDocVersBinding* doc_version, const SvVersionBinding* target) override;
  int DropFileOnDocVers(const SvExternalFileBinding* file, const SvDocVersBinding* target) override;
  // The version view shows the database again, then the foot message is
  // cleared.
  void DragEnded() override;
  void DragItemsHandled() override;
  // Without the script function the text goes to the version window's left
  // footer.
  void FootMessage(std::string_view text) override;
  void VersionAction(const SvVersionBinding* version) override;
  void DocVersAction(const SvDocVersBinding* doc_version) override;
  void AliasAction(const SvAliasBinding* alias) override;
  void VersionBGMenuAction(const SvVersionBinding* version) override;
  void DocVersBGMenuAction(const SvDocVersBinding* doc_version) override;
  void AliasBGMenuAction(const SvAliasBinding* alias) override;
  void BGMenuAction() override;

  // Calls "VersionView.DisplayWindow"; when it is missing and did not
  // succeed, the version window is shown (Show(1) of the version host).
  void DisplayWindow();

 private:
  ScriptApplication* app_ = nullptr;
  VersionViewRefresher* view_ = nullptr;
};

// What the view coordinator receives: the two callback objects, and the
// way to show the version window.
class ViewCallbackSet {
 public:
  void Attach(ScriptApplication* application, ScriptProductViewCallbacks* product,
              ScriptVersionViewCallbacks* version) {
    app_ = application;
    product_ = product;
    version_ = version;
  }
  // ScriptApplication::DisplayVersionWindow of the application.
  void DisplayVersionWindow();
  // The error the application's script was told last ("" when none).
  std::string LastError() const;
  ProductViewCallbacks* GetProductCallbacks() const { return product_; }
  VersionViewCallbacks* GetVersionCallbacks() const { return version_; }

 private:
  ScriptApplication* app_ = nullptr;
  ScriptProductViewCallbacks* product_ = nullptr;
  ScriptVersionViewCallbacks* version_ = nullptr;
};
