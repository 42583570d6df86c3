// The drop requestors of the two views: which targets a view takes from a
// drop, in which order of preference, and what it does with each value;
// the drag's passage over the view as its drop feedback.
//
// Life: made and bound to its view by the coordinator's Build, registered
// as the drop receiver of the view's canvas until the coordinator goes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/windows/tk_dnd.h"

class ProductViewController;
class VersionViewController;
class ViewBase;

class DropRequestor : public DndDropReceiver {
 public:
  DropRequestor(ViewBase* view, std::vector<std::string> preference)
      : view_(view), preference_(std::move(preference)) {}

  // "TARGETS", then the preference list.
  std::vector<std::string> AcceptedTargets() const;
  void DragPhase(int phase, int x, int y, pw::DWORD keys) override;
  int AcceptsDropAt(int x, int y) override;
  int ChooseTarget(const std::vector<std::string>& offered, std::vector<std::string>* chosen) override;
  // -1 unless the length and the count are not 0 and the selection is
  // "DND"; then by target.
  int Receive(int count, int x, int y, std::string_view selection, std::string_view target, const unsigned char* data,
              size_t length, int format) override;
  // A document identity of a list; `carried_file` is what a document of
  // another database is taken as.
  int ReceiveDocument(int x, int y, std::string_view identity, std::string_view carried_file) override;
  // The view's list of names at the point: its target found once, its
  // tally for the foot line.
  void DropComing(int x, int y) override;
  void BeginList(int x, int y) override;
  void LeftOut(std::string_view name, std::string_view why) override;
  void EndList(std::size_t offered, std::size_t taken) override;
  void DropDone() override;
  int DropInside(int x, int y) override;
  // In the view's foot line (a list's with its tally).
  void ShowRefusal(std::string_view text) override;
  int RefuseDropAt(int x, int y, std::string_view target) override;

 protected:
  // The value of one target: 0, or -1 when it was not taken.
  virtual int Take(std::string_view target, const std::string& text, int x, int y) = 0;
  // Document identities and files, as both views take them.
  int TakeDocument(const std::string& text, int x, int y, const std::string& carried_file = "");
  int TakeFile(const std::string& text, int x, int y);

  ViewBase* view_;

 private:
  std::vector<std::string> preference_;
};

class ProductDropRequestor final : public DropRequestor {
 public:
  explicit ProductDropRequestor(ProductViewController* view);

 protected:
  int Take(std::string_view target, const std::string& text, int x, int y) override;

 private:
  ProductViewController* product_;
};

class VersionDropRequestor final : public DropRequestor {
 public:
  explicit VersionDropRequestor(VersionViewController* view);

 protected:
  int Take(std::string_view target, const std::string& text, int x, int y) override;

 private:
  VersionViewController* version_;
};
