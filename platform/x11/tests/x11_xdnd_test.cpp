// Drag and drop with another X program (xdndpeer) over XDND: its file,
// whose name holds a blank, dropped on a window of this process arrives as
// the whole path, the window shows its drop feedback while the drag
// hovers; a drag that goes away, or whose program ends, without a drop
// leaves the window; this process's drag of a file dropped on the other
// program arrives there as the URI of a readable file. And the window
// under a point, for clicks and drops, is the one the server shows on top
// there, whatever order the layer made its windows in.
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "base/sys/proc/sys_process.h"
#include "platform/base/drop_files.h"
#include "platform/core/drag_drop.h"
#include "platform/core/gdi.h"
#include "platform/core/headless.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "platform/x11/x11_backend.h"
#include "x11_test_support.h"

namespace {

using namespace x11test;
using namespace pw;

constexpr COLORREF kIdle = 0x00C8C8C8;   // grey
constexpr COLORREF kHover = 0x0000A000;  // green: a drag is over the window

bool g_hover = false;
bool g_pressed = false;
HWND g_pressedWindow = nullptr;

LRESULT PaintProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_PAINT) {
    PaintClient(hwnd, g_hover ? kHover : kIdle);
    return 0;
  }
  if (msg == WM_LBUTTONDOWN) {
    g_pressed = true;
    g_pressedWindow = hwnd;
  }
  return DefWindowProcW(hwnd, msg, w, l);
}

// Shows the drag as a green window; takes file lists, copying with Control.
class FileTarget : public IDropTarget {
 public:
  explicit FileTarget(HWND window) : window_(window) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL, DWORD* effect) override {
    FORMATETC f;
    f.cfFormat = CF_HDROP;
    files_ = data->QueryGetData(&f) == S_OK;
    Show(true);
    *effect &= Answer(keys);
    return S_OK;
  }
  HRESULT DragOver(DWORD keys, POINTL, DWORD* effect) override {
    *effect &= Answer(keys);
    return S_OK;
  }
  HRESULT DragLeave() override {
    ++leaves;
    Show(false);
    return S_OK;
  }
  HRESULT Drop(IDataObject* data, DWORD keys, POINTL, DWORD* effect) override {
    Show(false);
    pressedBeforeDrop = g_pressed;
    notes = data->Notes(CF_HDROP);
    std::vector<unsigned char> block;
    if (GetGlobalBytes(data, CF_HDROP, &block) == S_OK) {
      HDROP drop = GlobalFromBytes(block.data(), block.size());
      std::string name;
      for (UINT i = 0; DragQueryFileName(drop, i, &name); ++i) names.push_back(name);
      DragFinish(drop);
    }
    *effect &= names.empty() ? DROPEFFECT_NONE : Answer(keys);
    dropped = true;
    return S_OK;
  }
  ULONG refs = 1;
  std::vector<std::string> names;
  std::vector<DataNote> notes;  // what the data said of its file list
  bool dropped = false;
  bool pressedBeforeDrop = false;
  int leaves = 0;

 private:
  DWORD Answer(DWORD keys) const {
    if (!files_) return DROPEFFECT_NONE;
    return (keys & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
  }
  void Show(bool hover) {
    g_hover = hover;
    InvalidateRect(window_, nullptr, FALSE);
    UpdateWindow(window_);
  }
  HWND window_;
  bool files_ = false;
};

// One file offered as a list.
class FileData : public IDataObject {
 public:
  explicit FileData(std::string name) : name_(std::move(name)) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override {
    if (QueryGetData(f) != S_OK) return DV_E_FORMATETC;
    std::vector<unsigned char> block = BuildDropFiles({name_});
    m->tymed = TYMED_HGLOBAL;
    m->hGlobal = GlobalFromBytes(block.data(), block.size());
    return S_OK;
  }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(FORMATETC* f) override { return f->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC; }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
    FORMATETC f;
    f.cfFormat = CF_HDROP;
    return CreateFormatEnumerator({f}, out);
  }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
  ULONG refs = 1;

 private:
  std::string name_;
};

