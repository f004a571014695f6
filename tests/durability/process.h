#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace velstora::testing {

struct RunResult {
  bool started = false;  // false: could not be run at all (missing program)
  bool timed_out = false;
  int status = -1;     // exit status; -1 when it did not exit normally
  std::string output;  // standard output and standard error, interleaved
};

// Runs argv[0] (looked up in PATH) with extra environment entries, bounded in time: a program
// that overruns is killed, so a hung mount or tracer cannot stall the suite.
inline RunResult RunProgram(const std::vector<std::string>& argv,
                            const std::vector<std::string>& env = {},
                            std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  RunResult result;
  char out_name[] = "/tmp/velstora-run-XXXXXX";
  const int out = ::mkstemp(out_name);
  if (out < 0) return result;
  ::unlink(out_name);

  std::vector<std::string> env_strings;
  // An entry given here replaces an inherited one of the same name.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const auto& extra : env) replaced = replaced || extra.starts_with(key);
    if (!replaced) env_strings.push_back(entry);
  }
  env_strings.insert(env_strings.end(), env.begin(), env.end());
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const auto& e : env_strings) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);

  const pid_t child = ::fork();
  if (child < 0) {
    ::close(out);
    return result;
  }
  if (child == 0) {
    ::dup2(out, 1);
    ::dup2(out, 2);
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, 0);
    ::execvpe(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  result.started = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);

  std::string text;
  char buffer[4096];
  ::lseek(out, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(out, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(out);
  result.output = std::move(text);
  return result;
}

// A copy of program in folder that any user may run: a plain user may not reach the build tree.
// The folder must let others pass (mode 0711 or more).
inline std::string CopyForAnyUser(const std::string& folder, const std::string& program) {
  const std::string copy = folder + "/" + program.substr(program.rfind('/') + 1);
  std::ifstream in(program, std::ios::binary);
  std::ofstream out(copy, std::ios::binary);
  out << in.rdbuf();
  out.close();
  ::chmod(copy.c_str(), 0755);
  return copy;
}

// The words that run a program as the user uid with group gid and the supplementary groups.
inline std::vector<std::string> AsUser(uid_t uid, gid_t gid, const std::string& groups = {}) {
  return {"setpriv", "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid),
          groups.empty() ? "--clear-groups" : "--groups=" + groups};
}

// True when name is an executable found in PATH.
inline bool HaveProgram(const std::string& name) {
  return RunProgram({"sh", "-c", "command -v " + name}).status == 0;
}

}  // namespace velstora::testing
