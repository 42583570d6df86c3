// The objects behind the toolkit's drag and drop (tk_dnd.h): the data
// object a drag offers, the list of its formats, the drop source and the
// drop target. Each is made with one reference and ends with its last
// Release; each operation traces itself.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/pw_com_object.h"
#include "platform/base/pw_ole.h"
#include "toolkit/windows/tk_dnd.h"

// Writes "<name>::<call>" and, for AddRef and Release, the count they leave.
void dbg_TraceReference(const char* name, const char* call, long count);

// A toolkit object traces each reference call under its class name
// (dbg_Trace).
template <class Interface, const pw::IID& kInterfaceId>
class TracedComObject : public pw::ComObject<Interface, kInterfaceId> {
 protected:
  explicit TracedComObject(const char* name) : name_(name) {}
  void Traced(const char* call, long count) override { dbg_TraceReference(name_, call, count); }

 private:
  const char* name_;
};

// The data of a drag: the targets the source window's selection owner
// offers, rendered on demand for `items` items.
class CDataXferObject final : public TracedComObject<pw::IDataObject, pw::IID_IDataObject> {
 public:
  CDataXferObject(std::vector<std::string> targets, int items);

  pw::HRESULT GetData(pw::FORMATETC* format, pw::STGMEDIUM* medium) override;
  pw::HRESULT GetDataHere(pw::FORMATETC* format, pw::STGMEDIUM* medium) override;
  pw::HRESULT QueryGetData(pw::FORMATETC* format) override;
  pw::HRESULT GetCanonicalFormatEtc(pw::FORMATETC* in, pw::FORMATETC* out) override;
  pw::HRESULT SetData(pw::FORMATETC* format, pw::STGMEDIUM* medium, pw::BOOL release) override;
  pw::HRESULT EnumFormatEtc(pw::DWORD direction, pw::IEnumFORMATETC** out) override;
  pw::HRESULT DAdvise(pw::FORMATETC* format, pw::DWORD flags, pw::IAdviseSink* sink, pw::DWORD* connection) override;
  pw::HRESULT DUnadvise(pw::DWORD connection) override;
  pw::HRESULT EnumDAdvise(pw::IEnumSTATDATA** out) override;

  void SetSourceWindow(pw::HWND window) { source_ = window; }
  void SetDragFlag(bool on) { drag_ = on; }
  // The formats offered, in the order of the remembered targets.
  const std::vector<pw::FORMATETC>& Offered() const { return offered_; }

 private:
  ~CDataXferObject();
  pw::HRESULT Render(pw::CLIPFORMAT format, pw::STGMEDIUM* medium);

  std::vector<std::string> targets_;
  std::vector<pw::FORMATETC> offered_;
  int items_ = 0;
  pw::HWND source_ = nullptr;
  bool drag_ = false;
  pw::FORMATETC setFormat_;
  pw::STGMEDIUM setMedium_;
};

class CEnumFormatEtc final : public TracedComObject<pw::IEnumFORMATETC, pw::IID_IEnumFORMATETC> {
 public:
  explicit CEnumFormatEtc(std::vector<pw::FORMATETC> formats, pw::ULONG index = 0);

  pw::HRESULT Next(pw::ULONG count, pw::FORMATETC* out, pw::ULONG* fetched) override;
  pw::HRESULT Skip(pw::ULONG count) override;
  pw::HRESULT Reset() override;
  pw::HRESULT Clone(pw::IEnumFORMATETC** out) override;

 private:
  ~CEnumFormatEtc() = default;
  std::vector<pw::FORMATETC> formats_;
  pw::ULONG index_ = 0;
};

class CDropSource final : public TracedComObject<pw::IDropSource, pw::IID_IDropSource> {
 public:
  CDropSource() : TracedComObject("CDropSource") {}
  // Escape cancels, the left button up drops, else the drag goes on.
  pw::HRESULT QueryContinueDrag(pw::BOOL escapePressed, pw::DWORD keyState) override;
  pw::HRESULT GiveFeedback(pw::DWORD effect) override;

 private:
  ~CDropSource() = default;
};

// The kinds of data a drop target sees.
enum DropKind { kDropNone = 0, kDropObject = 1, kDropSemfrila = 2, kDropFiles = 4, kDropSystem = 5 };

class CDropTarget final : public TracedComObject<pw::IDropTarget, pw::IID_IDropTarget> {
 public:
  CDropTarget(pw::HWND window, DndDropReceiver* receiver);
  pw::HRESULT DragEnter(pw::IDataObject* data, pw::DWORD keyState, pw::POINTL pt, pw::DWORD* effect) override;
  pw::HRESULT DragOver(pw::DWORD keyState, pw::POINTL pt, pw::DWORD* effect) override;
  pw::HRESULT DragLeave() override;
  pw::HRESULT Drop(pw::IDataObject* data, pw::DWORD keyState, pw::POINTL pt, pw::DWORD* effect) override;
  // What Drop will ask the data for (nothing when it takes no value).
  pw::HRESULT FormatsWanted(pw::IDataObject* data, pw::DWORD keyState, pw::POINTL pt,
                            std::vector<pw::CLIPFORMAT>* formats) override;

  int Kind() const { return kind_; }

 private:
  ~CDropTarget();
  pw::POINT ClientPoint(pw::POINTL pt) const;
  pw::DWORD Effect(pw::POINT client, pw::DWORD keyState) const;
  // How many values a drop brought and how many of them the receiver took.
  struct Tally {
    std::size_t offered = 0;
    std::size_t taken = 0;
  };
  Tally DropFiles(pw::IDataObject* data, pw::POINT at);
  Tally DropSystemData(pw::IDataObject* data, pw::POINT at);
  // The targets the data is offered as, and the one the receiver chooses of
  // them ("" for none): told by the formats alone, nothing is fetched.
  static std::vector<std::string> OfferedTargets(pw::IDataObject* data);
  std::string ChosenTarget(pw::IDataObject* data);
  // `carried`: the files the drag offered alongside a list of documents, one
  // for each (empty when it offered none).
  // `leftOut`: names the data object left out of the list, with why.
  Tally GiveList(const std::vector<unsigned char>& block, pw::POINT at, bool documentsOnly, const char* target,
                 const std::vector<std::string>& carried = {}, const std::vector<pw::DataNote>& leftOut = {});
  // The bytes of the format; when there are none, the receiver hears why
  // (as the data object says) and false is the answer.
  bool Fetch(pw::IDataObject* data, pw::UINT format, std::vector<unsigned char>* bytes);
  void ReleaseData();

  pw::HWND window_;
  DndDropReceiver* receiver_;
  int kind_ = kDropNone;
  pw::IDataObject* data_ = nullptr;
  bool canLink_ = false;
};

// Process-wide state of the drags (tk_dnd.cpp).
struct DndState {
  bool dragRunning = false;
  bool ownDrag = false;                      // set only while DoDragDrop runs
  pw::HWND sourceWindow = nullptr;           // the window of the running drag
  DndDropReceiver* lastReceiver = nullptr;  // took the last drop in this process
  int dropNameLimit = 2000;                  // dnd_SetDropNameLimit
};
DndState& dnd_State();
// The registered formats by name ("Talvrind-DocID", ...; 0 before dnd_Initialize).
pw::UINT dnd_Format(std::string_view name);