class Source : public IDropSource {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

class XdndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_hover = false;
    g_pressed = false;
    g_pressedWindow = nullptr;
    std::string error;
    auto backend = x11::X11Backend::Open(&error);
    ASSERT_NE(backend, nullptr) << error;
    x_ = backend.get();
    InstallBackend(std::move(backend));
    WNDCLASSEXW wc;
    wc.lpfnWndProc = PaintProc;
    wc.lpszClassName = u"xdndtest";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    window_ = CreateWindowExW(0, u"xdndtest", u"", WS_POPUP, 100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window_, SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return x_->Shows(window_); })) << "the window did not show";
  }
  void TearDown() override {
    UseHeadless();  // closes the connection and every window
    std::error_code ec;
    fs::remove_all(WorkDir(), ec);
  }
  std::string MakeFile(const std::string& name) {
    fs::path p = WorkDir() / name;
    std::ofstream(p) << "contents of " << name << "\n";
    return p.string();
  }

  x11::X11Backend* x_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(XdndTest, AFileFromAnotherProgramArrivesWholeAndTheWindowShowsTheDrag) {
  FileTarget target(window_);
  ASSERT_EQ(RegisterDragDrop(window_, &target), S_OK);
  std::string file = MakeFile("a file with blanks.txt");
  fs::path log = WorkDir() / "xdndpeer-source.log";
  pid_t peer = 0;
  ASSERT_EQ(sys_StartProgram({XDNDPEER, "source", "--to", "250,200", "--file", file, "--ctrl", "--hold", "1500",
                              "--log", log.string()},
                             peer),
            0);
  ASSERT_TRUE(PumpUntil([&] { return g_hover; })) << "the drag never reached the window:\n" << ReadAll(log);
  PumpUntil([] { return false; }, 100);  // the green picture reaches the server
  fs::path screen = WorkDir() / "xdnd-hover.png";
  ASSERT_EQ(RunTool({PW_GRAB, screen.string()}), 0);
  KeepForAPerson(screen);
  Surface s;
  ASSERT_TRUE(ReadPng(screen.string(), &s));
  EXPECT_EQ(s.At(250, 200), 0x00A000u) << "the window does not show the drag over it";
  ASSERT_TRUE(PumpUntil([&] { return target.dropped; })) << ReadAll(log);
  int status = -1;
  ASSERT_EQ(sys_WaitProgramFor(peer, kWaitMs, status), 0);
  EXPECT_EQ(status, 0) << ReadAll(log);
  EXPECT_EQ(target.names, std::vector<std::string>{file});
  EXPECT_NE(ReadAll(log).find("status 1 XdndActionCopy"), std::string::npos) << ReadAll(log);
  EXPECT_NE(ReadAll(log).find("finished 1 XdndActionCopy"), std::string::npos) << ReadAll(log);
  RevokeDragDrop(window_);
}

TEST_F(XdndTest, TheOtherProgramHearsWhatTheDropDid) {
  FileTarget target(window_);
  ASSERT_EQ(RegisterDragDrop(window_, &target), S_OK);
  struct Case {
    const char* what;
    std::vector<std::string> offer;
    const char* said;  // the line xdndpeer printed last
    bool dropped;
  } cases[] = {
      {"text, which the window does not take", {"--text", "hello"}, "status 0 None", false},
      {"a list that names no local file", {"--uri", "http://host/x"}, "finished 0 None", true},
      // A source that drops where it was refused: the drop reaches the
      // window all the same, and the finish says nothing was taken.
      {"text dropped all the same", {"--text", "hello", "--anyway"}, "finished 0 None", true},
  };
  for (const Case& c : cases) {
    target.dropped = false;
    fs::path log = WorkDir() / "xdndpeer-refused.log";
    std::vector<std::string> argv{XDNDPEER, "source", "--to", "250,200", "--log", log.string()};
    argv.insert(argv.end(), c.offer.begin(), c.offer.end());
    pid_t peer = 0;
    ASSERT_EQ(sys_StartProgram(argv, peer), 0);
    int status = -1;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (sys_WaitProgramFor(peer, 0, status) != 0 && std::chrono::steady_clock::now() < until) {
      PumpUntil([] { return false; }, 50);
    }
    EXPECT_EQ(status, 1) << c.what << ": xdndpeer 0 taken, 1 refused, 2 no answer\n" << ReadAll(log);
    EXPECT_NE(ReadAll(log).find(c.said), std::string::npos) << c.what << "\n" << ReadAll(log);
    EXPECT_EQ(target.dropped, c.dropped) << c.what;
  }
  RevokeDragDrop(window_);
}

