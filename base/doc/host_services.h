// Host services: questions the document layer asks of its host program, and
// four system calls on 16-bit names.
//
// Life of a HostServices instance: constructed -> linked at the head of the
// process-wide list of registered instances -> destroyed -> unlinked. A
// host program may derive from it to answer for real; the programs of this
// system only use the default answers. Nothing in the base library walks
// the list; it is there for hosts that look for a registered instance.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "base/text/wstring.h"

class HostServices {
 public:
  HostServices();
  virtual ~HostServices();
  HostServices(const HostServices&) = delete;
  HostServices& operator=(const HostServices&) = delete;

  // 1 when the file (8-bit path) is an image; the default says no.
  virtual int IsImage(std::string_view path) {
    (void)path;
    return 0;
  }

  // Image services for the window toolkit: opening a named image (1 when
  // it opened), its size in pixels and bits a pixel, and its packed
  // device-independent bitmap. The default opens nothing, reports 1 x 1 x 1
  // and has no bitmap.
  virtual int OpenImage(std::string_view name, int kind, int flags) {
    (void)name;
    (void)kind;
    (void)flags;
    return 0;
  }
  virtual int ImageSize(int& width, int& height, int& depth) {
    width = height = depth = 1;
    return 0;
  }
  virtual std::span<const std::uint8_t> ImageBits() { return {}; }

  HostServices* next() const { return next_; }

 private:
  friend HostServices* HostServices_Register(HostServices* instance);
  friend HostServices* HostServices_Unregister(HostServices* instance);
  HostServices* next_ = nullptr;
};

// A new instance with the default answers.
std::unique_ptr<HostServices> HostServices_NewDefault();
// Links the instance at the head of the list (moving it there when it is
// linked already, so the list never holds a cycle); answers it.
HostServices* HostServices_Register(HostServices* instance);
// Unlinks the instance; answers it, or null when it was not in the list.
HostServices* HostServices_Unregister(HostServices* instance);
// The most recently registered instance, or null.
HostServices* HostServices_First();

// System calls on 16-bit names (converted to the escaped 8-bit form).
struct SysCalls {
  // 1 when the file was deleted (no backup is kept or restored), else 0.
  static int DeleteFile(const WString& name);
  // 1 when the file exists, else 0.
  static int FileExists(const WString& name);
  static void SetEnv(const WString& name, const WString& value);
  // 1 with the value when the setting exists, else 0.
  static int GetEnv(const WString& name, WString& value);
};
