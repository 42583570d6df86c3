/*
 * Keeps registered host instances in a process-wide list threaded through their own next_ fields,
 * so linking allocates nothing and the list owns none of them. Construction links an instance and
 * destruction unlinks it. The system calls at the end reduce their callees' results to 1 or 0.
 */
#include "base/doc/host_services.h"

#include "base/sys/files/file_ops.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_env.h"

namespace {

HostServices*& Head() {
  static HostServices* head = nullptr;
  return head;
}

}  // namespace

HostServices::HostServices() { HostServices_Register(this); }

HostServices::~HostServices() { HostServices_Unregister(this); }

std::unique_ptr<HostServices> HostServices_NewDefault() { return std::make_unique<HostServices>(); }

HostServices* HostServices_Register(HostServices* instance) {
  if (!instance) return nullptr;
  HostServices_Unregister(instance);
  instance->next_ = Head();
  Head() = instance;
  return instance;
}

HostServices* HostServices_Unregister(HostServices* instance) {
  if (!instance) return nullptr;
  // Walks the addresses of the links rather than the nodes, so removing the head needs no case of
  // its own.
  for (HostServices** link = &Head(); *link; link = &(*link)->next_) {
    if (*link == instance) {
      *link = instance->next_;
      instance->next_ = nullptr;
      return instance;
    }
  }
  return nullptr;
}

HostServices* HostServices_First() { return Head(); }

int SysCalls::DeleteFile(const WString& name) { return rafcc_DeleteFile(name.ToEscaped(), 0) == 0 ? 1 : 0; }

int SysCalls::FileExists(const WString& name) { return rafcc_Exists(name.ToEscaped()) ? 1 : 0; }

void SysCalls::SetEnv(const WString& name, const WString& value) { env_Set(name, value); }

int SysCalls::GetEnv(const WString& name, WString& value) { return env_Get(name, value) == 1 ? 1 : 0; }
