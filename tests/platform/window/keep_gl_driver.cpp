#include "keep_gl_driver.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace bctest {

void keepGlDriverLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        // The drivers live in a "dri" folder; RTLD_NOLOAD only marks what is loaded already.
        if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

}  // namespace bctest
