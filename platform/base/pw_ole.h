// The shapes of data transfer between windows: reference-counted objects
// (IUnknown), data objects that render formats on demand (IDataObject),
// the two sides of a drag (IDropSource, IDropTarget), format lists
// (IEnumFORMATETC), and movable memory blocks that carry rendered data
// (HGLOBAL).
//
// Life of an object: made with one reference by whoever creates it;
// AddRef and Release count; the last Release deletes it. Whoever keeps a
// pointer beyond a call takes a reference for it.
//
// Rendered data travels in memory blocks (global_memory.h). A storage
// medium (STGMEDIUM) that GetData fills belongs to the caller, who ends it
// with ReleaseStgMedium.
//
// Formats are 16-bit numbers: the standard ones below, and from 0xC000 on
// the ones RegisterClipboardFormat hands out (shared with the numbers of
// registered window messages).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/global_memory.h"
#include "platform/base/pw_codes.h"
#include "platform/base/pw_types.h"

namespace pw {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using CLIPFORMAT = WORD;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069u);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003u);
constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101u);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102u);
inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

// Standard formats.
constexpr CLIPFORMAT CF_TEXT = 1;
constexpr CLIPFORMAT CF_METAFILEPICT = 3;
constexpr CLIPFORMAT CF_HDROP = 15;

// Drop effects.
constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;

// Key state of drag calls: the MK_ bits of mouse messages, and Alt.
constexpr WPARAM MK_ALT = 0x0020;

// Aspects, storage medium kinds, enumeration directions.
constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD TYMED_ISTORAGE = 8;
constexpr DWORD TYMED_MFPICT = 32;
constexpr DWORD DATADIR_GET = 1;
constexpr DWORD DATADIR_SET = 2;

struct POINTL {
  LONG x = 0;
  LONG y = 0;
};

// Interface identities.
struct IID {
  std::uint32_t value = 0;
};
inline bool operator==(const IID& a, const IID& b) { return a.value == b.value; }
using REFIID = const IID&;
inline constexpr IID IID_IUnknown{1};
inline constexpr IID IID_IDataObject{2};
inline constexpr IID IID_IDropSource{3};
inline constexpr IID IID_IDropTarget{4};
inline constexpr IID IID_IEnumFORMATETC{5};

class IUnknown {
 public:
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;  // only Release ends an object
};

struct DVTARGETDEVICE;
struct FORMATETC {
  CLIPFORMAT cfFormat = 0;
  DVTARGETDEVICE* ptd = nullptr;
  DWORD dwAspect = DVASPECT_CONTENT;
  LONG lindex = -1;
  DWORD tymed = TYMED_HGLOBAL;
};

struct STGMEDIUM {
  DWORD tymed = TYMED_NULL;
  HGLOBAL hGlobal = nullptr;
  IUnknown* pUnkForRelease = nullptr;
};
// Frees what the medium carries (or releases pUnkForRelease instead).
void ReleaseStgMedium(STGMEDIUM* medium);

class IEnumFORMATETC : public IUnknown {
 public:
  virtual HRESULT Next(ULONG count, FORMATETC* out, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFORMATETC** out) = 0;

 protected:
  ~IEnumFORMATETC() = default;
};

class IAdviseSink;
class IEnumSTATDATA;

// A note of a data object on its data in one format: `part` names a part it
// left out of what it renders (a name of a list), "" for the format as a
// whole; `why` says why (as it follows "Drop not taken: ").
struct DataNote {
  std::string part;
  std::string why;
};

class IDataObject : public IUnknown {
 public:
  virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT QueryGetData(FORMATETC* format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
  virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
  virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) = 0;
  virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
  virtual HRESULT DUnadvise(DWORD connection) = 0;
  virtual HRESULT EnumDAdvise(IEnumSTATDATA** out) = 0;
  // Not of the standard interface: what the user must hear of the data in
  // the format (nothing by default). Another program's data comes over a
  // protocol that can fail: why GetData fails, or, when it renders, each
  // part it left out and why.
  virtual std::vector<DataNote> Notes(CLIPFORMAT /*format*/) { return {}; }

 protected:
  ~IDataObject() = default;
};

class IDropSource : public IUnknown {
 public:
  virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
  virtual HRESULT GiveFeedback(DWORD effect) = 0;

 protected:
  ~IDropSource() = default;
};

class IDropTarget : public IUnknown {
 public:
  virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD keyState, POINTL pt, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) = 0;
  // Not of the standard interface: the formats a Drop of the data at the
  // point would ask it for, so that a backend that fetches them from
  // another program can have them before the drop. S_OK with them (none:
  // the drop asks for nothing); E_NOTIMPL when the target does not say.
  virtual HRESULT FormatsWanted(IDataObject* /*data*/, DWORD /*keyState*/, POINTL /*pt*/,
                                std::vector<CLIPFORMAT>* /*formats*/) {
    return E_NOTIMPL;
  }

 protected:
  ~IDropTarget() = default;
};

// A data object's bytes in one format as global memory: S_OK with the
// bytes, or what GetData answered (DV_E_TYMED for another medium).
HRESULT GetGlobalBytes(IDataObject* data, CLIPFORMAT format, std::vector<unsigned char>* out);

}  // namespace pw
