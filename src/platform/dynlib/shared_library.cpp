#include "platform/dynlib/shared_library.h"

#include <dlfcn.h>  // Required for: dlopen(), dlsym(), dlerror()

namespace bc {

SharedLibrary::SharedLibrary(std::span<const char* const> sonames) {
  for (const char* name : sonames) {
    // RTLD_LOCAL: its symbols serve only the calls looked up here, never another library's.
    if ((handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL))) {
      soname_ = name;
      error_.clear();
      return;
    }
    const char* why = dlerror();
    error_ = why ? why : std::string(name) + ": cannot be opened";
  }
}

void* SharedLibrary::lookup(const char* name) {
  if (!handle_) return nullptr;
  dlerror();
  void* symbol = dlsym(handle_, name);
  if (!symbol) error_ = soname_ + " lacks " + name;
  return symbol;
}

}  // namespace bc
