#include "platform/device/headless_device.h"

#include "platform/build_config.h"

namespace golazor {

std::string HeadlessDevice::appVersion() const {
    return GOLAZOR_VERSION;
}

std::string HeadlessDevice::appIdentifier() const {
    return GOLAZOR_APP_ID;
}

void HeadlessDevice::openUrl(const std::string& url) {
    opened_urls_.push_back(url);
    if (!open_url_failure_.empty()) reportUrlNotOpened(url, open_url_failure_);
}

}  // namespace golazor
