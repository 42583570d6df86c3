#include "base/doc/doc_source.h"

#include "base/db/lock.h"

int DocSource::GetPath(std::string& out) {
  last_error_.clear();
  if (path_.empty() && !(flags_ & DOCSRC_PATH_ASKED)) {
    // Asked once: a source whose path could not be worked out is not asked
    // again (a listing would be generated anew each time).
    std::string path;
    if (ResolvePath(path) == 0) path_ = std::move(path);
    flags_ |= DOCSRC_PATH_ASKED;
  }
  out = path_;
  return path_.empty() ? -1 : 0;
}

int DocSource::GetUrl(std::string& out) {
  last_error_.clear();
  if (url_.empty() && !(flags_ & DOCSRC_URL_ASKED)) {
    std::string url;
    if (ResolveUrl(url) == 0) url_ = std::move(url);
    flags_ |= DOCSRC_URL_ASKED;
  }
  out = url_;
  return url_.empty() ? -1 : 0;
}

std::uint32_t DocSource::State() {
  last_error_.clear();
  if (!(flags_ & DOCSRC_STATE_READ)) {
    ReadState();
    flags_ |= DOCSRC_STATE_READ;
  }
  return flags_;
}

int DocSource::Exists() {
  // Exists is a question, not an operation: it keeps the last failure's text
  // for the caller that is about to show it.
  std::string error = last_error_;
  std::string url;
  int result = 0;
  if (GetUrl(url) == 0) result = (State() & (DOCSRC_LOCKED | DOCSRC_FOREIGN)) ? 1 : DocumentExists();
  last_error_ = std::move(error);
  return result;
}

int DocSource::Delete() {
  State();
  std::string url;
  if (GetUrl(url) != 0) return -1;
  return DeleteDocument();
}

int DocSource::Lock(std::string& stamp) {
  last_error_.clear();
  if (flags_ & DOCSRC_LOCKED) return 0;
  std::string url;
  if (GetUrl(url) != 0) return -1;
  return LockDocument(stamp);
}

int DocSource::Unlock(const std::string& stamp) {
  last_error_.clear();
  if (!(flags_ & DOCSRC_LOCKED)) return -1;
  std::string url;
  if (GetUrl(url) != 0) return -1;
  int result = UnlockDocument(stamp);
  if (result == 0) flags_ &= ~DOCSRC_LOCKED;
  return result;
}

int DocSource::Commit() {
  last_error_.clear();
  return CommitDocument();
}

void DocSource::SetOwnerFrom(const std::string& state_text) {
  lock_ParseOwner(state_text, &owner_user_, &owner_date_, &owner_time_);
}
