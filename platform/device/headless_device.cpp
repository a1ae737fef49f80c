/*
 * Keeps requests in growing records, and takeNew hands each one out once by remembering how far it
 * got.
 */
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

HeadlessDevice::Requests HeadlessDevice::takeNew() {
    Requests out;
    out.vibrations = vibrations_ - vibrations_taken_;
    out.opened_urls.assign(opened_urls_.begin() + static_cast<long>(urls_taken_), opened_urls_.end());
    out.shared_texts.assign(shared_texts_.begin() + static_cast<long>(shares_taken_), shared_texts_.end());
    // These move up only after the copying above: with 3 addresses recorded and 2 taken, this call
    // returns the third, and another straight after returns none.
    vibrations_taken_ = vibrations_;
    urls_taken_ = opened_urls_.size();
    shares_taken_ = shared_texts_.size();
    return out;
}

}  // namespace golazor
