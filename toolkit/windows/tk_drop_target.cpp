// The drop source of the toolkit's drags and the drop target of its
// windows.
#include <algorithm>

#include "base/sys/proc/sys_interrupt.h"
#include "base/text/message.h"
#include "platform/base/drop_files.h"
#include "platform/core/drag_drop.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_debug.h"
#include "toolkit/windows/tk_dnd_objects.h"

using namespace pw;

namespace {

bool Offers(IDataObject* data, UINT format) {
  if (format == 0) return false;
  FORMATETC f;
  f.cfFormat = static_cast<CLIPFORMAT>(format);
  f.dwAspect = DVASPECT_CONTENT;
  f.lindex = -1;
  f.tymed = TYMED_HGLOBAL;
  return data->QueryGetData(&f) == S_OK;
}

// What the data is, by the first format offered in this order. An
// embedded object is none of them: the toolkit cannot take one.
int Classify(IDataObject* data) {
  struct Row {
    const char* name;  // null: the standard format
    UINT standard;
    int kind;
  };
  static constexpr Row kOrder[] = {
      {"Talvrind-Product", 0, kDropSystem},    {"Talvrind-DocID", 0, kDropSystem},
      {"Talvrind-VersionAlias", 0, kDropSystem}, {nullptr, CF_HDROP, kDropFiles},
      {"Talvrind-ORVAML", 0, kDropSystem},     {"Talvrind-SemfrilaR6", 0, kDropSemfrila},
      {nullptr, CF_TEXT, kDropSystem},
  };
  for (const Row& r : kOrder) {
    if (Offers(data, r.name != nullptr ? dnd_Format(r.name) : r.standard)) return r.kind;
  }
  return kDropNone;
}

// Text values end at the data's length, or at a zero byte inside it (a
// text another program ended with one).
size_t TextLength(const std::vector<unsigned char>& block) {
  for (size_t i = 0; i < block.size(); ++i) {
    if (block[i] == 0) return i;
  }
  return block.size();
}

const std::string kNoFile;

// A control character in a name (a line end above all) would reach the
// script and every command built from the name as part of it.
bool HasControlCharacter(const std::string& name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace

HRESULT CDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
  dbg_Trace("CDropSource::QueryContinueDrag\n");
  if (escapePressed) return DRAGDROP_S_CANCEL;
  if ((keyState & MK_LBUTTON) == 0) {
    dbg_Trace("DropSource :: Drop is done\n");
    return DRAGDROP_S_DROP;
  }
  return S_OK;
}

HRESULT CDropSource::GiveFeedback(DWORD) {
  dbg_Trace("CDropSource::GiveFeedback\n");
  return DRAGDROP_S_USEDEFAULTCURSORS;
}

CDropTarget::CDropTarget(HWND window, DndDropReceiver* receiver)
    : TracedComObject("CDropTarget"), window_(window), receiver_(receiver) {}

CDropTarget::~CDropTarget() { ReleaseData(); }

POINT CDropTarget::ClientPoint(POINTL pt) const {
  POINT p{pt.x, pt.y};
  ScreenToClient(window_, &p);
  return p;
}

DWORD CDropTarget::Effect(POINT client, DWORD keyState) const {
  if (kind_ == kDropNone || receiver_->AcceptsDropAt(client.x, client.y) == 0) return DROPEFFECT_NONE;
  if ((keyState & MK_CONTROL) == 0) return DROPEFFECT_MOVE;
  return canLink_ ? DROPEFFECT_LINK : DROPEFFECT_COPY;
}

void CDropTarget::ReleaseData() {
  if (data_ == nullptr) return;
  IDataObject* data = data_;
  data_ = nullptr;
  data->Release();
}

HRESULT CDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
  dbg_Trace("CDropTarget::DragEnter\n");
  if (effect == nullptr) return E_POINTER;
  POINT c = ClientPoint(pt);
  receiver_->DragPhase(DND_PHASE_ENTER, c.x, c.y, keyState);
  ReleaseData();
  kind_ = data != nullptr ? Classify(data) : kDropNone;
  canLink_ = data != nullptr && Offers(data, dnd_Format("Link Source"));
  if (kind_ != kDropNone) {
    data_ = data;
    data_->AddRef();
  }
  *effect &= Effect(c, keyState);
  return S_OK;
}

HRESULT CDropTarget::DragOver(DWORD keyState, POINTL pt, DWORD* effect) {
  dbg_Trace("CDropTarget::DragOver\n");
  if (effect == nullptr) return E_POINTER;
  POINT c = ClientPoint(pt);
  *effect &= Effect(c, keyState);
  receiver_->DragPhase(DND_PHASE_OVER, c.x, c.y, keyState);
  return S_OK;
}

