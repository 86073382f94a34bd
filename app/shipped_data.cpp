#include "app/shipped_data.h"

#include "host/session/shipped_data.h"

namespace wendu::app {

std::string shippedDataDir() {
#ifdef WENDU_SHIPPED_DATA
    return host::shippedDataDir(WENDU_SHIPPED_DATA);
#else
    return host::shippedDataDir({});
#endif
}

}  // namespace wendu::app