// A source that answers the request for its data only when told to: the
// event loop runs on meanwhile (a click is taken, no drag of ours starts,
// another program's drop is refused without reaching the window), and the
// drop reaches the window only with the data in hand.
TEST_F(XdndTest, ADropWhoseDataComesLateLeavesTheEventLoopRunning) {
  FileTarget target(window_);
  ASSERT_EQ(RegisterDragDrop(window_, &target), S_OK);
  SetForeignDropWaitMs(60000);
  const std::string file = MakeFile("late.txt");
  const fs::path go = WorkDir() / "go";
  const fs::path log = WorkDir() / "xdndpeer-late.log";
  pid_t peer = 0;
  ASSERT_EQ(sys_StartProgram({XDNDPEER, "source", "--to", "250,200", "--file", file, "--answer-when", go.string(),
                              "--log", log.string()},
                             peer),
            0);
  ASSERT_TRUE(PumpUntil([&] { return ReadAll(log).find("asked text/uri-list") != std::string::npos; }))
      << ReadAll(log);
  ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", "150", "150", "click", "1"}), 0);
  ASSERT_TRUE(PumpUntil([] { return g_pressed; })) << "the click was not taken while the data was on its way";
  EXPECT_FALSE(target.dropped) << "the drop came before its data";
  // No drag of ours starts meanwhile.
  FileData data(file);
  Source source;
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  // Another program's drop now is refused, and the window never hears of it.
  const fs::path other = WorkDir() / "xdndpeer-other.log";
  pid_t second = 0;
  ASSERT_EQ(sys_StartProgram({XDNDPEER, "source", "--to", "250,200", "--file", MakeFile("other.txt"), "--anyway",
                              "--log", other.string()},
                             second),
            0);
  int status = -1;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (sys_WaitProgramFor(second, 0, status) != 0 && std::chrono::steady_clock::now() < until)
    PumpUntil([] { return false; }, 50);
  EXPECT_EQ(status, 1) << ReadAll(other);
  EXPECT_NE(ReadAll(other).find("status 0 None"), std::string::npos) << ReadAll(other);
  EXPECT_NE(ReadAll(other).find("finished 0 None"), std::string::npos) << ReadAll(other);
  EXPECT_FALSE(target.dropped);

  std::ofstream(go.string()) << "go\n";
  ASSERT_TRUE(PumpUntil([&] { return target.dropped; })) << ReadAll(log);
  EXPECT_TRUE(target.pressedBeforeDrop);
  EXPECT_EQ(target.names, std::vector<std::string>{file});
  ASSERT_EQ(sys_WaitProgramFor(peer, kWaitMs, status), 0);
  EXPECT_EQ(status, 0) << ReadAll(log);
  EXPECT_NE(ReadAll(log).find("finished 1 XdndActionMove"), std::string::npos) << ReadAll(log);
  RevokeDragDrop(window_);
}

// A source that never answers, or ends at the request: the drop reaches the
// window when the time is up or the source is gone, with nothing in it and
// the reason in the data's notes; a source still there hears that nothing
// was taken.
TEST_F(XdndTest, ADropWhoseDataNeverComesSaysWhy) {
  FileTarget target(window_);
  ASSERT_EQ(RegisterDragDrop(window_, &target), S_OK);
  struct Case {
    const char* how;
    int waitMs;
    const char* why;
    int exit;  // xdndpeer's: 1 refused, 0 for one that ended itself
  } cases[] = {
      {"--silent", 2000, "the source sent no data within 2 s", 1},
      {"--die", 60000, "the source ended before it sent its data", 0},
  };
  for (const Case& c : cases) {
    target.dropped = false;
    target.names.clear();
    SetForeignDropWaitMs(c.waitMs);
    const fs::path log = WorkDir() / "xdndpeer-never.log";
    pid_t peer = 0;
    ASSERT_EQ(sys_StartProgram({XDNDPEER, "source", "--to", "250,200", "--file", MakeFile("never.txt"), c.how,
                                "--log", log.string()},
                               peer),
              0);
    ASSERT_TRUE(PumpUntil([&] { return target.dropped; }, 30000)) << c.how << "\n" << ReadAll(log);
    EXPECT_TRUE(target.names.empty()) << c.how;
    ASSERT_EQ(target.notes.size(), 1u) << c.how;
    EXPECT_EQ(target.notes[0].part, "") << c.how;
    EXPECT_EQ(target.notes[0].why, c.why) << c.how;
    int status = -1;
    ASSERT_EQ(sys_WaitProgramFor(peer, kWaitMs, status), 0) << c.how;
    EXPECT_EQ(status, c.exit) << c.how << "\n" << ReadAll(log);
    if (c.exit == 1) {
      EXPECT_NE(ReadAll(log).find("finished 0 None"), std::string::npos) << ReadAll(log);
    }
  }
  RevokeDragDrop(window_);
}

