// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace oribi2 {

// What a server made of a POST.
struct PostAnswer {
  enum class Kind {
    kAccepted,  // 2xx
    kRefused,   // 4xx: it will not take the frame, however often it is sent
    kFailed,    // anything else (5xx, no connection, no answer in time, a certificate refused):
                // to be tried again
  };
  Kind kind = Kind::kFailed;
  // "HTTP 400: frame malformed", "Couldn't connect to server: ...": the server's own words
  // where it gave some, on one printable line.
  std::string text;
};

// POSTs forms to one URL through libcurl, over one connection kept open between them. HTTPS
// certificates are checked against the system's store, or against `ca_file` when given.
class HttpPoster {
 public:
  HttpPoster(std::string url, std::optional<std::filesystem::path> ca_file,
             std::chrono::milliseconds answer_limit, const std::atomic<bool>* abandon);
  ~HttpPoster();
  HttpPoster(const HttpPoster&) = delete;
  HttpPoster& operator=(const HttpPoster&) = delete;

  // Sends `form` (application/x-www-form-urlencoded). Returns early, as failed, once
  // `*abandon` is set.
  PostAnswer Post(const std::string& form);

 private:
  std::string url_;
  std::optional<std::filesystem::path> ca_file_;
  std::chrono::milliseconds answer_limit_;
  const std::atomic<bool>* abandon_;
  void* curl_ = nullptr;
};

}  // namespace oribi2
