#include "run_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/temp_dir.h"

namespace doz::test {
namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// In the child: never returns.
[[noreturn]] void StartTool(const std::vector<std::string>& arguments, const ToolRunOptions& options,
                            const std::string& outPath, const std::string& errPath) {
    const int in = ::open("/dev/null", O_RDONLY);
    const std::string& outTarget = options.standardOutput.empty() ? outPath : options.standardOutput;
    const int out = ::open(outTarget.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0) {
        ::_exit(126);
    }
    for (int fd : {in, out, err}) {
        if (fd > 2) ::close(fd);
    }
    if (options.closeStandardOutput) ::close(1);
    if (!options.workDirectory.empty() && ::chdir(options.workDirectory.c_str()) != 0) ::_exit(126);
    // The test runner may ignore or block signals; the tool starts clean.
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // VUV2_TOOL_UNDER_TEST runs the tests against another build of the tool.
    const char* chosen = std::getenv("VUV2_TOOL_UNDER_TEST");
    const std::string tool = chosen != nullptr && *chosen != '\0' ? chosen : VUV2_TOOL_PATH;
    std::vector<std::string> texts{tool};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables{"LC_ALL=" + options.locale, "PATH=/usr/bin:/bin"};
    // The test run's choice of OpenMP threads reaches the tool: under
    // ThreadSanitizer FluidSynth must not start OpenMP threads, which it
    // cannot follow (the tsan test preset sets 1).
    if (const char* threads = std::getenv("OMP_NUM_THREADS"); threads != nullptr) {
        variables.push_back(std::string("OMP_NUM_THREADS=") + threads);
    }
    variables.insert(variables.end(), options.environment.begin(), options.environment.end());
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    ::alarm(60);  // survives execve: a hung tool ends by SIGALRM
    ::execve(tool.c_str(), argv.data(), envp.data());
    ::_exit(127);
}

}  // namespace

ToolRun RunVuv2(const std::vector<std::string>& arguments, const ToolRunOptions& options) {
    TempDir capture;
    const std::string outPath = capture.Native("out");
    const std::string errPath = capture.Native("err");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) StartTool(arguments, options, outPath, errPath);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.out = ReadText(outPath);
    run.err = ReadText(errPath);
    return run;
}

ToolRun RunVuv2(const std::vector<std::string>& arguments,
                const std::filesystem::path& workDirectory, const std::string& locale) {
    ToolRunOptions options;
    options.workDirectory = workDirectory;
    options.locale = locale;
    return RunVuv2(arguments, options);
}

}  // namespace doz::test
