// Drag and drop of the toolkit on the headless layer: a view's selection
// offered in formats and dropped on another window, the order in which the
// drag and the drop end, the data blocks, the format list, drops from
// other programs, and the traces.
#include <string>
#include <vector>

#include "base/sys/proc/sys_interrupt.h"
#include "platform/base/drop_files.h"
#include "platform/core/drag_drop.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "toolkit/startup/tests/tk_fixture.h"
#include "toolkit/windows/tk_dnd.h"
#include "toolkit/windows/tk_dnd_objects.h"

namespace {

using namespace pw;

// A view's selection of documents (or, with `version`, of one version).
class Owner : public DndSelectionOwner {
 public:
  explicit Owner(std::vector<std::string>* log) : log_(log) {}
  void ListTargets(int, std::vector<std::string>* targets) override { *targets = offered; }
  int Convert(int item, std::string_view selection, std::string_view target, DndValue* value) override {
    if (target == "DELETE") {
      log_->push_back("convert DELETE");
      return -1;
    }
    if (selection != "DND" || item < 0 || item >= static_cast<int>(docs.size())) return -1;
    std::string text;
    if (target == "_TALVRIND_DOC_ID") text = "(guide;w)" + docs[static_cast<size_t>(item)];
    if (target == "FILE_NAME") text = "/tmp/kv dnd/" + docs[static_cast<size_t>(item)];
    if (target == "_TALVRIND_PRODUCT_VERSION") text = "(guide;w)";
    if (target == "_TALVRIND_VERSION_ALIAS") text = "(guide;latest)";
    if (target == "TEXT" || target == "STRING") text = "contents";
    if (text.empty()) return -1;
    value->type = "TEXT";
    value->count = text.size();
    value->data.assign(text.begin(), text.end());
    return 0;
  }
  void DragEnded() override { log_->push_back("drag ended"); }

  std::vector<std::string> offered{"TARGETS", "NAME", "STRING", "TEXT", "LENGTH", "FILE_NAME", "_TALVRIND_DOC_ID"};
  std::vector<std::string> docs{"intro.txt", "a b.txt", "c.txt"};

 private:
  std::vector<std::string>* log_;
};

// A view taking drops, writing what it hears.
class Receiver : public DndDropReceiver {
 public:
  explicit Receiver(std::vector<std::string>* log) : log_(log) {}
  void DragPhase(int phase, int x, int y, DWORD keys) override {
    const char* names[] = {"", "enter", "leave", "over"};
    std::string line = names[phase];
    if (phase != 2) line += " " + std::to_string(x) + "," + std::to_string(y) + ((keys & MK_CONTROL) ? " ctrl" : "");
    log_->push_back(line);
  }
  int AcceptsDropAt(int, int) override { return accepts; }
  int ChooseTarget(const std::vector<std::string>& offered, std::vector<std::string>* chosen) override {
    for (const std::string& want : preference) {
      for (const std::string& o : offered) {
        if (o == want) {
          chosen->push_back(o);
          return 0;
        }
      }
    }
    return -1;
  }
  int Receive(int count, int x, int y, std::string_view selection, std::string_view target, const unsigned char* data,
              size_t length, int format) override {
    log_->push_back("receive " + std::string(target) + " " + std::string(reinterpret_cast<const char*>(data), length) +
                    " at " + std::to_string(x) + "," + std::to_string(y) + " " + std::string(selection) + " " +
                    std::to_string(count) + " " + std::to_string(format));
    if (std::string_view(reinterpret_cast<const char*>(data), length) == refused) return -1;
    return takes;
  }
  void BeginList(int x, int y) override {
    if (lists) log_->push_back("list at " + std::to_string(x) + "," + std::to_string(y));
  }
  void EndList(std::size_t offered, std::size_t taken) override {
    if (lists) log_->push_back("list end " + std::to_string(taken) + " of " + std::to_string(offered));
  }
  void DropDone() override { log_->push_back("drop done"); }
  void ShowRefusal(std::string_view text) override { log_->push_back("refused: " + std::string(text)); }
  void LeftOut(std::string_view name, std::string_view why) override {
    log_->push_back("left out " + std::string(name) + " (" + std::string(why) + ")");
  }
  int DropInside(int x, int y) override {
    log_->push_back("inside " + std::to_string(x) + "," + std::to_string(y));
    return inside;
  }

