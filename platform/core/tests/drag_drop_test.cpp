// Drag and drop inside the process on the headless layer: which target
// hears what as the pointer moves, what the keys make of the effect, how a
// drag ends; registered formats; dropped file lists as blocks and as
// uri-lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/drop_files.h"
#include "platform/core/drag_drop.h"
#include "platform/core/tests/platform_fixture.h"

namespace pw::testing {
namespace {

// Counts references like the real objects, so that a test sees what the
// layer keeps.
template <class Interface>
class Counted : public Interface {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = this;
    // The receiver gets a reference of its own and gives it back with Release; without this step
    // the count checks at the end of a test would come out too low.
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }  // the tests own them
  // Starts at 1 for the test's own hold: 1 after a call means the layer gave back what it took, 2
  // means it keeps one reference.
  ULONG refs = 1;
};

// Data of one format: a file list.
class FileData : public Counted<IDataObject> {
 public:
  HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override {
    if (f->cfFormat != CF_HDROP) return DV_E_FORMATETC;
    std::vector<unsigned char> block = BuildDropFiles({"/tmp/a file"});
    m->tymed = TYMED_HGLOBAL;
    m->hGlobal = GlobalFromBytes(block.data(), block.size());
    return S_OK;
  }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  // Has to agree with GetData, so that a format reported here can also be fetched.
  HRESULT QueryGetData(FORMATETC* f) override { return f->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC; }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
};

// The usual source: Escape cancels, a released button drops.
class Source : public Counted<IDropSource> {
 public:
  HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override {
    // Asked before the button, so Escape wins even if the button is already up.
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT GiveFeedback(DWORD effect) override {
    feedback.push_back(effect);
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }
  std::vector<DWORD> feedback;
};

// Writes what it hears; takes copy with Control, else move, unless it
// refuses everything.
class Target : public Counted<IDropTarget> {
 public:
  explicit Target(std::string name, bool accepts = true) : name_(std::move(name)), accepts_(accepts) {}
  HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
    std::vector<unsigned char> bytes;
    got = GetGlobalBytes(data, CF_HDROP, &bytes) == S_OK;
    return Answer("enter", keys, pt, effect);
  }
  HRESULT DragOver(DWORD keys, POINTL pt, DWORD* effect) override { return Answer("over", keys, pt, effect); }
  HRESULT DragLeave() override {
    heard.push_back(name_ + " leave");
    return S_OK;
  }
  HRESULT Drop(IDataObject*, DWORD keys, POINTL pt, DWORD* effect) override { return Answer("drop", keys, pt, effect); }

  std::vector<std::string> heard;
  bool got = false;

 private:
  // Notes the call as text such as "left enter 10,10" and sets the effect from the keys alone. It
  // ignores the effects passed in, so any limit to what the source allows has to come from the
  // layer.
  HRESULT Answer(const char* what, DWORD keys, POINTL pt, DWORD* effect) {
    heard.push_back(name_ + " " + what + " " + std::to_string(pt.x) + "," + std::to_string(pt.y));
    *effect = !accepts_ ? DROPEFFECT_NONE : (keys & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    return S_OK;
  }
  std::string name_;
  bool accepts_;
};

// Two windows with a gap: left_ spans x 0 to 199 and right_ x 300 to 499, so a point such as
// 700,700 is on neither. The child starts at 50,50 inside right_, which puts it at 350 to 399 by
// 50 to 99 on the screen; 360,60 therefore hits the child and not right_ itself.
class DragDropTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    left_ = Top(0, 0, 200, 200, WS_POPUP | WS_VISIBLE);
    right_ = Top(300, 0, 200, 200, WS_POPUP | WS_VISIBLE);
    rightChild_ = Child(right_, 50, 50, 50, 50);
  }
  // A press on the left window, as a view sees it before it starts a drag.
  void PressOnLeft() {
    // Pumping takes the press out of the queue, so the drag starts with the button down and just
    // the later input waiting.
    input::Press(input::kLeft, 10, 10);
    Pump();
  }
  HRESULT Drag(DWORD* effect) { return DoDragDrop(&data_, &source_, DROPEFFECT_COPY | DROPEFFECT_MOVE, effect); }