// Every entry of a dropped list that names no file here is noted with why.
TEST_F(XdndTest, TheEntriesADroppedListLeavesOutAreNamedWithWhy) {
  FileTarget target(window_);
  ASSERT_EQ(RegisterDragDrop(window_, &target), S_OK);
  const std::string file = MakeFile("kept.txt");
  const fs::path list = WorkDir() / "list.txt";
  std::ofstream(list.string()) << FileUri(file) << "\r\nhttp://host/a\r\nfile://other/b\r\nfile:c\r\n"
                                                    "file:///d%00e\r\nfile:///f%zz\r\n";
  const fs::path log = WorkDir() / "xdndpeer-list.log";
  pid_t pid = 0;
  ASSERT_EQ(sys_StartProgram({XDNDPEER, "source", "--to", "250,200", "--uri-file", list.string(), "--log",
                              log.string()},
                             pid),
            0);
  ASSERT_TRUE(PumpUntil([&] { return target.dropped; })) << ReadAll(log);
  EXPECT_EQ(target.names, std::vector<std::string>{file});
  std::vector<std::string> notes;
  for (const DataNote& n : target.notes) notes.push_back(n.part + " (" + n.why + ")");
  EXPECT_EQ(notes, (std::vector<std::string>{"http://host/a (not a file's address)",
                                             "file://other/b (a file of another machine)",
                                             "file:c (no absolute path)", "file:///d%00e (an escaped zero byte)",
                                             "file:///f%zz (a bad %-escape)"}));
  int status = -1;
  ASSERT_EQ(sys_WaitProgramFor(pid, kWaitMs, status), 0);
  RevokeDragDrop(window_);
}

TEST_F(XdndTest, OurDragOfAFileReachesAnotherProgramAsItsUri) {
  RunningTool peer;
  ASSERT_TRUE(peer.Start({XDNDPEER, "target", "--at", "600,100"}, "xdndpeer-target"));
  std::string file = MakeFile("b c.txt");
  FileData data(file);
  Source source;
  pid_t mouse = 0;
  ASSERT_EQ(sys_StartProgram({"xdotool", "mousemove", "150", "150", "mousedown", "1", "sleep", "0.4", "mousemove",
                              "400", "160", "sleep", "0.4", "mousemove", "650", "150", "sleep", "0.6", "mousemove",
                              "660", "160", "sleep", "0.6", "mouseup", "1"},
                             mouse),
            0);
  ASSERT_TRUE(PumpUntil([] { return g_pressed; })) << "the press did not arrive";
  DWORD effect = 0;
  EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_MOVE);
  int status = -1;
  sys_WaitProgramFor(mouse, kWaitMs, status);
  EXPECT_TRUE(peer.WaitForLine("drop text/uri-list XdndActionMove")) << peer.Log();
  EXPECT_TRUE(peer.WaitForLine("uri-list file://" + fs::path(file).parent_path().string() + "/b%20c.txt"))
      << peer.Log();
  EXPECT_TRUE(peer.WaitForLine("file " + file + " readable")) << peer.Log();
  EXPECT_EQ(data.refs, 1u);
  peer.Stop();
}

