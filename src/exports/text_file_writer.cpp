#include "exports/text_file_writer.h"

#include <cerrno>
#include <random>
#include <system_error>

#include "exports/number_text.h"

namespace oribi2 {
namespace {

std::string SystemReason(int err, const char* fallback) {
  return err != 0 ? std::generic_category().message(err) : std::string(fallback);
}

std::FILE* CreateNew(const std::filesystem::path& path) {
#ifdef _WIN32
  return _wfopen(path.c_str(), L"wbx");
#else
  return std::fopen(path.c_str(), "wbx");
#endif
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec) &&
         !ec;
}

}  // namespace

TextFileWriter::TextFileWriter(std::filesystem::path target, const std::filesystem::path& source)
    : target_(std::move(target)) {
  if (SameFile(target_, source)) {
    Fail("it would replace the file it is named after");
    return;
  }
  // A fresh name beside the target; "x" never opens a file that is already there. The name is
  // short, so a target whose name is as long as the system allows still gets one.
  std::random_device entropy;
  std::mt19937_64 rng((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy());
  for (int attempt = 0; attempt < 16 && file_ == nullptr; ++attempt) {
    temp_ = target_.parent_path() /
            ("oribi2-" + IntegerText(static_cast<double>(rng() % 1000000000)) + ".tmp");
    errno = 0;
    file_ = CreateNew(temp_);
    if (file_ == nullptr && errno != EEXIST) break;
  }
  if (file_ == nullptr) {
    Fail(SystemReason(errno, "cannot create file"));
    temp_.clear();
  }
  block_.reserve(kBlockSize + 4096);
}

TextFileWriter::~TextFileWriter() {
  if (file_ != nullptr) std::fclose(file_);
  if (!temp_.empty()) {
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
  }
}

void TextFileWriter::Fail(std::string reason) {
  if (error_.empty()) error_ = std::move(reason);
}

void TextFileWriter::WriteLine(std::string_view line) {
  block_.append(line);
  block_.append("\r\n");
  BlockWritten();
}

void TextFileWriter::FlushBlock() {
  if (file_ != nullptr && ok() && !block_.empty()) {
    errno = 0;
    if (std::fwrite(block_.data(), 1, block_.size(), file_) != block_.size()) {
      Fail(SystemReason(errno, "write error"));
    }
  }
  block_.clear();
}

bool TextFileWriter::Commit() {
  FlushBlock();
  if (file_ != nullptr) {
    errno = 0;
    if (std::fclose(file_) != 0) Fail(SystemReason(errno, "write error"));
    file_ = nullptr;
  }
  if (!ok()) return false;
  std::error_code ec;
  std::filesystem::rename(temp_, target_, ec);
  if (ec) {
    Fail(ec.message());
    return false;
  }
  temp_.clear();
  return true;
}

}  // namespace oribi2
