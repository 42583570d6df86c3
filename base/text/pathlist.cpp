#include "base/text/strlist.h"

#include <vector>

#include "base/text/escaped_text.h"

namespace {

// The components of path, their backslash escapes undone.
std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> components;
  std::size_t i = 0;
  while (true) {
    while (i < path.size() && path[i] == '/') ++i;
    if (i >= path.size()) return components;
    std::string component;
    while (i < path.size() && path[i] != '/') {
      if (path[i] == '\\') {
        // A lone backslash at the end escapes nothing: the split ends here.
        if (++i >= path.size()) return components;
      }
      const std::size_t size = esc_CharLength(path, i);
      component.append(path.substr(i, size));
      i += size;
    }
    components.push_back(std::move(component));
  }
}

}  // namespace

void PathList::Split(std::string_view path) {
  for (const std::string& component : Components(path)) Add(component);
}

std::string PathList::EscapeName(std::string_view component) {
  std::string out;
  out.reserve(component.size());
  for (std::size_t i = 0; i < component.size();) {
    const std::size_t size = esc_CharLength(component, i);
    if (size == 1 && (component[i] == '/' || component[i] == '\\')) out += '\\';
    out.append(component.substr(i, size));
    i += size;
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

std::string PathList::Navigated(std::string_view from, std::string_view path) {
  std::vector<std::string> components;
  if (path.empty() || path[0] != '/') components = Components(from);
  for (std::string& step : Components(path)) {
    if (step == "..") {
      if (!components.empty()) components.pop_back();
    } else {
      components.push_back(std::move(step));
    }
  }
  std::string joined;
  for (const std::string& component : components) joined.append("/").append(EscapeName(component));
  return joined;
}
