#include "base/sys/sys_env.h"

#include <cstdlib>

#include "base/sys/sys_path.h"
#include "base/sys/sys_state.h"

namespace {

// The environment table: replaces the value of a pair of the same name
// (ignoring case), else appends a new pair.
void TableSet(std::string_view name, std::string_view value) {
  for (auto& [key, old] : sys_State().env_table) {
    if (sys_EqualNoCase(key, name)) {
      old = value;
      return;
    }
  }
  sys_State().env_table.emplace_back(name, value);
}

const std::string* TableGet(std::string_view name) {
  for (const auto& [key, value] : sys_State().env_table) {
    if (sys_EqualNoCase(key, name)) return &value;
  }
  return nullptr;
}

// An environment value is any text a program passes on (a scrambled
// password, a path): under a locale whose names are not UTF-8 it travels
// byte for byte both ways, as it always has, so that what one process sets
// another reads back unchanged, an ESC byte included.
std::string ValueFromNative(std::string_view raw) {
  return sys_NamesAreUtf8() ? sys_FromNative(raw) : std::string(raw);
}

std::string ValueToNative(std::string_view value) {
  return sys_NamesAreUtf8() ? sys_ToNativeText(value) : std::string(value);
}

}  // namespace

int sys_GetEnvironment(std::string_view name, std::string& value) {
  value.clear();
  const char* raw = std::getenv(sys_ToNativeText(name).c_str());
  if (!raw) return 0;
  value = ValueFromNative(raw);
  return 1;
}

int env_Set(std::string_view name, std::string_view value) {
  if (name.empty() || name.find('=') != std::string_view::npos || name.find('\0') != std::string_view::npos)
    return -1;
  TableSet(name, value);
  return ::setenv(sys_ToNativeText(name).c_str(), ValueToNative(value).c_str(), 1) == 0 ? 0 : -1;
}

int env_Get(std::string_view name, std::string& value) {
  if (const std::string* known = TableGet(name)) {
    value = *known;
    return 1;
  }
  if (!sys_GetEnvironment(name, value)) return 0;
  TableSet(name, value);
  return 1;
}

int env_Remove(std::string_view name) {
  if (name.empty() || name.find('=') != std::string_view::npos || name.find('\0') != std::string_view::npos)
    return -1;
  auto& table = sys_State().env_table;
  std::erase_if(table, [name](const auto& pair) { return sys_EqualNoCase(pair.first, name); });
  return ::unsetenv(sys_ToNativeText(name).c_str()) == 0 ? 0 : -1;
}

int env_Set(const WString& name, const WString& value) { return env_Set(name.ToEscaped(), value.ToEscaped()); }

int env_Get(const WString& name, WString& value) {
  std::string text;
  int found = env_Get(name.ToEscaped(), text);
  value.AssignBytes(text);
  return found;
}
