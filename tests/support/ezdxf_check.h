// The independent reader of saved drawings: ezdxf, run by /usr/bin/python3 on a file.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace wendu::test_support {

// What the reader printed, and its exit status: 0 read, 77 ezdxf missing, -1 not run.
struct EzdxfRun {
    int status = -1;
    std::string output;
};

// Reads the drawing with ezdxf as `d`, prints "audit N" with the number of errors its audit
// finds, then runs the lines of `body` (Python at the outer level). The script is written
// beside the drawing as read.py; what it writes to stderr is in the output too.
inline EzdxfRun readWithEzdxf(const std::filesystem::path& drawing, const std::string& body) {
    EzdxfRun run;
    if (::access("/usr/bin/python3", X_OK) != 0) return run;
    const std::filesystem::path script = drawing.parent_path() / "read.py";
    {
        std::ofstream file(script);
        if (!file) return run;
        file << "import sys\n"
                "try:\n"
                "    import ezdxf\n"
                "except ImportError:\n"
                "    sys.exit(77)\n"
                "d = ezdxf.readfile(sys.argv[1])\n"
                "print('audit', len(d.audit().errors))\n"
             << body;
    }
    const std::string command =
        "/usr/bin/python3 '" + script.string() + "' '" + drawing.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace wendu::test_support
