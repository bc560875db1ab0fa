// Starting a thread that the system may refuse: under a memory cap a new
// thread's stack may not fit, and the work then runs on fewer threads.
// Cost: one thread start.
#pragma once

#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tri {

// Starts f(args...) on a new thread kept in pool; false when the system
// cannot start one, for the caller to do that work itself.
template <class F, class... A>
bool spawn(std::vector<std::thread>& pool, F&& f, A&&... args) {
  try {
    pool.emplace_back(std::forward<F>(f), std::forward<A>(args)...);
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace tri
