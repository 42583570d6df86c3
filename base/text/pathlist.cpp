#include "base/text/strlist.h"

void PathList::Split(std::string_view path) {
  size_t i = 0;
  while (true) {
    while (i < path.size() && path[i] == '/') ++i;
    if (i >= path.size()) return;
    std::string component;
    while (i < path.size() && path[i] != '/') {
      if (path[i] == '\\') {
        // A lone backslash at the end escapes nothing: the split ends here.
        if (++i >= path.size()) return;
      }
      component += path[i++];
    }
    Add(component);
  }
}

std::string PathList::EscapeName(std::string_view component) {
  std::string out;
  out.reserve(component.size());
  for (char c : component) {
    if (c == '/' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string PathList::Join() const {
  std::string path;
  for (const WString& component : *this) {
    path += '/';
    path += EscapeName(component.ToEscaped());
  }
  return path;
}

void PathList::RemoveLast() {
  if (!items().empty()) {
    ByteString ignored;
    LastBytes(ignored);
    RemoveCurrent();
  }
}

void PathList::Navigate(std::string_view path) {
  if (!path.empty() && path[0] == '/') Clear();
  PathList steps(path);
  for (const WString& step : steps) {
    if (step.View() == u"..")
      RemoveLast();
    else
      AddString(step);
  }
}
