// What a shell command writes on its standard output (tests that read PDF files
// through pdfinfo and pdftotext).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace testsupport {

// The command's standard output; empty when it cannot be started.
inline std::string ShellOutput(const std::string& cmd) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
    return out;
}

}  // namespace testsupport
