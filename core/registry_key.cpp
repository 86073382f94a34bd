#include "core/registry_key.h"

namespace wendu {

namespace {

// The number of characters of a UTF-8 text.
std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

bool RegistryKey::refuseSecondKey() const {
    if (showErrors_) currentHost().messageBox(kKeyAlreadyOpenText, kKeyAlreadyOpenCaption, kMbOk);
    return false;
}

void RegistryKey::report(int error) const {
    if (showErrors_)
        currentHost().messageBox(currentHost().systemErrorText(error), kRegistryErrorCaption,
                                 kMbOk | kMbIconError);
}

bool RegistryKey::open(const std::string& subKey) {
    if (key_) return refuseSecondKey();
    if (!currentHost().registryKeyExists(root_, subKey)) {
        report(kErrorFileNotFound);
        return false;
    }
    key_ = subKey;
    return true;
}

bool RegistryKey::exists(const std::string& subKey) const {
    return currentHost().registryKeyExists(root_, subKey);
}

bool RegistryKey::create(const std::string& subKey) {
    if (key_) return refuseSecondKey();
    int error = 0;
    if (!currentHost().createRegistryKey(root_, subKey, error)) {
        report(error != 0 ? error : kErrorAccessDenied);
        return false;
    }
    key_ = subKey;
    return true;
}

std::string RegistryKey::readString(const std::string& valueName) {
    if (!key_) {
        report(kErrorInvalidHandle);
        return {};
    }
    if ((access_ & kKeyQueryValue) == 0) {
        report(kErrorAccessDenied);
        return {};
    }
    int error = 0;
    std::optional<std::string> text = currentHost().readRegistry(root_, *key_, valueName, error);
    if (!text) {
        report(error != 0 ? error : kErrorFileNotFound);
        return {};
    }
    if (characterCount(*text) > kMaxRegistryValueLength) {
        report(kErrorMoreData);
        return {};
    }
    return *text;
}

bool RegistryKey::writeString(const std::string& valueName, const std::string& text) {
    if (!key_) {
        report(kErrorInvalidHandle);
        return false;
    }
    if ((access_ & kKeySetValue) == 0) {
        report(kErrorAccessDenied);
        return false;
    }
    int error = 0;
    // A string value ends at its terminating zero.
    std::string stored = text.substr(0, text.find('\0'));
    if (!currentHost().writeRegistry(root_, *key_, valueName, stored, error)) {
        report(error != 0 ? error : kErrorAccessDenied);
        return false;
    }
    return true;
}

bool RegistryKey::close() {
    key_.reset();
    return true;
}

std::string ReadRegistryString(const std::string& subKey, const std::string& valueName) {
    RegistryKey key(RegistryRoot::LocalMachine, kKeyRead, true);
    if (!key.open(subKey)) return {};
    std::string text = key.readString(valueName);
    key.close();
    return text;
}

}  // namespace wendu
