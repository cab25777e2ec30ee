// Work off the frame: on a thread of its own where there are threads, and on the web (none; a
// thread that cannot start would leave its future waiting forever) when its result is first
// asked for, within that frame.
#pragma once

#include <chrono>
#include <future>
#include <type_traits>
#include <utility>

namespace bc {

template <class F>
auto startInBackground(F&& work) -> std::future<std::invoke_result_t<std::decay_t<F>>> {
#ifdef __EMSCRIPTEN__
  return std::async(std::launch::deferred, std::forward<F>(work));
#else
  return std::async(std::launch::async, std::forward<F>(work));
#endif
}

// The result can be taken now: it is computed, or (on the web) it is computed by taking it.
template <class T>
bool resultReady(const std::future<T>& f) {
  return f.valid() && f.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
}

}  // namespace bc
