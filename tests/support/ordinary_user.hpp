#pragma once
// Runs a piece of a test in a forked child that holds no superuser rights, so that file
// permissions bind whoever runs the tests.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace lf::testing_files {

// The user id the child takes when the tests run as the superuser ("nobody").
inline constexpr uid_t kOrdinaryUser = 65534;

// Calls `body` in a child process as an ordinary user; `body` returns an empty text when
// everything held, or what did not. The child's answer comes back through a pipe.
inline std::string as_ordinary_user(const std::function<std::string()>& body) {
  int answer[2];
  if (pipe(answer) != 0) return "no pipe";
  const pid_t child = fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    close(answer[0]);
    std::string said;
    if (geteuid() == 0 && (setgid(kOrdinaryUser) != 0 || setuid(kOrdinaryUser) != 0))
      said = "cannot give up the superuser's rights";
    else
      said = body();
    if (said.empty()) said = "ok";
    const ssize_t written = write(answer[1], said.data(), said.size());
    _exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
  }
  close(answer[1]);
  std::string said;
  char block[512];
  for (ssize_t got; (got = read(answer[0], block, sizeof block)) > 0;)
    said.append(block, static_cast<std::size_t>(got));
  close(answer[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child ended abnormally: " + said;
  return said == "ok" ? std::string() : said;
}

}  // namespace lf::testing_files
