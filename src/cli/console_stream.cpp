/*
 * Shows UTF-8 stream output on a Windows console by swapping the stream's buffer for one that
 * converts to UTF-16. Bytes collect in a fixed buffer, move to pending_ when it fills or is
 * flushed, and go to the console once converted. ConsoleStreams does the swap for as long as it
 * lives. Elsewhere it leaves the streams alone.
 */
#include "cli/console_stream.h"

#include <algorithm>
#include <iostream>

#include "cli/console_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quarvel {

ConsoleStreamBuf::ConsoleStreamBuf(Writer write) : write_(std::move(write)) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

ConsoleStreamBuf::~ConsoleStreamBuf() { Hand(true); }

// Empties the full buffer first, which makes room for c. An eof argument brings no character to
// store, so success is reported with a value other than eof.
ConsoleStreamBuf::int_type ConsoleStreamBuf::overflow(int_type c) {
  if (!Hand(false)) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int ConsoleStreamBuf::sync() { return Hand(false) ? 0 : -1; }

// Converts what it can and keeps the rest: if a flush falls after the first two bytes of a
// three-byte character, they wait in pending_ for the third. final says that no more bytes will
// come. Converted bytes leave pending_ before the write, so a failed write is not repeated.
bool ConsoleStreamBuf::Hand(bool final) {
  pending_.append(pbase(), pptr());
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  const ConsoleText converted = Utf16OfUtf8(pending_, final);
  pending_.erase(0, converted.bytesUsed);
  return converted.text.empty() || write_(converted.text);
}

#ifdef _WIN32

namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

bool WriteToConsole(HANDLE handle, std::u16string_view text) {
  while (!text.empty()) {
    // The console takes a limited amount in one call.
    const auto count = static_cast<DWORD>(std::min<std::size_t>(text.size(), 8192));
    DWORD written = 0;
    // A call may take less than it was offered, so the text advances by written; stopping at zero
    // prevents an endless loop.
    if (!WriteConsoleW(handle, text.data(), count, &written, nullptr) || written == 0) {
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

}  // namespace

// The member order matters: buffer must be built before previous, whose initializer installs it in
// the stream.
struct ConsoleStreams::Attached {
  Attached(std::ostream& onConsole, HANDLE handle)
      : stream(onConsole),
        buffer([handle](std::u16string_view text) { return WriteToConsole(handle, text); }),
        previous(stream.rdbuf(&buffer)) {}
  ~Attached() {
    // Flushed while the console buffer is still installed, then the old one is put back before
    // buffer is destroyed.
    stream.flush();
    stream.rdbuf(previous);
  }
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;

  std::ostream& stream;
  ConsoleStreamBuf buffer;
  std::streambuf* previous;
};

namespace {

std::unique_ptr<ConsoleStreams::Attached> AttachIfConsole(std::ostream& stream, DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  if (!IsConsole(handle)) return nullptr;
  // Sends earlier text through the old buffer first, keeping the output in order.
  stream.flush();
  return std::make_unique<ConsoleStreams::Attached>(stream, handle);
}

}  // namespace

ConsoleStreams::ConsoleStreams()
    : out_(AttachIfConsole(std::cout, STD_OUTPUT_HANDLE)),
      err_(AttachIfConsole(std::cerr, STD_ERROR_HANDLE)) {}

bool StandardErrorIsTerminal() { return IsConsole(GetStdHandle(STD_ERROR_HANDLE)); }

#else

struct ConsoleStreams::Attached {};

// A terminal here takes UTF-8 as it is.
ConsoleStreams::ConsoleStreams() = default;

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

#endif

// Defined here because unique_ptr needs the complete Attached to delete it.
ConsoleStreams::~ConsoleStreams() = default;

}  // namespace quarvel
