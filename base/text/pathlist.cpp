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

// Applies path like a change of directory to a list of components, given
// as its three changes: a leading "/" clears it, ".." goes up one
// component, any other component goes down into it.
template <typename Clear, typename Up, typename Down>
void NavigateSteps(std::string_view path, Clear clear, Up up, Down down) {
  if (!path.empty() && path[0] == '/') clear();
  for (std::string& step : Components(path)) {
    if (step == "..")
      up();
    else
      down(std::move(step));
  }
}

}  // namespace

void PathList::AddComponent(std::string_view bytes) {
  // Not the Latin-1 widening of Add: that reads byte 0x80 as the euro sign,
  // whose 8-bit form is another character's, and a code byte 0x80 of an
  // escape would come back as three other bytes.
  std::u16string units(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) units[i] = static_cast<unsigned char>(bytes[i]);
  AddString(WString::FromWide(std::u16string_view(units)));
}

void PathList::Split(std::string_view path) {
  for (const std::string& component : Components(path)) AddComponent(component);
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

void PathList::RemoveLast() {
  if (items().empty()) return;
  ByteString ignored;
  LastBytes(ignored);
  RemoveCurrent();
}

void PathList::Navigate(std::string_view path) {
  NavigateSteps(
      path, [this] { Clear(); }, [this] { RemoveLast(); }, [this](std::string step) { AddComponent(step); });
}

std::string PathList::Navigated(std::string_view from, std::string_view path) {
  // Navigate's steps over byte texts rather than a list: a list element is
  // a NUL-terminated text, and the internal form of a character such as
  // U+4E00 (ESC 0x4E 0x00) holds a NUL, which the value must keep whole
  // for the check of the record that is to hold it.
  std::vector<std::string> components = Components(from);
  NavigateSteps(
      path, [&] { components.clear(); },
      [&] {
        if (!components.empty()) components.pop_back();
      },
      [&](std::string step) { components.push_back(std::move(step)); });
  std::string joined;
  for (const std::string& component : components) joined.append("/").append(EscapeName(component));
  return joined;
}
