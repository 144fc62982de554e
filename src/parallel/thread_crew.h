// Threads kept from one task to the next: a conversion that scans file after file on several
// cores (a batch, the window's runs, the fuzzer's inputs) starts its threads once, not once a
// file, which on small files costs more than the scan itself.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quarvel {

class ThreadCrew {
 public:
  ThreadCrew() = default;
  ~ThreadCrew() {
    {
      std::lock_guard lock(mutex_);
      quitting_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  ThreadCrew(const ThreadCrew&) = delete;
  ThreadCrew& operator=(const ThreadCrew&) = delete;

  // Runs task on up to count threads at once (the system may give fewer, at least one) and
  // returns how many; task must not throw. Join waits for them before the next Start.
  std::size_t Start(std::size_t count, std::function<void()> task) {
    while (threads_.size() < count) {
      try {
        threads_.emplace_back([this, index = threads_.size()] { Serve(index); });
      } catch (const std::system_error&) {
        if (threads_.empty()) throw;
        break;
      }
    }
    {
      std::lock_guard lock(mutex_);
      task_ = std::move(task);
      crew_ = std::min(count, threads_.size());
      running_ = crew_;
      ++round_;
    }
    wake_.notify_all();
    return crew_;
  }

  void Join() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
    task_ = nullptr;
  }

 private:
  void Serve(std::size_t index) {
    std::uint64_t served = 0;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return quitting_ || (round_ != served && index < crew_); });
        if (quitting_) return;
        served = round_;
      }
      // Not changed before every thread of the round has run it; a task that throws ends the
      // program, as it would on a thread of its own.
      try {
        task_();
      } catch (...) {
        std::terminate();
      }
      std::lock_guard lock(mutex_);
      if (--running_ == 0) done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  std::function<void()> task_;
  std::size_t crew_ = 0;     // threads taking part in the current round
  std::size_t running_ = 0;  // of them, not yet done
  std::uint64_t round_ = 0;
  bool quitting_ = false;
};

}  // namespace quarvel