  HWND left_ = nullptr;
  HWND right_ = nullptr;
  HWND rightChild_ = nullptr;
  FileData data_;
  Source source_;
  // The layer keeps references on registered targets until TearDown.
  Target a{"left"};
  Target b{"right"};
  Target refusing{"refusing", false};
};

TEST_F(DragDropTest, TheTargetUnderThePointerHearsTheDragAndTakesTheDrop) {
  ASSERT_EQ(RegisterDragDrop(left_, &a), S_OK);
  ASSERT_EQ(RegisterDragDrop(right_, &b), S_OK);
  PressOnLeft();
  // DoDragDrop does not return before the drag is over, so the whole pointer path is queued first
  // and played back inside the call.
  input::MoveMouse(20, 10);
  input::MoveMouse(360, 60);  // on the child: its parent's target takes it
  input::MoveMouse(361, 60);
  input::Release(input::kLeft, 361, 60);
  // Matches no expected result, so a call that leaves the effect unset is noticed.
  DWORD effect = 99;
  EXPECT_EQ(Drag(&effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_MOVE);
  // The first enter is at the press position: the drag looks for a target before the pointer has
  // moved.
  EXPECT_EQ(a.heard, (std::vector<std::string>{"left enter 10,10", "left over 20,10", "left leave"}));
  EXPECT_EQ(b.heard, (std::vector<std::string>{"right enter 360,60", "right over 361,60", "right drop 361,60"}));
  EXPECT_TRUE(b.got) << "the target could not read the dragged data";
  EXPECT_EQ(source_.feedback.back(), DROPEFFECT_MOVE);
  EXPECT_EQ(GetCapture(), nullptr) << "the drag kept the capture";
  EXPECT_EQ(data_.refs, 1u);
  EXPECT_EQ(source_.refs, 1u);
}

// Control goes down while the pointer stands still. The target must hear a second call at the same
// point with the new keys, and the drop then answers copy where it would have answered move.
TEST_F(DragDropTest, ControlCopiesAndEveryKeyChangeIsAskedAgain) {
  ASSERT_EQ(RegisterDragDrop(right_, &b), S_OK);
  PressOnLeft();
  input::MoveMouse(360, 60);
  input::KeyDown(VK_CONTROL);
  input::Release(input::kLeft, 360, 60);
  DWORD effect = 0;
  EXPECT_EQ(Drag(&effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  EXPECT_EQ(b.heard, (std::vector<std::string>{"right enter 360,60", "right over 360,60", "right drop 360,60"}));
  input::KeyUp(VK_CONTROL);
  Pump();
}

// Each round passes 360,60 first, so that the right target has been entered and has to hear a
// leave. In the last two cases the source itself answers drop on the release; the result is still
// a cancel, because no target gave an effect.
TEST_F(DragDropTest, EscapeAndDropsWithNoEffectCancel) {
  ASSERT_EQ(RegisterDragDrop(right_, &b), S_OK);
  ASSERT_EQ(RegisterDragDrop(left_, &refusing), S_OK);
  struct Case {
    const char* what;
    POINT at;
    bool escape;
  } cases[] = {
      {"Escape over a target", {360, 60}, true},
      {"a release where no window is", {700, 700}, false},
      {"a release on a target that takes nothing", {30, 30}, false},
  };
  for (const Case& c : cases) {
    b.heard.clear();
    refusing.heard.clear();
    PressOnLeft();
    input::MoveMouse(360, 60);
    input::MoveMouse(c.at.x, c.at.y);
    if (c.escape) input::Key(VK_ESCAPE);
    input::Release(input::kLeft, c.at.x, c.at.y);
    DWORD effect = 99;
    EXPECT_EQ(Drag(&effect), DRAGDROP_S_CANCEL) << c.what;
    EXPECT_EQ(effect, DROPEFFECT_NONE) << c.what;
    ASSERT_FALSE(b.heard.empty()) << c.what;
    EXPECT_EQ(b.heard.back(), "right leave") << c.what;
    for (const std::string& h : refusing.heard) EXPECT_EQ(h.find("drop"), std::string::npos) << c.what;
    Pump();  // what the drag left in the queue (the release after Escape)
  }
}

TEST_F(DragDropTest, TimersRunDuringTheDrag) {
  UINT_PTR id = SetTimer(left_, 7, 50, nullptr);
  ASSERT_NE(id, 0u);
  PressOnLeft();
  // The release must come from a step that runs inside the drag; queued beforehand, it would end
  // the drag before a timer could fire.
  headless_->QueueStep(200, [] { input::Release(input::kLeft, 10, 10); });
  DWORD effect = 0;
  EXPECT_EQ(Drag(&effect), DRAGDROP_S_CANCEL);
  // Four periods of 50 fit into 200; asking for three leaves room for a late tick.
  EXPECT_GE(Of(WM_TIMER, left_).size(), 3u);
  EXPECT_TRUE(Of(WM_LBUTTONUP, left_).empty()) << "the drag's own input reached the window";
}

TEST_F(DragDropTest, ATargetIsRegisteredOnceAndLetGoWithItsWindow) {
  ASSERT_EQ(RegisterDragDrop(left_, &a), S_OK);
  EXPECT_EQ(a.refs, 2u);
  EXPECT_EQ(RegisterDragDrop(left_, &a), DRAGDROP_E_ALREADYREGISTERED);
  EXPECT_EQ(RevokeDragDrop(right_), DRAGDROP_E_NOTREGISTERED);
  EXPECT_EQ(RegisterDragDrop(nullptr, &a), DRAGDROP_E_INVALIDHWND);
  // Destroying the window drops the registration without a revoke. A count of 1 also shows that
  // the refused second registration kept no reference.
  DestroyWindow(left_);
  EXPECT_EQ(a.refs, 1u);
}

TEST_F(DragDropTest, AnotherProgramsDragFollowsTheSameTargets) {
  ASSERT_EQ(RegisterDragDrop(right_, &b), S_OK);
  EXPECT_EQ(ForeignDragOver(&data_, POINT{10, 10}, 0, DROPEFFECT_COPY), DROPEFFECT_NONE);
  EXPECT_EQ(ForeignDragOver(&data_, POINT{310, 10}, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_MOVE);
  // Only what the other program allows.
  EXPECT_EQ(ForeignDragOver(&data_, POINT{311, 10}, MK_CONTROL, DROPEFFECT_MOVE), DROPEFFECT_NONE);
  // The over before this came to no effect, yet the drop still asks the target again, now with
  // copy allowed.
  EXPECT_EQ(ForeignDrop(&data_, POINT{312, 10}, MK_CONTROL, DROPEFFECT_COPY), DROPEFFECT_COPY);
  EXPECT_EQ(b.heard, (std::vector<std::string>{"right enter 310,10", "right over 311,10", "right drop 312,10"}));
  ForeignDragOver(&data_, POINT{310, 10}, 0, DROPEFFECT_MOVE);
  ForeignDragLeave();
  EXPECT_EQ(b.heard.back(), "right leave");
}

TEST_F(DragDropTest, FormatsShareTheNumbersOfRegisteredMessages) {
  UINT message = RegisterWindowMessageA("UM_DROPDOCUMENTS");
  UINT format = RegisterClipboardFormatA("Talvrind-DocID");
  EXPECT_GE(message, 0xC000u);
  // Messages and formats draw on one counter, so two names registered in a row get neighbouring
  // numbers.
  EXPECT_EQ(format, message + 1);
  EXPECT_EQ(RegisterClipboardFormatA("talvrind-docid"), format);
  EXPECT_EQ(RegisterWindowMessageA("Talvrind-DocID"), format);
  EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
  // The lookup ignores case, but the spelling registered first is the one kept. A predefined
  // format such as CF_TEXT has no registered name.
  EXPECT_EQ(ClipboardFormatName(format), "Talvrind-DocID");
  EXPECT_EQ(ClipboardFormatName(CF_TEXT), "");
}

}  // namespace
}  // namespace pw::testing
