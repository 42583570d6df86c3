/*
 * Decides a document's kind from ever weaker evidence and stops at the first that answers: the
 * system's own first line, the name's ending, the first two lines, the default host's image
 * answer, then the plug-in. DOC_FLAT doubles as "nothing found yet", so each step after the
 * extension table runs only while the kind is still DOC_FLAT. Reading content and asking about
 * images also need a local path.
 */
#include "base/doc/format_detect.h"

#include <utility>

#include "base/doc/host_services.h"
#include "base/sys/file_tests.h"
#include "base/text/cstr.h"
#include "base/text/escaped_text.h"

namespace {

struct MagicRow {
  std::string_view line;
  int kind;
};

constexpr MagicRow kMagic[] = {
    {"#ORVAML 1.0", DOC_ORVAML},
    {"#ORGML 1.0", DOC_ORVAML},
    {"\x05\x18\x03\x0f 1.0", DOC_ORVAR5},
    {"\x05\x18\x03\x0f 6.0", DOC_ORVAR6},
    {"<!DOCTYPE", DOC_SGML},
    {"<!SGML", DOC_SGML},
    {"<html>", DOC_HTML},
    {"<?xml", DOC_XML},
};

struct ExtensionRow {
  std::string_view extension;
  int kind;
};

// Each ending keeps its dot because it is compared with the end of the whole name: "NOTES.HTML"
// matches ".html", while a file named just "html" does not.
constexpr ExtensionRow kExtensions[] = {
    {".htm", DOC_HTML}, {".html", DOC_HTML}, {".htmls", DOC_HTML}, {".sgm", DOC_SGML},
    {".sgml", DOC_SGML}, {".xml", DOC_XML},  {".rvtx", DOC_RVTX},
};

bool Contains(std::string_view text, std::string_view pattern) {
  return cstr_FindNoCase(text, pattern) != nullptr;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && cstr_CompareNoCase(text.substr(text.size() - suffix.size()), suffix) == 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && cstr_CompareNoCaseN(text, prefix, static_cast<int>(prefix.size())) == 0;
}

// Answers what follows the last dot, as a view into name; "dir.d/readme" gives nothing, since its
// dot precedes the slash. Offsets found in the mask index name, so both must be equally long.
std::string_view Extension(std::string_view name) {
  // Separators and dots are characters, not code bytes of escapes.
  const std::string mask = esc_Masked(name);
  size_t slash = mask.find_last_of("/\\");
  size_t dot = mask.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return name.substr(dot + 1);
}

struct PluginState {
  FormatPlugin* plugin = nullptr;
  bool busy = false;
};

PluginState& Plugins() {
  static PluginState state;
  return state;
}

}  // namespace

int fmt_MagicKind(std::string_view line) {
  for (const MagicRow& row : kMagic)
    if (cstr_CompareNoCase(line, row.line) == 0) return row.kind;
  int candidate = 0;
  if (line.size() > 4 && line.starts_with("<?") && Contains(line, "xml")) {
    candidate = DOC_XML;
  } else if ((line.size() > 8 && Contains(line, "<!DOCTYPE")) || (line.size() > 5 && Contains(line, "<!SGML"))) {
    candidate = DOC_SGML;
  }
  // A mention of html anywhere overrides either candidate: "<!DOCTYPE html PUBLIC" is first
  // DOC_SGML, then DOC_HTML, whereas "<?xml version" stays DOC_XML.
  if (candidate != 0) return Contains(line, "html") ? DOC_HTML : candidate;
  if (line.starts_with("<")) {
    std::string_view rest = line.substr(1);
    for (std::string_view tag : {"html", "head", "body", "title"})
      if (StartsWithNoCase(rest, tag)) return DOC_HTML;
  }
  if (Contains(line, "<FLATORVA>")) return DOC_FLATORVA;
  return DOC_FLAT;
}

void fmt_DetectKind(int& kind, std::string_view name, std::string_view local_path, std::string_view first,
                    std::string_view second) {
  if (kind != DOC_UNKNOWN) return;
  // Tested before the extension, so "page.html" opening with this line is DOC_ORVAML; the other
  // magic rows are reached only when no extension matched.
  if (cstr_CompareNoCase(first, "#ORVAML 1.0") == 0) {
    kind = DOC_ORVAML;
    return;
  }
  kind = DOC_FLAT;
  for (const ExtensionRow& row : kExtensions) {
    if (EndsWithNoCase(name, row.extension)) {
      kind = row.kind;
      break;
    }
  }
  if (kind == DOC_FLAT && !local_path.empty()) {
    kind = fmt_MagicKind(first);
    if (kind == DOC_FLAT && !second.empty()) kind = fmt_MagicKind(second);
  }
  if (kind == DOC_FLAT && !local_path.empty() && rafcc_Exists(local_path)) {
    // Asked of a default instance: no program of the system has a host
    // that knows images, so the answer is no.
    if (HostServices_NewDefault()->IsImage(local_path)) kind = DOC_IMAGE;
  }
  if (kind == DOC_FLAT && fmt_PluginName(name)) kind = DOC_ACTIVEXRVTX;
  if (kind == DOC_FLAT && fmt_PluginKind(nullptr, Extension(name), "", "")) kind = DOC_PLUGIN;
}

// Only the pointer is kept: the caller must keep the plug-in alive until another call replaces it.
FormatPlugin* fmt_InstallPlugin(FormatPlugin* plugin) { return std::exchange(Plugins().plugin, plugin); }

int fmt_PluginKind(void* context, std::string_view extension, std::string_view a, std::string_view b) {
  PluginState& state = Plugins();
  if (!state.plugin || state.busy) return 0;
  // A KindQuery that leads back here, for instance through fmt_DetectKind, gets 0 instead of
  // recursing.
  state.busy = true;
  int answer = state.plugin->KindQuery(context, extension, a, b);
  state.busy = false;
  return answer;
}

int fmt_PluginName(std::string_view name) {
  PluginState& state = Plugins();
  if (!state.plugin) return 0;
  return state.plugin->NameQuery(name);
}
