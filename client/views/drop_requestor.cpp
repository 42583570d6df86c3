/*
 * Takes what a drag brings to a view's window and turns it into calls on that view. ChooseTarget
 * picks one form of the data from those the source offers, Receive checks the bytes that then
 * arrive, and Take of the product or version requestor reads the text according to that form and
 * calls the view's drop method. Documents can also come through ReceiveDocument, which may bring a
 * file along. Data that cannot be used gives -1; otherwise the view's own answer is returned. Drag
 * phases, list notes and refusals go straight to the view, which keeps the state of the drag.
 */
#include "client/views/drop_requestor.h"

#include "base/names/identity_text.h"
#include "base/names/path_names.h"
#include "client/views/product_view.h"
#include "client/views/version_view.h"

std::vector<std::string> DropRequestor::AcceptedTargets() const {
  // "TARGETS" is asked for besides the preferred forms, but it is not in preference_, so
  // ChooseTarget cannot pick it.
  std::vector<std::string> targets{"TARGETS"};
  targets.insert(targets.end(), preference_.begin(), preference_.end());
  return targets;
}

void DropRequestor::DragPhase(int phase, int x, int y, pw::DWORD keys) {
  const int k = static_cast<int>(keys);
  // A phase other than these three is ignored.
  if (phase == DND_PHASE_ENTER) view_->DragEnter(x, y, k);
  else if (phase == DND_PHASE_LEAVE) view_->DragLeave();
  else if (phase == DND_PHASE_OVER) view_->DragOver(x, y, k);
}

int DropRequestor::AcceptsDropAt(int x, int y) { return view_->AcceptsDropAt(x, y); }

int DropRequestor::ChooseTarget(const std::vector<std::string>& offered, std::vector<std::string>* chosen) {
  // The view's order wins over the source's: if FILE_NAME is offered before _TALVRIND_DOC_ID, the
  // document identity is still chosen. One name at most is appended, and `chosen` is left as it
  // was when nothing fits.
  for (const std::string& want : preference_) {
    for (const std::string& offer : offered) {
      if (offer == want) {
        chosen->push_back(offer);
        return 0;
      }
    }
  }
  return -1;
}

int DropRequestor::Receive(int count, int x, int y, std::string_view selection, std::string_view target,
                           const unsigned char* data, size_t length, int) {
  if (length == 0 || data == nullptr || selection != "DND" || count == 0) return -1;
  // The length is given because the data need not end in a zero byte.
  const std::string text(reinterpret_cast<const char*>(data), length);
  // A name or identity holding a zero byte names nothing.
  if (text.find('\0') != std::string::npos) return -1;
  return Take(target, text, x, y);
}

int DropRequestor::ReceiveDocument(int x, int y, std::string_view identity, std::string_view carried_file) {
  if (identity.empty() || identity.find('\0') != std::string_view::npos) return -1;
  // A bad file name costs only the file: the document is still taken by its identity, whereas a
  // bad identity refuses the whole drop.
  if (carried_file.find('\0') != std::string_view::npos) carried_file = {};
  return TakeDocument(std::string(identity), x, y, std::string(carried_file));
}

void DropRequestor::DropComing(int x, int y) { view_->NoteDropComing(x, y); }

void DropRequestor::BeginList(int, int) { view_->BeginDropList(); }

void DropRequestor::LeftOut(std::string_view name, std::string_view why) {
  view_->NoteLeftOut(std::string(name), std::string(why));
}

void DropRequestor::EndList(std::size_t offered, std::size_t taken) { view_->EndDropList(offered, taken); }

void DropRequestor::DropDone() {
  view_->ForgetDropComing();
  view_->DropEnded();
}

int DropRequestor::DropInside(int x, int y) { return view_->DropInside(x, y); }

void DropRequestor::ShowRefusal(std::string_view text) { view_->NoteDropRefusal(std::string(text)); }

int DropRequestor::RefuseDropAt(int x, int y, std::string_view target) { return view_->RefuseDropAt(x, y, target); }

int DropRequestor::TakeDocument(const std::string& text, int x, int y, const std::string& carried_file) {
  VersionSpec spec;
  // Text that does not parse as an identity is refused before the view hears of it; the view gets
  // both the whole text and the path parsed from it.
  if (spec.Parse(text) != 0) return -1;
  return view_->DropDocument(text, spec.path, x, y, carried_file);
}

int DropRequestor::TakeFile(const std::string& text, int x, int y) {
  // The label is the file's name without its directories: "/tmp/a.txt" gives "a.txt".
  return view_->DropFile(text, path_SelectParts(text, PATH_NAME | PATH_EXTENSION), x, y);
}

// The order of the list is the order of preference, so a document that also offers its file name
// is taken by identity.
ProductDropRequestor::ProductDropRequestor(ProductViewController* view)
    : DropRequestor(view, {"_TALVRIND_DOC_ID", "FILE_NAME", "_TALVRIND_PRODUCT"}), product_(view) {}

int ProductDropRequestor::Take(std::string_view target, const std::string& text, int x, int y) {
  if (target == "_TALVRIND_PRODUCT") return product_->DropExternalProduct(text, x, y);
  if (target == "_TALVRIND_DOC_ID") return TakeDocument(text, x, y);
  if (target == "FILE_NAME") return TakeFile(text, x, y);
  return -1;
}

VersionDropRequestor::VersionDropRequestor(VersionViewController* view)
    : DropRequestor(view, {"_TALVRIND_DOC_ID", "FILE_NAME", "_TALVRIND_VERSION_ALIAS"}), version_(view) {}

int VersionDropRequestor::Take(std::string_view target, const std::string& text, int x, int y) {
  if (target == "_TALVRIND_VERSION_ALIAS") {
    VersionSpec spec;
    // The alias arrives in the version part of the identity, and both parts are needed: a product
    // alone does not say which alias is meant.
    if (spec.Parse(text) != 0 || spec.product.empty() || spec.version.empty()) return -1;
    return version_->DropAlias(spec.product, spec.version, x, y);
  }
  if (target == "_TALVRIND_DOC_ID") return TakeDocument(text, x, y);
  if (target == "FILE_NAME") return TakeFile(text, x, y);
  return -1;
}
