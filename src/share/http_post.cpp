// SPDX-License-Identifier: GPL-3.0-or-later
#include "share/http_post.h"

#include <curl/curl.h>

#include <mutex>
#include <utility>

#include "program_info.h"

namespace oribi2 {
namespace {

// Bytes of the body that KeepAnswer holds; AnswerLine then uses no more than 100 characters of its
// first line.
constexpr std::size_t kAnswerKept = 200;

// The start of the server's answer as one printable line.
std::string AnswerLine(const std::string& body) {
  // Leading line breaks are skipped, the first break after text ends the line, control bytes and
  // DEL become spaces, and the line stops at 100 characters; e.g. "\r\nbad frame\nmore" gives "bad
  // frame".
  std::string line;
  for (const char c : body) {
    if (c == '\n' || c == '\r') {
      if (!line.empty()) break;
      continue;
    }
    const auto b = static_cast<unsigned char>(c);
    line += b < 0x20 || b == 0x7F ? ' ' : c;
    if (line.size() >= 100) break;
  }
  return line;
}

// Returns the whole count even past the cap, since libcurl aborts a transfer whose write callback
// returns less than it was handed; only the first 200 bytes are appended.
extern "C" std::size_t KeepAnswer(char* data, std::size_t size, std::size_t count, void* user) {
  auto* answer = static_cast<std::string*>(user);
  const std::size_t n = size * count;
  if (answer->size() < kAnswerKept) answer->append(data, std::min(n, kAnswerKept - answer->size()));
  return n;
}

// A nonzero return makes libcurl abort the transfer with an error, so Post returns kFailed; a null
// pointer never abandons.
extern "C" int CheckAbandon(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* abandon = static_cast<const std::atomic<bool>*>(user);
  return abandon != nullptr && abandon->load() ? 1 : 0;
}

}  // namespace

HttpPoster::HttpPoster(std::string url, std::optional<std::filesystem::path> ca_file,
                       std::chrono::milliseconds answer_limit, const std::atomic<bool>* abandon)
    : url_(std::move(url)),
      ca_file_(std::move(ca_file)),
      answer_limit_(answer_limit),
      abandon_(abandon) {
  // Not safe beside other threads' use of the library: done once, before the first handle.
  static std::once_flag global;
  std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // Stays null when the handle cannot be made, and Post then answers that the client could not
  // start.
  curl_ = curl_easy_init();
}

HttpPoster::~HttpPoster() {
  if (curl_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

PostAnswer HttpPoster::Post(const std::string& form) {
  PostAnswer result;
  CURL* curl = static_cast<CURL*>(curl_);
  if (curl == nullptr) {
    result.text = "the HTTP client could not start";
    return result;
  }
  std::string answer;
  // Filled by libcurl with a detailed message; it lives on this call's stack, so it is detached
  // once the transfer ends.
  char error[CURL_ERROR_SIZE] = {};
  std::string agent = "oribi2/";
  agent += kProgramVersion;
  curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form.size()));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
  // Keeps libcurl from using signals for its timeouts, as is needed when it runs on a thread other
  // than the main one.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // The whole exchange is bounded by answer_limit and connecting by the same limit capped at 10
  // seconds; e.g. 30000 ms allows 10000 ms to connect.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(answer_limit_.count()));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::min<std::int64_t>(answer_limit_.count(), 10000)));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepAnswer);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  // Progress must be switched on for the transfer-info callback, and so the abandon check, to run.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckAbandon);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, abandon_);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (ca_file_) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file_->string().c_str());
  // A redirect would turn the POST into a GET: the server's own answer counts.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);

  const CURLcode code = curl_easy_perform(curl);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  if (code != CURLE_OK) {
    // The error buffer's detail, made one line, is preferred over the generic text for the code;
    // kind stays kFailed, so the frame is tried again.
    result.text = error[0] != '\0' ? AnswerLine(error) : curl_easy_strerror(code);
    return result;
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  result.text = "HTTP " + std::to_string(status);
  if (const std::string line = AnswerLine(answer); !line.empty()) result.text += ": " + line;
  // A 3xx (redirects are not followed), 1xx, 5xx, 408 or 429 keeps the default kFailed.
  if (status >= 200 && status < 300) {
    result.kind = PostAnswer::Kind::kAccepted;
  } else if (status >= 400 && status < 500 && status != 408 && status != 429) {
    // 408 (request timeout) and 429 (too many requests) ask for the frame later.
    result.kind = PostAnswer::Kind::kRefused;
  }
  return result;
}

}  // namespace oribi2
