// The data object of a drag and the list of its formats.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/base/drop_files.h"
#include "toolkit/windows/tk_debug.h"
#include "toolkit/windows/tk_dnd_objects.h"

// A negative count marks a call that has no reference count to report, so only the name and call
// are printed; a count of 0 still counts as one and prints "refcount will be 0".
void dbg_TraceReference(const char* name, const char* call, long count) {
  if (count < 0) {
    dbg_Trace("%s::%s\n", name, call);
  } else {
    dbg_Trace("%s::%s , refcount will be %ld\n", name, call, count);
  }
}

using namespace pw;

namespace {

// The target GetData converts for each format it renders; a format with
// no row is never offered.
std::string RenderTarget(CLIPFORMAT format) {
  // The two predefined formats are matched by constant; the rows below hold names whose numbers
  // come from dnd_Format when this runs.
  if (format == CF_TEXT) return "TEXT";
  if (format == CF_HDROP) return "FILE_NAME";
  struct Row {
    const char* format;
    const char* target;
  };
  static constexpr Row kRows[] = {
      {"Talvrind-SemfrilaR6", "STRING"},
      {"Talvrind-ORVAML", "TALVRIND_XGML"},
      {"Talvrind-Product", "_TALVRIND_PRODUCT"},
      {"Talvrind-DocID", "_TALVRIND_DOC_ID"},
      {"Talvrind-VersionAlias", "_TALVRIND_VERSION_ALIAS"},
      // Offered for a version, so it must render too.
      {"Talvrind-ProductVersion", "_TALVRIND_PRODUCT_VERSION"},
  };
  for (const Row& r : kRows) {
    // A format of 0 is kept from matching, so a name for which dnd_Format gives 0 cannot pass for
    // a real row.
    if (format != 0 && dnd_Format(r.format) == format) return r.target;
  }
  return "";
}

// These targets are converted once per dragged item and packed into one drop-files block; Render
// converts item 0 alone for the others.
bool IsListTarget(const std::string& target) {
  return target == "FILE_NAME" || target == "_TALVRIND_DOC_ID" || target == "_TALVRIND_PRODUCT";
}

bool NeverAFormat(const std::string& target) {
  // "OLE" would need an embedded object, which the toolkit does not make.
  for (const char* t : {"TARGETS", "NAME", "LENGTH", "DELETE", "OLE"}) {
    if (target == t) return true;
  }
  return false;
}

}  // namespace

// Sorts the owner's targets into two lists. targets_ keeps each one that passes NeverAFormat, even
// without a clipboard format or as a duplicate, because Render searches it for "TEXT". offered_
// keeps only formats that RenderTarget knows, each once and in the order first met; QueryGetData
// and EnumFormatEtc read that list.
CDataXferObject::CDataXferObject(std::vector<std::string> targets, int items)
    : TracedComObject("CDataXferObject"), items_(items) {
  for (std::string& t : targets) {
    if (NeverAFormat(t)) continue;
    // The format must be looked up before the next line moves the string out of t.
    UINT format = dnd_TargetFormat(t);
    targets_.push_back(std::move(t));
    if (format == 0 || RenderTarget(static_cast<CLIPFORMAT>(format)).empty()) continue;
    bool seen = std::any_of(offered_.begin(), offered_.end(), [&](const FORMATETC& f) { return f.cfFormat == format; });
    if (seen) continue;
    FORMATETC f;
    f.cfFormat = static_cast<CLIPFORMAT>(format);
    f.dwAspect = DVASPECT_CONTENT;
    f.lindex = -1;
    f.tymed = TYMED_HGLOBAL;
    offered_.push_back(f);
  }
}

CDataXferObject::~CDataXferObject() {
  // Only a medium taken over in SetData is held here; TYMED_NULL means there is nothing to
  // release.
  if (setMedium_.tymed != TYMED_NULL) ReleaseStgMedium(&setMedium_);
}

HRESULT CDataXferObject::QueryGetData(FORMATETC* format) {
  dbg_Trace("CDataXferObject::QueryGetData\n");
  if (format == nullptr) return E_POINTER;
  // tymed is a set of bits, so a caller that accepts several media passes as long as TYMED_HGLOBAL
  // is among them: 5 (HGLOBAL and ISTREAM) is accepted, 4 (ISTREAM alone) is refused.
  if (format->dwAspect != DVASPECT_CONTENT || (format->tymed & TYMED_HGLOBAL) == 0) return DV_E_FORMATETC;
  for (const FORMATETC& f : offered_) {
    if (f.cfFormat == format->cfFormat) return S_OK;
  }
  return DV_E_FORMATETC;
}

HRESULT CDataXferObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
  dbg_Trace("CDataXferObject::GetData\n");
  if (format == nullptr || medium == nullptr) return E_POINTER;
  *medium = STGMEDIUM{};
  // The medium has been cleared by now and Render fills it only after its last failure exit, so
  // every failure from here on leaves the caller an empty medium.
  if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
  return Render(format->cfFormat, medium);
}