HRESULT CDropTarget::DragLeave() {
  dbg_Trace("CDropTarget::DragLeave\n");
  ReleaseData();
  receiver_->DragPhase(DND_PHASE_LEAVE, 0, 0, 0);
  return S_OK;
}

HRESULT CDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
  dbg_Trace("CDropTarget::Drop\n");
  if (effect == nullptr) return E_POINTER;
  POINT c = ClientPoint(pt);
  if (data == nullptr || data_ == nullptr || kind_ == kDropNone) {
    *effect = DROPEFFECT_NONE;
    ReleaseData();
    // Nothing comes: the receiver's feedback ends as when the drag leaves.
    receiver_->DragPhase(DND_PHASE_LEAVE, 0, 0, 0);
    return S_OK;
  }
  *effect &= Effect(c, keyState);
  ReleaseData();
  DndState& s = dnd_State();
  if (kind_ != kDropFiles && kind_ != kDropSystem) {
    // Kind 2 (the word processor's text) is recognised and delivers nothing.
    receiver_->DragPhase(DND_PHASE_LEAVE, 0, 0, 0);
    return S_OK;
  }
  // Another program may drop where the drag was refused as it passed: the
  // receiver still hears the values, refuses them there and says why, and
  // the source hears that nothing was taken (the effect stays none).
  const bool refused = *effect == DROPEFFECT_NONE;
  if (!refused && s.ownDrag && s.sourceWindow == window_ && receiver_->DropInside(c.x, c.y) != 0) {
    // The view moved its own items about: nothing to fetch.
  } else if (refused && receiver_->RefuseDropAt(c.x, c.y, kind_ == kDropFiles ? "FILE_NAME" : ChosenTarget(data)) != 0) {
    // Refused for what lies at the point, whatever the values: asking the
    // source for them would only keep it (and this window, while a source
    // that never answers is waited for) from hearing so at once.
  } else {
    const Tally tally = kind_ == kDropFiles ? DropFiles(data, c) : DropSystemData(data, c);
    if (tally.taken == 0 || tally.taken < tally.offered) {
      // The source hears the drop done only when every value it offered was
      // taken: one that brought nothing, or left values behind, is not done
      // (and a source that moved keeps all it had).
      *effect = DROPEFFECT_NONE;
    }
  }
  // A drop of this process's own drag is done when the drag has ended.
  if (!s.ownDrag) receiver_->DropDone();
  s.lastReceiver = receiver_;
  return S_OK;
}

HRESULT CDropTarget::FormatsWanted(IDataObject* data, DWORD, POINTL pt, std::vector<CLIPFORMAT>* formats) {
  dbg_Trace("CDropTarget::FormatsWanted\n");
  if (formats == nullptr) return E_POINTER;
  formats->clear();
  if (data == nullptr) return S_OK;
  const int kind = Classify(data);
  // As Drop goes: a drop it would refuse at the point asks for nothing.
  const POINT c = ClientPoint(pt);
  if ((kind != kDropFiles && kind != kDropSystem) || receiver_->AcceptsDropAt(c.x, c.y) == 0) return S_OK;
  if (kind == kDropFiles) {
    formats->push_back(CF_HDROP);
  } else {
    const std::vector<std::string> offered = OfferedTargets(data);
    const std::string target = ChosenTarget(data);
    if (target.empty()) return S_OK;
    formats->push_back(static_cast<CLIPFORMAT>(dnd_TargetFormat(target)));
    if (target == "_TALVRIND_DOC_ID" && std::find(offered.begin(), offered.end(), "FILE_NAME") != offered.end())
      formats->push_back(CF_HDROP);
  }
  // Asked before the drop: the values come when the backend has them.
  receiver_->DropComing(c.x, c.y);
  return S_OK;
}

bool CDropTarget::Fetch(IDataObject* data, UINT format, std::vector<unsigned char>* bytes) {
  if (GetGlobalBytes(data, static_cast<CLIPFORMAT>(format), bytes) == S_OK) return true;
  for (const DataNote& note : data->Notes(static_cast<CLIPFORMAT>(format))) {
    if (note.part.empty()) {
      receiver_->ShowRefusal("Drop not taken: " + note.why);
      break;
    }
  }
  return false;
}

