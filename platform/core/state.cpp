// The process-wide state of the window layer, its window table, and the
// backend's entry points.
#include "platform/core/state.h"

#include <cstdio>
#include <cstdlib>

#include "base/sys/encodings.h"
#include "base/sys/sys_time.h"
#include "platform/core/dc.h"
#include "platform/core/gdi_objects.h"
#include "platform/core/headless.h"
#include "platform/core/watch.h"

namespace pw::detail {

namespace {
std::unique_ptr<State>& Holder() {
  static std::unique_ptr<State> state;
  return state;
}

void (*&StandardClasses())() {
  static void (*register_classes)() = nullptr;
  return register_classes;
}
}  // namespace

State& St() {
  auto& h = Holder();
  if (!h) ResetState(std::make_unique<HeadlessBackend>());
  return *h;
}

void ResetState(std::unique_ptr<Backend> backend) {
  auto& h = Holder();
  h = std::make_unique<State>();
  h->backend = std::move(backend);
  auto answers = std::make_unique<ScriptedAnswers>();
  if (auto* headless = dynamic_cast<HeadlessBackend*>(h->backend.get())) {
    answers->SetFailureReport([headless](const std::string& text) { headless->ReportFailure(text); });
  }
  h->answers = std::move(answers);
  if (StandardClasses() != nullptr) StandardClasses()();
}

void SetStandardClasses(void (*register_classes)()) {
  if (StandardClasses() == register_classes) return;
  StandardClasses() = register_classes;
  if (Holder() && register_classes != nullptr) register_classes();
}

// Handles fit in 31 bits: the slot's index + 1 in the low 16 bits and its
// generation above, so a kept handle of a destroyed window never names the
// window that later takes its slot.
HWND MakeHandle(std::uint32_t index, std::uint32_t generation) {
  std::uintptr_t v = ((generation & 0x7FFFu) << 16) | ((index + 1) & 0xFFFFu);
  return reinterpret_cast<HWND>(v);
}

Window* Find(HWND hwnd) {
  auto v = reinterpret_cast<std::uintptr_t>(hwnd);
  if (v == 0 || v > 0x7FFFFFFFu) return nullptr;
  std::uint32_t index = static_cast<std::uint32_t>(v & 0xFFFF);
  if (index == 0) return nullptr;
  --index;
  State& s = St();
  if (index >= s.slots.size()) return nullptr;
  Slot& slot = s.slots[index];
  if (!slot.window || ((slot.generation & 0x7FFFu) != ((v >> 16) & 0x7FFFu))) return nullptr;
  return slot.window.get();
}

LRESULT Send(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  Window* win = Find(hwnd);
  if (win == nullptr || win->proc == nullptr) return 0;
  WNDPROC proc = win->proc;
  return proc(hwnd, msg, w, l);
}

std::u16string Widen(const char* text) {
  std::u16string out;
  if (text == nullptr) return out;
  for (const char* p = text; *p != '\0'; ++p) {
    unsigned char b = static_cast<unsigned char>(*p);
    out.push_back(b == 0x80 ? char16_t{0x20AC} : char16_t{b});
  }
  return out;
}

std::string Narrow(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == 0x20AC) {
      out.push_back(static_cast<char>(0x80));
    } else if (c < 0x100 && c != 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('?');
    }
  }
  return out;
}

namespace {
char16_t FoldCase(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c + 32;
  if ((c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDE)) return c + 32;
  return c;
}

std::string Utf8(std::u16string_view text) {
  std::string out;
  // Unit by unit: a surrogate half is written as a character of its own.
  for (char16_t c : text) wstr_AppendUtf8(out, c);
  return out;
}
}  // namespace

bool SameNameNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

std::u16string ClassAndTitle(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr) return u"(no window)";
  return w->cls->name + u" " + w->text;
}

std::string ToUtf8(std::u16string_view text) { return Utf8(text); }

}  // namespace pw::detail

namespace pw {

using namespace detail;

std::int64_t LiveClock::NowMs() const { return sys_MonotonicMs(); }

void Surface::Resize(int w, int h, std::uint32_t fill) {
  width = w < 0 ? 0 : w;
  height = h < 0 ? 0 : h;
  pixels.assign(static_cast<size_t>(width) * height, fill);
}

void InstallBackend(std::unique_ptr<Backend> backend) { ResetState(std::move(backend)); }

Backend& GetBackend() { return *St().backend; }

std::int64_t Now() { return St().backend->GetClock().NowMs(); }

namespace {
// The window a waiting loop is most likely waiting for, to name it when the
// wait can never end.
HWND WaitingWindow() {
  State& s = St();
  if (Find(s.active) != nullptr) return s.active;
  if (Find(s.focus) != nullptr) return s.focus;
  for (auto it = s.topLevels.rbegin(); it != s.topLevels.rend(); ++it) {
    Window* w = Find(*it);
    if (w != nullptr && (w->style & WS_VISIBLE)) return *it;
  }
  return nullptr;
}
}  // namespace

WaitResult WaitForInput(std::int64_t deadline) {
  State& s = St();
  HWND paint = nullptr;
  RunReadyWatches();
  if (!s.posted.empty() || !s.raw.empty() || !s.input.empty() || s.quitPosted ||
      NextPaintWindow(nullptr, &paint)) {
    return WaitResult::kInput;
  }
  return WaitPastQueues(deadline, NextTimerDue());
}

namespace detail {

WaitResult WaitPastQueues(std::int64_t deadline, std::int64_t timerDue) {
  State& s = St();
  if (RunReadyWatches()) return WaitResult::kInput;
  // The queues are empty: the round of painting is over.
  PresentDrawn();
  std::int64_t until = std::min(deadline, timerDue);
  if (until <= Now()) return timerDue <= deadline ? WaitResult::kInput : WaitResult::kTimeout;
  WaitResult r = s.backend->WaitUntil(until, ToUtf8(ClassAndTitle(WaitingWindow())));
  if (r == WaitResult::kFailed) {
    // A loop that ignores the failure and waits again would spin for ever;
    // past a generous number of such waits the process stops instead.
    if (++St().failedWaits > 1000) {
      std::fputs("window layer: a loop keeps waiting after its wait failed\n", stderr);
      std::abort();
    }
    return r;
  }
  if (r == WaitResult::kTimeout && timerDue <= until) return WaitResult::kInput;
  return r;
}

}  // namespace detail

}  // namespace pw
