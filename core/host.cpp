/*
 * Keeps one global host pointer, not owned; setHost must precede currentHost.
 */
#include "core/host.h"

namespace wendu {

namespace {
Host* installed = nullptr;
}

Host& currentHost() {
    return *installed;
}
void setHost(Host* h) {
    installed = h;
}

}  // namespace wendu
