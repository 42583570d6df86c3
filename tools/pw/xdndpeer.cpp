// xdndpeer: another X program for drag-and-drop tests, speaking XDND
// (version 5) without the window layer.
//
//   xdndpeer source --to X,Y (--file PATH... | --text TEXT | --uri LINE | --uri-file PATH) [--ctrl] [--hold MS]
//                   [--away | --vanish | --anyway]
//                   [--silent | --answer-after MS | --answer-when PATH | --die] [--answer-anyway]
//       drags the files (as text/uri-list), the text (text/plain), a
//       uri-list of the one line as given or the uri-list a file holds
//       (for lists too long for a command line) onto the
//       XDND window at the screen point: enter, one position (action copy
//       with --ctrl, else move), a pause of MS milliseconds once the peer
//       answered, then the drop; it answers the peer's requests for the data
//       and waits for the finish. Exit 0 when the peer finished with the
//       drop taken, 1 when it refused it, 2 on an error or no answer in 10 s.
//       --away: after the pause the drag leaves the window (XdndLeave)
//       instead of dropping; --vanish: the program ends there without a
//       word, its window going with it. Both exit 0 once the peer answered.
//       --anyway: drops even when the peer refused the position (as some
//       sources do), and waits for the finish as after any drop.
//       --silent: never answers a request for the data (as a program that
//       hangs), and says so.
//       --answer-after MS: answers a request for the data MS milliseconds
//       after it came; --answer-when PATH: once the file PATH exists (as a
//       program that answers when it is done with something else); --die:
//       ends at the request without a word, its window going with it.
//       Each says "asked TYPE" at the request. --answer-anyway: a late
//       answer still goes out when the peer finished before it (as a
//       program too busy to read the finish first), and the program ends
//       after it.
//   xdndpeer target [--at X,Y]
//       shows a 200x150 window there that takes text/uri-list and
//       text/plain and prints what each drop brings, until it is killed.
//
// Report lines (to --log FILE, else standard output):
//   ready WID X Y              (target) the window shows
//   status ACCEPT ACTION       (source) the peer's answer to the position
//   finished ACCEPT ACTION     (source) the peer's finish
//   unanswered TYPE            (source, --silent) the peer asked for the data
//   asked TYPE                 (source, --answer-after, --answer-when, --die) the same
//   answered TYPE              (source) a late answer went out
//   enter TYPE...              (target) what a drag offers
//   drop TYPE ACTION           (target) a drop, and then
//   file PATH readable|unreadable   for each file of a uri-list, or
//   text TEXT                  for text
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/sys/sys_path.h"
#include "platform/base/drop_files.h"

namespace {

std::FILE* g_log = stdout;

void Say(const std::string& line) {
  std::fprintf(g_log, "%s\n", line.c_str());
  std::fflush(g_log);
}

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Atoms {
  Atom aware, enter, position, status, leave, drop, finished, selection, copy, move, link, uriList, textPlain, data;
};

Atoms Intern(Display* d) {
  const char* names[] = {"XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave",
                         "XdndDrop",  "XdndFinished", "XdndSelection", "XdndActionCopy", "XdndActionMove",
                         "XdndActionLink", "text/uri-list", "text/plain", "XDNDPEER_DATA"};
  Atom a[14];
  XInternAtoms(d, const_cast<char**>(names), 14, False, a);
  return Atoms{a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13]};
}

std::string AtomName(Display* d, Atom a) {
  if (a == None) return "None";
  char* n = XGetAtomName(d, a);
  std::string s = n != nullptr ? n : "?";
  if (n != nullptr) XFree(n);
  return s;
}

void Send(Display* d, Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = to;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(d, to, False, NoEventMask, &e);
  XFlush(d);
}

