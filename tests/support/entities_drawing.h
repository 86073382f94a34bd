// The text of a small drawing file for reader tests: a header naming the version and an
// entities section holding what the test writes.
#pragma once

#include <string>

namespace wendu::test_support {

// A drawing file of version R2010 whose entities section is `entities`.
inline std::string drawingOf(const std::string& entities) {
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1024\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nENTITIES\n" +
           entities + "  0\nENDSEC\n  0\nEOF\n";
}

}  // namespace wendu::test_support
