// The file choosers: the open and save dialogs over a directory listing,
// or questions to the answers headless.
#include <algorithm>
#include <string>
#include <vector>

#include "base/doc/dir_reader.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"
#include "base/text/wstring.h"
#include "platform/dialogs/common_dialogs.h"
#include "platform/controls/control_base.h"
#include "platform/core/message.h"
#include "platform/core/window.h"

namespace pw {

using namespace detail;

namespace {

// Names cross into base in the system's 8-bit form (characters beyond it
// as escapes) and come back as their characters.
std::string SystemForm(std::u16string_view name) { return WString::FromWide(name).ToEscaped(); }

std::u16string FromSystem(std::string_view name) {
  WString w;
  w.AssignEscaped(name);
  return std::u16string(w.View());
}

struct Filter {
  std::u16string description;
  std::vector<std::u16string> patterns;
};

// Walks the double-terminated list pair by pair: "Text", "*.txt;*.text" and the closing 0 give one
// filter with two patterns. The result has at least one filter and each filter at least one
// pattern; RunChooser's clamp and Relist's indexing rely on the first.
std::vector<Filter> ParseFilters(const char16_t* list) {
  std::vector<Filter> out;
  while (list != nullptr && *list != 0) {
    Filter f;
    f.description = list;
    list += f.description.size() + 1;
    if (*list == 0) break;  // a description without its pattern ends the list
    std::u16string patterns = list;
    list += patterns.size() + 1;
    size_t start = 0;
    while (start <= patterns.size()) {
      size_t end = patterns.find(u';', start);
      std::u16string one = patterns.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
      if (!one.empty()) f.patterns.push_back(one);
      if (end == std::u16string::npos) break;
      start = end + 1;
    }
    if (f.patterns.empty()) f.patterns.push_back(u"*");
    out.push_back(std::move(f));
  }
  if (out.empty()) out.push_back(Filter{u"All Files (*.*)", {u"*.*"}});
  return out;
}

char16_t Fold(char16_t c) {
  // Lower case lies 32 above upper case in ASCII and in Latin-1; 0xD7 is the multiplication sign,
  // which has no lower case.
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 32);
  return c;
}

// The first folded difference decides, then the length, then the raw characters, so two names that
// differ in case alone still have a fixed order: "README" comes before "readme". std::sort needs
// such a consistent order.
bool LessNoCase(const std::u16string& a, const std::u16string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = Fold(a[i]);
    char16_t y = Fold(b[i]);
    if (x != y) return x < y;
  }
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

struct Entry {
  std::u16string name;
  bool directory = false;
};

// The directory's entries: directories first, then the files matching one
// of the patterns, each group sorted ignoring case.
std::vector<Entry> ListDirectory(const std::u16string& dir, const std::vector<std::u16string>& patterns) {
  std::vector<Entry> dirs;
  std::vector<Entry> files;
  std::vector<std::string> systemPatterns;
  for (const std::u16string& p : patterns) systemPatterns.push_back(SystemForm(p));
  WildFileLister lister("*", SystemForm(dir == u"/" ? u"/*" : dir + u"/*"), true);
  std::string name;
  bool isDirectory = false;
  while (lister.Next(name, isDirectory) == 0) {
    if (isDirectory) {
      dirs.push_back(Entry{FromSystem(name), true});
      continue;
    }
    for (const std::string& p : systemPatterns) {
      if (dir_MatchFilePattern(name, p)) {
        files.push_back(Entry{FromSystem(name), false});
        break;
      }
    }
  }
  auto byName = [](const Entry& a, const Entry& b) { return LessNoCase(a.name, b.name); };
  std::sort(dirs.begin(), dirs.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  // Added after the sort so that it stays first; the root has no parent to offer.
  if (dir != u"/") dirs.insert(dirs.begin(), Entry{u"..", true});
  dirs.insert(dirs.end(), files.begin(), files.end());
  return dirs;
}

// `name` taken in `dir` (an absolute name stands), with "/" separators
// and the "." and ".." steps walked.
std::u16string Resolve(const std::u16string& dir, std::u16string name) {
  std::replace(name.begin(), name.end(), u'\\', u'/');
  // Works on the text alone and does not look at the disk: "../b//c/." in "/home/a" becomes
  // "/home/a/../b//c/." and then "/home/b/c". The result begins with "/" and ends without one,
  // except for the root itself; NamePart and Accept count on that.
  std::u16string whole = !name.empty() && name[0] == u'/' ? name : dir + u"/" + name;
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start <= whole.size()) {
    size_t end = whole.find(u'/', start);
    std::u16string part = whole.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  std::u16string out;
  for (const std::u16string& p : parts) out += u"/" + p;
  return out.empty() ? u"/" : out;
}

bool IsDirectory(const std::u16string& path) {
  int error = 0;
  return rafcc_IsDir(SystemForm(path), error) == 1;
}

bool Exists(const std::u16string& path) { return rafcc_Exists(SystemForm(path)) == 1; }

std::u16string NamePart(const std::u16string& path) {
  size_t slash = path.rfind(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The chosen path into the caller's record; false (with the error) when
// its buffer is too small: then its first character holds the size needed.
bool Deliver(OPENFILENAMEW* ofn, const std::u16string& path, DWORD filterIndex) {
  // The extra place is for the terminating 0: "/home/a.txt" has 11 characters and needs 12.
  if (ofn->nMaxFile < path.size() + 1) {
    if (ofn->nMaxFile >= 1) ofn->lpstrFile[0] = static_cast<char16_t>(std::min<size_t>(path.size() + 1, 0xFFFF));
    St().commDlgError = FNERR_BUFFERTOOSMALL;
    return false;
  }
  std::copy(path.begin(), path.end(), ofn->lpstrFile);
  ofn->lpstrFile[path.size()] = 0;
  size_t slash = path.rfind(u'/');
  size_t offset = slash == std::u16string::npos ? 0 : slash + 1;
  ofn->nFileOffset = static_cast<WORD>(offset);
  size_t dot = path.rfind(u'.');
  // The dot must lie past the name's first character, so neither "/a.d/file" nor "/.profile" has
  // an extension. For "/home/a.txt" the offset is 6, the dot is at 7 and the extension starts at
  // 8.
  ofn->nFileExtension = dot != std::u16string::npos && dot > offset ? static_cast<WORD>(dot + 1) : 0;
  if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0) {
    std::u16string title = path.substr(offset);
    // Unlike the path, a title too long for its buffer is cut without an error.
    size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
    std::copy_n(title.begin(), n, ofn->lpstrFileTitle);
    ofn->lpstrFileTitle[n] = 0;
  }
  ofn->nFilterIndex = filterIndex;
  return true;
}

// The state of one dialog run. It lives on RunChooser's stack and the dialog reaches it through a
// window property; that holds because the modal call returns only after the dialog has ended.
// `entries` mirrors the list box row by row.
struct Chooser {
  OPENFILENAMEW* ofn = nullptr;
  bool save = false;
  std::u16string title;
  std::u16string dir;
  std::u16string initialName;
  std::vector<Filter> filters;
  DWORD filterIndex = 1;
  std::vector<std::u16string> typedPatterns;  // a pattern typed in the name field
  std::vector<Entry> entries;
  std::u16string chosen;
};

Chooser* ChooserOf(HWND dialog) { return static_cast<Chooser*>(GetPropW(dialog, u"pw.chooser")); }

std::u16string ItemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  int length = GetWindowTextLengthW(item);
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(item, text.data(), length + 1)));
  return text;
}

