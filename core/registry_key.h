// RegistryKey: the one way the plug-in reads and writes the registry. It holds at most one
// open key of one root and, when asked to, shows a message box for every failing call.
#pragma once

#include <optional>
#include <string>

#include "core/host.h"

namespace wendu {

// Access masks, with the registry's own values.
inline constexpr unsigned kKeyQueryValue = 0x0001;
inline constexpr unsigned kKeySetValue = 0x0002;
inline constexpr unsigned kKeyRead = 0x20019;
inline constexpr unsigned kKeyWrite = 0x20006;
inline constexpr unsigned kKeyAllAccess = 0xF003F;

// Error codes of the operating system that the wrapper reports itself.
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorInvalidHandle = 6;
inline constexpr int kErrorMoreData = 234;

// The longest string value read, in characters.
inline constexpr std::size_t kMaxRegistryValueLength = 1023;

inline constexpr char kRegistryErrorCaption[] = "Błąd podczas operacji na rejestrach";
inline constexpr char kKeyAlreadyOpenText[] =
    "Przed otwarciem nowego klucza, zamknij klucz otwarty wczesniej";
inline constexpr char kKeyAlreadyOpenCaption[] = "Błąd otwarcia klucza";

class RegistryKey {
  public:
    RegistryKey(RegistryRoot root, unsigned access, bool showErrors)
        : root_(root), access_(access), showErrors_(showErrors) {}
    ~RegistryKey() = default;  // an open key is closed with the object
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens the sub-key. Fails without calling the registry while another key is open.
    bool open(const std::string& subKey);
    // Whether the sub-key can be opened; the open key, if any, is left alone and nothing is
    // reported.
    bool exists(const std::string& subKey) const;
    // Creates the sub-key, or opens it when it exists, and keeps it open.
    bool create(const std::string& subKey);
    // The string value of the open key; empty on failure.
    std::string readString(const std::string& valueName);
    // Writes the text as a zero-terminated string value of the open key.
    bool writeString(const std::string& valueName, const std::string& text);
    // Closes the open key, if any.
    bool close();

    bool isOpen() const { return key_.has_value(); }
    const std::optional<std::string>& openKey() const { return key_; }
    RegistryRoot root() const { return root_; }
    unsigned access() const { return access_; }
    bool showErrors() const { return showErrors_; }

  private:
    bool refuseSecondKey() const;
    void report(int error) const;

    std::optional<std::string> key_;
    RegistryRoot root_;
    unsigned access_;
    bool showErrors_;
};

// One string value under the local-machine root, read with read access and errors shown;
// empty when it cannot be read.
std::string ReadRegistryString(const std::string& subKey, const std::string& valueName);

}  // namespace wendu