  int accepts = 1;
  int inside = 0;
  // Receive's answer: 0 taken, -1 not.
  int takes = 0;
  std::string refused;  // a value it does not take
  bool lists = false;   // logs the start and end of lists
  std::vector<std::string> preference{"_TALVRIND_DOC_ID", "FILE_NAME", "_TALVRIND_PRODUCT"};

 private:
  std::vector<std::string>* log_;
};

// Another program's data: one block in one format.
class ForeignData : public IDataObject {
 public:
  ForeignData(CLIPFORMAT format, std::vector<unsigned char> bytes) : format_(format), bytes_(std::move(bytes)) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override {
    if (QueryGetData(f) != S_OK) return DV_E_FORMATETC;
    m->tymed = TYMED_HGLOBAL;
    m->hGlobal = GlobalFromBytes(bytes_.data(), bytes_.size());
    return S_OK;
  }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(FORMATETC* f) override { return f->cfFormat == format_ ? S_OK : DV_E_FORMATETC; }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
    FORMATETC f;
    f.cfFormat = format_;
    *out = new CEnumFormatEtc({f});
    return S_OK;
  }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
  ULONG refs = 1;

 private:
  CLIPFORMAT format_;
  std::vector<unsigned char> bytes_;
};

// Another program's data as a backend hands it over: what it could not
// fetch fails, and its notes say why, or what a list left out.
class NotedData : public ForeignData {
 public:
  NotedData(CLIPFORMAT format, std::vector<unsigned char> bytes, bool fails, std::vector<DataNote> notes)
      : ForeignData(format, std::move(bytes)), fails_(fails), notes_(std::move(notes)) {}
  HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override { return fails_ ? E_FAIL : ForeignData::GetData(f, m); }
  std::vector<DataNote> Notes(CLIPFORMAT) override { return notes_; }

 private:
  bool fails_;
  std::vector<DataNote> notes_;
};

std::vector<unsigned char> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

class DndTest : public tktest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    ASSERT_EQ(dnd_Initialize(1), 1);
    auto top = [](int x) {
      return CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, x, 0, 200, 200, nullptr, nullptr, nullptr,
                             nullptr);
    };
    source_ = top(0);
    target_ = top(300);
    ASSERT_NE(target_, nullptr);
    dnd_SetSelectionOwner(source_, &owner_);
    ASSERT_EQ(dnd_RegisterDropTarget(target_, &receiver_), 0);
  }
  void TearDown() override {
    dnd_ReleaseDropTarget(target_);
    ToolkitTest::TearDown();
  }
  // A press on the source, the pointer onto the target, a release there.
  void DragOnto(int x, int y, bool control = false) {
    input::Press(input::kLeft, 20, 20);
    Pump();
    input::MoveMouse(x, y);
    if (control) input::KeyDown(VK_CONTROL);
    input::Release(input::kLeft, x, y);
    ASSERT_EQ(dnd_StartDrag(source_, 3), 0);
    if (control) input::KeyUp(VK_CONTROL);
    Pump();
  }
  void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
  // A data object of the owner's drag, as dnd_StartDrag makes it.
  CDataXferObject* DragData(int items = 3) {
    auto* data = new CDataXferObject(owner_.offered, items);
    data->SetSourceWindow(source_);
    return data;
  }

  std::vector<std::string> log_;
  Owner owner_{&log_};
  Receiver receiver_{&log_};
  HWND source_ = nullptr;
  HWND target_ = nullptr;
};

TEST_F(DndTest, ADropOfThreeDocumentsEndsTheDragFirstAndIsDoneOnce) {
  DragOnto(350, 40);
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "enter 50,40",
                      "receive _TALVRIND_DOC_ID (guide;w)intro.txt at 50,40 DND 1 8",
                      "receive _TALVRIND_DOC_ID (guide;w)a b.txt at 50,40 DND 1 8",
                      "receive _TALVRIND_DOC_ID (guide;w)c.txt at 50,40 DND 1 8",
                      "convert DELETE",
                      "drag ended",
                      "drop done",
                  }));
  EXPECT_FALSE(dnd_DragRunning());
}