CDropTarget::Tally CDropTarget::GiveList(const std::vector<unsigned char>& block, POINT at, bool documentsOnly,
                                         const char* target, const std::vector<std::string>& carried,
                                         const std::vector<DataNote>& leftOut) {
  std::vector<std::string> names;
  // A malformed block delivers no name at all.
  if (!ReadDropFiles(block.data(), block.size(), &names)) return {};
  const std::size_t limit = static_cast<std::size_t>(dnd_DropNameLimit());
  std::size_t given = 0;
  std::size_t controlled = 0;
  std::size_t next = 0;
  std::size_t taken = 0;
  receiver_->BeginList(at.x, at.y);
  // Names the source sent in a form that names no file here: each one is
  // named, with why, among those not taken.
  for (const DataNote& note : leftOut) receiver_->LeftOut(note.part, note.why);
  // The program asked to stop (its window closes, its session ends) takes
  // no further name.
  for (; next < names.size() && given < limit && !sys_StopRequested(); ++next) {
    const std::string& name = names[next];
    if (HasControlCharacter(name)) {
      ++controlled;
      continue;
    }
    const char* t = target;
    if (!documentsOnly) t = !name.empty() && name[0] == '(' ? "_TALVRIND_DOC_ID" : "FILE_NAME";
    int answer = 0;
    if (std::string_view(t) == "_TALVRIND_DOC_ID") {
      // Files that do not pair one to one with the documents go unused.
      const std::string& file = carried.size() == names.size() && !HasControlCharacter(carried[next]) ? carried[next]
                                                                                                     : kNoFile;
      answer = receiver_->ReceiveDocument(at.x, at.y, name, file);
    } else {
      answer = receiver_->Receive(1, at.x, at.y, "DND", t, reinterpret_cast<const unsigned char*>(name.data()),
                                  name.size(), 8);
    }
    if (answer == 0) ++taken;
    ++given;
  }
  const std::size_t left = names.size() - next;
  std::string why;
  if (controlled != 0) why = msg_Format("Drop: %zu name(s) with a control character refused", controlled);
  if (left != 0) {
    if (!why.empty()) why += "; ";
    why += msg_Format("Drop: %zu of %zu names refused (at most %zu a drop)", left, names.size(), limit);
  }
  if (!why.empty()) receiver_->ShowRefusal(why);
  receiver_->EndList(names.size() + leftOut.size(), taken);
  return {names.size() + leftOut.size(), taken};
}

CDropTarget::Tally CDropTarget::DropFiles(IDataObject* data, POINT at) {
  std::vector<unsigned char> block;
  if (!Fetch(data, CF_HDROP, &block)) return {};
  std::vector<DataNote> leftOut = data->Notes(CF_HDROP);
  return GiveList(block, at, false, nullptr, {}, leftOut);
}

std::vector<std::string> CDropTarget::OfferedTargets(IDataObject* data) {
  std::vector<std::string> offered;
  IEnumFORMATETC* list = nullptr;
  if (data->EnumFormatEtc(DATADIR_GET, &list) != S_OK || list == nullptr) return offered;
  FORMATETC f;
  while (list->Next(1, &f, nullptr) == S_OK) {
    std::string t = dnd_FormatTarget(f.cfFormat);
    if (!t.empty()) offered.push_back(t);
  }
  list->Release();
  return offered;
}

std::string CDropTarget::ChosenTarget(IDataObject* data) {
  std::vector<std::string> chosen;
  if (receiver_->ChooseTarget(OfferedTargets(data), &chosen) != 0 || chosen.empty()) return {};
  return chosen.front();
}

CDropTarget::Tally CDropTarget::DropSystemData(IDataObject* data, POINT at) {
  const std::vector<std::string> offered = OfferedTargets(data);
  std::vector<std::string> chosen;
  if (receiver_->ChooseTarget(offered, &chosen) != 0 || chosen.empty()) return {};
  const std::string& target = chosen.front();
  std::vector<unsigned char> block;
  if (!Fetch(data, dnd_TargetFormat(target), &block)) return {};
  if (target == "_TALVRIND_PRODUCT") return GiveList(block, at, true, "_TALVRIND_PRODUCT");
  // Files and documents come as lists; a document is told by its "(". The
  // files offered with documents go along, one for each, when they are as
  // many.
  if (target == "_TALVRIND_DOC_ID" && std::find(offered.begin(), offered.end(), "FILE_NAME") != offered.end()) {
    std::vector<unsigned char> files;
    std::vector<std::string> carried;
    if (GetGlobalBytes(data, CF_HDROP, &files) == S_OK && ReadDropFiles(files.data(), files.size(), &carried))
      return GiveList(block, at, false, nullptr, carried);
  }
  if (target == "_TALVRIND_DOC_ID" || target == "FILE_NAME") return GiveList(block, at, false, nullptr);
  if (target == "_TALVRIND_VERSION_ALIAS" || target == "_TALVRIND_PRODUCT_VERSION" || target == "STRING" ||
      target == "TEXT" || target == "TALVRIND_XGML") {
    const bool taken = receiver_->Receive(1, at.x, at.y, "DND", target, block.data(), TextLength(block), 8) == 0;
    return {1, taken ? 1u : 0u};
  }
  return {};
}
