// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A SiDS server on loopback for the sharing tests (POSIX only): Python's HTTP server run by the
// test (support/sids_server.py), over HTTP or over HTTPS with an authority made at test time.

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace oribi2::testing {

// A throw-away authority and a certificate for 127.0.0.1 that it signed, made with openssl in
// `dir`: ca.pem, srv.pem, srv.key.
inline void MakeTestAuthority(const std::filesystem::path& dir) {
  const std::string d = dir.string() + "/";
  const std::vector<std::vector<std::string>> steps = {
      {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "ca.key", "-out",
       d + "ca.pem", "-days", "2", "-subj", "/CN=test-ca"},
      {"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "srv.key", "-out",
       d + "srv.csr", "-subj", "/CN=127.0.0.1"},
      {"openssl", "x509", "-req", "-in", d + "srv.csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
       "-CAcreateserial", "-out", d + "srv.pem", "-days", "2", "-extfile", d + "san.cnf"},
  };
  WriteFile(dir / "san.cnf", std::string("subjectAltName=IP:127.0.0.1\n"));
  for (const auto& step : steps) {
    Child openssl(step, dir / "openssl.out", dir / "openssl.err");
    ASSERT_EQ(openssl.Wait(std::chrono::seconds(60)), 0) << ReadFile(dir / "openssl.err");
  }
}

class SidsServer {
 public:
  struct Options {
    std::string answers = "201";  // statuses of the first POSTs; the last one stands after
    int delay_ms = 0;             // before each answer
    bool tls = false;             // HTTPS with the authority of MakeTestAuthority(dir)
    std::uint16_t port = 0;       // 0: any free one
  };

  // Starts the server with its files in `dir` (a folder of its own).
  SidsServer(const std::filesystem::path& dir, const Options& options) : dir_(dir) {
    std::filesystem::create_directories(dir);
    std::vector<std::string> argv = {"python3", ORIBI2_SIDS_SERVER_SCRIPT,
                                     "--port", std::to_string(options.port),
                                     "--port-file", (dir / "port").string(),
                                     "--log", (dir / "posts").string(),
                                     "--answers", options.answers,
                                     "--delay", std::to_string(options.delay_ms)};
    if (options.tls) {
      const std::filesystem::path authority = dir.parent_path();
      argv.insert(argv.end(), {"--tls", (authority / "srv.pem").string(),
                               (authority / "srv.key").string()});
    }
    child_ = std::make_unique<Child>(argv, dir / "out", dir / "err");
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(dir / "port"); }))
        << ReadFile(dir / "err");
    port_ = static_cast<std::uint16_t>(std::stoi("0" + ReadFile(dir / "port")));
    scheme_ = options.tls ? "https" : "http";
  }

  std::uint16_t Port() const { return port_; }
  std::string Url() const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + "/api/telemetry/";
  }
  // The bodies of the POSTs it accepted, in order; each line as "CONTENT-TYPE BODY".
  std::vector<std::string> Posts() const {
    std::vector<std::string> posts;
    std::istringstream in(ReadFile(dir_ / "posts"));
    for (std::string line; std::getline(in, line);) posts.push_back(line);
    return posts;
  }
  void Stop() { child_.reset(); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<Child> child_;
  std::uint16_t port_ = 0;
  std::string scheme_;
};

}  // namespace oribi2::testing
