// Standard output and standard error on a Windows console: the console shows the program's
// UTF-8 as UTF-16, handed over through the console's own call, rather than reading the bytes
// in its code page. Redirected to a file or a pipe, the streams keep their UTF-8 bytes.
#pragma once

#include <array>
#include <functional>
#include <iosfwd>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace quarvel {

// A stream buffer that hands what is written, as UTF-16, to write at every flush.
class ConsoleStreamBuf final : public std::streambuf {
 public:
  using Writer = std::function<bool(std::u16string_view)>;

  explicit ConsoleStreamBuf(Writer write);
  ~ConsoleStreamBuf() override;
  ConsoleStreamBuf(const ConsoleStreamBuf&) = delete;
  ConsoleStreamBuf& operator=(const ConsoleStreamBuf&) = delete;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Hand(bool final);

  Writer write_;
  std::array<char, 4096> buffer_{};
  // The first bytes of a character whose last bytes are still to come.
  std::string pending_;
};

// Puts std::cout and std::cerr on the console while it lives, each only when its handle is a
// console; puts them back as they were, everything written handed over, when it ends.
class ConsoleStreams {
 public:
  ConsoleStreams();
  ~ConsoleStreams();
  ConsoleStreams(const ConsoleStreams&) = delete;
  ConsoleStreams& operator=(const ConsoleStreams&) = delete;

  // One stream put on the console (defined on Windows only).
  struct Attached;

 private:
  std::unique_ptr<Attached> out_;
  std::unique_ptr<Attached> err_;
};

// True when standard error is a console window (Windows) or a terminal.
bool StandardErrorIsTerminal();

}  // namespace quarvel
