#include "run_tool.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
[[noreturn]] void StartTool(const std::vector<std::string>& arguments,
                            const std::filesystem::path& workDirectory, const std::string& locale,
                            const std::string& outPath, const std::string& errPath) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0) {
        ::_exit(126);
    }
    if (!workDirectory.empty() && ::chdir(workDirectory.c_str()) != 0) ::_exit(126);
    std::vector<std::string> texts{VUV2_TOOL_PATH};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::string localeVariable = "LC_ALL=" + locale;
    std::string pathVariable = "PATH=/usr/bin:/bin";
    char* envp[] = {localeVariable.data(), pathVariable.data(), nullptr};
    ::execve(VUV2_TOOL_PATH, argv.data(), envp);
    ::_exit(127);
}

}  // namespace

ToolRun RunVuv2(const std::vector<std::string>& arguments,
                const std::filesystem::path& workDirectory, const std::string& locale) {
    TempDir capture;
    const std::string outPath = capture.Native("out");
    const std::string errPath = capture.Native("err");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) StartTool(arguments, workDirectory, locale, outPath, errPath);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(outPath);
    run.err = ReadText(errPath);
    return run;
}

}  // namespace doz::test