HRESULT CDataXferObject::Render(CLIPFORMAT format, STGMEDIUM* medium) {
  std::string target = RenderTarget(format);
  // CF_TEXT is "TEXT"; an owner that offered only "STRING" gives that.
  if (target == "TEXT" && std::find(targets_.begin(), targets_.end(), "TEXT") == targets_.end()) target = "STRING";
  // The owner is looked up and asked to convert only when a receiver requests the data, not when
  // the drag starts.
  DndSelectionOwner* owner = dnd_SelectionOwner(source_);
  if (owner == nullptr) return E_OUTOFMEMORY;
  std::vector<unsigned char> bytes;
  if (IsListTarget(target)) {
    std::vector<std::string> names;
    for (int item = 0; item < items_; ++item) {
      DndValue v;
      // A list with an item left out would name other things than were
      // dragged: any item that cannot be given fails the whole list.
      if (owner->Convert(item, "DND", target, &v) != 0) return E_FAIL;
      std::string name(v.data.begin(), v.data.end());
      // A drop-files list ends each name with a null and the whole list with an extra one, so an
      // empty name would end the list early and an embedded null would split one name in two.
      if (name.empty() || name.find('\0') != std::string::npos) return E_FAIL;
      names.push_back(std::move(name));
    }
    // Reached with no names when items_ is zero or less.
    if (names.empty()) return E_FAIL;
    bytes = BuildDropFiles(names);
  } else {
    DndValue v;
    if (owner->Convert(0, "DND", target, &v) != 0) return E_FAIL;
    bytes = std::move(v.data);
  }
  HGLOBAL block = GlobalFromBytes(bytes.data(), bytes.size());
  if (block == nullptr) return E_OUTOFMEMORY;
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = block;
  // A null pUnkForRelease hands the block to the receiver, who frees it with ReleaseStgMedium.
  medium->pUnkForRelease = nullptr;
  return S_OK;
}

HRESULT CDataXferObject::GetDataHere(FORMATETC*, STGMEDIUM*) {
  dbg_Trace("CDataXferObject::GetDataHere\n");
  return DV_E_FORMATETC;  // only embedded objects render into a caller's storage
}

HRESULT CDataXferObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
  dbg_Trace("CDataXferObject::GetCanonicalFormatEtc\n");
  if (out != nullptr) out->ptd = nullptr;
  return E_NOTIMPL;
}

// Records the format and, when release is set, takes over the medium. GetData does not give it
// back: it answers from offered_ and the selection owner alone.
HRESULT CDataXferObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
  dbg_Trace("CDataXferObject::SetData\n");
  if (format == nullptr || medium == nullptr) return E_POINTER;
  setFormat_ = *format;
  // The medium held from an earlier call is released before it is overwritten, or its storage
  // would leak.
  if (setMedium_.tymed != TYMED_NULL) ReleaseStgMedium(&setMedium_);
  if (release) {
    // Ours now: kept until the object ends.
    setMedium_ = *medium;
  } else {
    // The caller keeps ownership here, so no reference to its medium may stay behind for the
    // destructor to release.
    setMedium_ = STGMEDIUM{};
  }
  return S_OK;
}

HRESULT CDataXferObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
  dbg_Trace("CDataXferObject::EnumFormatEtc\n");
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (direction != DATADIR_GET) return E_NOTIMPL;
  // The enumerator takes its own copy of the formats, so it does not depend on this object's
  // lifetime.
  auto* list = new (std::nothrow) CEnumFormatEtc(offered_);
  if (list == nullptr) {
    dbg_Trace("CDataXferObject::EnumFormatEtc Line %d, Out of memory\n", __LINE__);
    return E_OUTOFMEMORY;
  }
  *out = list;
  return S_OK;
}

HRESULT CDataXferObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) {
  dbg_Trace("CDataXferObject::DAdvise\n");
  return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CDataXferObject::DUnadvise(DWORD) {
  dbg_Trace("CDataXferObject::DUnadvise\n");
  return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CDataXferObject::EnumDAdvise(IEnumSTATDATA**) {
  dbg_Trace("CDataXferObject::EnumDAdvise\n");
  return OLE_E_ADVISENOTSUPPORTED;
}

CEnumFormatEtc::CEnumFormatEtc(std::vector<FORMATETC> formats, ULONG index)
    : TracedComObject("CEnumFormatEtc"), formats_(std::move(formats)), index_(index) {}

HRESULT CEnumFormatEtc::Next(ULONG count, FORMATETC* out, ULONG* fetched) {
  dbg_Trace("CEnumFormatEtc::Next\n");
  // fetched may be null only for a request of one, where the return code alone tells whether an
  // element arrived.
  if (out == nullptr || (fetched == nullptr && count != 1)) return E_POINTER;
  ULONG n = 0;
  while (n < count && index_ < formats_.size()) out[n++] = formats_[index_++];
  if (fetched != nullptr) *fetched = n;
  // With 3 formats and index_ at 2, a request for 2 copies one, sets fetched to 1 and answers
  // S_FALSE. A request for 0 answers S_OK.
  return n == count ? S_OK : S_FALSE;
}

HRESULT CEnumFormatEtc::Skip(ULONG count) {
  dbg_Trace("CEnumFormatEtc::Skip\n");
  // Next, Skip and Reset never move index_ past the size, which keeps this unsigned subtraction
  // from wrapping. With 3 formats and index_ at 1, Skip(5) finds 2 left, stops at 3 and answers
  // S_FALSE.
  ULONG left = static_cast<ULONG>(formats_.size()) - index_;
  index_ += std::min(count, left);
  return count <= left ? S_OK : S_FALSE;
}

HRESULT CEnumFormatEtc::Reset() {
  dbg_Trace("CEnumFormatEtc::Reset\n");
  index_ = 0;
  return S_OK;
}

HRESULT CEnumFormatEtc::Clone(IEnumFORMATETC** out) {
  dbg_Trace("CEnumFormatEtc::Clone\n");
  if (out == nullptr) return E_POINTER;
  // The copy starts at the current position and then advances independently of this one.
  auto* copy = new (std::nothrow) CEnumFormatEtc(formats_, index_);
  if (copy == nullptr) {
    dbg_Trace("CEnumFormatEtc::Clone Line:%d, Out of memory\n", __LINE__);
    *out = nullptr;
    return E_OUTOFMEMORY;
  }
  *out = copy;
  return S_OK;
}
