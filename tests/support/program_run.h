// Running the `wendu` program as a user does: arguments through the shell, what it prints
// and its exit status.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace wendu::test_support {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string out, err;
};

inline std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// `wendu ARGS` (quoted for the shell already), run in `folder`, which keeps its stdout and
// stderr as files.
inline ProgramRun runWendu(const std::string& args, const std::filesystem::path& folder,
                           const std::string& stdinText = {}) {
    std::string input = "/dev/null";
    if (!stdinText.empty()) {
        std::ofstream((folder / "stdin").string(), std::ios::binary) << stdinText;
        input = (folder / "stdin").string();
    }
    const std::string command = "cd '" + folder.string() + "' && " + WENDU_BINARY + " " + args +
                                " <" + input + " >stdout 2>stderr";
    const int raw = std::system(command.c_str());
    ProgramRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = fileText(folder / "stdout");
    r.err = fileText(folder / "stderr");
    return r;
}

}  // namespace wendu::test_support
