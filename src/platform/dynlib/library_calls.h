// A table of a library's calls, filled from the library when a feature first needs it.
//
// Each library is described once, by a type that names only what differs between them:
//
//   struct Foo {
//     using Calls = FooCalls;                              // a struct of function pointers
//     static constexpr const char* sonames[] = {"libfoo.so.1"};
//     static constexpr const char* package = "libfoo1";    // what the player installs
//     static constexpr const char* feature = "Foo";        // what stops working without it
//     static constexpr std::tuple symbols{Symbol{"foo_open", &FooCalls::open}, ...};
//   };
//   const FooCalls* fooCalls(std::string& why) { return OnFirstUse<Foo>::calls(why); }
//
// A missing library, or one that lacks a call, reads "Foo (package libfoo1) cannot be used:
// <the loader's reason>". A description may instead give its own words,
//   static std::string refusal(const SharedLibrary& lib, const char* lacking);  // lacking: the
//                                                     // call it lacks, nullptr when it is missing
// and a check once its calls are bound (the refusal, empty when it passed),
//   static std::string started(const Calls& calls);
// Several descriptions with one Calls table (OnFirstUse<A, B>) open in turn into it; the first
// refusal is the outcome.
#pragma once

#include <atomic>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>

#include "platform/dynlib/shared_library.h"

namespace bc {

// One entry of a symbol table: the library's name for a call, and the slot of Calls it fills.
template <class Calls, class Fn>
struct Symbol {
  const char* name;
  Fn Calls::*slot;
};
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <class Calls, class Fn>
Symbol(const char*, Fn Calls::*) -> Symbol<Calls, Fn>;

// What opening gave: the calls, or why they cannot be used.
template <class Calls>
struct OpenedCalls {
  Calls calls{};
  std::string error;
  bool ok = false;

  // The calls, or nullptr with the reason in `why`.
  const Calls* get(std::string& why) const {
    if (ok) return &calls;
    why = error;
    return nullptr;
  }
};

namespace dynlib_detail {

template <class Library>
std::string refusal(const SharedLibrary& lib, const char* lacking) {
  if constexpr (requires { Library::refusal(lib, lacking); }) {
    return Library::refusal(lib, lacking);
  } else {
    return std::string(Library::feature) + " (package " + Library::package +
           ") cannot be used: " + lib.error();
  }
}

// Opens `Library` from `sonames` and binds its whole table into `calls`: empty when all is
// there, the refusal otherwise. The library stays loaded for the process once opened.
template <class Library>
std::string bind(typename Library::Calls& calls, std::span<const char* const> sonames) {
  SharedLibrary lib(sonames);
  if (!lib) return refusal<Library>(lib, nullptr);
  const char* lacking = nullptr;
  std::apply(
      [&](const auto&... symbol) {
        ((lib.bind(symbol.name, calls.*symbol.slot) || (lacking = symbol.name, false)) && ...);
      },
      Library::symbols);
  if (lacking) return refusal<Library>(lib, lacking);
  if constexpr (requires { Library::started(calls); }) return Library::started(calls);
  return {};
}

template <class Library, class Calls>
bool bindNext(OpenedCalls<Calls>& o) {
  if (o.error.empty()) o.error = bind<Library>(o.calls, Library::sonames);
  return o.error.empty();
}

}  // namespace dynlib_detail

// Opens the libraries into one table, not cached: the first from `sonames` in place of its own
// (how a missing library reads), the others from theirs, until one refuses.
template <class First, class... Rest>
OpenedCalls<typename First::Calls> openCalls(std::span<const char* const> sonames) {
  static_assert((std::is_same_v<typename First::Calls, typename Rest::Calls> && ...));
  OpenedCalls<typename First::Calls> o;
  o.error = dynlib_detail::bind<First>(o.calls, sonames);
  (void)(dynlib_detail::bindNext<Rest>(o) && ...);
  o.ok = o.error.empty();
  return o;
}

// The process's one opening of the libraries, at the first call of opened() (on that caller's
// thread; concurrent callers wait for it). Thread-safe; the libraries stay loaded.
template <class First, class... Rest>
class OnFirstUse {
 public:
  using Calls = typename First::Calls;
  using Opened = OpenedCalls<Calls>;

  static const Opened& opened() {
    static const Opened o = openCalls<First, Rest...>(First::sonames);
    done_.store(&o, std::memory_order_release);
    return o;
  }

  // The calls, or nullptr with the reason in `why`; opens them on the first call.
  static const Calls* calls(std::string& why) { return opened().get(why); }

  // Without waiting or opening: the outcome once opened() has returned, nullptr before. Safe in
  // a signal handler.
  static const Opened* finished() { return done_.load(std::memory_order_acquire); }

 private:
  static inline std::atomic<const Opened*> done_{nullptr};
};

}  // namespace bc
