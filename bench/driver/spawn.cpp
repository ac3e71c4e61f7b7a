#include "bench/driver/spawn.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace vornis::bench {

RunResult RunCommand(const std::vector<std::string>& argv, const std::string& workDir, bool quiet) {
  RunResult result;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) {
    result.Error = std::string("fork: ") + std::strerror(errno);
    return result;
  }
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::chdir(workDir.c_str()) < 0)
      ::_exit(126);
    if (quiet && ::dup2(null, 2) < 0) ::_exit(126);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      result.Error = std::string("wait: ") + std::strerror(errno);
      return result;
    }
  }
  result.WallMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  result.MaxRssKiB = usage.ru_maxrss;
  result.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!result.Ok) {
    result.Error =
        argv[0] + (WIFEXITED(status) ? " exited with " + std::to_string(WEXITSTATUS(status))
                                     : " ended by signal " + std::to_string(WTERMSIG(status)));
  }
  return result;
}

}  // namespace vornis::bench
