#include "web/credentials.h"

#include "base/doc/doc_names.h"
#include "base/sys/env/sys_console.h"

namespace {

constexpr size_t kMaxAnswer = 255;

void Wipe(std::string& text) {
  // volatile: the zeros must really be written, not optimised away as dead.
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
  text.clear();
}

}  // namespace

std::string web_PathBelow(std::string_view raw) {
  // The query is no part of the path.
  raw = raw.substr(0, raw.find_first_of("?#"));
  // Some servers decode an escaped '/' before they resolve the dot
  // segments, and some take '\\' for a separator too: "a/..%2F..%2Fb" is
  // "/b" there. Each of them separates segments here, so that a path lies
  // below a folder only when it does so for every server.
  std::string separated;
  separated.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\') {
      separated += '/';
    } else if (raw[i] == '%' && i + 2 < raw.size() &&
               ((raw[i + 1] == '2' && (raw[i + 2] == 'f' || raw[i + 2] == 'F')) ||
                (raw[i + 1] == '5' && (raw[i + 2] == 'c' || raw[i + 2] == 'C')))) {
      separated += '/';
      i += 2;
    } else {
      separated += raw[i];
    }
  }
  return url_ServerPath(separated);
}

int read_credentials(std::string_view prompt, std::string& user, std::string& password) {
  user.clear();
  password.clear();
  if (!prompt.empty()) sys_WriteConsole(std::string(prompt) + "\n");
  sys_WriteConsole("username: ");
  if (!sys_ReadConsoleLine(user, kMaxAnswer)) return 0;
  sys_WriteConsole("password: ");
  // The password must not stand on the screen.
  ConsoleEchoOff hidden;
  sys_ReadConsoleLine(password, kMaxAnswer);
  return 1;
}

int ConsoleCredentialSource::Ask(std::string_view prompt, std::string& user, std::string& password) {
  return read_credentials(prompt, user, password);
}

Credentials& Credentials::Get() {
  static Credentials credentials;
  return credentials;
}

std::unique_ptr<CredentialSource> Credentials::SetSource(std::unique_ptr<CredentialSource> source) {
  std::unique_ptr<CredentialSource> previous = std::move(Get().source_);
  Get().source_ = std::move(source);
  return previous;
}

int Credentials::Ask(std::string_view prompt, std::string_view key, std::string_view scope) {
  Wipe(user_);
  Wipe(password_);
  if (!source_) source_ = std::make_unique<ConsoleCredentialSource>();
  if (!source_->Ask(prompt, user_, password_)) return 0;
  if (!key.empty()) {
    for (auto kept = kept_.begin(); kept != kept_.end(); ++kept) {
      if (kept->key != key) continue;
      Wipe(kept->user);
      Wipe(kept->password);
      kept_.erase(kept);
      break;
    }
    // The newest last: FindServer answers it.
    // The folder as the server reads it: "/open/../dav/" is "/dav/".
    kept_.push_back({std::string(key), user_, password_, web_PathBelow(scope)});
  }
  return 1;
}

int Credentials::Find(std::string_view key, std::string& user, std::string& password) const {
  for (const Kept& kept : kept_) {
    if (kept.key != key) continue;
    user = kept.user;
    password = kept.password;
    return 1;
  }
  return 0;
}

int Credentials::FindServer(std::string_view server, std::string_view path, std::string& user,
                            std::string& password) const {
  // Matched as the server will read the path: "/dav/../secret/x" lies
  // below "/secret/", not below "/dav/".
  const std::string below = web_PathBelow(path);
  for (auto kept = kept_.rbegin(); kept != kept_.rend(); ++kept) {
    std::string_view key = kept->key;
    if (key.size() > server.size() && key.starts_with(server) && key[server.size()] == ' ' &&
        below.starts_with(kept->scope)) {
      user = kept->user;
      password = kept->password;
      return 1;
    }
  }
  return 0;
}

void Credentials::Clear() {
  Wipe(user_);
  Wipe(password_);
  for (Kept& kept : kept_) {
    Wipe(kept.user);
    Wipe(kept.password);
  }
  kept_.clear();
}

std::string base64_encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned group = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                     static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) text.push_back(kAlphabet[(group >> shift) & 63]);
  }
  size_t left = bytes.size() - i;
  if (left > 0) {
    unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
    if (left == 2) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    text.push_back(kAlphabet[(group >> 18) & 63]);
    text.push_back(kAlphabet[(group >> 12) & 63]);
    text.push_back(left == 2 ? kAlphabet[(group >> 6) & 63] : '=');
    text.push_back('=');
  }
  return text;
}