TEST_F(DndTest, ADropInsideTheSourceWindowIsTheReceiversOwn) {
  Receiver own(&log_);
  own.inside = 1;
  ASSERT_EQ(dnd_RegisterDropTarget(source_, &own), 0);
  input::Press(input::kLeft, 20, 20);
  Pump();
  input::MoveMouse(60, 40);
  input::Release(input::kLeft, 60, 40);
  ASSERT_EQ(dnd_StartDrag(source_, 3), 0);
  dnd_ReleaseDropTarget(source_);
  // Nothing is fetched: no receive; the drop is done after the drag.
  EXPECT_EQ(log_, (std::vector<std::string>{"enter 20,20", "over 60,40", "inside 60,40", "convert DELETE", "drag ended", "drop done"}));
}

TEST_F(DndTest, ControlCopiesSoNothingIsAskedToDelete) {
  receiver_.preference = {"FILE_NAME"};
  DragOnto(350, 40, true);
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "enter 50,40",
                      "over 50,40 ctrl",  // Control went down over the target
                      "receive FILE_NAME /tmp/kv dnd/intro.txt at 50,40 DND 1 8",
                      "receive FILE_NAME /tmp/kv dnd/a b.txt at 50,40 DND 1 8",
                      "receive FILE_NAME /tmp/kv dnd/c.txt at 50,40 DND 1 8",
                      "drag ended",
                      "drop done",
                  }));
}

TEST_F(DndTest, ARefusedDropDeliversNothingAndTheDragStillEnds) {
  receiver_.accepts = 0;
  DragOnto(350, 40);
  EXPECT_EQ(log_, (std::vector<std::string>{"enter 50,40", "leave", "drag ended"}));
  log_.clear();
  receiver_.accepts = 1;
  DragOnto(600, 600);  // where no window is
  EXPECT_EQ(log_, (std::vector<std::string>{"drag ended"}));
  EXPECT_EQ(dnd_StartDrag(target_, 3), -1) << "a window with no selection owner started a drag";
}

TEST_F(DndTest, TheFileListOfThreeDocumentsByteForByte) {
  CDataXferObject* data = DragData();
  std::vector<unsigned char> block;
  ASSERT_EQ(GetGlobalBytes(data, CF_HDROP, &block), S_OK);
  std::string names("/tmp/kv dnd/intro.txt\0/tmp/kv dnd/a b.txt\0/tmp/kv dnd/c.txt\0\0", 61);
  std::vector<unsigned char> want{20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  want.insert(want.end(), names.begin(), names.end());
  EXPECT_EQ(block, want);
  // An item that cannot be given fails the whole list.
  owner_.docs.pop_back();
  EXPECT_EQ(GetGlobalBytes(data, CF_HDROP, &block), E_FAIL);
  data->Release();
}

TEST_F(DndTest, EveryFormatOfferedCanBeRenderedAndNoOther) {
  owner_.offered = {"TARGETS", "NAME",  "STRING", "TEXT", "FILE_NAME", "_TALVRIND_DOC_ID", "OLE",
                    "DELETE",  "LENGTH", "_TALVRIND_PRODUCT_VERSION", "_TALVRIND_VERSION_ALIAS"};
  CDataXferObject* data = DragData(1);
  std::vector<UINT> offered;
  IEnumFORMATETC* list = nullptr;
  ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &list), S_OK);
  FORMATETC f;
  while (list->Next(1, &f, nullptr) == S_OK) offered.push_back(f.cfFormat);
  list->Release();
  std::vector<UINT> want{CF_TEXT, CF_HDROP, dnd_TargetFormat("_TALVRIND_DOC_ID"),
                         dnd_TargetFormat("_TALVRIND_PRODUCT_VERSION"), dnd_TargetFormat("_TALVRIND_VERSION_ALIAS")};
  EXPECT_EQ(offered, want) << "\"OLE\" and the special targets are never offered";
  for (UINT format : want) {
    FORMATETC q;
    q.cfFormat = static_cast<CLIPFORMAT>(format);
    EXPECT_EQ(data->QueryGetData(&q), S_OK) << format;
    std::vector<unsigned char> bytes;
    EXPECT_EQ(GetGlobalBytes(data, static_cast<CLIPFORMAT>(format), &bytes), S_OK) << format;
    EXPECT_FALSE(bytes.empty()) << format;
  }
  std::vector<unsigned char> version;
  ASSERT_EQ(GetGlobalBytes(data, static_cast<CLIPFORMAT>(dnd_TargetFormat("_TALVRIND_PRODUCT_VERSION")), &version), S_OK);
  EXPECT_EQ(std::string(version.begin(), version.end()), "(guide;w)");
  for (UINT format : {dnd_TargetFormat("OLE"), dnd_TargetFormat("_TALVRIND_PRODUCT"), UINT{CF_METAFILEPICT}}) {
    FORMATETC q;
    q.cfFormat = static_cast<CLIPFORMAT>(format);
    EXPECT_EQ(data->QueryGetData(&q), DV_E_FORMATETC) << format;
    STGMEDIUM m;
    EXPECT_EQ(data->GetData(&q, &m), DV_E_FORMATETC) << format;
  }
  IEnumFORMATETC* none = nullptr;
  EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &none), E_NOTIMPL);
  data->Release();
}

