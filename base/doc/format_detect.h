// Which kind of document a file is, by its first lines and its name.
//
// Detection never fails: a document that nothing recognises is FLAT. The
// order: the system's own magic first line, the name's extension, the content
// of the first two lines, then the plug-in registry (which no program of the
// system fills, so it never answers yes).
#pragma once

#include <string>
#include <string_view>

#include "base/doc/doc_kinds.h"

// The kind a first line names: a magic row equal to the whole line (ignoring
// case), else the content rules; 3 when nothing matches.
int fmt_MagicKind(std::string_view line);

// Acts only when `kind` is 1 (unknown) and sets it. `local_path` empty means
// the document has no local file.
void fmt_DetectKind(int& kind, std::string_view name, std::string_view local_path, std::string_view first,
                    std::string_view second);

// The plug-in registry: answers non-zero for yes.
class FormatPlugin {
 public:
  virtual ~FormatPlugin() = default;
  virtual int KindQuery(void* context, std::string_view extension, std::string_view a, std::string_view b) = 0;
  virtual int NameQuery(std::string_view name) = 0;
};
// Installs the registry (null removes it); answers the previous one.
FormatPlugin* fmt_InstallPlugin(FormatPlugin* plugin);
// 0 without a registry, and while a kind query is already running.
int fmt_PluginKind(void* context, std::string_view extension, std::string_view a, std::string_view b);
int fmt_PluginName(std::string_view name);

