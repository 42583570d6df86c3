// The reference count behind every COM-style object of the window layer and
// the toolkit: an object is made with one reference, AddRef and Release
// count, and the last Release deletes it. QueryInterface answers IUnknown
// and the one interface the object implements.
#pragma once

#include "platform/base/pw_ole.h"

namespace pw {

template <class Interface, const IID& kInterfaceId>
class ComObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) final {
    Traced("QueryInterface", -1);
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == kInterfaceId)) return E_NOINTERFACE;
    *out = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() final {
    Traced("AddRef", static_cast<long>(refs_ + 1));
    return ++refs_;
  }
  ULONG Release() final {
    Traced("Release", static_cast<long>(refs_ - 1));
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;
  // Called on each of the three calls with the count it leaves (-1 for
  // QueryInterface), for objects that trace themselves.
  virtual void Traced(const char* call, long count) {
    (void)call;
    (void)count;
  }

 private:
  ULONG refs_ = 1;
};

}  // namespace pw