// A drag that passes over the window and goes on without a drop ends there
// however it goes: led away (a leave), or its program gone without a word.
// Each time the window hears the leave and shows no drag any more.
TEST_F(XdndTest, ADragThatGoesAwayOrWhoseProgramEndsLeavesTheWindow) {
  FileTarget target(window_);
  ASSERT_EQ(RegisterDragDrop(window_, &target), S_OK);
  std::string file = MakeFile("passing.txt");
  for (const char* how : {"--away", "--vanish", "--away", "--vanish"}) {
    target.leaves = 0;
    fs::path log = WorkDir() / "xdndpeer-passing.log";
    pid_t peer = 0;
    ASSERT_EQ(sys_StartProgram({XDNDPEER, "source", "--to", "250,200", "--file", file, how, "--log", log.string()},
                               peer),
              0);
    int status = -1;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (sys_WaitProgramFor(peer, 0, status) != 0 && std::chrono::steady_clock::now() < until)
      PumpUntil([] { return false; }, 50);
    EXPECT_EQ(status, 0) << how << "\n" << ReadAll(log);
    EXPECT_NE(ReadAll(log).find("status 1"), std::string::npos) << how << ": the drag never reached the window\n"
                                                               << ReadAll(log);
    EXPECT_TRUE(PumpUntil([&] { return target.leaves == 1 && !g_hover; }, 3000))
        << how << ": the window still shows the drag (" << target.leaves << " leaves)";
    EXPECT_FALSE(target.dropped) << how;
  }
  RevokeDragDrop(window_);
}

// Two windows of the layer's overlap; the one made first, lowest in the
// layer's own order, is raised on the server behind the layer's back (as a
// window manager raises a window clicked or activated). A click in the
// overlap goes to it, and so does a file another program drops there; where
// another program's window lies on top, no window of the layer's is there.
TEST_F(XdndTest, TheWindowUnderAPointIsTheOneTheServerShowsOnTop) {
  HWND above = CreateWindowExW(0, u"xdndtest", u"", WS_POPUP, 200, 150, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(above, SW_SHOW);
  ASSERT_TRUE(PumpUntil([&] { return x_->Shows(above); }));
  const POINT overlap{250, 200};
  EXPECT_EQ(WindowFromPoint(overlap), above) << "made last, it lies on top at first";
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  XRaiseWindow(dpy, x_->XWindowOf(window_));
  XSync(dpy, False);
  EXPECT_EQ(WindowFromPoint(overlap), window_) << "the window raised on the server is not the one found there";
  EXPECT_EQ(WindowFromPoint(POINT{450, 320}), above) << "outside the overlap only the other window is there";

  ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", "250", "200", "click", "1"}), 0);
  ASSERT_TRUE(PumpUntil([] { return g_pressed; })) << "the click did not arrive";
  EXPECT_EQ(g_pressedWindow, window_) << "the click went to the window beneath";

  FileTarget lower(window_);
  FileTarget upper(above);
  ASSERT_EQ(RegisterDragDrop(window_, &lower), S_OK);
  ASSERT_EQ(RegisterDragDrop(above, &upper), S_OK);
  std::string file = MakeFile("onto the raised window.txt");
  fs::path log = WorkDir() / "xdndpeer-raised.log";
  pid_t peer = 0;
  ASSERT_EQ(sys_StartProgram({XDNDPEER, "source", "--to", "250,200", "--file", file, "--log", log.string()}, peer), 0);
  EXPECT_TRUE(PumpUntil([&] { return lower.dropped || upper.dropped; })) << ReadAll(log);
  int status = -1;
  sys_WaitProgramFor(peer, kWaitMs, status);
  EXPECT_TRUE(lower.dropped) << ReadAll(log);
  EXPECT_FALSE(upper.dropped) << "the drop went to the window beneath";
  EXPECT_EQ(lower.names, std::vector<std::string>{file});

  // Another program's window over both: neither of ours is there.
  RunningTool other;
  ASSERT_TRUE(other.Start({XDNDPEER, "target", "--at", "220,180"}, "xdndpeer-over"));
  EXPECT_EQ(WindowFromPoint(overlap), nullptr) << "a window of the layer's is found under another program's";
  other.Stop();
  XCloseDisplay(dpy);
  RevokeDragDrop(window_);
  RevokeDragDrop(above);
}

}  // namespace
