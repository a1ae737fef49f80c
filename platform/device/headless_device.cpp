#include "platform/device/headless_device.h"
#include "platform/build_config.h"

namespace golazor {

std::string HeadlessDevice::appVersion() const {
    return GOLAZOR_VERSION;
}

std::string HeadlessDevice::appIdentifier() const {
    return GOLAZOR_APP_ID;
}

}  // namespace golazor
