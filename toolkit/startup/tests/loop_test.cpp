// Event delivery and the message loop on the virtual clock: the events
// switch, answers 1 and 2 in nested loops, the program chain, and the tick
// with its entries.
#include <string>
#include <vector>

#include "platform/core/message.h"
#include "toolkit/startup/tests/tk_fixture.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/windows/tk_tick.h"
#include "toolkit/windows/tk_window.h"
#include "platform/core/window.h"

namespace {

using tktest::ToolkitTest;
using LoopTest = ToolkitTest;

// Records every event as "kind@level"; answers by a table of kinds.
class RecordingProgram : public ToolkitProgram {
 public:
  int HandleEvent(const ToolkitEvent& e) override {
    // Idle events are counted apart, since their number depends on how often the loop runs dry,
    // and would make the exact comparisons of "seen" useless.
    if (e.kind == TK_IDLE) {
      ++idles;
      return 0;
    }
    // The level is read at delivery, so "21@2" says that kind 21 arrived while a nested loop was
    // running. Kind 21 then answers 1 and kind 22 answers 2, the two answers that end loops; all
    // other kinds answer 0.
    seen.push_back(std::to_string(e.kind) + "@" + std::to_string(tk_LoopLevel()));
    return e.kind == 21 ? 1 : e.kind == 22 ? 2 : 0;
  }
  std::vector<std::string> seen;
  int idles = 0;
};

class Receiver : public EventReceiver {
 public:
  int OnEvent(int detail) override {
    details.push_back(detail);
    return 0;
  }
  std::vector<int> details;
};

// Without a receiver the event goes to the current program.
int Post(int kind) { return tk_PostEvent(nullptr, kind, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0); }

// Steps run by one-shot timers inside the running loops.
std::vector<std::function<void()>>& Steps() {
  // The list lives as long as the process, so steps left by one test would run in the next; the
  // tests that use Later clear it first.
  static std::vector<std::function<void()>> steps;
  return steps;
}
void RunStep(pw::HWND, pw::UINT, pw::UINT_PTR id, pw::DWORD) {
  // A timer set with SetTimer repeats until it is killed, and each step is to run once.
  pw::KillTimer(nullptr, id);
  // The step is taken off the list before it runs, because it may itself call Later or start a
  // nested loop whose timers come back here. The timer's id does not select the step: the front
  // one runs, so timers must fall due in the order in which their steps were added.
  auto step = std::move(Steps().front());
  Steps().erase(Steps().begin());
  step();
}
void Later(int ms, std::function<void()> step) {
  Steps().push_back(std::move(step));
  pw::SetTimer(nullptr, 0, static_cast<pw::UINT>(ms), RunStep);
}

TEST_F(LoopTest, EventsOffDeliverNothing) {
  RecordingProgram program;
  Receiver receiver;
  tk_SetProgram(&program);
  EXPECT_FALSE(tk_EventsEnabled());
  EXPECT_EQ(tk_PostEvent(&receiver, 11, 5, 0, 0, 0, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(Post(11), 0);
  EXPECT_TRUE(program.seen.empty());
  EXPECT_TRUE(receiver.details.empty());
  tk_SetEventsEnabled(true);
  tk_PostEvent(&receiver, 11, 5, 0, 0, 0, nullptr, nullptr, nullptr, 0);
  // A single 5 shows that the event posted while events were off was dropped, not held back for
  // later.
  EXPECT_EQ(receiver.details, std::vector<int>{5});
  EXPECT_TRUE(program.seen.empty()) << "a receiver takes the event instead of the program";
}

TEST_F(LoopTest, AnswerOneEndsOnlyTheNestedLoopAndTwoEndsAll) {
  Steps().clear();
  RecordingProgram program;
  tk_SetProgram(&program);
  std::vector<std::string> marks;
  Later(10, [&] {
    marks.push_back("nested starts at " + std::to_string(tk_LoopLevel()));
    // The step that ends the nested loop has to be queued before the loop starts, since
    // tk_MessageLoop does not return until something ends it.
    Later(10, [&] { Post(21); });
    tk_MessageLoop(1);
    marks.push_back("nested ended at " + std::to_string(tk_LoopLevel()));
    // Queued after the first nested loop has returned, this runs from the outer loop, which shows
    // that answer 1 left that one running.
    Later(10, [&] {
      marks.push_back("second nested");
      Later(10, [&] { Post(22); });
      tk_MessageLoop(1);
      marks.push_back("second nested ended at " + std::to_string(tk_LoopLevel()));
    });
  });
  EXPECT_EQ(tk_MessageLoop(0), 0);
  // Kind 1 is seen once, from the outer loop started with 0; the nested loops started with 1 do
  // not send it.
  EXPECT_EQ(program.seen, (std::vector<std::string>{"1@1", "21@2", "22@2"}));
  // The last mark reads 0, not 1: after answer 2 the level is already down when the inner
  // tk_MessageLoop returns into its step, before the outer call has returned.
  EXPECT_EQ(marks, (std::vector<std::string>{"nested starts at 1", "nested ended at 1", "second nested",
                                              "second nested ended at 0"}));
  EXPECT_FALSE(tk_EventsEnabled()) << "the outermost loop disables events as it ends";
  EXPECT_GT(program.idles, 0);
  EXPECT_EQ(Post(11), 0);
  EXPECT_EQ(program.seen.size(), 3u) << "after the loop, nothing is delivered";
}

TEST_F(LoopTest, ALoopWithNothingToWaitForEndsInsteadOfHanging) {
  RecordingProgram program;
  tk_SetProgram(&program);
  // No timer or step is set here, so no message can ever come; the loop has to notice this and
  // return.
  EXPECT_EQ(tk_MessageLoop(0), 0);
  EXPECT_EQ(tk_LoopLevel(), 0);
  failures_.clear();  // the headless layer reports the wait that could never end
}

TEST_F(LoopTest, TickDispatchesOnceASecondAndEntriesByTheirPeriod) {
  Steps().clear();
  RecordingProgram program;
  tk_SetProgram(&program);
  std::int64_t start = pw::GetTickCount();
  std::vector<std::int64_t> every_second, every_thirty;
  tk_RegisterTickEntry(nullptr, 1, [&] { every_second.push_back(pw::GetTickCount() - start); });
  int thirty = tk_RegisterTickEntry(nullptr, 30, [&] { every_thirty.push_back(pw::GetTickCount() - start); });
  tk_StartTick(nullptr, 10);
  // The end is put between two ticks. By 95.5 seconds the one-second entry has run 95 times, at
  // 1000 to 95000 ms, and the thirty-second entry three times; its fourth run would be due at
  // 120000.
  Later(95500, [] { Post(22); });
  tk_MessageLoop(0);
  ASSERT_EQ(every_second.size(), 95u);
  // Exact times can be compared because GetTickCount follows the virtual clock, not the machine's.
  for (size_t i = 0; i < every_second.size(); ++i) ASSERT_EQ(every_second[i], 1000 * std::int64_t(i + 1));
  EXPECT_EQ(every_thirty, (std::vector<std::int64_t>{30000, 60000, 90000}));
  tk_UnregisterTickEntry(thirty);
  tk_StopTick(nullptr);
  EXPECT_EQ(tk_State().tick_timer, 0u);
}

TEST_F(LoopTest, ATickOfZeroOrLessStartsNothing) {
  int runs = 0;
  tk_RegisterTickEntry(nullptr, 1, [&] { ++runs; });
  tk_StartTick(nullptr, 0);
  tk_StartTick(nullptr, -3);
  EXPECT_EQ(tk_State().tick_timer, 0u);
  Steps().clear();
  RecordingProgram program;
  tk_SetProgram(&program);
  // The loop runs five virtual seconds, long enough for a one-second entry to run if a tick had
  // been started; a registered entry alone does not start one.
  Later(5000, [] { Post(22); });
  tk_MessageLoop(0);
  EXPECT_EQ(runs, 0);
}

class Canvas : public ToolkitWindow {
 public:
  // Answering AsCanvas with itself is what sets this window apart from a plain ToolkitWindow, and
  // what lets it become an event's target.
  explicit Canvas(pw::HWND w) : ToolkitWindow(w, nullptr) {}
  ToolkitWindow* AsCanvas() override { return this; }
};

class Keeper : public ToolkitProgram {
 public:
  int HandleEvent(const ToolkitEvent& e) override {
    // The fields are taken over one by one so that they can be checked after tk_PostEvent has
    // returned; a later event overwrites them all.
    last.kind = e.kind;
    last.detail = e.detail;
    last.value = e.value;
    last.x = e.x;
    last.y = e.y;
    last.name1.Assign(e.name1);
    last.name2.Assign(e.name2);
    last.target = e.target;
    last.number = e.number;
    return 0;
  }
  ToolkitEvent last;
};

TEST_F(LoopTest, EventsCarryTheirFieldsNamesAndTheCanvasTheyCameFrom) {
  Keeper program;
  tk_SetProgram(&program);
  tk_SetEventsEnabled(true);
  pw::HWND plain = pw::CreateWindowExW(0, u"APluginWinClass", u"", pw::WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       nullptr, nullptr);
  pw::HWND canvas_window = pw::CreateWindowExW(0, u"APluginWinClass", u"", pw::WS_POPUP, 0, 0, 10, 10, nullptr,
                                               nullptr, nullptr, nullptr);
  ToolkitWindow object(plain, nullptr);
  Canvas canvas(canvas_window);
  WString a("first"), b("second");
  // All the numbers differ, so two fields exchanged on the way would show. The window is passed as
  // a native handle and arrives as the toolkit object made for it.
  tk_PostEvent(nullptr, TK_COMMAND, 7, 8, 9, 10, &a, &b, canvas_window, 11);
  EXPECT_EQ(program.last.kind, TK_COMMAND);
  EXPECT_EQ((std::vector<long>{program.last.detail, program.last.value, program.last.x, program.last.y,
                               program.last.number}),
            (std::vector<long>{7, 8, 9, 10, 11}));
  EXPECT_EQ(program.last.name1.View(), u"first");
  EXPECT_EQ(program.last.name2.View(), u"second");
  EXPECT_EQ(program.last.target, &canvas);
  tk_PostEvent(nullptr, TK_COMMAND, 0, 0, 0, 0, nullptr, nullptr, plain, 0);
  EXPECT_EQ(program.last.target, nullptr) << "only a canvas is an event's target";
  // A null name arrives as an empty one, replacing the "first" kept from the event before.
  EXPECT_EQ(program.last.name1.Length(), 0);
}

TEST_F(LoopTest, ChainedProgramsLinkBehindTheLastAndUnlink) {
  RecordingProgram first, second, third;
  // With nothing to link behind, the call links nothing and answers null. Otherwise it answers the
  // program actually linked behind: the third is chained to the first but lands after the second,
  // the end of that chain.
  EXPECT_EQ(tk_ChainProgram(&second, nullptr), nullptr);
  EXPECT_EQ(tk_ChainProgram(&second, &first), &first);
  EXPECT_EQ(tk_ChainProgram(&third, &first), &second);
  EXPECT_EQ(first.next(), &second);
  EXPECT_EQ(third.previous(), &second);
  tk_SetProgram(&third);
  tk_UnchainProgram(&third);
  EXPECT_EQ(tk_GetProgram(), &second) << "the program it was linked behind takes over";
  EXPECT_EQ(second.next(), nullptr);
  // Removing the head clears the back link of the one after it, as removing the third cleared the
  // second's forward link.
  tk_UnchainProgram(&first);
  EXPECT_EQ(second.previous(), nullptr);
}

}  // namespace
