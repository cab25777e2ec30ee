// A shared library opened by soname when a feature first needs it, and its functions looked up.
//
// Linking a library makes the dynamic loader map and relocate it, and everything it needs, at
// every start of the game, whether the run uses it or not. What only some runs need (HTTP, the
// song import, practice's time stretch, pictures in JPEG, crash symbols) is opened here instead:
//
//   SharedLibrary lib({"libfoo.so.1"});                  // the runtime package's soname(s)
//   if (!lib) return fail(lib.error());                  // missing: the reason, never a crash
//   if (!lib.bind("foo_open", calls.open)) return fail(lib.error());
//
// A library opened stays loaded for the process (its code may be running on other threads at
// exit). Opening is thread-safe (the loader serialises it); a library's table of calls, opened
// once for the process, is library_calls.h.
#pragma once

#include <initializer_list>
#include <span>
#include <string>

namespace bc {

class SharedLibrary {
 public:
  // Tries each soname in turn; the first that opens is kept.
  explicit SharedLibrary(std::span<const char* const> sonames);
  explicit SharedLibrary(std::initializer_list<const char*> sonames)
      : SharedLibrary(std::span<const char* const>(sonames.begin(), sonames.size())) {}

  explicit operator bool() const { return handle_ != nullptr; }
  // Why the last open or bind failed (the loader's message), empty otherwise.
  const std::string& error() const { return error_; }
  const std::string& soname() const { return soname_; }

  // Looks `name` up into `fn`; false with error() set when the library lacks it.
  template <class Fn>
  bool bind(const char* name, Fn& fn) {
    void* symbol = lookup(name);
    if (!symbol) return false;
    fn = reinterpret_cast<Fn>(symbol);
    return true;
  }

 private:
  void* lookup(const char* name);

  void* handle_ = nullptr;
  std::string soname_;
  std::string error_;
};

}  // namespace bc