TEST_F(DndTest, TheTargetTableReadsBothWays) {
  struct Case {
    const char* target;
    const char* back;
  } cases[] = {{"STRING", "STRING"},       {"TEXT", "STRING"},
               {"FILE_NAME", "FILE_NAME"}, {"TALVRIND_XGML", "TALVRIND_XGML"},
               {"OLE", "OLE"},             {"_TALVRIND_PRODUCT", "_TALVRIND_PRODUCT"},
               {"_TALVRIND_DOC_ID", "_TALVRIND_DOC_ID"}, {"_TALVRIND_VERSION_ALIAS", "_TALVRIND_VERSION_ALIAS"},
               {"_TALVRIND_PRODUCT_VERSION", "_TALVRIND_PRODUCT_VERSION"}};
  for (const Case& c : cases) {
    UINT format = dnd_TargetFormat(c.target);
    EXPECT_NE(format, 0u) << c.target;
    EXPECT_EQ(dnd_FormatTarget(format), c.back) << c.target;
  }
  EXPECT_EQ(ClipboardFormatName(dnd_TargetFormat("_TALVRIND_DOC_ID")), "Talvrind-DocID");
  for (const char* none : {"TARGETS", "NAME", "LENGTH", "DELETE", "NULL", "string"}) {
    EXPECT_EQ(dnd_TargetFormat(none), 0u) << none;
  }
  EXPECT_EQ(dnd_StringTargetName(), "STRING");
}

TEST_F(DndTest, TheFormatListCountsSkipsAndClones) {
  std::vector<FORMATETC> formats(3);
  for (int i = 0; i < 3; ++i) formats[static_cast<size_t>(i)].cfFormat = static_cast<CLIPFORMAT>(i + 1);
  auto* list = new CEnumFormatEtc(formats);
  FORMATETC out[3];
  EXPECT_EQ(list->Next(2, out, nullptr), E_POINTER) << "a null count is only for one entry";
  EXPECT_EQ(list->Next(1, out, nullptr), S_OK);
  EXPECT_EQ(out[0].cfFormat, 1);
  IEnumFORMATETC* copy = nullptr;
  ASSERT_EQ(list->Clone(&copy), S_OK);
  ULONG got = 0;
  EXPECT_EQ(list->Next(3, out, &got), S_FALSE);
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(copy->Skip(1), S_OK);
  EXPECT_EQ(copy->Next(1, out, &got), S_OK);
  EXPECT_EQ(out[0].cfFormat, 3) << "the clone keeps the index it was made at";
  EXPECT_EQ(copy->Skip(1), S_FALSE);
  EXPECT_EQ(copy->Reset(), S_OK);
  EXPECT_EQ(copy->Next(1, out, nullptr), S_OK);
  EXPECT_EQ(out[0].cfFormat, 1);
  copy->Release();
  list->Release();
}