// Rebuilds the listing; a pattern typed by hand overrides the chosen filter. Rows are added in the
// order of `entries`, and Selected uses a row's number as an index there, so the list box must not
// sort. The "/" after a directory is for display and is not in its entry's name.
void Relist(HWND dialog, Chooser& c) {
  SetDlgItemTextW(dialog, kFileDirectory, c.dir.c_str());
  const std::vector<std::u16string>& patterns =
      c.typedPatterns.empty() ? c.filters[c.filterIndex - 1].patterns : c.typedPatterns;
  c.entries = ListDirectory(c.dir, patterns);
  HWND list = GetDlgItem(dialog, kFileList);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const Entry& e : c.entries) {
    std::u16string row = e.directory ? e.name + u"/" : e.name;
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
}

// Entering a directory drops a typed pattern, so the chosen filter counts again, and empties the
// name field, so a later OK does not apply the old name in the new place.
void EnterDirectory(HWND dialog, Chooser& c, const std::u16string& path) {
  c.dir = path;
  c.typedPatterns.clear();
  SetDlgItemTextW(dialog, kFileNameEdit, u"");
  Relist(dialog, c);
}

bool HasWildcard(const std::u16string& s) { return s.find_first_of(u"*?") != std::u16string::npos; }

// A name typed or picked: a pattern filters, a directory is entered, a
// file is checked against the flags and ends the dialog.
void Accept(HWND dialog, Chooser& c, const std::u16string& typed) {
  if (HasWildcard(typed)) {
    c.typedPatterns = {typed};
    Relist(dialog, c);
    return;
  }
  std::u16string path = Resolve(c.dir, typed);
  if (IsDirectory(path)) {
    EnterDirectory(dialog, c, path);
    return;
  }
  std::u16string name = NamePart(path);
  // Comes before the checks so that they see the final name: saving "report" with the extension
  // "txt" asks about an existing "report.txt".
  if (c.save && name.find(u'.') == std::u16string::npos && c.ofn->lpstrDefExt != nullptr && *c.ofn->lpstrDefExt != 0)
    path += u"." + std::u16string(c.ofn->lpstrDefExt);
  // For "/a.txt" the slash is at 0; the minimum of 1 keeps "/" as the parent instead of an empty
  // string.
  std::u16string parent = path.substr(0, std::max<size_t>(path.rfind(u'/'), 1));
  if ((c.ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsDirectory(parent)) {
    std::u16string text = path + u"\nThe path does not exist.\nCheck the path and try again.";
    MessageBoxW(dialog, text.c_str(), c.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  bool exists = Exists(path);
  if (!c.save && (c.ofn->Flags & OFN_FILEMUSTEXIST) && !exists) {
    std::u16string text = name + u"\nFile not found.\nCheck the file name and try again.";
    MessageBoxW(dialog, text.c_str(), c.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (c.save && (c.ofn->Flags & OFN_OVERWRITEPROMPT) && exists) {
    std::u16string text = NamePart(path) + u" already exists.\nDo you want to replace it?";
    if (MessageBoxW(dialog, text.c_str(), c.title.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
  }
  // The question above runs a message loop of its own, in which the dialog may have been
  // destroyed.
  if (!IsWindow(dialog)) return;
  c.chosen = path;
  EndDialog(dialog, 1);
}

// The entry behind the selected row, or null when nothing is selected (LB_GETCURSEL is then
// negative). The pointer is good until the next Relist replaces `entries`.
const Entry* Selected(HWND dialog, Chooser& c) {
  auto at = static_cast<int>(SendDlgItemMessageW(dialog, kFileList, LB_GETCURSEL, 0, 0));
  return at >= 0 && at < static_cast<int>(c.entries.size()) ? &c.entries[static_cast<size_t>(at)] : nullptr;
}

LONG_PTR ChooserProc(HWND dialog, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_INITDIALOG) {
    auto* c = reinterpret_cast<Chooser*>(l);
    SetPropW(dialog, u"pw.chooser", c);
    HWND combo = GetDlgItem(dialog, kFileTypeCombo);
    for (const Filter& f : c->filters)
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
    SendMessageW(combo, CB_SETCURSEL, c->filterIndex - 1, 0);
    SetDlgItemTextW(dialog, kFileNameEdit, c->initialName.c_str());
    Relist(dialog, *c);
    return TRUE;
  }
  Chooser* c = ChooserOf(dialog);
  if (c == nullptr) return FALSE;
  switch (msg) {
    case WM_COMMAND: {
      int id = LOWORD(w);
      WORD code = HIWORD(w);
      if (id == kFileList && code == LBN_SELCHANGE) {
        const Entry* e = Selected(dialog, *c);
        if (e != nullptr && !e->directory) SetDlgItemTextW(dialog, kFileNameEdit, e->name.c_str());
      } else if (id == kFileList && code == LBN_DBLCLK) {
        const Entry* e = Selected(dialog, *c);
        // The name passed lives in `entries`, which Relist replaces when a directory is entered,
        // so Accept must not read its argument after that.
        if (e != nullptr) Accept(dialog, *c, e->name);
      } else if (id == kFileTypeCombo && code == CBN_SELCHANGE) {
        auto at = SendDlgItemMessageW(dialog, kFileTypeCombo, CB_GETCURSEL, 0, 0);
        if (at >= 0) c->filterIndex = static_cast<DWORD>(at) + 1;
        c->typedPatterns.clear();
        Relist(dialog, *c);
      } else if (id == IDOK) {
        // With the focus on the list and a directory selected, OK opens it even when a name is
        // typed. Otherwise the typed name wins, and with an empty field a selected directory is
        // entered. An empty field with no directory selected does nothing, and the dialog stays.
        const Entry* e = Selected(dialog, *c);
        if (GetFocus() == GetDlgItem(dialog, kFileList) && e != nullptr && e->directory) {
          EnterDirectory(dialog, *c, Resolve(c->dir, e->name));
          return TRUE;
        }
        std::u16string typed = ItemText(dialog, kFileNameEdit);
        if (!typed.empty()) Accept(dialog, *c, typed);
        else if (e != nullptr && e->directory) EnterDirectory(dialog, *c, Resolve(c->dir, e->name));
      } else if (id == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return TRUE;
    }
    case WM_NCDESTROY: RemovePropW(dialog, u"pw.chooser"); return FALSE;
    default: return FALSE;
  }
}

DialogTemplate ChooserTemplate(const std::u16string& title) {
  DialogTemplate t;
  t.style |= DS_CENTER;
  // Sizes are in dialog units, which scale with the font. The list spans 7 to 243 of 250, a margin
  // of 7 on both sides, and the Cancel button ends at 193 + 50 = 243 too. The order of the items
  // is the tab order.
  t.cx = 250;
  t.cy = 176;
  t.title = title.c_str();
  t.items = {
      {SS_LEFT, 0, 7, 9, 52, 8, 0xFFFF, u"static", u"File &name:"},
      {WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 62, 7, 181, 12, kFileNameEdit, u"edit", u""},
      {SS_LEFT, 0, 7, 26, 52, 8, 0xFFFF, u"static", u"&Directory:"},
      {SS_LEFT | SS_NOPREFIX, 0, 62, 26, 181, 8, kFileDirectory, u"static", u""},
      {WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 7, 38, 236, 94, kFileList,
       u"listbox", u""},
      {SS_LEFT, 0, 7, 140, 52, 8, 0xFFFF, u"static", u"Files of &type:"},
      {WS_TABSTOP | CBS_DROPDOWNLIST, 0, 62, 138, 181, 12, kFileTypeCombo, u"combobox", u""},
      {WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 136, 156, 50, 14, IDOK, u"button", u"OK"},
      {WS_TABSTOP | BS_PUSHBUTTON, 0, 193, 156, 50, 14, IDCANCEL, u"button", u"Cancel"},
  };
  return t;
}

BOOL RunChooser(OPENFILENAMEW* ofn, bool save) {
  State& s = St();
  s.commDlgError = 0;
  if (ofn == nullptr || ofn->lStructSize != sizeof(OPENFILENAMEW)) {
    s.commDlgError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
    s.commDlgError = CDERR_INITIALIZATION;
    return FALSE;
  }
  Chooser c;
  c.ofn = ofn;
  c.save = save;
  c.title = ofn->lpstrTitle != nullptr && *ofn->lpstrTitle != 0 ? ofn->lpstrTitle : save ? u"Save As" : u"Open";
  c.filters = ParseFilters(ofn->lpstrFilter);
  // 0 becomes 1, and a number past the last filter becomes the last.
  c.filterIndex = std::clamp<DWORD>(ofn->nFilterIndex, 1, static_cast<DWORD>(c.filters.size()));
  // The search stops at nMaxFile, so an initial name without a terminator is not read past the
  // buffer.
  std::u16string initial(ofn->lpstrFile, std::find(ofn->lpstrFile, ofn->lpstrFile + ofn->nMaxFile, u'\0'));
  std::replace(initial.begin(), initial.end(), u'\\', u'/');
  std::u16string start = ofn->lpstrInitialDir != nullptr ? ofn->lpstrInitialDir : u"";
  std::replace(start.begin(), start.end(), u'\\', u'/');
  if (start.empty()) start = FromSystem(sys_CurrentDir());
  size_t slash = initial.rfind(u'/');
  if (slash != std::u16string::npos) {
    // A directory in the initial name moves the start: "sub/a.txt" from "/home" starts in
    // "/home/sub" with "a.txt" in the name field, and an absolute name overrides lpstrInitialDir.
    start = Resolve(start, initial.substr(0, slash + 1));
    initial.erase(0, slash + 1);
  }
  c.dir = Resolve(start.empty() ? u"/" : start, u".");
  c.initialName = initial;

  std::u16string path;
  if (!BoxesShowAsWindows()) {
    Question q;
    q.kind = save ? AnswerKind::kSaveFile : AnswerKind::kOpenFile;
    q.title = c.title;
    q.text = c.dir;
    q.defaultCode = 0;
    q.defaultText = c.initialName;
    Answer a = Ask(q);
    // Cancelled, or answered without a path. An answered path is resolved and delivered as it is:
    // the flag checks and the default extension belong to Accept, which this way does not pass
    // through.
    if (a.code == 0 || a.text.empty()) return FALSE;
    path = Resolve(c.dir, a.text);
  } else {
    DialogTemplate t = ChooserTemplate(c.title);
    HWND owner = ofn->hwndOwner != nullptr ? GetAncestor(ofn->hwndOwner, GA_ROOT) : nullptr;
    LONG_PTR r = DialogBoxIndirectParamW(ofn->hInstance, &t, owner, ChooserProc, reinterpret_cast<LPARAM>(&c));
    // Accept ends the dialog with 1 after setting `chosen`; with another result the caller's
    // record stays as it was.
    if (r != 1) return FALSE;
    path = c.chosen;
  }
  return Deliver(ofn, path, c.filterIndex) ? TRUE : FALSE;
}

}  // namespace

BOOL GetOpenFileNameW(OPENFILENAMEW* ofn) { return RunChooser(ofn, false); }
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn) { return RunChooser(ofn, true); }
DWORD CommDlgExtendedError() { return St().commDlgError; }

}  // namespace pw
