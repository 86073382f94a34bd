#include "core/registry_key.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/fake_host.h"

namespace wendu::fake {
namespace {

constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;
constexpr char kKeyA[] = "SOFTWARE\\Kaltem\\Wendu+";
constexpr char kKeyB[] = "SOFTWARE\\Other";

class RegistryKeyTest : public FakeHostTest {
  protected:
    void SetUp() override {
        FakeHostTest::SetUp();
        fake.setRegistry(kUser, kKeyA, "Loaded", "C:\\Extra");
        fake.setRegistry(kUser, kKeyB, "Loaded", "elsewhere");
    }
};

TEST_F(RegistryKeyTest, OpeningASecondKeyFailsWithoutTouchingTheFirst) {
    RegistryKey key(kUser, kKeyAllAccess, true);
    ASSERT_TRUE(key.open(kKeyA));
    int calls = fake.registryCalls;

    EXPECT_FALSE(key.open(kKeyB));
    EXPECT_EQ(fake.registryCalls, calls);
    ASSERT_EQ(fake.messageBoxes.size(), 1u);
    EXPECT_EQ(fake.messageBoxes[0].text,
              "Przed otwarciem nowego klucza, zamknij klucz otwarty wczesniej");
    EXPECT_EQ(fake.messageBoxes[0].caption, "Błąd otwarcia klucza");
    EXPECT_EQ(fake.messageBoxes[0].flags, kMbOk);

    EXPECT_EQ(key.openKey(), kKeyA);
    EXPECT_EQ(key.readString("Loaded"), "C:\\Extra");
    EXPECT_FALSE(key.create(kKeyB));
    EXPECT_EQ(key.openKey(), kKeyA);

    EXPECT_TRUE(key.close());
    EXPECT_TRUE(key.open(kKeyB));
    EXPECT_EQ(key.readString("Loaded"), "elsewhere");
}

TEST_F(RegistryKeyTest, FailuresShowTheSystemMessageOnlyWithTheShowErrorsFlag) {
    struct Case {
        const char* name;
        unsigned access;
        std::function<bool(RegistryKey&)> call;  // true when the call succeeded
        int error;                               // 0: succeeds
    };
    const Case cases[] = {
        {"open missing key", kKeyRead, [](RegistryKey& k) { return k.open("SOFTWARE\\None"); },
         kErrorFileNotFound},
        {"read missing value", kKeyRead,
         [](RegistryKey& k) { return k.open(kKeyA) && !k.readString("Absent").empty(); },
         kErrorFileNotFound},
        {"read without an open key", kKeyRead,
         [](RegistryKey& k) { return !k.readString("Loaded").empty(); }, kErrorInvalidHandle},
        {"write with read access", kKeyRead,
         [](RegistryKey& k) { return k.open(kKeyA) && k.writeString("Loaded", "x"); },
         kErrorAccessDenied},
        {"read with write access", kKeyWrite,
         [](RegistryKey& k) { return k.open(kKeyA) && !k.readString("Loaded").empty(); },
         kErrorAccessDenied},
        {"write without an open key", kKeyWrite,
         [](RegistryKey& k) { return k.writeString("Loaded", "x"); }, kErrorInvalidHandle},
        {"exists is silent", kKeyRead,
         [](RegistryKey& k) { return !k.exists("SOFTWARE\\None") && k.exists(kKeyA); }, 0},
    };
    for (bool showErrors : {true, false}) {
        for (const Case& c : cases) {
            fake.messageBoxes.clear();
            RegistryKey key(kUser, c.access, showErrors);
            EXPECT_EQ(c.call(key), c.error == 0) << c.name;
            if (c.error == 0 || !showErrors) {
                EXPECT_TRUE(fake.messageBoxes.empty()) << c.name;
                continue;
            }
            ASSERT_EQ(fake.messageBoxes.size(), 1u) << c.name;
            EXPECT_EQ(fake.messageBoxes[0].text, "system error " + std::to_string(c.error));
            EXPECT_EQ(fake.messageBoxes[0].caption, "Błąd podczas operacji na rejestrach");
            EXPECT_EQ(fake.messageBoxes[0].flags, kMbOk | kMbIconError) << c.name;
        }
    }
}

TEST_F(RegistryKeyTest, CreateKeepsTheKeyOpenForWriting) {
    RegistryKey key(kUser, kKeyAllAccess, true);
    ASSERT_TRUE(key.create("SOFTWARE\\New"));
    EXPECT_TRUE(key.writeString("Loaded", std::string("C:\\A;C:\\B\0junk", 14)));
    EXPECT_EQ(fake.registryValue(kUser, "SOFTWARE\\New", "Loaded"), "C:\\A;C:\\B");
    EXPECT_EQ(key.readString("Loaded"), "C:\\A;C:\\B");
    EXPECT_TRUE(fake.messageBoxes.empty());
}

TEST_F(RegistryKeyTest, ValuesUpTo1023CharactersAreRead) {
    struct Case {
        std::string value;
        bool read;
    };
    const std::string polish = "ł";  // two bytes, one character
    const Case cases[] = {
        {std::string(1023, 'a'), true},
        {std::string(1024, 'a'), false},
        {std::string(1022, 'a') + polish, true},
        {std::string(1023, 'a') + polish, false},
    };
    for (const Case& c : cases) {
        fake.setRegistry(kUser, kKeyA, "Long", c.value);
        RegistryKey key(kUser, kKeyRead, false);
        ASSERT_TRUE(key.open(kKeyA));
        EXPECT_EQ(key.readString("Long"), c.read ? c.value : "") << c.value.size();
    }
}

TEST_F(RegistryKeyTest, ReadOneLocalMachineString) {
    EXPECT_EQ(ReadRegistryString(kInstallRegistryKey, kInstallPathValue), "C:\\Wendu");
    EXPECT_EQ(ReadRegistryString(kKeyA, "Loaded"), "");  // a current-user key
    EXPECT_EQ(fake.messageBoxes.size(), 1u);
}

}  // namespace
}  // namespace wendu::fake