TEST_F(DndTest, AnotherProgramsFilesAndTextArriveByName) {
  // Files: a name that starts with "(" is a document; the drop is done at once.
  ForeignData files(CF_HDROP, BuildDropFiles({"/tmp/a b.txt", "(guide;w)intro.txt"}));
  EXPECT_EQ(ForeignDragOver(&files, POINT{310, 10}, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_MOVE);
  EXPECT_EQ(ForeignDrop(&files, POINT{310, 10}, MK_CONTROL, DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_COPY);
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "enter 10,10",
                      "receive FILE_NAME /tmp/a b.txt at 10,10 DND 1 8",
                      "receive _TALVRIND_DOC_ID (guide;w)intro.txt at 10,10 DND 1 8",
                      "drop done",
                  }))
      << "order of what the receiver heard";
  EXPECT_EQ(files.refs, 1u) << "the target kept a reference on the data";
  // A malformed block delivers nothing.
  log_.clear();
  std::vector<unsigned char> broken = BuildDropFiles({"/tmp/x"});
  broken.pop_back();
  ForeignData bad(CF_HDROP, broken);
  ForeignDrop(&bad, POINT{310, 10}, 0, DROPEFFECT_MOVE);
  for (const std::string& line : log_) EXPECT_EQ(line.find("receive"), std::string::npos) << line;
  // Text: from the data and its length, up to a zero another program ended it with.
  log_.clear();
  receiver_.preference = {"STRING"};
  ForeignData text(CF_TEXT, Bytes(std::string("hello\0junk", 10)));
  ForeignDrop(&text, POINT{320, 30}, 0, DROPEFFECT_MOVE);
  ASSERT_GE(log_.size(), 2u);
  EXPECT_EQ(log_[log_.size() - 2], "receive STRING hello at 20,30 DND 1 8");
}

// Another program's documents come with the files it offered for them, one
// for each: a document the receiver does not know is only its file here.
TEST_F(DndTest, DocumentsOfAnotherProgramComeWithTheirFiles) {
  class Carrying : public Receiver {
   public:
    using Receiver::Receiver;
    int ReceiveDocument(int, int, std::string_view identity, std::string_view file) override {
      seen.push_back(std::string(identity) + " | " + std::string(file));
      return 0;
    }
    std::vector<std::string> seen;
  };
  Carrying carrying(&log_);
  dnd_ReleaseDropTarget(target_);
  ASSERT_EQ(dnd_RegisterDropTarget(target_, &carrying), 0);
  CDataXferObject* data = DragData();
  ForeignDrop(data, POINT{310, 10}, MK_CONTROL, DROPEFFECT_COPY);
  EXPECT_EQ(carrying.seen, (std::vector<std::string>{"(guide;w)intro.txt | /tmp/kv dnd/intro.txt",
                                                     "(guide;w)a b.txt | /tmp/kv dnd/a b.txt",
                                                     "(guide;w)c.txt | /tmp/kv dnd/c.txt"}));
  data->Release();
  // Without files offered, the identities come alone.
  carrying.seen.clear();
  owner_.offered = {"TARGETS", "_TALVRIND_DOC_ID"};
  data = DragData();
  ForeignDrop(data, POINT{310, 10}, MK_CONTROL, DROPEFFECT_COPY);
  EXPECT_EQ(carrying.seen, (std::vector<std::string>{"(guide;w)intro.txt | ", "(guide;w)a b.txt | ",
                                                     "(guide;w)c.txt | "}));
  data->Release();
  dnd_ReleaseDropTarget(target_);
  ASSERT_EQ(dnd_RegisterDropTarget(target_, &receiver_), 0);
}