// The next event within the time left; false when none came.
bool NextEvent(Display* d, XEvent* e, long long until) {
  while (NowMs() < until) {
    if (XPending(d) > 0) {
      XNextEvent(d, e);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

long AwareVersion(Display* d, const Atoms& a, Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  long v = 0;
  if (XGetWindowProperty(d, w, a.aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (count == 1 && format == 32) v = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return v;
}

Window AwareAt(Display* d, const Atoms& a, int x, int y) {
  Window root = DefaultRootWindow(d);
  Window parent = root, child = 0;
  int cx, cy;
  for (int depth = 0; depth < 16; ++depth) {
    if (!XTranslateCoordinates(d, root, parent, x, y, &cx, &cy, &child) || child == 0) return 0;
    if (AwareVersion(d, a, child) >= 3) return child;
    parent = child;
  }
  return 0;
}

// How a drag ends: dropped (where the peer took it, or anyway), led away,
// or its program gone.
enum class End { kDrop, kAway, kVanish, kDropAnyway };

// When a request for the data is answered.
struct Answering {
  bool silent = false;
  int afterMs = -1;        // -1: at once
  std::string whenFile;    // "": at once
  bool die = false;
  bool anyway = false;  // answers after the finish too
  bool Late() const { return afterMs >= 0 || !whenFile.empty() || die; }
};

int RunSource(Display* d, int x, int y, const std::vector<std::string>& files, const std::string& text,
              const std::string& uri, bool ctrl, int holdMs, End end, const Answering& answering) {
  Atoms a = Intern(d);
  Window me = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Window target = 0;
  for (long long until = NowMs() + 5000; target == 0 && NowMs() < until;) {
    target = AwareAt(d, a, x, y);
    if (target == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (target == 0) {
    Say("error no XDND window at the point");
    return 2;
  }
  XSetSelectionOwner(d, a.selection, me, CurrentTime);
  Atom type = files.empty() && uri.empty() ? a.textPlain : a.uriList;
  std::string payload = !uri.empty() ? uri + "\r\n" : files.empty() ? text : pw::BuildUriList(files);
  Atom action = ctrl ? a.copy : a.move;
  Send(d, target, a.enter, static_cast<long>(me), 5L << 24, static_cast<long>(type), 0, 0);
  Send(d, target, a.position, static_cast<long>(me), 0, (static_cast<long>(x) << 16) | y, CurrentTime,
       static_cast<long>(action));
  bool status = false, accepted = false, finished = false, sentDrop = false;
  long long holdUntil = 0;
  long long until = NowMs() + 10000 + std::max(0, answering.afterMs);
  int result = 2;
  XEvent e;
  auto answer = [&](const XSelectionRequestEvent& r) {
    Atom property = r.property != None ? r.property : r.target;
    XEvent n{};
    n.xselection.type = SelectionNotify;
    n.xselection.requestor = r.requestor;
    n.xselection.selection = r.selection;
    n.xselection.target = r.target;
    n.xselection.time = r.time;
    n.xselection.property = None;
    if (r.target == type) {
      XChangeProperty(d, r.requestor, property, type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(payload.data()), static_cast<int>(payload.size()));
      n.xselection.property = property;
    }
    XSendEvent(d, r.requestor, False, NoEventMask, &n);
    XFlush(d);
  };
  // A request answered late.
  bool waiting = false;
  XSelectionRequestEvent asked{};
  long long askedAt = 0;
  while ((!finished || (waiting && answering.anyway)) && NowMs() < until) {
    if (waiting && ((answering.afterMs >= 0 && NowMs() >= askedAt + answering.afterMs) ||
                    (!answering.whenFile.empty() && ::access(answering.whenFile.c_str(), F_OK) == 0))) {
      waiting = false;
      answer(asked);
      Say("answered " + AtomName(d, asked.target));
      // The time for the finish runs from the answer.
      until = std::max(until, NowMs() + 10000);
    }
    if (status && !sentDrop && NowMs() >= holdUntil) {
      if (end == End::kVanish) {
        // No leave, no clean-up: as a program that crashed.
        std::fflush(g_log);
        std::_Exit(0);
      }
      if (end == End::kAway) {
        Send(d, target, a.leave, static_cast<long>(me), 0, 0, 0, 0);
        result = 0;
        break;
      }
      if (!accepted && end != End::kDropAnyway) {
        Send(d, target, a.leave, static_cast<long>(me), 0, 0, 0, 0);
        result = 1;
        break;
      }
      Send(d, target, a.drop, static_cast<long>(me), 0, CurrentTime, 0, 0);
      sentDrop = true;
    }
    if (!NextEvent(d, &e, std::min(until, NowMs() + 50))) continue;
    if (e.type == ClientMessage && e.xclient.message_type == a.status) {
      accepted = (e.xclient.data.l[1] & 1) != 0;
      if (!status) Say("status " + std::to_string(accepted ? 1 : 0) + " " + AtomName(d, e.xclient.data.l[4]));
      if (!status) holdUntil = NowMs() + holdMs;
      status = true;
    } else if (e.type == ClientMessage && e.xclient.message_type == a.finished) {
      bool ok = (e.xclient.data.l[1] & 1) != 0;
      Say("finished " + std::to_string(ok ? 1 : 0) + " " + AtomName(d, e.xclient.data.l[2]));
      finished = true;
      result = ok ? 0 : 1;
    } else if (e.type == SelectionRequest && answering.silent) {
      Say("unanswered " + AtomName(d, e.xselectionrequest.target));
    } else if (e.type == SelectionRequest && answering.Late()) {
      Say("asked " + AtomName(d, e.xselectionrequest.target));
      if (answering.die) {
        std::fflush(g_log);
        std::_Exit(0);
      }
      waiting = true;
      asked = e.xselectionrequest;
      askedAt = NowMs();
      // Waits for as long as it answers late.
      if (answering.whenFile.empty()) until = std::max(until, askedAt + answering.afterMs + 10000);
      else until = askedAt + 60000;
    } else if (e.type == SelectionRequest) {
      answer(e.xselectionrequest);
    }
  }
  if (!finished && result == 2) Say("error no finish from the peer");
  XDestroyWindow(d, me);
  XFlush(d);
  return result;
}

int RunTarget(Display* d, int x, int y) {
  Atoms a = Intern(d);
  XSetWindowAttributes attributes;
  attributes.override_redirect = True;
  attributes.background_pixel = 0x3060A0;
  Window w = XCreateWindow(d, DefaultRootWindow(d), x, y, 200, 150, 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWOverrideRedirect | CWBackPixel, &attributes);
  long version = 5;
  XChangeProperty(d, w, a.aware, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&version), 1);
  XSelectInput(d, w, StructureNotifyMask);
  XMapRaised(d, w);
  XFlush(d);
  XEvent e;
  Window source = 0;
  std::vector<Atom> types;
  Atom action = None;
  for (;;) {
    XNextEvent(d, &e);
    if (e.type == MapNotify && e.xmap.window == w) {
      Say("ready " + std::to_string(w) + " " + std::to_string(x) + " " + std::to_string(y));
      continue;
    }
    if (e.type != ClientMessage) continue;
    Atom t = e.xclient.message_type;
    if (t == a.enter) {
      source = static_cast<Window>(e.xclient.data.l[0]);
      types.clear();
      std::string line = "enter";
      for (int i = 2; i < 5; ++i) {
        if (e.xclient.data.l[i] == 0) continue;
        types.push_back(static_cast<Atom>(e.xclient.data.l[i]));
        line += " " + AtomName(d, types.back());
      }
      Say(line);
    } else if (t == a.position) {
      action = static_cast<Atom>(e.xclient.data.l[4]);
      bool ok = false;
      for (Atom type : types) ok = ok || type == a.uriList || type == a.textPlain;
      Send(d, source, a.status, static_cast<long>(w), ok ? 1 : 0, 0, 0, ok ? static_cast<long>(action) : 0);
    } else if (t == a.drop) {
      Atom want = None;
      for (Atom type : types) {
        if (type == a.uriList) want = type;
      }
      if (want == None && !types.empty()) want = a.textPlain;
      Say("drop " + AtomName(d, want) + " " + AtomName(d, action));
      XConvertSelection(d, a.selection, want, a.data, w, static_cast<Time>(e.xclient.data.l[2]));
      XFlush(d);
      bool got = false;
      long long until = NowMs() + 5000;
      XEvent n;
      while (NowMs() < until) {
        if (XCheckTypedWindowEvent(d, w, SelectionNotify, &n)) {
          got = n.xselection.property != None;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      std::string data;
      if (got) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* bytes = nullptr;
        if (XGetWindowProperty(d, w, a.data, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after,
                               &bytes) == Success && bytes != nullptr) {
          data.assign(reinterpret_cast<char*>(bytes), count);
          XFree(bytes);
        }
      }
      if (want == a.uriList) {
        Say("uri-list " + data.substr(0, data.find('\r')));
        std::vector<std::string> names;
        pw::ReadUriList(data, &names);
        for (const std::string& name : names) {
          std::string native = sys_NativePath(name);
          Say("file " + name + (::access(native.c_str(), R_OK) == 0 ? " readable" : " unreadable"));
        }
      } else {
        Say("text " + data);
      }
      bool ok = got && !data.empty();
      XEvent f{};
      f.xclient.type = ClientMessage;
      f.xclient.window = source;
      f.xclient.message_type = a.finished;
      f.xclient.format = 32;
      f.xclient.data.l[0] = static_cast<long>(w);
      f.xclient.data.l[1] = ok ? 1 : 0;
      f.xclient.data.l[2] = ok ? static_cast<long>(action) : 0;
      XSendEvent(d, source, False, NoEventMask, &f);
      XFlush(d);
    } else if (t == a.leave) {
      Say("leave");
    }
  }
}

bool Point(const char* text, int* x, int* y) { return std::sscanf(text, "%d,%d", x, y) == 2; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: xdndpeer source|target [options]\n");
    return 2;
  }
  std::string mode = argv[1];
  int x = 0, y = 0;
  bool ctrl = false;
  int hold = 0;
  End end = End::kDrop;
  Answering answering;
  std::vector<std::string> files;
  std::string text;
  std::string uri;
  for (int i = 2; i < argc; ++i) {
    std::string o = argv[i];
    bool more = i + 1 < argc;
    if ((o == "--to" || o == "--at") && more && Point(argv[i + 1], &x, &y)) {
      ++i;
    } else if (o == "--file" && more) {
      files.push_back(sys_FromNative(argv[++i]));
    } else if (o == "--text" && more) {
      text = argv[++i];
    } else if (o == "--uri" && more) {
      uri = argv[++i];
    } else if (o == "--uri-file" && more) {
      std::ifstream in(argv[++i], std::ios::binary);
      uri.assign(std::istreambuf_iterator<char>(in), {});
      if (!in.good() && !in.eof()) return 2;
      // The last line end is the one every list gets.
      while (!uri.empty() && (uri.back() == '\n' || uri.back() == '\r')) uri.pop_back();
    } else if (o == "--ctrl") {
      ctrl = true;
    } else if (o == "--away") {
      end = End::kAway;
    } else if (o == "--vanish") {
      end = End::kVanish;
    } else if (o == "--anyway") {
      end = End::kDropAnyway;
    } else if (o == "--silent") {
      answering.silent = true;
    } else if (o == "--answer-after" && more) {
      answering.afterMs = std::atoi(argv[++i]);
    } else if (o == "--answer-when" && more) {
      answering.whenFile = argv[++i];
    } else if (o == "--die") {
      answering.die = true;
    } else if (o == "--answer-anyway") {
      answering.anyway = true;
    } else if (o == "--hold" && more) {
      hold = std::atoi(argv[++i]);
    } else if (o == "--log" && more) {
      g_log = std::fopen(argv[++i], "w");
      if (g_log == nullptr) return 2;
    } else {
      std::fprintf(stderr, "xdndpeer: unknown option %s\n", o.c_str());
      return 2;
    }
  }
  Display* d = nullptr;
  for (int attempt = 0; attempt < 20 && d == nullptr; ++attempt) {
    d = XOpenDisplay(nullptr);
    if (d == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (d == nullptr) {
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr, "xdndpeer: cannot open display \"%s\"\n", name != nullptr ? name : "");
    return 1;
  }
  if (mode == "source") return RunSource(d, x, y, files, text, uri, ctrl, hold, end, answering);
  if (mode == "target") return RunTarget(d, x, y);
  std::fprintf(stderr, "xdndpeer: unknown mode %s\n", mode.c_str());
  return 2;
}
