#include "input/native_path.h"

#ifdef _WIN32
#include <cwchar>
#endif

namespace quarvel {

#ifdef _WIN32

namespace {

std::wstring WideOf(std::string_view text) {
  // A mode is ASCII; a path goes through std::filesystem's UTF-8 reading.
  return PathOf(text).wstring();
}

}  // namespace

std::FILE* OpenUtf8File(const std::string& utf8Path, const char* mode) {
  return _wfopen(WideOf(utf8Path).c_str(), WideOf(mode).c_str());
}

std::FILE* ReopenUtf8File(const std::string& utf8Path, const char* mode, std::FILE* file) {
  return _wfreopen(WideOf(utf8Path).c_str(), WideOf(mode).c_str(), file);
}

#else

std::FILE* OpenUtf8File(const std::string& utf8Path, const char* mode) {
  return std::fopen(utf8Path.c_str(), mode);
}

std::FILE* ReopenUtf8File(const std::string& utf8Path, const char* mode, std::FILE* file) {
  return std::freopen(utf8Path.c_str(), mode, file);
}

#endif

}  // namespace quarvel