// Data that never came from another program: the receiver hears why, the
// drop is done and nothing was taken. Names a list left out: each one is
// named with why and counts among the names offered.
TEST_F(DndTest, ADropWhoseDataNeverCameOrLeftNamesOutSaysWhy) {
  NotedData never(CF_HDROP, {}, true, {DataNote{"", "the source sent no data within 2 s"}});
  EXPECT_EQ(ForeignDragOver(&never, POINT{310, 10}, 0, DROPEFFECT_MOVE), DROPEFFECT_MOVE);
  EXPECT_EQ(ForeignDrop(&never, POINT{310, 10}, 0, DROPEFFECT_MOVE), static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_EQ(log_, (std::vector<std::string>{"enter 10,10", "refused: Drop not taken: the source sent no data within 2 s",
                                            "drop done"}));
  log_.clear();
  receiver_.lists = true;
  NotedData some(CF_HDROP, BuildDropFiles({"/tmp/a.txt"}), false,
                 {DataNote{"http://h/x", "not a file's address"}, DataNote{"file://o/y", "a file of another machine"}});
  EXPECT_EQ(ForeignDragOver(&some, POINT{310, 10}, 0, DROPEFFECT_MOVE), DROPEFFECT_MOVE);
  EXPECT_EQ(ForeignDrop(&some, POINT{310, 10}, 0, DROPEFFECT_MOVE), static_cast<DWORD>(DROPEFFECT_NONE))
      << "names were left out: the drop is not done";
  EXPECT_EQ(log_, (std::vector<std::string>{"enter 10,10", "list at 10,10", "left out http://h/x (not a file's address)",
                                            "left out file://o/y (a file of another machine)",
                                            "receive FILE_NAME /tmp/a.txt at 10,10 DND 1 8", "list end 1 of 3",
                                            "drop done"}));
}

// What a drop at the point would ask the data for, told before the drop (a
// backend fetches it from another program first): the file list, the
// chosen target with the files offered alongside documents, and nothing
// where the receiver refuses.
TEST_F(DndTest, TheFormatsADropWouldAskForAreToldBeforeIt) {
  ForeignData files(CF_HDROP, BuildDropFiles({"/tmp/a.txt"}));
  std::vector<CLIPFORMAT> formats;
  ASSERT_TRUE(ForeignDropFormats(&files, POINT{310, 10}, 0, &formats));
  EXPECT_EQ(formats, std::vector<CLIPFORMAT>{CF_HDROP});
  CDataXferObject* data = DragData();
  ASSERT_TRUE(ForeignDropFormats(data, POINT{310, 10}, 0, &formats));
  EXPECT_EQ(formats, (std::vector<CLIPFORMAT>{static_cast<CLIPFORMAT>(dnd_TargetFormat("_TALVRIND_DOC_ID")),
                                              static_cast<CLIPFORMAT>(CF_HDROP)}));
  data->Release();
  receiver_.accepts = 0;
  ASSERT_TRUE(ForeignDropFormats(&files, POINT{310, 10}, 0, &formats));
  EXPECT_TRUE(formats.empty());
  EXPECT_FALSE(ForeignDropFormats(&files, POINT{100, 10}, 0, &formats)) << "no target there";
}

TEST_F(DndTest, ADropTheReceiverDoesNotTakeIsAnsweredWithNoEffect) {
  // Accepted while over the window, refused by every value at the drop:
  // the source must not hear it was done.
  receiver_.takes = -1;
  ForeignData files(CF_HDROP, BuildDropFiles({"/tmp/a.txt", "/tmp/b.txt"}));
  EXPECT_EQ(ForeignDragOver(&files, POINT{310, 10}, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_MOVE);
  EXPECT_EQ(ForeignDrop(&files, POINT{310, 10}, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE),
            static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_EQ(log_.back(), "drop done") << "the receiver's drop still ends";
  // Taken, it is a drop done.
  receiver_.takes = 0;
  EXPECT_EQ(ForeignDragOver(&files, POINT{310, 10}, 0, DROPEFFECT_MOVE), DROPEFFECT_MOVE);
  EXPECT_EQ(ForeignDrop(&files, POINT{310, 10}, 0, DROPEFFECT_MOVE), static_cast<DWORD>(DROPEFFECT_MOVE));
  // One of the two not taken: the source hears that the drop was not done
  // (it keeps the file that did not arrive instead of deleting it as
  // moved), whether it moved or copied; the receiver found its target once
  // and hears the tally at the list's end.
  receiver_.refused = "/tmp/b.txt";
  receiver_.lists = true;
  for (DWORD keys : {DWORD{0}, DWORD{MK_CONTROL}}) {
    log_.clear();
    EXPECT_NE(ForeignDragOver(&files, POINT{310, 10}, keys, DROPEFFECT_COPY | DROPEFFECT_MOVE),
              static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(ForeignDrop(&files, POINT{310, 10}, keys, DROPEFFECT_COPY | DROPEFFECT_MOVE),
              static_cast<DWORD>(DROPEFFECT_NONE));
    std::vector<std::string> heard;
    for (const std::string& line : log_) {
      if (line.rfind("list", 0) == 0) heard.push_back(line);
      if (line.rfind("receive", 0) == 0) heard.push_back(line.substr(0, line.find(" at ")));
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"list at 10,10", "receive FILE_NAME /tmp/a.txt",
                                               "receive FILE_NAME /tmp/b.txt", "list end 1 of 2"}))
        << ::testing::PrintToString(log_);
  }
  receiver_.lists = false;
}

// Another program drops where the drag was refused as it passed: the
// receiver hears the values (to say why it does not take them) and the end
// of the drop, and the source hears nothing was taken, even from a
// receiver whose Receive answers taken. A list the same, a text alone.
TEST_F(DndTest, ADropWhereTheDragWasRefusedReachesTheReceiverAndTakesNothing) {
  receiver_.accepts = 0;
  receiver_.lists = true;
  ForeignData files(CF_HDROP, BuildDropFiles({"/tmp/late.txt", "/tmp/later.txt"}));
  ForeignData text(CF_TEXT, Bytes("late words"));
  receiver_.preference = {"STRING"};
  struct Case {
    ForeignData* data;
    std::vector<std::string> heard;
  } cases[] = {
      {&files,
       {"enter 10,10", "list at 10,10", "receive FILE_NAME /tmp/late.txt at 10,10 DND 1 8",
        "receive FILE_NAME /tmp/later.txt at 10,10 DND 1 8", "list end 2 of 2", "drop done"}},
      {&text, {"enter 10,10", "receive STRING late words at 10,10 DND 1 8", "drop done"}},
  };
  for (const Case& c : cases) {
    log_.clear();
    EXPECT_EQ(ForeignDragOver(c.data, POINT{310, 10}, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE),
              static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(ForeignDrop(c.data, POINT{310, 10}, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE),
              static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(log_, c.heard);
  }
}

// A list may come from any program: at most the limit of names reaches the
// receiver, names with a control character never do, a stop request ends
// the list, and the receiver hears why the rest were refused.
TEST_F(DndTest, AListOfNamesIsBoundedAndControlCharactersAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    int limit;
    bool stop;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {"within the limit", {"/tmp/a", "/tmp/b"}, 2, false,
       {"receive FILE_NAME /tmp/a", "receive FILE_NAME /tmp/b"}},
      {"past the limit", {"/tmp/a", "/tmp/b", "/tmp/c", "/tmp/d"}, 2, false,
       {"receive FILE_NAME /tmp/a", "receive FILE_NAME /tmp/b",
        "refused: Drop: 2 of 4 names refused (at most 2 a drop)"}},
      {"line ends, escapes and DEL", {"/tmp/a\nb", "/tmp/ok", "/tmp/\x1b[2J", "/tmp/del\x7f"}, 10, false,
       {"receive FILE_NAME /tmp/ok", "refused: Drop: 3 name(s) with a control character refused"}},
      {"both", {"/tmp/a\rb", "/tmp/ok", "/tmp/c"}, 1, false,
       {"receive FILE_NAME /tmp/ok",
        "refused: Drop: 1 name(s) with a control character refused; Drop: 1 of 3 names refused (at most 1 a drop)"}},
      {"a stop request", {"/tmp/a", "/tmp/b"}, 10, true, {"refused: Drop: 2 of 2 names refused (at most 10 a drop)"}},
  };
  for (const Case& c : cases) {
    log_.clear();
    dnd_SetDropNameLimit(c.limit);
    if (c.stop) sys_RequestStop();
    ForeignData files(CF_HDROP, BuildDropFiles(c.names));
    ForeignDrop(&files, POINT{310, 10}, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    sys_ClearStopRequest();
    std::vector<std::string> heard;
    for (const std::string& line : log_) {
      if (line.rfind("receive ", 0) == 0) heard.push_back(line.substr(0, line.find(" at ")));
      if (line.rfind("refused: ", 0) == 0) heard.push_back(line);
    }
    EXPECT_EQ(heard, c.heard) << c.what;
  }
  dnd_SetDropNameLimit(2000);
}

TEST_F(DndTest, EveryOperationTraces) {
  ::setenv("PW_TRACE", "1", 1);
  ::testing::internal::CaptureStderr();
  CDataXferObject* data = DragData();
  data->AddRef();
  data->Release();
  data->Release();
  std::string traced = ::testing::internal::GetCapturedStderr();
  ::unsetenv("PW_TRACE");
  EXPECT_NE(traced.find("CDataXferObject::AddRef , refcount will be 2\n"), std::string::npos) << traced;
  EXPECT_NE(traced.find("CDataXferObject::Release , refcount will be 0\n"), std::string::npos) << traced;
}

}  // namespace
